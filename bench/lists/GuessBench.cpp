// What telling the sound files of a dropped folder of ten thousand files
// from the rest costs: BMimeType::GuessMimeType on every file's ref, beside
// the floor of a stat(2) of each, and what reading the desktop's MIME
// database costs once.
//
// The folder mixes what a music folder holds: waves, AIFF, FLAC, Ogg Vorbis
// and Opus files by their extensions (the Ogg ones read for their first
// bytes, as their extensions fit several types), images, text, and files
// without an extension, which are all read.

#include <Entry.h>
#include <MimeType.h>
#include <TempDir.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr int32 kFiles = 10000;

std::string
Bytes(const char* text, size_t length)
{
	return std::string(text, length) + std::string(64, '\0');
}

struct Folder {
	Folder()
	{
		const std::string wave = Bytes("RIFF\x24\x00\x00\x00WAVEfmt ", 16);
		const std::string ogg = std::string("OggS") + std::string(24, '\0');
		const struct {
			const char* extension;
			std::string bytes;
		} kinds[] = {
			{".wav", wave},
			{".WAV", wave},
			{".aiff", Bytes("FORM\x00\x00\x00\x2e" "AIFF", 12)},
			{".flac", Bytes("fLaC", 4)},
			{".ogg", ogg + Bytes("\x01vorbis", 7)},
			{".opus", ogg + Bytes("OpusHead", 8)},
			{".png", Bytes("\x89PNG\r\n\x1a\n", 8)},
			{".txt", "una nota\n"},
			{"", wave},
			{"", "una nota senza estensione\n"},
		};
		for (int32 i = 0; i < kFiles; i++) {
			const auto& kind = kinds[i % 10];
			std::string path = dir / ("File " + std::to_string(i) + kind.extension);
			std::ofstream(path, std::ios::binary) << kind.bytes;
			paths.push_back(path);
			contents.push_back(kind.bytes);
			entry_ref ref;
			get_ref_for_path(path.c_str(), &ref);
			refs.push_back(ref);
		}
	}

	TempDir dir;
	std::vector<std::string> paths;
	std::vector<std::string> contents;
	std::vector<entry_ref> refs;
};

Folder&
TheFolder()
{
	static Folder folder;
	return folder;
}

void
StatEveryFile(benchmark::State& state)
{
	Folder& folder = TheFolder();
	for (auto _ : state) {
		for (const std::string& path : folder.paths) {
			struct stat st;
			benchmark::DoNotOptimize(stat(path.c_str(), &st));
		}
	}
	state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(StatEveryFile)->Unit(benchmark::kMillisecond);

void
GuessEveryFileByRef(benchmark::State& state)
{
	Folder& folder = TheFolder();
	int32 sounds = 0;
	for (auto _ : state) {
		sounds = 0;
		for (const entry_ref& ref : folder.refs) {
			BMimeType type;
			if (BMimeType::GuessMimeType(&ref, &type) == B_OK
				&& strncmp(type.Type(), "audio/", 6) == 0)
				sounds++;
		}
	}
	if (sounds != kFiles / 10 * 7)
		state.SkipWithError("the sound files were not all told");
	state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(GuessEveryFileByRef)->Unit(benchmark::kMillisecond);

void
GuessEveryName(benchmark::State& state)
{
	Folder& folder = TheFolder();
	for (auto _ : state) {
		for (const entry_ref& ref : folder.refs) {
			BMimeType type;
			benchmark::DoNotOptimize(BMimeType::GuessMimeType(ref.name, &type));
		}
	}
	state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(GuessEveryName)->Unit(benchmark::kMillisecond);

// The bytes alone of every file, as read from them.
void
GuessEveryFilesBytes(benchmark::State& state)
{
	Folder& folder = TheFolder();
	for (auto _ : state) {
		for (const std::string& bytes : folder.contents) {
			BMimeType type;
			benchmark::DoNotOptimize(BMimeType::GuessMimeType(bytes.data(), int32(bytes.size()),
				&type));
		}
	}
	state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(GuessEveryFilesBytes)->Unit(benchmark::kMillisecond);

// The database read anew: a changed environment names the same folders by
// another spelling, which the kit takes for other folders.
void
ReadTheDatabase(benchmark::State& state)
{
	const char* old = getenv("XDG_DATA_DIRS");
	std::string saved = old != nullptr ? old : "";
	bool slash = false;
	for (auto _ : state) {
		setenv("XDG_DATA_DIRS", slash ? "/usr/share/" : "/usr/share", 1);
		slash = !slash;
		BMimeType type;
		benchmark::DoNotOptimize(BMimeType::GuessMimeType("a.wav", &type));
	}
	if (old != nullptr)
		setenv("XDG_DATA_DIRS", saved.c_str(), 1);
	else
		unsetenv("XDG_DATA_DIRS");
}
BENCHMARK(ReadTheDatabase)->Unit(benchmark::kMillisecond);

}	// namespace
