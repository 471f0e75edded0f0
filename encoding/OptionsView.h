#pragma once

// The page "Opzioni di Gogo": bit rate, channel mode, output folder and two
// switches, read once at the start of every run.

#include <View.h>

#include <string>
#include <vector>

class BButton;
class BCheckBox;
class BFilePanel;
class BMenu;
class BMenuField;
class BTextControl;

class OptionsView : public BView {
public:
	explicit OptionsView(BRect frame);
	~OptionsView() override;

	// The encoder's option arguments for the page as it stands, in the
	// order bit rate, mode, output folder, "-nopsy", "-delete"; each option
	// only when chosen. Every argument stays whole: the folder is one
	// argument exactly as typed, whatever it holds.
	void Options(std::vector<std::string>* arguments) const;
	// The output folder as typed; empty for "beside each input".
	std::string OutputFolder() const;

	BMenu* fBitRateMenu;
	BMenu* fOutputModeMenu;
	BMenuField* fBitRateField;
	BMenuField* fOutputModeField;
	BButton* fOutputDirButton;
	BCheckBox* fDisablePsycho;
	BCheckBox* fDeleteWave;
	int32 fBitRates[14];
	BTextControl* fOutputDir;
	BFilePanel* fDirPanel;
};
