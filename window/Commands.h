#pragma once

// The command codes of the program: every menu item, button, check box and
// file panel reply is a message with one of these codes, handled by the
// view that owns the control (a page, the list, the main window for its
// menu and buttons, the application for what is its own). A code is named
// once, here or with the run's words (model/RunMessages.h), so that a
// misspelt one cannot compile.

#include "model/RunMessages.h"

#include <SupportDefs.h>

enum : uint32 {
	// The main window's buttons and the menu "Lista".
	kMsgEncode = 'ENCD',
	kMsgQuit = 'CLOS',
	kMsgNewList = 'NWLS',
	kMsgSaveList = 'SVLS',
	kMsgOpenList = 'OPLS',
	// The menu "?", for the application.
	kMsgReadme = 'READ',
	// Handed files and list changes, for the main window.
	kMsgListChanged = 'LCHG',

	// The page "File".
	kMsgAddFiles = 'ADDF',
	kMsgRemoveFiles = 'REMV',
	kMsgMoveUp = 'MVUP',
	kMsgMoveDown = 'MVDN',

	// The page "Opzioni di Gogo".
	kMsgBrowseOutputFolder = 'SLCT',
	kMsgQualityChosen = 'QLTY',

	// The page "Opzioni del programma".
	kMsgBrowseGogoLocation = 'LOCG',
	kMsgGogoLocationEdited = 'LOCM',
	kMsgDontCloseOnAdd = 'DCOA',
	kMsgDontClearOnOpen = 'DCOO',
	kMsgSelfRegisterMimeType = 'SRMT',
	kMsgInstallMimeType = 'RMTN',
	kMsgDeleteMimeType = 'UMTN',
	kMsgParallelEncoders = 'PENC',

	// The progress window's buttons are the run's kMsgSkipFile and
	// kMsgStopEncoding.

	// The file panels' replies, which reach the page or view that made the
	// panel.
	kMsgOutputFolderChosen = 'SLDP',
	kMsgGogoLocationChosen = 'LOGP',
	kMsgListToSaveChosen = 'SLPM',
	kMsgListToOpenChosen = 'OLPM',
};
