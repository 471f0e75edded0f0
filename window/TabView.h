#pragma once

// The main window's tab view and its three pages; a tab's label is its
// page's name.

#include <TabView.h>

class BButton;
class FilesView;
class OptionsView;
class PendrelWindow;
class ProgramView;
class Settings;

class TabView : public BTabView {
public:
	TabView(BRect frame, BButton* encodeButton, PendrelWindow* window, Settings* settings);

	FilesView* fFilesView;
	OptionsView* fOptionsView;
	ProgramView* fProgramView;
};
