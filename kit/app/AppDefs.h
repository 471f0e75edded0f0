#pragma once

// The message codes that the kit itself sends and understands, with their
// BeOS values, so that code written for BeOS speaks the same numbers.

#include <SupportDefs.h>

enum {
	// Application and looper life.
	B_ABOUT_REQUESTED = '_ABR',
	B_APP_ACTIVATED = '_ACT',
	B_ARGV_RECEIVED = '_ARG',
	B_PULSE = '_PUL',
	B_QUIT_REQUESTED = '_QRQ',
	B_CLOSE_REQUESTED = '_QRQ',
	B_READY_TO_RUN = '_RTR',
	B_REFS_RECEIVED = 'RREF',
	B_SAVE_REQUESTED = 'SAVE',
	B_SILENT_RELAUNCH = 'AREL',
	B_CANCEL = '_CNC',

	// Replies.
	B_REPLY = '_RPY',
	B_NO_REPLY = '_NRP',
	B_MESSAGE_NOT_UNDERSTOOD = '_NUN',

	// Input, from the display server to windows and views.
	B_KEY_DOWN = '_KYD',
	B_KEY_UP = '_KYU',
	B_UNMAPPED_KEY_DOWN = '_UKD',
	B_UNMAPPED_KEY_UP = '_UKU',
	B_MODIFIERS_CHANGED = '_MCH',
	B_MOUSE_DOWN = '_MDN',
	B_MOUSE_MOVED = '_MMV',
	B_MOUSE_ENTER_EXIT = '_MEX',
	B_MOUSE_UP = '_MUP',
	B_MOUSE_WHEEL_CHANGED = '_MWC',

	// Windows and views.
	B_MINIMIZE = '_WMN',
	B_ZOOM = '_WZM',
	B_SCREEN_CHANGED = '_SCH',
	B_WINDOW_ACTIVATED = '_ACT',
	B_WINDOW_MOVED = '_WMV',
	B_WINDOW_RESIZED = '_WRS',
	B_WORKSPACES_CHANGED = '_WCG',
	B_WORKSPACE_ACTIVATED = '_WAC',
	B_VIEW_MOVED = '_VMV',
	B_VIEW_RESIZED = '_VRS',
	B_VALUE_CHANGED = '_VCH',
	B_WINDOW_MOVE_TO = 'WDMT',
	B_WINDOW_MOVE_BY = 'WDMB',

	// Editing and data exchange.
	B_SIMPLE_DATA = 'DATA',
	B_MIME_DATA = 'MIME',
	B_ARCHIVED_OBJECT = 'ARCV',
	B_UNDO = 'UNDO',
	B_CUT = 'CCUT',
	B_COPY = 'COPY',
	B_PASTE = 'PSTE',
	B_SELECT_ALL = 'SALL',
	B_COPY_TARGET = 'DDCP',
	B_MOVE_TARGET = 'DDMV',
	B_TRASH_TARGET = 'DDRM',
	B_LINK_TARGET = 'DDLN',

	// Scripting.
	B_SET_PROPERTY = 'PSET',
	B_GET_PROPERTY = 'PGET',
	B_CREATE_PROPERTY = 'PCRT',
	B_DELETE_PROPERTY = 'PDEL',
	B_COUNT_PROPERTIES = 'PCNT',
	B_EXECUTE_PROPERTY = 'PEXE',
	B_GET_SUPPORTED_SUITES = 'SUIT',

	// Controls and observers.
	B_CONTROL_INVOKED = 'CIVK',
	B_CONTROL_MODIFIED = 'CMOD',
	B_OBSERVER_NOTICE_CHANGE = 'NTCH',

	// The roster's notices to its watchers.
	B_SOME_APP_LAUNCHED = 'BRAS',
	B_SOME_APP_QUIT = 'BRAQ',
	B_SOME_APP_ACTIVATED = 'BRAW',

	// The storage kit.
	B_NODE_MONITOR = 'NDMN',
	B_QUERY_UPDATE = 'QUPD'
};

// Beyond R5, a field of the kit's own on a message above:
//   "kit:display_lost" (bool, B_KIT_DISPLAY_LOST_FIELD): true on the
//       B_QUIT_REQUESTED that the kit sends the application when the
//       display went away under it (its X server ended, or closed the
//       program's connection), absent on every quit request that someone
//       asked for. Nobody can answer a question on the screen any more:
//       a program that overrides BApplication::QuitRequested() reads it
//       through CurrentMessage(), to store what it keeps without asking.
constexpr const char* B_KIT_DISPLAY_LOST_FIELD = "kit:display_lost";
