#include "model/EncodeRun.h"

#include "model/EncoderOutput.h"
#include "model/LaunchPool.h"
#include "model/MorvatLaunch.h"
#include "model/OutputNames.h"
#include "model/RunLog.h"
#include "model/RunMessages.h"
#include "model/RunReport.h"
#include "model/Settings.h"

#include <AppDefs.h>
#include <Directory.h>
#include <Message.h>
#include <MessageRunner.h>
#include <Roster.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include <sys/stat.h>

namespace {

// How long the reason of an encoder that has ended may take to arrive: its
// error output ends with it, unless a child of its own still holds it.
const bigtime_t kReasonWait = 500000;

// The run's words to itself.
enum : uint32 {
	kMsgRunBegin = 'rBEG',
	kMsgReasonWaitOver = 'rRWO',	// "serial"
	kMsgProgramEnds = 'rPEN',		// "display_lost"
	kMsgStopStarting = 'rNOM',
	kMsgEncodeNext = 'rNXT',
};

// The run that goes on, for the program's end; at most one at a time.
// Never destroyed: a run's looper may still be ending while the process
// exits.
std::mutex& sLiveLock = *new std::mutex;
std::condition_variable& sLiveEnded = *new std::condition_variable;
EncodeRun* sLive = nullptr;
BMessenger& sLiveMessenger = *new BMessenger;
int32 sLiveNextFile = 0;

// Whether the MP3 of the file at path is there and not older than it.
bool
done_already(const std::string& path, const std::string& mp3)
{
	struct stat source, made;
	if (stat(path.c_str(), &source) != 0 || stat(mp3.c_str(), &made) != 0
		|| !S_ISREG(made.st_mode))
		return false;
	return made.st_mtim.tv_sec > source.st_mtim.tv_sec
		|| (made.st_mtim.tv_sec == source.st_mtim.tv_sec
			&& made.st_mtim.tv_nsec >= source.st_mtim.tv_nsec);
}

// A file's bytes, for the estimate of the time a run still needs; what
// cannot be looked at counts as nothing.
off_t
file_bytes(const std::string& path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? st.st_size : 0;
}

}  // namespace

struct EncodeRun::Running {
	team_id team = -1;
	entry_ref ref;
	int32 index = -1;			// where its file stood in the list
	std::string path;
	std::string mp3;
	int32 serial = 0;			// its progress messages carry it
	off_t bytes = 0;
	float fraction = 0;			// of its file, as gogo last said
	bool skipping = false;		// "Salta file" killed it: no failure
	std::unique_ptr<EncoderOutput> output;
	// Its quit notice, kept while the last line of its reason is awaited,
	// and what tells the run when to wait no more.
	std::unique_ptr<BMessage> quit;
	std::unique_ptr<BMessageRunner> reasonWait;
};

BMessenger
EncodeRun::Start(Setup setup)
{
	EncodeRun* run = new EncodeRun(std::move(setup));
	BMessenger messenger(run);
	{
		std::lock_guard<std::mutex> guard(sLiveLock);
		sLive = run;
		sLiveMessenger = messenger;
		sLiveNextFile = 0;
	}
	run->Run();
	run->PostMessage(kMsgRunBegin);
	return messenger;
}

void
EncodeRun::ProgramEnds(bool displayLost)
{
	std::unique_lock<std::mutex> guard(sLiveLock);
	if (sLive == nullptr)
		return;
	BMessage message(kMsgProgramEnds);
	message.AddBool("display_lost", displayLost);
	sLiveMessenger.SendMessage(&message);
	sLiveEnded.wait(guard, [] { return sLive == nullptr; });
}

void
EncodeRun::StopStarting()
{
	std::lock_guard<std::mutex> guard(sLiveLock);
	if (sLive != nullptr)
		sLiveMessenger.SendMessage(kMsgStopStarting);
}

int32
EncodeRun::NextFileOfRun()
{
	std::lock_guard<std::mutex> guard(sLiveLock);
	return sLive != nullptr ? sLiveNextFile : 0;
}

EncodeRun::EncodeRun(Setup setup)
	:
	BLooper("EncodeRun"),
	fSetup(std::move(setup)),
	fOutputNames(fSetup.keepFolders
			? std::make_unique<OutputNames>(fSetup.outputFolder, fSetup.paths)
			: std::make_unique<OutputNames>(fSetup.outputFolder)),
	fNextFile(0),
	fLastSerial(0),
	fNoMore(false),
	fOver(false),
	fRunStart(system_time()),
	fBytesTotal(0),
	fBytesEnded(0)
{
	fSetup.parallel = std::max<int32>(1, fSetup.parallel);
}

EncodeRun::~EncodeRun()
{
	std::lock_guard<std::mutex> guard(sLiveLock);
	if (sLive == this) {
		sLive = nullptr;
		sLiveMessenger = BMessenger();
		sLiveNextFile = 0;
	}
	sLiveEnded.notify_all();
}

void
EncodeRun::MessageReceived(BMessage* message)
{
	if (fOver)
		return;
	switch (message->what) {
		case kMsgRunBegin:
			be_roster->StartWatching(BMessenger(this), B_REQUEST_QUIT);
			_EncodeNext();
			break;
		case B_SOME_APP_QUIT:
			_EncoderQuit(message);
			break;
		case kMsgFileProgress:
		{
			int32 serial;
			float fraction;
			if (message->FindInt32("serial", &serial) == B_OK
				&& message->FindFloat("fraction", &fraction) == B_OK)
				_Progress(serial, fraction);
			break;
		}
		case kMsgOutputEnded:
		case kMsgReasonWaitOver:
		{
			int32 serial;
			if (message->FindInt32("serial", &serial) == B_OK)
				_OutputEnded(serial);
			break;
		}
		case kMsgEncodeNext:
			fEncodeNextPosted = false;
			_EncodeNext();
			break;
		case kMsgSkipFile:
			_Skip();
			break;
		case kMsgStopEncoding:
			_End(true, false);
			break;
		case kMsgRunListNow:
		{
			std::vector<std::string> paths;
			const char* path;
			for (int32 i = 0; message->FindString("path", i, &path) == B_OK; i++)
				paths.push_back(path);
			// A list opened anew replaced the run's files: their bytes are
			// looked at again.
			if (paths.size() < fSetup.paths.size()
				|| !std::equal(fSetup.paths.begin(), fSetup.paths.end(), paths.begin())) {
				fBytes.clear();
				fBytesTotal = 0;
				fBytesEnded = 0;
			}
			fSetup.paths = std::move(paths);
			if (fRunning.empty() && fFinishing.empty())
				_EncodeNext();
			break;
		}
		case kMsgStopStarting:
			fNoMore = true;
			break;
		case kMsgProgramEnds:
		{
			bool displayLost = false;
			message->FindBool("display_lost", &displayLost);
			_ProgramEnds(displayLost);
			break;
		}
		default:
			BLooper::MessageReceived(message);
			break;
	}
}

void
EncodeRun::_Tell(BMessage* message)
{
	for (const BMessenger& observer : fSetup.observers)
		observer.SendMessage(message);
}

void
EncodeRun::_EncodeNext()
{
	// Encoders start on the next files of the list, in list order, while
	// fewer run than the run may have at once; the run is over once none
	// runs and no file is left.
	std::vector<Launch> batch;
	while (!fNoMore && int32(fRunning.size() + batch.size()) < fSetup.parallel) {
		const int32 count = int32(fSetup.paths.size());
		if (fNextFile >= count)
			break;

		const int32 index = fNextFile++;
		{
			std::lock_guard<std::mutex> guard(sLiveLock);
			sLiveNextFile = fNextFile;
		}
		const std::string& path = fSetup.paths[index];

		std::string mp3 = fOutputNames->Mp3For(path);
		auto [made, fresh] = fMade.try_emplace(mp3);
		if (fresh) {
			made->second.input = path;
		} else if (OutputNames::SameFile(made->second.input, path)) {
			// The same file listed again is encoded once: this entry is
			// done as the first one is.
			if (made->second.outcome >= 0)
				_Ended(index, path, mp3, made->second.outcome, made->second.reason);
			else
				made->second.twins.push_back({index, path});
			continue;
		} else {
			// A file that joined the run late may make an MP3 that this run
			// wrote already; it is not encoded over it.
			_Ended(index, path, mp3, RunLog::FAILED,
				"darebbe lo stesso MP3 di un altro file di questa codifica (" + mp3 + ")");
			continue;
		}

		// What is encoded already, and not older than its source, is done.
		if (fSetup.skipDone && done_already(path, mp3)) {
			made->second.outcome = RunLog::SKIPPED;
			_Ended(index, path, mp3, RunLog::SKIPPED, std::string());
			continue;
		}

		// The path is the last argument, byte for byte, however it is named;
		// a folder kept below the output folder is made first, and is the
		// file's own -o.
		std::vector<std::string> arguments = fSetup.options;
		if (fSetup.keepFolders && !fSetup.outputFolder.empty()) {
			const std::string folder = fOutputNames->FolderFor(path);
			if (create_directory(folder.c_str(), 0755) != B_OK) {
				_Ended(index, path, mp3, RunLog::FAILED,
					"impossibile creare la cartella " + folder);
				continue;
			}
			for (size_t i = 0; i + 1 < arguments.size(); i++) {
				if (arguments[i] == "-o")
					arguments[i + 1] = folder;
			}
		}
		arguments.push_back(path);

		auto running = std::make_unique<Running>();
		running->index = index;
		running->path = path;
		running->mp3 = mp3;
		running->serial = ++fLastSerial;
		running->bytes = _BytesOf(index);
		running->output = std::make_unique<EncoderOutput>(BMessenger(this), running->serial);
		batch.push_back({std::move(running), std::move(arguments)});
	}
	_Launch(batch);
	if (fRunning.empty() && fFinishing.empty())
		_End(false, false);
}

void
EncodeRun::_Launch(std::vector<Launch>& batch)
{
	if (batch.empty())
		return;
	std::vector<std::function<void()>> jobs;
	jobs.reserve(batch.size());
	for (Launch& launch : batch) {
		jobs.push_back([this, &launch] {
			EncoderOutput* output = launch.running->output.get();
			const bool piped = output->InitCheck() == B_OK;
			launch.status = MorvatLaunch(&fSetup.encoder, launch.arguments,
				piped ? output->ErrorWriteEnd() : -1, piped ? output->ProgressWriteEnd() : -1,
				&launch.running->team, &launch.running->ref);
		});
	}
	if (jobs.size() == 1) {
		jobs.front()();
	} else {
		if (!fLaunchPool) {
			fLaunchPool = std::make_unique<LaunchPool>(
				std::min(fSetup.parallel, Settings::UsableProcessors()) - 1);
		}
		fLaunchPool->RunAll(jobs);
	}

	// The encoders join the run in list order, whichever started first.
	const bool noneShown = fRunning.empty();
	bool refused = false;
	for (Launch& launch : batch) {
		launch.running->output->Launched();
		if (launch.status == B_OK) {
			fRunning.push_back(std::move(launch.running));
			continue;
		}
		fMade.erase(launch.running->mp3);
		if (!refused)
			fNextFile = launch.running->index;
		refused = true;
	}
	batch.clear();
	if (refused) {
		// The files from the first refused one on were not reached; those
		// launched beside them finish by themselves.
		_End(false, true);
		return;
	}
	// The view shows the first file of the list that is still being
	// encoded: the first launched, when no other ran.
	if (noneShown && !fRunning.empty())
		_ShowFirst();
}

void
EncodeRun::_ShowFirst()
{
	if (fRunning.empty())
		return;
	const Running& first = *fRunning.front();
	BMessage shown(kMsgRunFileShown);
	shown.AddInt32("serial", first.serial);
	shown.AddString("path", first.path.c_str());
	shown.AddInt32("number", first.index + 1);
	shown.AddInt32("count", int32(fSetup.paths.size()));
	// With several encoders the bar is the whole run's, and goes on.
	shown.AddBool("whole_run", fSetup.parallel > 1);
	_Tell(&shown);
}

void
EncodeRun::_EncoderQuit(BMessage* notice)
{
	// Only an encoder of this run moves it on. Each is known by what its
	// own launch returned, which holds even when the encoder's location
	// changes.
	entry_ref ref;
	int32 team;
	if (notice->FindRef("be:ref", &ref) != B_OK || notice->FindInt32("be:team", &team) != B_OK)
		return;
	auto found = std::find_if(fRunning.begin(), fRunning.end(),
		[&](const std::unique_ptr<Running>& running) {
			return running->ref == ref && running->team == team;
		});
	if (found == fRunning.end())
		return;
	std::unique_ptr<Running> ended = std::move(*found);
	const bool wasShown = found == fRunning.begin();
	fRunning.erase(found);
	ended->quit = std::make_unique<BMessage>(*notice);
	fBytesEnded += ended->bytes;

	// A failure's reason is the encoder's last line, which may come a
	// moment after its end: the run goes on meanwhile.
	if (!ended->skipping && RunReport::Failed(notice) && !ended->output->EndedOrTell()) {
		BMessage wait(kMsgReasonWaitOver);
		wait.AddInt32("serial", ended->serial);
		ended->reasonWait = std::make_unique<BMessageRunner>(BMessenger(this), &wait,
			kReasonWait, 1);
		fFinishing.push_back(std::move(ended));
	} else {
		_Finish(std::move(ended));
	}
	// The file shown has ended: the next one of the list still being
	// encoded takes its place.
	if (wasShown)
		_ShowFirst();
	if (fSetup.parallel == 1) {
		_EncodeNext();
	} else if (!fEncodeNextPosted) {
		// Encoders that end while others start wait in the queue: their
		// files start together once every end before this one is taken.
		fEncodeNextPosted = PostMessage(kMsgEncodeNext) == B_OK;
		if (!fEncodeNextPosted)
			_EncodeNext();
	}
}

void
EncodeRun::_OutputEnded(int32 serial)
{
	auto found = std::find_if(fFinishing.begin(), fFinishing.end(),
		[serial](const std::unique_ptr<Running>& running) { return running->serial == serial; });
	if (found == fFinishing.end())
		return;
	std::unique_ptr<Running> ended = std::move(*found);
	fFinishing.erase(found);
	_Finish(std::move(ended));
	if (fRunning.empty() && fFinishing.empty())
		_EncodeNext();
}

void
EncodeRun::_Finish(std::unique_ptr<Running> ended)
{
	const BMessage* notice = ended->quit.get();
	if (ended->skipping) {
		_Ended(ended->index, ended->path, ended->mp3, RunLog::SKIPPED, std::string());
	} else if (RunReport::Failed(notice)) {
		_Ended(ended->index, ended->path, ended->mp3, RunLog::FAILED,
			RunReport::ReasonFor(notice, ended->output->LastLine(), ended->path));
	} else {
		_Ended(ended->index, ended->path, ended->mp3, RunLog::ENCODED, std::string());
	}
}

void
EncodeRun::_Ended(int32 index, const std::string& path, const std::string& mp3,
	int32 outcome, const std::string& reason)
{
	RunLog::Default().Record(RunLog::outcome(outcome), path, mp3, reason);
	if (outcome == RunLog::FAILED)
		fFailures.push_back({index, path, reason});
	if (fSetup.tellEachFile) {
		BMessage ended(kMsgRunFileEnded);
		ended.AddInt32("index", index);
		ended.AddString("path", path.c_str());
		ended.AddString("mp3", mp3.c_str());
		ended.AddInt32("outcome", outcome);
		if (!reason.empty())
			ended.AddString("reason", reason.c_str());
		_Tell(&ended);
	}

	// The entries of the same file listed again end with it.
	auto made = fMade.find(mp3);
	if (made == fMade.end() || made->second.input != path || made->second.outcome >= 0)
		return;
	made->second.outcome = outcome;
	made->second.reason = reason;
	std::vector<Twin> twins = std::move(made->second.twins);
	for (const Twin& twin : twins)
		_Ended(twin.index, twin.path, mp3, outcome, reason);
}

void
EncodeRun::_Skip()
{
	if (fRunning.empty())
		return;
	// The file shown is the one skipped; what its encoder's end then says
	// is the skip, not a failure.
	Running& shown = *fRunning.front();
	shown.skipping = true;
	kill_team(shown.team);
}

void
EncodeRun::_ProgramEnds(bool displayLost)
{
	fNoMore = true;
	if (displayLost) {
		// Nobody can see or stop the run any more: its encoders finish
		// their files, each logged as it ends, and the run is over then.
		if (fRunning.empty() && fFinishing.empty())
			_End(false, false);
		return;
	}
	// The person left: the running encoders finish by themselves, and the
	// log says so.
	for (const std::unique_ptr<Running>& running : fRunning)
		RunLog::Default().Record(RunLog::LEFT, running->path, running->mp3);
	fRunning.clear();
	_End(false, false);
}

void
EncodeRun::_End(bool stopped, bool launchFailed)
{
	if (fOver)
		return;
	fOver = true;
	be_roster->StopWatching(BMessenger(this));
	// Encoders that have quit and wait for the rest of their reason are
	// told with what came of it.
	std::vector<std::unique_ptr<Running>> finishing = std::move(fFinishing);
	fFinishing.clear();
	for (std::unique_ptr<Running>& ended : finishing)
		_Finish(std::move(ended));
	// A stop ends the encoders still running (launched, their quit not yet
	// come). A run that ends otherwise with encoders running (a launch
	// refused) leaves them to finish, as the program's quit does.
	if (stopped) {
		for (const std::unique_ptr<Running>& running : fRunning) {
			kill_team(running->team);
			RunLog::Default().Record(RunLog::STOPPED, running->path, running->mp3);
		}
	}
	fRunning.clear();

	// What the log could not keep is told with the run's end.
	RunLog::Default().Flush();
	BMessage over(kMsgRunOver);
	over.AddBool("stopped", stopped);
	over.AddInt32("total", fNextFile);
	over.AddBool("launch_failed", launchFailed);
	std::stable_sort(fFailures.begin(), fFailures.end(),
		[](const Failure& a, const Failure& b) { return a.index < b.index; });
	for (const Failure& failure : fFailures) {
		over.AddInt32("index", failure.index);
		over.AddString("path", failure.path.c_str());
		over.AddString("reason", failure.reason.c_str());
	}
	std::string problem = RunLog::Default().TakeProblem();
	if (!problem.empty())
		over.AddString("log_problem", problem.c_str());
	_Tell(&over);
	PostMessage(B_QUIT_REQUESTED);
}

off_t
EncodeRun::_BytesOf(int32 index)
{
	// Each file is looked at once a run: those of the list at the first
	// file, those that joined the run when they are reached.
	const int32 count = int32(fSetup.paths.size());
	while (int32(fBytes.size()) < count) {
		off_t bytes = file_bytes(fSetup.paths[fBytes.size()]);
		fBytes.push_back(bytes);
		fBytesTotal += bytes;
	}
	return fBytes[index];
}

void
EncodeRun::_Progress(int32 serial, float fraction)
{
	auto found = std::find_if(fRunning.begin(), fRunning.end(),
		[serial](const std::unique_ptr<Running>& running) { return running->serial == serial; });
	if (found == fRunning.end())
		return;
	(*found)->fraction = fraction;

	// The run's pace so far tells how long the rest takes; too early, it
	// tells nothing worth showing.
	double done = double(fBytesEnded);
	for (const std::unique_ptr<Running>& running : fRunning)
		done += double(running->fraction) * double(running->bytes);
	const bigtime_t elapsed = system_time() - fRunStart;
	int64 left = -1;
	if (done > 0 && elapsed > 1000000 && fBytesTotal > 0) {
		double rest = double(fBytesTotal) - done;
		left = rest > 0 ? int64(double(elapsed) * rest / done) : 0;
	}
	// One encoder: the bar is its file's. Several: the bar is the share of
	// the run's sound done, across every file being encoded, and it goes
	// with the first of them, the one the view names.
	const Running& shown = *fRunning.front();
	float bar = fraction;
	if (fSetup.parallel > 1) {
		if (fBytesTotal > 0)
			bar = float(std::min(1.0, done / double(fBytesTotal)));
	} else if (&shown != found->get()) {
		return;
	}
	BMessage progress(kMsgFileProgress);
	progress.AddInt32("serial", shown.serial);
	progress.AddFloat("fraction", bar);
	progress.AddInt64("left", left);
	_Tell(&progress);
}
