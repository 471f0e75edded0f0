#pragma once

// The kernel kit, as BeOS's KernelKit.h brought it.

#include <OS.h>
#include <fs_attr.h>
