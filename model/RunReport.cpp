/*
 * Collects the failures of a run and words them for the person. ReasonFor turns a quit notice and
 * the encoder's last line into a reason, the first Failed stores it with its file, and Text groups
 * the stored files by that reason. Grouping is by exact text, so what ReasonFor strips from a line
 * decides which files are told together.
 */
#include "model/RunReport.h"

#include <Message.h>
#include <Roster.h>

#include <algorithm>
#include <unordered_map>
#include <cstdio>
#include <cstring>

void
RunReport::Reset()
{
	fFailures.clear();
}

void
RunReport::Failed(int32 index, const std::string& path, const std::string& reason)
{
	fFailures.push_back({index, path, reason});
}

void
RunReport::SortByIndex()
{
	// Files can end out of list order. Failures with equal indexes keep the order in which they
	// were added.
	std::stable_sort(fFailures.begin(), fFailures.end(),
		[](const FailedFile& a, const FailedFile& b) { return a.index < b.index; });
}

std::string
RunReport::Text(int32 total, int32 shown) const
{
	char heading[128];
	const int32 failed = int32(fFailures.size());
	if (failed == 1) {
		snprintf(heading, sizeof(heading), "1 file su %d non è stato codificato:", int(total));
	} else {
		snprintf(heading, sizeof(heading), "%d file su %d non sono stati codificati:",
			int(failed), int(total));
	}
	std::string text = std::string(heading) + "\n";
	// Files that failed for one reason are told together: the reason once,
	// how many, and the first few of them; a reason of one file stands
	// beside it. At most shown reasons are told, in the order they came.
	std::vector<std::string> reasons;
	std::unordered_map<std::string, std::vector<const FailedFile*>> byReason;
	for (const FailedFile& file : fFailures) {
		// The map has no order of its own, so a reason also goes into the vector when first seen.
		// The pointers stay good because fFailures does not change here.
		auto [group, fresh] = byReason.try_emplace(file.reason);
		if (fresh)
			reasons.push_back(file.reason);
		group->second.push_back(&file);
	}
	int32 toldFiles = 0;
	for (int32 i = 0; i < int32(reasons.size()) && i < shown; i++) {
		const std::vector<const FailedFile*>& files = byReason[reasons[i]];
		if (files.size() == 1) {
			text += "\n" + files[0]->path + ": " + reasons[i];
			toldFiles++;
			continue;
		}
		text += "\n" + reasons[i] + ", " + std::to_string(files.size()) + " file:";
		const size_t named = std::min<size_t>(files.size(), kNamedInAGroup);
		for (size_t j = 0; j < named; j++)
			text += "\n" + files[j]->path;
		if (files.size() > named)
			text += "\ne altri " + std::to_string(files.size() - named);
		toldFiles += int32(files.size());
	}
	// Counts files, not reasons: with shown at 2 and reasons A, A, B, C, C, three files are told
	// and this adds "e altri 2". Files cut from a told group were already counted in its own line.
	if (failed > toldFiles)
		text += "\ne altri " + std::to_string(failed - toldFiles);
	return text;
}

namespace {

// gogo's own line reads "gogo: FILE: CAUSE"; beside the file's path in the
// alert the program's name, and the path once more, say nothing.
std::string
encoder_cause(const std::string& line, const std::string& path)
{
	// For the path "/a/x.wav", "gogo: /a/x.wav: CAUSE" becomes "CAUSE". Each prefix goes only if
	// it stands at the start, so a line of another form is kept whole.
	std::string cause = line;
	const std::string program = "gogo: ";
	if (cause.compare(0, program.size(), program) == 0)
		cause.erase(0, program.size());
	const std::string file = path + ": ";
	if (cause.compare(0, file.size(), file) == 0)
		cause.erase(0, file.size());
	return cause;
}

std::string
signal_name(int32 number)
{
	const char* abbreviation = sigabbrev_np(number);
	if (abbreviation == nullptr)
		return std::to_string(number);
	return std::string("SIG") + abbreviation;
}

}  // namespace

bool
RunReport::Failed(const BMessage* notice)
{
	int32 value;
	// A signal means failure whatever its number. A notice with neither field does not count as
	// one.
	if (notice->FindInt32(B_KIT_SIGNAL_FIELD, &value) == B_OK)
		return true;
	return notice->FindInt32(B_KIT_EXIT_STATUS_FIELD, &value) == B_OK && value != 0;
}

std::string
RunReport::ReasonFor(const BMessage* notice, const std::string& lastLine,
	const std::string& path)
{
	int32 number;
	// The signal is named even when there is a last line, which may have been written before the
	// encoder broke off.
	if (notice->FindInt32(B_KIT_SIGNAL_FIELD, &number) == B_OK) {
		std::string reason = "l'encoder si è interrotto (segnale " + signal_name(number) + ")";
		if (!lastLine.empty())
			reason += ": " + encoder_cause(lastLine, path);
		return reason;
	}
	int32 status = 0;
	notice->FindInt32(B_KIT_EXIT_STATUS_FIELD, &status);
	if (!lastLine.empty())
		return encoder_cause(lastLine, path);
	return "l'encoder è terminato con il codice " + std::to_string(status);
}
