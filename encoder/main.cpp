// gogo: encodes one sound file into an MP3 file.
//
// The order of the work is what keeps the user's files safe: everything
// that can be checked before encoding is checked first (arguments, input,
// output folder, the output not being the input), the MP3 is written to a
// temporary file that replaces the final name only when complete and on
// disk, and the input is taken away (with -delete: into its trash, where
// it can be put back) only after that, and only if it is still the file
// that was read.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <lame/lame.h>
#include <sndfile.h>

#include "CommandLine.h"
#include "ErrorText.h"
#include "Failure.h"
#include "FolderSync.h"
#include "Mp3Encoder.h"
#include "ProgressReport.h"
#include "SafeOutputFile.h"
#include "SoundReader.h"
#include "Trash.h"
#include "encoder/OutputName.h"

// Frames read, encoded and written per step: large enough that the
// per-call costs vanish, small enough that memory stays at a few hundred
// kilobytes whatever the input's length.
static constexpr int kBlockFrames = 65536;


// The block never spans more than about a second and a half of sound:
// at a very low input rate, 64K frames would be hours, which the library
// resamples up to MP3's lowest rate and hands back in one piece.
static int
BlockFramesFor(int sampleRate)
{
	long long frames = static_cast<long long>(sampleRate) * 3 / 2;
	if (frames < 1)
		return 1;
	return frames < kBlockFrames ? static_cast<int>(frames) : kBlockFrames;
}

enum {
	EXIT_ENCODED = 0,
	EXIT_FAILED = 1,
	EXIT_USAGE = 2
};


// The progress line, shown only when a person is watching stderr.
class ProgressLine {
public:
	ProgressLine(const std::string& name, sf_count_t total)
		:
		fName(Printable(name)),
		fTotal(total),
		fShown(isatty(STDERR_FILENO) == 1)
	{
	}

	void Update(sf_count_t done)
	{
		if (!fShown || fTotal <= 0 || fTotal == SF_COUNT_MAX)
			return;
		int percent = static_cast<int>(done * 100 / fTotal);
		if (percent > 100)
			percent = 100;
		if (percent == fPercent)
			return;
		fPercent = percent;
		fprintf(stderr, "\rgogo: %s: %3d%%", fName.c_str(), percent);
		fOpen = true;
	}

	// Ends the line, so that what follows starts on a line of its own.
	void End()
	{
		if (fOpen)
			fputc('\n', stderr);
		fOpen = false;
	}

	void Note(const std::string& text)
	{
		if (!fShown)
			return;
		End();
		fprintf(stderr, "gogo: %s: %s\n", fName.c_str(), text.c_str());
	}

private:
	std::string fName;
	sf_count_t fTotal;
	bool fShown;
	bool fOpen = false;
	int fPercent = -1;
};


// Splits at the last slash; the folder is empty for a bare name.
static void
SplitPath(const std::string& path, std::string* folder, std::string* leaf)
{
	size_t slash = path.rfind('/');
	if (slash == std::string::npos) {
		folder->clear();
		*leaf = path;
	} else {
		*folder = slash == 0 ? "/" : path.substr(0, slash);
		*leaf = path.substr(slash + 1);
	}
}


static int
Report(const Failure& failure, ProgressLine* progress = nullptr)
{
	if (progress != nullptr)
		progress->End();
	// Both may hold a file name, and a cause may quote an argument.
	std::string cause = Printable(failure.cause);
	if (failure.file.empty())
		fprintf(stderr, "gogo: %s\n", cause.c_str());
	else
		fprintf(stderr, "gogo: %s: %s\n", Printable(failure.file).c_str(), cause.c_str());
	return EXIT_FAILED;
}


// Sample is short or float, as the reader wants.
template<typename Sample>
static bool
Encode(SoundReader& reader, Mp3Encoder& encoder, int blockFrames, SafeOutputFile& output,
	ProgressLine& progress, ProgressReport& report, Failure* failure)
{
	std::unique_ptr<Sample[]> samples(new Sample[static_cast<size_t>(blockFrames) * reader.Channels()]);
	// The text tags, when the sound has any, go where the lame program
	// puts them: version 2 before the first frame, version 1 after the last.
	std::vector<unsigned char> leading = encoder.LeadingTag();
	if (!leading.empty() && !output.Write(leading.data(), leading.size(), failure))
		return false;
	sf_count_t done = 0;
	for (;;) {
		sf_count_t frames = reader.Read(samples.get(), blockFrames, failure);
		if (frames < 0)
			return false;
		if (frames == 0)
			break;
		int bytes = encoder.Encode(samples.get(), static_cast<int>(frames));
		if (bytes < 0) {
			failure->file = output.Path();
			failure->cause = "la libreria MP3 si è interrotta durante la codifica";
			return false;
		}
		if (bytes > 0 && !output.Write(encoder.Output(), static_cast<size_t>(bytes), failure))
			return false;
		done += frames;
		progress.Update(done);
		report.Update(done);
	}

	int bytes = encoder.Flush();
	if (bytes < 0) {
		failure->file = output.Path();
		failure->cause = "la libreria MP3 si è interrotta alla fine della codifica";
		return false;
	}
	if (bytes > 0 && !output.Write(encoder.Output(), static_cast<size_t>(bytes), failure))
		return false;
	std::vector<unsigned char> trailing = encoder.TrailingTag();
	if (!trailing.empty() && !output.Write(trailing.data(), trailing.size(), failure))
		return false;

	// The library left room for the info tag in the first frame; now that
	// it knows the length, the tag goes there (past the version 2 tag).
	std::vector<unsigned char> tag = encoder.InfoTag();
	if (!tag.empty() && !output.WriteAt(tag.data(), tag.size(), static_cast<off_t>(leading.size()),
			failure))
		return false;
	progress.Update(reader.Frames());
	progress.End();
	report.Finish(done);
	return true;
}


// Takes the input away, but only if the name still refers to the file that
// was read and that file did not change while it was encoded: into its
// trash, where the user can get it back; where no trash takes it, deleted
// for good, which is the least that -delete asks for, and then the user is
// told, who may not expect it. (The output is on disk already, whatever
// becomes of the input.)
static bool
RemoveInput(const std::string& path, const struct stat& identity, Failure* failure)
{
	failure->file = path;
	std::string folder, leaf;
	SplitPath(path, &folder, &leaf);
	int fd = open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
	if (fd < 0) {
		failure->cause = "codificato, ma non rimosso: " + CauseOf(errno);
		return false;
	}
	struct stat now;
	bool same = fstatat(fd, leaf.c_str(), &now, 0) == 0
		&& now.st_dev == identity.st_dev && now.st_ino == identity.st_ino
		&& now.st_size == identity.st_size
		&& now.st_mtim.tv_sec == identity.st_mtim.tv_sec
		&& now.st_mtim.tv_nsec == identity.st_mtim.tv_nsec
		// Anyone may set the modification time back after an edit; the
		// change time only the system sets.
		&& now.st_ctim.tv_sec == identity.st_ctim.tv_sec
		&& now.st_ctim.tv_nsec == identity.st_ctim.tv_nsec;
	if (!same) {
		close(fd);
		failure->cause = "codificato, ma non rimosso: è cambiato durante la codifica";
		return false;
	}
	// The move is not synced: one that a crash undoes leaves the input
	// where it was, beside its MP3, which loses nothing.
	std::string whyNot;
	if (MoveToTrash(folder, leaf, &whyNot)) {
		close(fd);
		return true;
	}
	if (unlinkat(fd, leaf.c_str(), 0) != 0) {
		failure->cause = "codificato, ma non rimosso: " + CauseOf(errno);
		close(fd);
		return false;
	}
	FolderSync(fd, -1).Sync();
	close(fd);
	// Not a failure: the MP3 is made and the input gone, as asked.
	fprintf(stderr, "gogo: %s: eliminato definitivamente: %s\n", Printable(path).c_str(),
		whyNot.c_str());
	return true;
}


int
main(int argc, char** argv)
{
	CommandLine arguments;
	if (!arguments.Parse(argc, argv)) {
		Failure failure = { arguments.Input(), arguments.Error() };
		Report(failure);
		return EXIT_USAGE;
	}
	if (arguments.Action() == CommandLine::SHOW_HELP) {
		CommandLine::PrintHelp();
		return EXIT_ENCODED;
	}
	if (arguments.Action() == CommandLine::SHOW_VERSION) {
		printf("gogo %s (LAME %s, %s)\n", GOGO_VERSION, get_lame_version(), sf_version_string());
		return EXIT_ENCODED;
	}

	// Messages go to whoever reads stderr; if that reader is gone, the
	// write fails instead of killing gogo with its temporary file.
	signal(SIGPIPE, SIG_IGN);
	SafeOutputFile::InstallSignalHandlers();
	// Before any file of gogo's own is open, so that the number it is given
	// cannot be the input's or the MP3's.
	ProgressReport report;

	Failure failure;
	const std::string& input = arguments.Input();
	SoundReader reader;
	if (!reader.Open(input.c_str(), &failure))
		return Report(failure);

	std::string inputFolder, leaf;
	SplitPath(input, &inputFolder, &leaf);
	std::string folder = arguments.HasOutputFolder() ? arguments.OutputFolder() : inputFolder;
	SafeOutputFile output;
	if (!output.Prepare(folder, gogo_output_name(leaf), reader.Identity(), &failure))
		return Report(failure);

	Mp3Encoder encoder;
	std::string cause;
	int blockFrames = BlockFramesFor(reader.SampleRate());
	if (!encoder.Init(reader.Channels(), reader.SampleRate(), arguments, blockFrames, &cause)) {
		failure = { input, cause };
		return Report(failure);
	}

	encoder.SetTags(reader.Tags(), reader.Frames() == SF_COUNT_MAX ? 0 : reader.Frames());

	ProgressLine progress(leaf, reader.Frames());
	if (arguments.VbrQuality() == CommandLine::kConstantBitRate && encoder.BitRate() != arguments.BitRate()) {
		progress.Note("a " + std::to_string(encoder.OutputRate()) + " Hz il bitrate massimo è "
			+ std::to_string(encoder.BitRate()) + " kbit/s: si codifica a quello");
	}

	if (!output.Create(&failure))
		return Report(failure);
	report.Start(reader.Frames() == SF_COUNT_MAX ? 0 : reader.Frames());
	bool encoded = reader.HasShortSamples()
		? Encode<short>(reader, encoder, blockFrames, output, progress, report, &failure)
		: Encode<float>(reader, encoder, blockFrames, output, progress, report, &failure);
	if (!encoded)
		return Report(failure, &progress);
	if (!output.Commit(&failure))
		return Report(failure);
	// What a cut-short file holds is worth having, but it is not the
	// whole: the user must hear of it, and keeps the input.
	if (!reader.Whole(&failure))
		return Report(failure);

	if (arguments.DeleteInput() && !RemoveInput(input, reader.Identity(), &failure))
		return Report(failure);
	return EXIT_ENCODED;
}
