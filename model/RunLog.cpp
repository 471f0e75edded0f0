#include "model/RunLog.h"

#include "model/AppFolder.h"

#include <Path.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kOutcomes[] = {"codificato", "non riuscito", "saltato", "fermato",
	"lasciato finire all'uscita"};

// Why a file could not be written, as the person reads it.
std::string
write_reason(int error)
{
	switch (error) {
		case ENOSPC:
		case EDQUOT:
			return "il disco è pieno";
		case EACCES:
		case EPERM:
			return "non si ha il permesso di scriverlo";
		case EROFS:
			return "il disco è a sola lettura";
		case ELOOP:
			return "al suo posto c'è un collegamento, che il registro non segue";
		case ENOTDIR:
			return "la sua cartella non è una cartella";
		case EISDIR:
			return "al suo posto c'è una cartella";
		case ENOENT:
			return "la sua cartella non c'è";
		default:
			return strerror(error);
	}
}

// A field of the line: a tab or a line feed of a file's name would break
// the line or its fields, so they are written as \t and \n (and a
// backslash as \\).
std::string
field(const std::string& text)
{
	std::string shown;
	shown.reserve(text.size());
	for (char c : text) {
		if (c == '\\')
			shown += "\\\\";
		else if (c == '\t')
			shown += "\\t";
		else if (c == '\n')
			shown += "\\n";
		else if (c == '\r')
			shown += "\\r";
		else
			shown += c;
	}
	return shown;
}

std::string
now_text()
{
	time_t now = time(nullptr);
	struct tm local;
	char text[32] = "";
	if (localtime_r(&now, &local) != nullptr)
		strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &local);
	return text;
}

}  // namespace

RunLog&
RunLog::Default()
{
	// Never destroyed: its thread may still be writing while the process
	// ends.
	static RunLog* sLog = new RunLog();
	return *sLog;
}

RunLog::RunLog() = default;

void
RunLog::Record(outcome result, const std::string& wave, const std::string& mp3,
	const std::string& reason)
{
	std::string line = now_text() + "\t" + kOutcomes[result] + "\t" + field(wave) + "\t"
		+ field(mp3);
	if (!reason.empty())
		line += "\t" + field(reason);
	line += "\n";
	{
		std::lock_guard<std::mutex> guard(fLock);
		if (fWaiting.size() >= kMaxWaiting)
			return;
		fWaiting.push_back(std::move(line));
		// The thread gathers what follows the first line of a batch by
		// itself: only that line wakes it.
		if (fWaiting.size() > 1 && fStarted)
			return;
		if (!fStarted) {
			// The thread is made when the first line comes: a start that
			// encodes nothing makes none.
			try {
				std::thread(&RunLog::_Run, this).detach();
				fStarted = true;
			} catch (...) {
				fWaiting.clear();
				return;
			}
		}
	}
	fChanged.notify_one();
}

void
RunLog::Flush()
{
	std::unique_lock<std::mutex> guard(fLock);
	if (!fStarted)
		return;
	fFlushing = true;
	fChanged.notify_all();
	fWritten.wait(guard, [this] { return fWaiting.empty() && !fWriting; });
	fFlushing = false;
}

void
RunLog::_Run()
{
	std::unique_lock<std::mutex> guard(fLock);
	for (;;) {
		fChanged.wait(guard, [this] { return !fWaiting.empty(); });
		// Lines of short files come close together: a moment more gathers
		// them into one write, unless someone waits for them.
		fChanged.wait_for(guard, std::chrono::microseconds(kGathering),
			[this] { return fFlushing; });
		std::deque<std::string> lines;
		lines.swap(fWaiting);
		fWriting = true;
		guard.unlock();
		std::string all;
		for (const std::string& line : lines)
			all += line;
		_Write(all);
		guard.lock();
		fWriting = false;
		if (fWaiting.empty())
			fFlushing = false;
		fWritten.notify_all();
	}
}

std::string
RunLog::TakeProblem()
{
	std::lock_guard<std::mutex> guard(fLock);
	if (fProblemTold || fProblem.empty())
		return std::string();
	fProblemTold = true;
	return fProblem;
}

void
RunLog::_Failed(const std::string& path, int error)
{
	std::lock_guard<std::mutex> guard(fLock);
	if (fProblem.empty())
		fProblem = "Il registro delle codifiche non può essere scritto (" + path + "): "
			+ write_reason(error) + ".";
}

void
RunLog::_Write(const std::string& lines)
{
	BPath folder = own_folder_in(B_USER_STATE_DIRECTORY);
	if (folder.InitCheck() != B_OK) {
		int error = errno;
		BPath state;
		find_directory(B_USER_STATE_DIRECTORY, &state);
		_Failed(std::string(state.Path() != nullptr ? state.Path() : "~/.local/state")
			+ "/pendrel/codifiche.log", error != 0 ? error : ENOENT);
		return;
	}
	BPath log(folder.Path(), "codifiche.log");
	BPath older(folder.Path(), "codifiche.log.1");
	if (log.InitCheck() != B_OK || older.InitCheck() != B_OK) {
		_Failed(std::string(folder.Path()) + "/codifiche.log", ENAMETOOLONG);
		return;
	}

	// Instances take turns by a lock on the log itself. The older lines
	// move aside before the log would pass its size, and only the file
	// measured moves: one that another instance moved meanwhile is left
	// alone, and the lines go to the log that took its place.
	int fd = -1;
	for (int attempt = 0; attempt < 8 && fd < 0; attempt++) {
		fd = open(log.Path(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW
			| O_NONBLOCK, 0600);
		if (fd < 0)
			break;
		struct stat held = {}, named = {};
		if (flock(fd, LOCK_EX) != 0 || fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
			int error = S_ISREG(held.st_mode) ? errno : EISDIR;
			close(fd);
			_Failed(log.Path(), error);
			return;
		}
		if (stat(log.Path(), &named) != 0 || named.st_ino != held.st_ino
			|| named.st_dev != held.st_dev) {
			close(fd);
			fd = -1;
			continue;
		}
		if (held.st_size > 0 && held.st_size + off_t(lines.size()) > kKeptBytes) {
			rename(log.Path(), older.Path());
			close(fd);
			fd = -1;
		}
	}
	if (fd < 0) {
		_Failed(log.Path(), errno != 0 ? errno : EAGAIN);
		return;
	}
	size_t done = 0;
	while (done < lines.size()) {
		ssize_t count = write(fd, lines.data() + done, lines.size() - done);
		if (count < 0 && errno == EINTR)
			continue;
		if (count <= 0) {
			_Failed(log.Path(), count < 0 ? errno : ENOSPC);
			break;
		}
		done += size_t(count);
	}
	close(fd);
}
