#pragma once

// The support kit whole, as BeOS's SupportKit.h brought it; BDataIO
// belonged to it there.

#include <Autolock.h>
#include <DataIO.h>
#include <Errors.h>
#include <List.h>
#include <Locker.h>
#include <String.h>
#include <SupportDefs.h>
#include <TypeConstants.h>
