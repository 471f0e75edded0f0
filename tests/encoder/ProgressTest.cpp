// What gogo tells a program that draws a bar of the current file: lines
// of "<frames done> <frames in all>" on the descriptor GOGO_PROGRESS_FD
// names, which must never hold up the encoding, whatever the reader does.

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <unistd.h>

#include "GogoProcess.h"
#include "SoundFiles.h"
#include "TempDir.h"

namespace {

const int kRate = 44100;
// Long enough that encoding it takes several tenths of a second even in
// an optimised build, so that lines come between the first and the last.
const long long kLongFrames = kRate * 120LL;

// A pipe whose write end a started gogo inherits and whose read end it
// does not, so that closing the read end here leaves the pipe readerless.
struct ProgressPipe {
	int read = -1;
	int write = -1;

	ProgressPipe()
	{
		int ends[2];
		if (pipe2(ends, O_CLOEXEC) != 0)
			return;
		read = ends[0];
		write = ends[1];
		fcntl(write, F_SETFD, 0);
	}

	~ProgressPipe()
	{
		CloseRead();
		CloseWrite();
	}

	void CloseRead()
	{
		if (read >= 0)
			close(read);
		read = -1;
	}

	void CloseWrite()
	{
		if (write >= 0)
			close(write);
		write = -1;
	}

	std::string Variable() const { return "GOGO_PROGRESS_FD=" + std::to_string(write); }

	// Everything written until every write end is closed or the text
	// ends in last, or what came within the time-out.
	std::string ReadToEnd(const std::string& last)
	{
		std::string text;
		auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(180);
		while (std::chrono::steady_clock::now() < deadline) {
			struct pollfd ready = { read, POLLIN, 0 };
			if (poll(&ready, 1, 1000) <= 0)
				continue;
			char buffer[4096];
			ssize_t count = ::read(read, buffer, sizeof buffer);
			if (count <= 0)
				break;
			text.append(buffer, static_cast<size_t>(count));
			if (text.size() >= last.size() && text.compare(text.size() - last.size(), last.size(), last) == 0)
				break;
		}
		return text;
	}

	// What is in the pipe now, without waiting.
	std::string ReadWaiting()
	{
		fcntl(read, F_SETFL, O_NONBLOCK);
		std::string text;
		char buffer[4096];
		ssize_t count;
		while ((count = ::read(read, buffer, sizeof buffer)) > 0)
			text.append(buffer, static_cast<size_t>(count));
		return text;
	}
};


GogoResult
RunWith(const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
{
	GogoOptions options;
	options.environment = environment;
	return RunGogo(arguments, options);
}


TEST(ProgressReport, ReaderSeesTheStartLinesThatGrowAndTheWhole)
{
	TempDir dir;
	ASSERT_TRUE(WriteTone(dir / "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, kRate, kLongFrames));
	GogoResult plain = RunGogo({ dir / "a.wav" });
	ASSERT_EQ(plain.status, 0) << plain.err;
	std::string plainMp3 = ReadFile(dir / "a.mp3");

	ProgressPipe progress;
	GogoProcess gogo;
	GogoOptions options;
	options.environment = { progress.Variable() };
	ASSERT_TRUE(gogo.Start({ dir / "a.wav" }, options));
	// Kept open here only to see that gogo gave the pipe back blocking,
	// as whoever shares it expects it; a second writer holds no reader up.
	int shared = dup(progress.write);
	progress.CloseWrite();
	std::string whole = std::to_string(kLongFrames);
	std::string text = progress.ReadToEnd(whole + " " + whole + "\n");
	GogoResult result = gogo.Wait();
	ASSERT_EQ(result.status, 0) << result.err;
	EXPECT_EQ(result.err, "");
	EXPECT_EQ(fcntl(shared, F_GETFL) & O_NONBLOCK, 0);
	close(shared);
	EXPECT_TRUE(ReadFile(dir / "a.mp3") == plainMp3) << "reporting changed the MP3";

	std::istringstream lines(text);
	std::string line;
	std::vector<std::pair<long long, long long>> reports;
	while (std::getline(lines, line)) {
		long long done = -1, total = -1;
		char end;
		ASSERT_EQ(sscanf(line.c_str(), "%lld %lld%c", &done, &total, &end), 2) << line;
		ASSERT_EQ(line, std::to_string(done) + " " + std::to_string(total));
		reports.push_back({ done, total });
	}
	ASSERT_FALSE(text.empty());
	EXPECT_EQ(text.back(), '\n');
	ASSERT_GE(reports.size(), 3u) << text;
	EXPECT_EQ(reports.front(), std::make_pair(0LL, kLongFrames));
	EXPECT_EQ(reports.back(), std::make_pair(kLongFrames, kLongFrames));
	for (size_t i = 1; i < reports.size(); i++) {
		EXPECT_GT(reports[i].first, reports[i - 1].first) << text;
		EXPECT_EQ(reports[i].second, kLongFrames);
	}
	// At most about ten a second: a 120 s sound is read in blocks of
	// 1.5 s, so there cannot be more lines than blocks and the two ends.
	EXPECT_LE(reports.size(), size_t(kLongFrames / 65536 + 2));
}


// A reader that never reads, or one that is gone, costs gogo nothing: it
// encodes the whole long file and succeeds, silently.
TEST(ProgressReport, FullOrReaderlessPipeDoesNotStopTheEncoding)
{
	TempDir dir;
	ASSERT_TRUE(WriteTone(dir / "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, kRate, kLongFrames));
	for (bool full : { true, false }) {
		SCOPED_TRACE(full ? "full pipe" : "read end closed");
		ProgressPipe progress;
		size_t filled = 0;
		if (full) {
			fcntl(progress.write, F_SETFL, O_NONBLOCK);
			std::string block(4096, 'x');
			ssize_t count;
			while ((count = write(progress.write, block.data(), block.size())) > 0)
				filled += static_cast<size_t>(count);
			while (write(progress.write, "x", 1) == 1)
				filled++;
			// The flag belongs to the pipe, not to this descriptor: gogo is
			// to find it blocking, as a program's pipe is.
			fcntl(progress.write, F_SETFL, 0);
		} else {
			progress.CloseRead();
		}
		GogoResult result = RunWith({ dir / "a.wav" }, { progress.Variable() });
		ASSERT_TRUE(result.exited) << "ended by signal " << result.signal << " " << result.err;
		EXPECT_EQ(result.status, 0) << result.err;
		EXPECT_EQ(result.err, "");
		Mp3Facts mp3 = InspectMp3(dir / "a.mp3");
		ASSERT_EQ(mp3.problem, "");
		EXPECT_NEAR(double(mp3.decodedFrames), double(kLongFrames), mp3.samplesPerFrame);
		if (full) {
			progress.CloseWrite();
			EXPECT_EQ(progress.ReadWaiting(), std::string(filled, 'x'));
		}
	}
}


// Encoders that are given one pipe, full, do not hold each other up:
// the first to end must not leave the pipe blocking for the others.
TEST(ProgressReport, EncodersSharingAFullPipeDoNotStopEachOther)
{
	TempDir dir;
	ASSERT_TRUE(WriteTone(dir / "short.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, kRate, kRate * 20));
	ASSERT_TRUE(WriteTone(dir / "long.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, kRate, kLongFrames));
	ProgressPipe progress;
	fcntl(progress.write, F_SETFL, O_NONBLOCK);
	std::string block(4096, 'x');
	while (write(progress.write, block.data(), block.size()) > 0)
		;
	while (write(progress.write, "x", 1) == 1)
		;
	fcntl(progress.write, F_SETFL, 0);

	GogoOptions options;
	options.environment = { progress.Variable() };
	GogoProcess first, second;
	ASSERT_TRUE(first.Start({ dir / "short.wav" }, options));
	ASSERT_TRUE(second.Start({ dir / "long.wav" }, options));
	GogoResult shortResult = first.Wait();
	EXPECT_EQ(shortResult.status, 0) << shortResult.err;
	GogoResult longResult = second.Wait();
	ASSERT_TRUE(longResult.exited) << longResult.err;
	EXPECT_EQ(longResult.status, 0) << longResult.err;
	EXPECT_EQ(InspectMp3(dir / "long.mp3").problem, "");
}


// Without the variable, or with one that names no descriptor gogo may
// write to, nothing is written anywhere and the MP3 is the same.
TEST(ProgressReport, WithoutADescriptorNothingIsWritten)
{
	TempDir dir;
	ASSERT_TRUE(WriteTone(dir / "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, kRate, kRate * 3 / 2));
	ProgressPipe progress;
	GogoResult reference = RunGogo({ dir / "a.wav" });
	ASSERT_EQ(reference.status, 0) << reference.err;
	std::string mp3 = ReadFile(dir / "a.mp3");

	const std::vector<std::string> values = { "", "abc", "3x", "-1", " 3", "999",
		"99999999999999999999", std::to_string(progress.read) };
	for (const std::string& value : values) {
		SCOPED_TRACE("GOGO_PROGRESS_FD=" + value);
		// The read end is closed on exec; make it the child's too here.
		if (value == std::to_string(progress.read))
			fcntl(progress.read, F_SETFD, 0);
		GogoResult result = RunWith({ dir / "a.wav" }, { "GOGO_PROGRESS_FD=" + value });
		fcntl(progress.read, F_SETFD, FD_CLOEXEC);
		EXPECT_EQ(result.status, 0) << result.err;
		EXPECT_EQ(result.err, "");
		EXPECT_EQ(result.out, "");
		EXPECT_TRUE(ReadFile(dir / "a.mp3") == mp3) << "the MP3 changed";
	}
	EXPECT_EQ(progress.ReadWaiting(), "");
}

}	// namespace
