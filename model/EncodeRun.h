#pragma once

// A run of the encoder over the files of a list: the encoder once for
// every file, in list order, as many at once as the run may have (one
// after the other unless the person chose more), moving on when the
// roster reports that an encoder it launched has quit. A file whose
// encoder fails is noted with the encoder's reason, and the run goes on.
//
// The run is a looper of its own, made from a snapshot of what it needs;
// it watches the roster itself, owns its encoders and what they tell, the
// report and the log's lines, and tells its observers by messages (see
// model/RunMessages.h): the file shown, each file's progress and end, and
// the run's end with its report. It never waits with a window locked, and
// needs no window: the main window and the terminal run it alike.

#include <Entry.h>
#include <Looper.h>
#include <Messenger.h>
#include <OS.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class EncoderOutput;
class LaunchPool;
class OutputNames;

class EncodeRun : public BLooper {
public:
	struct Setup {
		entry_ref encoder;
		// gogo's option arguments, each whole; the path follows them.
		std::vector<std::string> options;
		int32 parallel = 1;
		// As the options page gives it: empty for "beside each input".
		std::string outputFolder;
		std::vector<std::string> paths;
		std::vector<BMessenger> observers;
		// Whether the observers hear kMsgRunFileEnded for each file.
		bool tellEachFile = false;
		// With an output folder: each MP3 goes below it in its input's
		// folder relative to the deepest one holding the whole list (gogo's
		// -o is that folder, made before the file starts).
		bool keepFolders = false;
		// A file whose MP3 is there and not older than it is not encoded
		// again: it counts as skipped.
		bool skipDone = false;
	};

	// Makes the run on a looper of its own and starts its first encoders.
	// It quits by itself once it has told its end.
	static BMessenger Start(Setup setup);

	// The program ends while a run may still go on: a quit that someone
	// asked for leaves the running encoders to finish by themselves (each
	// logged so); with the display lost, the running encoders are waited
	// for and logged as they end, and none starts. Returns once the run is
	// over, or at once when none goes on.
	static void ProgramEnds(bool displayLost);
	// The run that goes on, if any, starts no more files; any thread,
	// returns at once.
	static void StopStarting();

	// The index of the next file the run that goes on would start; 0 when
	// none goes on.
	static int32 NextFileOfRun();

	void MessageReceived(BMessage* message) override;

private:
	explicit EncodeRun(Setup setup);
	~EncodeRun() override;

	// An encoder of the run, as its launch returned it (quit notices are
	// matched against its ref and team), with its file and what it tells.
	struct Running;
	// A file listed again, done when the first entry of its file is.
	struct Twin {
		int32 index;
		std::string path;
	};
	// What became of the MP3 each file of the run makes.
	struct Made {
		std::string input;
		int32 outcome = -1;		// a RunLog::outcome once known
		std::string reason;
		std::vector<Twin> twins;
	};

	// A file's encoder about to start, and what its start returned.
	struct Launch {
		std::unique_ptr<Running> running;
		std::vector<std::string> arguments;
		status_t status = B_ERROR;
	};

	void _EncodeNext();
	// Starts the batch's encoders, several at once where the run may have
	// them, and ends the run if one is refused.
	void _Launch(std::vector<Launch>& batch);
	void _EncoderQuit(BMessage* notice);
	void _OutputEnded(int32 serial);
	void _Finish(std::unique_ptr<Running> ended);
	void _Ended(int32 index, const std::string& path, const std::string& mp3, int32 outcome,
		const std::string& reason);
	void _ShowFirst();
	void _Skip();
	void _End(bool stopped, bool launchFailed);
	void _ProgramEnds(bool displayLost);
	void _Tell(BMessage* message);
	void _Progress(int32 serial, float fraction);
	// The bytes of the file at index, looked at once a run.
	off_t _BytesOf(int32 index);

	Setup fSetup;
	std::unique_ptr<OutputNames> fOutputNames;
	int32 fNextFile;
	int32 fLastSerial;
	bool fNoMore;
	bool fOver;
	std::vector<std::unique_ptr<Running>> fRunning;
	// Made with the first batch of several launches.
	std::unique_ptr<LaunchPool> fLaunchPool;
	// Whether kMsgEncodeNext waits in the queue.
	bool fEncodeNextPosted = false;
	// Encoders that have quit and failed, waiting a moment for the last
	// line of their reason.
	std::vector<std::unique_ptr<Running>> fFinishing;
	std::unordered_map<std::string, Made> fMade;
	// The failures, in the order they came.
	struct Failure {
		int32 index;
		std::string path;
		std::string reason;
	};
	std::vector<Failure> fFailures;

	// For the share of the run done and the time it still needs: when it
	// began, the bytes of each of its files (looked at once), and those of
	// the files that have ended.
	bigtime_t fRunStart;
	std::vector<off_t> fBytes;
	off_t fBytesTotal;
	off_t fBytesEnded;
};
