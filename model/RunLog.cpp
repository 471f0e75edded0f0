#include "model/RunLog.h"

#include "model/AppFolder.h"

#include <Path.h>

#include <cerrno>
#include <chrono>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kOutcomes[] = {"codificato", "non riuscito", "saltato", "fermato"};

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

RunLog::RunLog()
{
	fThread = std::thread(&RunLog::_Run, this);
	fThread.detach();
}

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
	}
	fChanged.notify_one();
}

void
RunLog::Flush()
{
	std::unique_lock<std::mutex> guard(fLock);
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

void
RunLog::_Write(const std::string& lines)
{
	BPath folder = own_folder_in(B_USER_STATE_DIRECTORY);
	if (folder.InitCheck() != B_OK)
		return;
	BPath log(folder.Path(), "codifiche.log");
	BPath older(folder.Path(), "codifiche.log.1");
	if (log.InitCheck() != B_OK || older.InitCheck() != B_OK)
		return;

	// The older lines move aside before the log would pass its size.
	struct stat st;
	if (stat(log.Path(), &st) == 0 && S_ISREG(st.st_mode)
		&& st.st_size + off_t(lines.size()) > kKeptBytes)
		rename(log.Path(), older.Path());

	int fd = open(log.Path(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK,
		0600);
	if (fd < 0)
		return;
	if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
		size_t done = 0;
		while (done < lines.size()) {
			ssize_t count = write(fd, lines.data() + done, lines.size() - done);
			if (count < 0 && errno == EINTR)
				continue;
			if (count <= 0)
				break;
			done += size_t(count);
		}
	}
	close(fd);
}
