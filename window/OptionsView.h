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
	// The bit rates in kbit/s and the channel modes with the encoder's
	// letter for each, in menu order (after "Default" and a separator):
	// the menus, the arguments and the rates kept below all follow these.
	static constexpr int32 kBitRates[] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224,
		256, 320};
	static constexpr int32 kBitRateCount = int32(sizeof(kBitRates) / sizeof(kBitRates[0]));
	struct Mode {
		const char* label;
		const char* letter;
	};
	static constexpr Mode kModes[] = {
		{"Monofonico", "m"},
		{"Stereo", "s"},
		{"Joint stereo", "j"},
	};

	explicit OptionsView(BRect frame);

	// "Sfoglia..." and the folder panel target the page.
	void AllAttached() override;
	// "Sfoglia..." shows the folder panel; its reply puts the folder
	// chosen into the field. A choice of "Qualità:" other than a constant
	// bit rate leaves the bit-rate menu out of use.
	void MessageReceived(BMessage* message) override;

	// The encoder's option arguments for the page as it stands, in the
	// order bit rate (or VBR quality), mode, output folder, "-nopsy",
	// "-delete", "-replaygain"; each option only when chosen. Every
	// argument stays whole: the folder is one argument exactly as typed,
	// whatever it holds.
	void Options(std::vector<std::string>* arguments) const;
	// "Mantieni le cartelle" and "Salta i file già codificati".
	bool KeepFolders() const;
	bool SkipDone() const;

	// The output folder as typed, "~" standing for the home folder; empty
	// for "beside each input".
	std::string OutputFolder() const;

	BMenu* fBitRateMenu;
	BMenu* fOutputModeMenu;
	BMenuField* fBitRateField;
	BMenuField* fOutputModeField;
	BButton* fOutputDirButton;
	BCheckBox* fDisablePsycho;
	BCheckBox* fDeleteWave;
	BMenu* fQualityMenu;
	BMenuField* fQualityField;
	BCheckBox* fReplayGain;
	BCheckBox* fKeepFolders;
	BCheckBox* fSkipDone;
	BTextControl* fOutputDir;
	// Made when first shown.
	BFilePanel* fDirPanel;
};
