#pragma once

// What went wrong in one encode run: each file whose encoder failed, with
// the reason, told to the user in one alert when the run is over. A file
// skipped with "Salta file" is no failure, and a run stopped with "Ferma
// codifica" tells nothing.

#include <SupportDefs.h>

#include <cstdint>
#include <string>
#include <vector>

class BMessage;

class RunReport {
public:
	struct FailedFile {
		int32 index;		// where the file stood in the list
		std::string path;
		std::string reason;
	};

	void Reset();
	void Failed(int32 index, const std::string& path, const std::string& reason);

	const std::vector<FailedFile>& Failures() const { return fFailures; }
	// In list order, as encoders that run side by side may end in another.
	void SortByIndex();

	// The alert's text: how many of the run's total files failed, then
	// each reason with its files (the first kNamedInAGroup of several that
	// failed alike), at most shown reasons.
	std::string Text(int32 total, int32 shown = kShownFailures) const;

	// Whether the roster's quit notice tells of a failed encoder: one that
	// a signal ended or that exited with a status other than 0. An end
	// that is not known is no failure.
	static bool Failed(const BMessage* notice);
	// Why the encoder of the file at path failed, from the roster's quit
	// notice (how it ended) and the last line of its error output.
	static std::string ReasonFor(const BMessage* notice, const std::string& lastLine,
		const std::string& path);

	static constexpr int32 kShownFailures = 10;
	static constexpr int32 kEveryFailure = INT32_MAX;
	static constexpr size_t kNamedInAGroup = 3;

private:
	std::vector<FailedFile> fFailures;
};
