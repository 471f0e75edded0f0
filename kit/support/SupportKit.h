#pragma once

// The support kit whole, as BeOS's SupportKit.h brought it; BDataIO
// belonged to it there. Debug.h comes along as it did: its macros are
// nothing unless the program defines DEBUG.

#include <Autolock.h>
#include <BeBuild.h>
#include <ByteOrder.h>
#include <DataIO.h>
#include <Debug.h>
#include <Errors.h>
#include <List.h>
#include <Locker.h>
#include <StopWatch.h>
#include <String.h>
#include <SupportDefs.h>
#include <TypeConstants.h>
