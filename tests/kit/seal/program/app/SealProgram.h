#pragma once

// Stands for a program's own header in its folder app/, which shares its
// name with the kit's folder <app/...>.
#define SEAL_PROGRAM_HEADER 1
