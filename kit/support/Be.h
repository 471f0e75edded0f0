#pragma once

// Every kit at once, as BeOS's Be.h brought them, of those this kit has.
// It sits with the support kit, the one that every other one builds on;
// programs find it at the top of the include folder (<Be.h>, <be/Be.h>).

#include <AppKit.h>
#include <InterfaceKit.h>
#include <KernelKit.h>
#include <StorageKit.h>
#include <SupportKit.h>
