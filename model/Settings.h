#pragma once

// The program's settings: one table of every setting, with its attribute's
// name, type, default and limits, kept as attributes of the program's own
// executable file (or, for a user who may not write that, of an empty file
// of their own, ~/.config/pendrel/impostazioni, read first). Read once at
// start, written on the way out: only the settings that changed since they
// were read, so that two instances keep each other's changes.
//
// Any thread may read or change a setting: the pages change them on the
// main window's thread, a run reads them when it starts.

#include <Entry.h>
#include <Point.h>
#include <SupportDefs.h>

#include <mutex>
#include <string>

class BFile;

class Settings {
public:
	enum setting {
		GOGO_LOCATION,
		DONT_CLOSE_ON_ADD,
		DONT_CLEAR_ON_OPEN,
		SELF_REGISTER_MIME_TYPE,
		PARALLEL_ENCODERS,
		WINDOW_SIZE,
		kCount
	};

	// The encoder location holds at most this many bytes, its NUL included.
	static constexpr int32 kGogoLocationSize = 1024;

	// Every setting at its default (the location empty: it has none before
	// the executable is known).
	Settings();

	// Reads every setting stored for the executable; one that is missing,
	// short or out of its limits takes its default (the location: gogo
	// beside the executable).
	void Read(const entry_ref& executable);
	// Stores the settings that differ from those read, where the next start
	// reads them; with nowhere to write, they hold until the quit.
	void Write(const entry_ref& executable);

	std::string Text(setting which) const;
	bool Switch(setting which) const;
	int32 Number(setting which) const;
	// A text longer than the setting holds is cut at a whole character; a
	// number is kept within its limits.
	void SetText(setting which, const std::string& text);
	void SetSwitch(setting which, bool on);
	void SetNumber(setting which, int32 number);
	// A size (width, height), kept no smaller than its least.
	BPoint Size(setting which) const;
	void SetSize(setting which, BPoint size);

	// The processors this process may run on, at least 1: the most encoders
	// a run may keep going at once.
	static int32 UsableProcessors();

private:
	struct Value {
		std::string text;
		int32 number = 0;
		float width = 0;
		float height = 0;
		bool operator==(const Value&) const = default;
	};

	bool _WriteChanged(BFile* file) const;

	mutable std::mutex fLock;
	Value fValues[kCount];
	Value fAsRead[kCount];
};
