#pragma once

// The application kit whole, as BeOS's AppKit.h brought it; BClipboard
// belonged to it there.

#include <AppDefs.h>
#include <Application.h>
#include <Clipboard.h>
#include <Handler.h>
#include <Invoker.h>
#include <Looper.h>
#include <Message.h>
#include <MessageFilter.h>
#include <MessageRunner.h>
#include <Messenger.h>
#include <Roster.h>
