#include "SafeOutputFile.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "ErrorText.h"

// The slot the signal handler reads: the folder and the name of the
// temporary file while one exists. Written only with the signals below
// blocked, so the handler never sees it half changed.
static volatile sig_atomic_t sTemporaryActive = 0;
static int sTemporaryFolder = -1;
static char sTemporaryName[NAME_MAX + 1];

// What marks a hidden temporary file as gogo's: ".NAME.mp3.gogo-XXXXXX",
// where XXXXXX are six random letters or digits. Older gogos remove their
// leftovers by this very pattern. The mark keeps gogo's hands off the
// temporary files of other programs that name theirs ".NAME.XXXXXX" (rsync
// does), which look alike but are not its to remove.
static constexpr SafeReplacement::Policy kOutputPolicy = { ".mp3.gogo-", ".mp3", 0777 };

// SIGABRT too: the MP3 library stops the program with an assertion when
// it meets a state it cannot handle.
static const int kStopSignals[] = { SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT };


static void
RemoveTemporaryAndDie(int signal)
{
	if (sTemporaryActive)
		unlinkat(sTemporaryFolder, sTemporaryName, 0);
	// The handler was installed to run once; raising the signal again ends
	// the process with it, so the parent sees what stopped gogo.
	raise(signal);
}


// Keeps the slot in step with the output's hidden name: the stop signals
// wait while the name is made, renamed or removed, and the slot changes.
class SignalSlot : public SafeReplacement::Watcher {
public:
	void Hold() override
	{
		sigset_t set;
		sigemptyset(&set);
		for (int signal : kStopSignals)
			sigaddset(&set, signal);
		sigprocmask(SIG_BLOCK, &set, &fPrevious);
	}

	void Release(int folder, const char* hidden) override
	{
		size_t length = hidden != nullptr ? strlen(hidden) : 0;
		if (hidden != nullptr && length < sizeof(sTemporaryName)) {
			memcpy(sTemporaryName, hidden, length + 1);
			sTemporaryFolder = folder;
			sTemporaryActive = 1;
		} else {
			sTemporaryActive = 0;
		}
		sigprocmask(SIG_SETMASK, &fPrevious, nullptr);
	}

private:
	sigset_t fPrevious;
};

static SignalSlot sSignalSlot;


void
SafeOutputFile::InstallSignalHandlers()
{
	struct sigaction action = {};
	action.sa_handler = RemoveTemporaryAndDie;
	action.sa_flags = SA_RESETHAND;
	sigemptyset(&action.sa_mask);
	for (int signal : kStopSignals)
		sigaction(signal, &action, nullptr);
	// Past a file size limit, a write should fail with EFBIG and be
	// reported, rather than kill gogo with its temporary file in place.
	signal(SIGXFSZ, SIG_IGN);
}


SafeOutputFile::SafeOutputFile()
	:
	fReplacement(kOutputPolicy, &sSignalSlot)
{
}


bool
SafeOutputFile::Prepare(const std::string& folder, const std::string& name,
	const struct stat& input, Failure* failure)
{
	if (folder.empty())
		fPath = name;
	else if (folder.back() == '/')
		fPath = folder + name;
	else
		fPath = folder + "/" + name;

	int error = fReplacement.SetTo(folder, name);
	if (fReplacement.Folder() < 0) {
		failure->file = folder;
		if (error == ENOENT)
			failure->cause = "la cartella di destinazione non esiste";
		else if (error == ENOTDIR)
			failure->cause = "la destinazione non è una cartella";
		else
			failure->cause = CauseOf(error);
		return false;
	}
	if (error != 0)
		return _Fail(failure, error);

	failure->file = fPath;
	struct stat existing;
	if (fstatat(fReplacement.Folder(), name.c_str(), &existing, 0) == 0) {
		if (existing.st_dev == input.st_dev && existing.st_ino == input.st_ino) {
			failure->cause = "sovrascriverebbe il file da codificare";
			return false;
		}
		if (S_ISDIR(existing.st_mode))
			return _Fail(failure, EISDIR);
	}

	// A gogo that was killed (as the program does to skip a file or stop a
	// run) may have left its hidden temporary file behind. The input is
	// spared: a person may encode a file whatever its name.
	fReplacement.RemoveAbandoned(&input);
	return true;
}


bool
SafeOutputFile::Create(Failure* failure)
{
	int error = fReplacement.Create();
	return error == 0 || _Fail(failure, error);
}


bool
SafeOutputFile::Write(const void* data, size_t size, Failure* failure)
{
	if (!WriteAt(data, size, fEnd, failure))
		return false;
	fEnd += static_cast<off_t>(size);
	return true;
}


bool
SafeOutputFile::WriteAt(const void* data, size_t size, off_t offset, Failure* failure)
{
	const char* bytes = static_cast<const char*>(data);
	while (size > 0) {
		ssize_t written = pwrite(fReplacement.Descriptor(), bytes, size, offset);
		if (written < 0) {
			if (errno == EINTR)
				continue;
			return _Fail(failure, errno);
		}
		bytes += written;
		size -= static_cast<size_t>(written);
		offset += written;
	}
	return true;
}


bool
SafeOutputFile::Commit(Failure* failure)
{
	bool placed = false;
	int error = fReplacement.Commit(&placed);
	if (error == 0)
		return true;
	if (!placed)
		return _Fail(failure, error);
	failure->file = fPath;
	failure->cause = "scritto, ma la sua cartella non si è potuta salvare sul disco ("
		+ CauseOf(error) + ")";
	return false;
}


bool
SafeOutputFile::_Fail(Failure* failure, int error)
{
	failure->file = fPath;
	failure->cause = CauseOf(error);
	return false;
}
