#pragma once

// The command "Leggimi": opens the document "leggimi" that lies beside
// the executable with the user's preferred application for it, or says
// that it is missing, or that the desktop could not open it and where it
// lies. Waits on the calling thread while it says so.
void open_readme();
