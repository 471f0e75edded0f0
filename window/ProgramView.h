#pragma once

// The page "Opzioni del programma": where the encoder lives, the three
// switches of the program's behaviour, and the two buttons that install or
// remove the list type at once. The page shows the settings as they were
// read at start; its controls' commands reach the main window, which hands
// them back to the operations below, and each writes its setting at once.

#include <View.h>

class BButton;
class BCheckBox;
class BFilePanel;
class BMenuField;
class BMessage;
class BTextControl;

class ProgramView : public BView {
public:
	explicit ProgramView(BRect frame);

	// kMsgBrowseGogoLocation from "Sfoglia...", on the main window's thread.
	void ShowLocationPanel();
	// kMsgGogoLocationChosen, the location panel's reply, on the
	// application's thread: the chosen entry's own path (a link is not
	// followed) goes into the field, which reports the change with
	// kMsgGogoLocationEdited.
	void LocationChosen(BMessage* reply);
	// kMsgGogoLocationEdited, every change of the field's text: the
	// setting follows it.
	void LocationEdited();
	// kMsgDontCloseOnAdd, kMsgDontClearOnOpen and kMsgSelfRegisterMimeType:
	// the switch takes its check box's state.
	void SwitchChanged(uint32 code);
	// kMsgParallelEncoders: a count chosen in "Codifiche contemporanee:".
	void ParallelChosen(BMessage* message);

	BButton* fBrowseButton;
	BTextControl* fGogoLocation;
	BFilePanel* fLocationPanel;
	BCheckBox* fDontCloseOnAdd;
	BCheckBox* fDontClearOnOpen;
	BCheckBox* fSelfRegisterMIMEType;
	BMenuField* fParallelEncoders;
};
