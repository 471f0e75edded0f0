/*
 * Runs a list's encoding from a terminal, without a window, and turns its outcome into an exit
 * status. The words are first read into a request, which is checked against the list, the stored
 * settings, the encoder and the destination before any file starts. The run then reports by
 * messages to a looper that writes to the standard error, while the calling thread sleeps until
 * that looper has the final message. A signal reaches the run as a stop message, so a stopped run
 * also ends through that final message. Only then are the failures printed and the status worked
 * out.
 */
#include "app/TerminalRun.h"

#include "model/EncodeRun.h"
#include "model/EncoderOutput.h"
#include "model/ListFile.h"
#include "model/OutputNames.h"
#include "model/RunLog.h"
#include "model/RunMessages.h"
#include "model/RunReport.h"
#include "model/Settings.h"

#include <Entry.h>
#include <Looper.h>
#include <Message.h>
#include <Path.h>

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The value of "-b" is compared with these as text, so "100" is refused, and so are "0128" and
// "128k".
const int kBitRates[] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};

const char kUsage[] = "Uso: Pendrel --codifica LISTA [-b KBPS | -v N] [-m m|s|j] [-o CARTELLA] "
					  "[-nopsy] [-delete] [-replaygain] [--mantieni-cartelle] "
					  "[--salta-codificati] [-j N]\n";

// Returns the status for a mistake in the command line, so that a caller can print and leave in
// one statement.
int
usage_error(const char* what, const char* word)
{
	fprintf(stderr, "Pendrel: %s: %s\n", what, word);
	fputs(kUsage, stderr);
	fputs("Per saperne di più: Pendrel --help\n", stderr);
	return 2;
}

// What the command line asks of the run.
struct Request {
	std::string list;
	std::string bitRate;
	std::string mode;
	std::string folder;
	std::string quality;
	bool noPsycho = false;
	bool deleteWave = false;
	bool replayGain = false;
	bool keepFolders = false;
	bool skipDone = false;
	int32 parallel = 0;		// 0: as the settings say
};

// Reads the words after "--codifica"; 0 when they make a request.
int
read_request(int count, const char* const* words, Request* request)
{
	// An option given twice keeps its last value, while a second list is an error.
	for (int i = 0; i < count; i++) {
		const std::string word = words[i];
		const bool hasValue = i + 1 < count;
		if (word == "-b" || word == "-m" || word == "-o" || word == "-j" || word == "-v") {
			if (!hasValue)
				return usage_error("manca il valore di", word.c_str());
			// The next word is the value whatever it looks like: "-o -nopsy" names a folder
			// "-nopsy". Stepping i here keeps the loop from reading it again as an option.
			const std::string value = words[++i];
			if (word == "-b") {
				bool known = false;
				for (int rate : kBitRates)
					known = known || value == std::to_string(rate);
				if (!known)
					return usage_error("bit rate sconosciuto", value.c_str());
				request->bitRate = value;
			} else if (word == "-m") {
				if (value != "m" && value != "s" && value != "j")
					return usage_error("modalità sconosciuta (m, s o j)", value.c_str());
				request->mode = value;
			} else if (word == "-v") {
				if (value.size() != 1 || value[0] < '0' || value[0] > '9')
					return usage_error("qualità VBR sconosciuta (da 0 a 9)", value.c_str());
				request->quality = value;
			} else if (word == "-o") {
				if (value.empty())
					return usage_error("cartella vuota", "-o");
				request->folder = value;
			} else {
				char* end = nullptr;
				long parallel = strtol(value.c_str(), &end, 10);
				// The whole word must be a number: "4x" leaves end at the "x", and an empty word
				// leaves it at the start. The upper bound also refuses a number too large for
				// long, which strtol turns into LONG_MAX.
				if (end == value.c_str() || *end != '\0' || parallel < 1
					|| parallel > Settings::UsableProcessors())
					return usage_error("numero di codifiche contemporanee non valido",
						value.c_str());
				request->parallel = int32(parallel);
			}
		} else if (word == "-nopsy") {
			request->noPsycho = true;
		} else if (word == "-delete") {
			request->deleteWave = true;
		} else if (word == "-replaygain") {
			request->replayGain = true;
		} else if (word == "--mantieni-cartelle") {
			request->keepFolders = true;
		} else if (word == "--salta-codificati") {
			request->skipDone = true;
		} else if (word.size() > 1 && word[0] == '-') {
			return usage_error("opzione sconosciuta", word.c_str());
		} else if (request->list.empty()) {
			request->list = word;
		} else {
			return usage_error("una lista sola, non anche", word.c_str());
		}
	}
	if (request->list.empty())
		return usage_error("manca la lista", "--codifica");
	// Checked after the loop, so that the order of "-v" and "-b" makes no difference.
	if (!request->quality.empty() && !request->bitRate.empty())
		return usage_error("un bit rate costante o una qualità VBR, non entrambi", "-v");
	return 0;
}

// The terminal's view of the run: a line for each file as it ends and, on
// a terminal, a line that follows the file shown.
class TerminalView : public BLooper {
public:
	// When live is false, only the lines of ended files are written, without control sequences,
	// which suits output sent to a file or a pipe.
	explicit TerminalView(bool live)
		:
		BLooper("TerminalView"),
		fLive(live)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
			case kMsgRunFileShown:
				message->FindInt32("serial", &fShownSerial);
				message->FindInt32("count", &fCount);
				fShownNumber = message->FindInt32("number", &fShownNumber) == B_OK
					? fShownNumber : 0;
				fShownPath = message->FindString("path") != nullptr
					? message->FindString("path") : "";
				// Progress starts afresh with each file shown; -1 means that no time left is
				// known, so the last file's estimate does not linger.
				fFraction = 0;
				fLeft = -1;
				_ShowLive();
				break;
			case kMsgFileProgress:
			{
				int32 serial;
				// Several files may be encoded at once; progress of any but the one shown is
				// dropped.
				if (message->FindInt32("serial", &serial) != B_OK || serial != fShownSerial)
					break;
				message->FindFloat("fraction", &fFraction);
				message->FindInt64("left", &fLeft);
				_ShowLive();
				break;
			}
			case kMsgRunFileEnded:
				_FileEnded(message);
				break;
			case kMsgRunOver:
			{
				// The live line goes before the waiting thread is woken, so that what that thread
				// prints starts on an empty line.
				_ClearLive();
				std::lock_guard<std::mutex> guard(fLock);
				fOver = *message;
				fIsOver = true;
				fChanged.notify_all();
				break;
			}
			default:
				BLooper::MessageReceived(message);
				break;
		}
	}

	// Called from the thread that started the run, not from the looper's own, which would then
	// never handle the message waited for. The flag makes it return at once when the run is
	// already over.
	BMessage WaitForEnd()
	{
		std::unique_lock<std::mutex> guard(fLock);
		fChanged.wait(guard, [this] { return fIsOver; });
		return fOver;
	}

private:
	void _FileEnded(BMessage* message)
	{
		// Indexed by the outcome number, so the order must match RunLog's values up to LEFT; a
		// number outside that range prints "?".
		static const char* const kOutcomes[] = {"codificato", "non riuscito", "saltato",
			"fermato", "lasciato finire"};
		int32 index = 0, outcome = RunLog::ENCODED;
		message->FindInt32("index", &index);
		message->FindInt32("outcome", &outcome);
		const char* path = message->FindString("path");
		const char* reason = message->FindString("reason");
		// The live line is erased, the finished file's line takes its place and stays, and the
		// live line is drawn again below it.
		_ClearLive();
		std::string line = "[" + std::to_string(index + 1) + "/" + std::to_string(fCount) + "] "
			+ (outcome >= 0 && outcome <= RunLog::LEFT ? kOutcomes[outcome] : "?") + ": "
			+ (path != nullptr ? path : "");
		if (reason != nullptr)
			line += std::string(" (") + reason + ")";
		fprintf(stderr, "%s\n", line.c_str());
		_ShowLive();
	}

	void _ShowLive()
	{
		if (!fLive || fShownSerial < 0)
			return;
		char progress[64];
		snprintf(progress, sizeof(progress), " %3d%%", int(fFraction * 100 + 0.5f));
		std::string tail = progress;
		if (fLeft >= 0) {
			// Microseconds are rounded to seconds, then to minutes from 60 s on: 90000000 gives 90
			// s and "circa 2 min". Less than half a second rounds to 0 and is shown as 1 s.
			int64 seconds = (fLeft + 500000) / 1000000;
			tail += seconds < 60 ? "  circa " + std::to_string(std::max<int64>(seconds, 1)) + " s"
								 : "  circa " + std::to_string((seconds + 30) / 60) + " min";
		}
		std::string head = "[" + std::to_string(fShownNumber) + "/" + std::to_string(fCount)
			+ "] ";
		winsize size = {};
		// Falls back to 80 columns when the terminal does not tell its width.
		size_t width = ioctl(2, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
		std::string path = fShownPath;
		// One column stays free so that the line does not wrap, since "\r" returns only to the
		// start of the last row. With 80 columns, "[3/12] " takes 7 and "  45%" takes 5, which
		// leaves 67 for the path; a longer one keeps its last 66 bytes after the ellipsis.
		size_t room = width > head.size() + tail.size() + 1
			? width - head.size() - tail.size() - 1 : 0;
		// A path too long for the line keeps its end, the file's own name.
		if (path.size() > room)
			path = room > 1 ? "…" + path.substr(path.size() - (room - 1)) : "";
		fprintf(stderr, "\r\033[K%s%s%s", head.c_str(), path.c_str(), tail.c_str());
		fflush(stderr);
		fShownLive = true;
	}

	void _ClearLive()
	{
		// Erases only a line that _ShowLive drew, so nothing is sent when the output is not a
		// terminal.
		if (fShownLive)
			fputs("\r\033[K", stderr);
		fShownLive = false;
	}

	const bool fLive;
	bool fShownLive = false;
	// Stays -1 until a first file is shown; until then _ShowLive draws nothing.
	int32 fShownSerial = -1;
	int32 fShownNumber = 0;
	int32 fCount = 0;
	std::string fShownPath;
	float fFraction = 0;
	int64 fLeft = -1;

	// Guards fIsOver and fOver, which the waiting thread reads; the other fields are used on the
	// looper's thread alone.
	std::mutex fLock;
	std::condition_variable fChanged;
	bool fIsOver = false;
	BMessage fOver;
};

// The running program's own executable, where the settings are kept.
bool
own_executable(entry_ref* ref)
{
	char path[4096];
	// Asks the system rather than be_app, so it needs no application object. readlink adds no NUL,
	// hence the byte kept free for it.
	ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
	if (length <= 0)
		return false;
	path[length] = '\0';
	return get_ref_for_path(path, ref) == B_OK;
}

}  // namespace

int
run_in_terminal(int count, const char* const* arguments)
{
	Request request;
	if (int status = read_request(count, arguments, &request); status != 0)
		return status;

	// A signal that ends the terminal's run stops it as "Ferma codifica"
	// does: caught on a thread of its own, made before any other.
	sigset_t stopping;
	sigemptyset(&stopping);
	sigaddset(&stopping, SIGINT);
	sigaddset(&stopping, SIGTERM);
	sigaddset(&stopping, SIGHUP);
	// Threads inherit this mask, so it is set before the looper and the run start theirs;
	// otherwise a signal could end the process in one of them. One that comes before the waiting
	// thread is there stays pending.
	pthread_sigmask(SIG_BLOCK, &stopping, nullptr);

	BPath listPath(request.list.c_str(), nullptr, true);
	ListContents contents;
	if (listPath.InitCheck() != B_OK || !read_list_file(listPath.Path(), &contents)) {
		fprintf(stderr, "Pendrel: %s: impossibile aprire la lista.\n", request.list.c_str());
		return 1;
	}
	// Dropped lines are only reported: the rest of the list is encoded, and the exit status does
	// not count them.
	if (contents.withNul + contents.tooLong > 0) {
		fprintf(stderr, "Pendrel: %s: %d righe tralasciate (un carattere NUL, o più lunghe di "
			"qualunque percorso).\n", request.list.c_str(),
			int(contents.withNul + contents.tooLong));
	}

	Settings settings;
	entry_ref executable;
	if (own_executable(&executable))
		settings.Read(executable);
	const std::string location = settings.Text(Settings::GOGO_LOCATION);
	BEntry encoder(location.c_str(), true);
	EncodeRun::Setup setup;
	if (!encoder.Exists() || encoder.GetRef(&setup.encoder) != B_OK) {
		fprintf(stderr, "Pendrel: %s non trovato: gogo va indicato in \"Posizione di Gogo\" "
			"nelle opzioni del programma.\n", location.c_str());
		return 1;
	}

	// The arguments in the order of the options page.
	if (!request.quality.empty())
		setup.options.insert(setup.options.end(), {"-v", request.quality});
	if (!request.bitRate.empty())
		setup.options.insert(setup.options.end(), {"-b", request.bitRate});
	if (!request.mode.empty())
		setup.options.insert(setup.options.end(), {"-m", request.mode});
	// The folder is passed twice: here as an argument for the encoder, and below as outputFolder,
	// from which the names of the MP3s are worked out.
	if (!request.folder.empty())
		setup.options.insert(setup.options.end(), {"-o", request.folder});
	if (request.noPsycho)
		setup.options.push_back("-nopsy");
	if (request.deleteWave)
		setup.options.push_back("-delete");
	if (request.replayGain)
		setup.options.push_back("-replaygain");
	setup.keepFolders = request.keepFolders;
	setup.skipDone = request.skipDone;
	setup.outputFolder = request.folder;
	if (!request.folder.empty()) {
		// As in the window: a folder that takes no file stops the run before
		// every file fails alike.
		struct stat st;
		// Creating a file in a folder takes both write and search permission on it.
		if (stat(request.folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)
			|| access(request.folder.c_str(), W_OK | X_OK) != 0) {
			fprintf(stderr, "Pendrel: %s: la cartella di destinazione non c'è o non vi si può "
				"scrivere.\n", request.folder.c_str());
			return 1;
		}
	}
	setup.parallel = request.parallel > 0 ? request.parallel
										  : settings.Number(Settings::PARALLEL_ENCODERS);
	setup.paths = std::move(contents.paths);

	OutputNames names = setup.keepFolders && !setup.outputFolder.empty()
		? OutputNames(setup.outputFolder, setup.paths) : OutputNames(setup.outputFolder);
	OutputNames::Clash clash;
	// Settled before anything starts, since two files with one MP3 name would overwrite each
	// other's result.
	if (names.FindClash(setup.paths, &clash)) {
		fprintf(stderr, "Pendrel: due file della lista diventerebbero lo stesso MP3 (%s):\n"
			"  %s\n  %s\n", clash.mp3.c_str(), setup.paths[clash.first].c_str(),
			setup.paths[clash.second].c_str());
		return 1;
	}
	if (setup.paths.empty()) {
		fprintf(stderr, "Pendrel: %s: la lista non contiene file.\n", request.list.c_str());
		return 0;
	}

	// Done before the looper's thread starts, as threads may read the environment from their first
	// moment.
	EncoderOutput::NameProgressDescriptor();
	TerminalView* view = new TerminalView(isatty(2) == 1);
	view->Run();
	setup.observers = {BMessenger(view)};
	setup.tellEachFile = true;
	// Counted now, because setup is moved into the run on the next line.
	const size_t total = setup.paths.size();
	BMessenger run = EncodeRun::Start(std::move(setup));

	// Takes one signal and ends; later ones stay blocked, so a second Ctrl-C does not cut short a
	// run that is stopping. It is detached because without a signal it would wait for ever.
	std::thread([stopping, run] {
		int signal = 0;
		if (sigwait(&stopping, &signal) == 0)
			run.SendMessage(kMsgStopEncoding);
	}).detach();

	BMessage over = view->WaitForEnd();
	// The run's looper has ended too once this returns.
	EncodeRun::ProgramEnds(false);
	RunLog::Default().Flush();
	bool stopped = false;
	over.FindBool("stopped", &stopped);
	RunReport report;
	int32 index;
	const char* path;
	const char* reason;
	// The three fields are parallel arrays, one entry per failure; the first index that lacks any
	// of them ends the loop.
	for (int32 i = 0; over.FindInt32("index", i, &index) == B_OK
		 && over.FindString("path", i, &path) == B_OK
		 && over.FindString("reason", i, &reason) == B_OK;
		 i++)
		report.Failed(index, path, reason);
	int32 reached = 0;
	over.FindInt32("total", &reached);
	bool launchFailed = false;
	if (over.FindBool("launch_failed", &launchFailed) == B_OK && launchFailed)
		fprintf(stderr, "Pendrel: impossibile lanciare %s.\n", location.c_str());
	if (!report.Failures().empty()) {
		fprintf(stderr, "\n%s\n", report.Text(reached, RunReport::kEveryFailure).c_str());
	}
	const char* problem = nullptr;
	if (over.FindString("log_problem", &problem) == B_OK)
		fprintf(stderr, "Pendrel: %s\n", problem);
	if (stopped)
		fputs("Pendrel: codifica fermata.\n", stderr);

	// Quit needs the looper locked and deletes it, so view is not to be used after this.
	if (view->Lock())
		view->Quit();
	// Without a failure the status is still 1 when the run was stopped, the encoder did not start
	// or fewer files were reached than the list holds. A log problem is printed but does not
	// count.
	const bool allEncoded = !stopped && !launchFailed && report.Failures().empty()
		&& size_t(reached) == total;
	return allEncoded ? 0 : 1;
}
