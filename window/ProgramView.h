#pragma once

// The page "Opzioni del programma": where the encoder lives, the three
// switches of the program's behaviour, how many encoders a run keeps going
// at once, and the two buttons that install or remove the list type at
// once. The page shows the settings as they were read at start; its
// controls and its panel target the page, which writes each setting at
// once (the two buttons are the application's).

#include <View.h>

class BButton;
class BCheckBox;
class BFilePanel;
class BMenuField;
class BMessage;
class BTextControl;
class Settings;

class ProgramView : public BView {
public:
	ProgramView(BRect frame, Settings* settings);

	void AllAttached() override;
	void MessageReceived(BMessage* message) override;

	BButton* fBrowseButton;
	BTextControl* fGogoLocation;
	// Made when first shown.
	BFilePanel* fLocationPanel;
	BCheckBox* fDontCloseOnAdd;
	BCheckBox* fDontClearOnOpen;
	BCheckBox* fSelfRegisterMIMEType;
	BMenuField* fParallelEncoders;

private:
	// The location panel's reply: the chosen entry's own path (a link is
	// not followed) goes into the field, which reports the change.
	void _LocationChosen(BMessage* reply);

	Settings* fSettings;
	BButton* fInstallButton;
	BButton* fDeleteButton;
};
