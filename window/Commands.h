#pragma once

// The command codes of the program: every menu item, button, check box and
// file panel reply is a message with one of these codes, and the main
// window dispatches each (window/PendrelWindow.cpp). A code is named once,
// here, so that a misspelt one cannot compile.

#include <SupportDefs.h>

enum : uint32 {
	// The main window's buttons and the menu "Lista".
	kMsgEncode = 'ENCD',
	kMsgQuit = 'CLOS',
	kMsgNewList = 'NWLS',
	kMsgSaveList = 'SVLS',
	kMsgOpenList = 'OPLS',
	// The menu "?".
	kMsgReadme = 'READ',

	// The page "File".
	kMsgAddFiles = 'ADDF',
	kMsgRemoveFiles = 'REMV',
	kMsgMoveUp = 'MVUP',
	kMsgMoveDown = 'MVDN',

	// The page "Opzioni di Gogo".
	kMsgBrowseOutputFolder = 'SLCT',

	// The page "Opzioni del programma".
	kMsgBrowseGogoLocation = 'LOCG',
	kMsgGogoLocationEdited = 'LOCM',
	kMsgDontCloseOnAdd = 'DCOA',
	kMsgDontClearOnOpen = 'DCOO',
	kMsgSelfRegisterMimeType = 'SRMT',
	kMsgInstallMimeType = 'RMTN',
	kMsgDeleteMimeType = 'UMTN',
	kMsgParallelEncoders = 'PENC',

	// The progress window's buttons.
	kMsgSkipFile = 'SKIP',
	kMsgStopEncoding = 'STOP',

	// The file panels' replies, which reach the application first.
	kMsgOutputFolderChosen = 'SLDP',
	kMsgGogoLocationChosen = 'LOGP',
	kMsgListToSaveChosen = 'SLPM',
	kMsgListToOpenChosen = 'OLPM',
};
