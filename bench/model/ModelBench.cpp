// The model's figures at scale, each beside its floor, through the model's
// public functions as the windows and the terminal's run call them:
//
//	bench_model [run] [folder] [list]
//
// - run: a run of 1,000 files through EncodeRun::Start, with an encoder
//   that exits at once (bench_exit_at_once), as many encoders at once as
//   the process has CPUs (started under taskset on one core: one encoder,
//   and the run's own threads on that core too), until the run tells its
//   end; its time a file against a posix_spawn and waitpid loop of the same
//   encoder with the same arguments, or, with several CPUs, as many such
//   loops at once taking the next file as each is free (as xargs -P does);
// - folder: sound_files_in on a folder of 1,000, 10,000 and 100,000 empty
//   files named as waves (the walk decides by name), against readdir and
//   a sort of the names;
// - list: read_list_file on a list of 1,000, 100,000 and 1,000,000 paths,
//   its paths made into the list's items as the window makes them (a
//   BStringItem each, in one BList, made as the lines are read), against
//   getline into a std::vector<std::string> of the paths; then the
//   memory each holds once read, a path (the heap's bytes in use, from
//   mallinfo2, before and after), and the peak of its resident memory while
//   reading, a path (VmHWM, reset first, against VmRSS before), each read in
//   a fresh process of its own.
//
// With no figure named, all three. The files live in a temporary folder,
// removed at the end.

#include "Figures.h"

#include "model/EncodeRun.h"
#include "model/EncoderOutput.h"
#include "model/ListFile.h"
#include "model/RunLog.h"
#include "model/RunMessages.h"
#include "model/Settings.h"
#include "model/SoundFolder.h"

#include <Entry.h>
#include <List.h>
#include <ListItem.h>
#include <Looper.h>
#include <Message.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kRunFiles = 1000;
const std::vector<std::string> kOptions = {"-b", "128", "-m", "j"};

// Where the run's figures wait for a run's end, and what it told.
class RunWatcher : public BLooper {
public:
	RunWatcher() : BLooper("RunWatcher") {}

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
			case kMsgRunFileEnded:
			{
				int32 outcome;
				if (message->FindInt32("outcome", &outcome) == B_OK
					&& outcome == RunLog::ENCODED)
					fEncoded++;
				break;
			}
			case kMsgRunOver:
			{
				std::lock_guard<std::mutex> guard(fLock);
				fOver = true;
				fTotal = 0;
				message->FindInt32("total", &fTotal);
				int32 index;
				fFailed = 0;
				while (message->FindInt32("index", fFailed, &index) == B_OK)
					fFailed++;
				fOverEncoded = fEncoded;
				fEncoded = 0;
				fChanged.notify_all();
				break;
			}
			default:
				// Which file shows and how far it is: the views' business.
				break;
		}
	}

	// Until the run tells its end; true when every file was encoded.
	bool WaitForWholeRun(int32 files)
	{
		std::unique_lock<std::mutex> guard(fLock);
		if (!fChanged.wait_for(guard, std::chrono::minutes(2), [this] { return fOver; })) {
			fprintf(stderr, "bench_model: the run told no end in two minutes\n");
			return false;
		}
		fOver = false;
		// Without word of each file (as the window's run), the end tells
		// how many were reached and failed.
		if (fTotal != files || (fOverEncoded != 0 && fOverEncoded != files) || fFailed != 0) {
			fprintf(stderr, "bench_model: the run reached %d files, encoded %d, failed %d\n",
				int(fTotal), int(fOverEncoded), int(fFailed));
			return false;
		}
		return true;
	}

private:
	std::mutex fLock;
	std::condition_variable fChanged;
	bool fOver = false;
	int32 fTotal = 0;
	int32 fFailed = 0;
	int32 fEncoded = 0;			// the looper's thread's own
	int32 fOverEncoded = 0;
};

// The arguments the floor hands the encoder: those the run hands it.
struct Arguments {
	explicit Arguments(const std::vector<std::string>& paths)
	{
		for (const std::string& path : paths) {
			strings.push_back({EXIT_AT_ONCE});
			strings.back().insert(strings.back().end(), kOptions.begin(), kOptions.end());
			strings.back().push_back(path);
		}
		for (std::vector<std::string>& line : strings) {
			argv.emplace_back();
			for (std::string& argument : line)
				argv.back().push_back(argument.data());
			argv.back().push_back(nullptr);
		}
	}

	std::vector<std::vector<std::string>> strings;
	std::vector<std::vector<char*>> argv;
};

bool
spawn_and_wait(char** argv)
{
	pid_t pid;
	if (posix_spawn(&pid, EXIT_AT_ONCE, nullptr, nullptr, argv, environ) != 0)
		return false;
	int status;
	while (waitpid(pid, &status, 0) < 0) {
		if (errno != EINTR)
			return false;
	}
	return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool
floor_run(Arguments& arguments, int loops)
{
	const int files = int(arguments.argv.size());
	if (loops == 1) {
		for (int i = 0; i < files; i++) {
			if (!spawn_and_wait(arguments.argv[size_t(i)].data()))
				return false;
		}
		return true;
	}
	std::atomic<int> next{0};
	std::atomic<bool> failed{false};
	std::vector<std::thread> workers;
	for (int w = 0; w < loops; w++) {
		workers.emplace_back([&] {
			for (int i; (i = next++) < files;) {
				if (!spawn_and_wait(arguments.argv[size_t(i)].data()))
					failed = true;
			}
		});
	}
	for (std::thread& worker : workers)
		worker.join();
	return !failed;
}

bool
figure_run()
{
	const int32 cpus = Settings::UsableProcessors();
	// Where every encoder finds the pipe of its progress lines, as the
	// program tells it.
	EncoderOutput::NameProgressDescriptor();

	std::vector<std::string> paths;
	for (int i = 0; i < kRunFiles; i++) {
		paths.push_back("/home/utente/Musica/Album " + std::to_string(i / 12) + "/Traccia "
			+ std::to_string(i) + ".wav");
	}
	EncodeRun::Setup setup;
	if (get_ref_for_path(EXIT_AT_ONCE, &setup.encoder) != B_OK) {
		fprintf(stderr, "bench_model: no encoder at %s\n", EXIT_AT_ONCE);
		return false;
	}
	RunWatcher* watcher = new RunWatcher();
	watcher->Run();
	setup.options = kOptions;
	setup.parallel = cpus;
	setup.paths = paths;
	setup.observers = {BMessenger(watcher)};
	Arguments arguments(paths);

	Timing timing;
	timing.perCall = kRunFiles;
	timing.minSampleSeconds = 0;
	timing.budgetSeconds = cpus == 1 ? 12 : 5;
	std::string figure = "run of 1,000 files, " + std::to_string(cpus) + " CPU"
		+ (cpus == 1 ? "" : "s") + " (" + std::to_string(cpus) + " encoder"
		+ (cpus == 1 ? "" : "s") + " at once), a file";
	bool measured = compare_times(figure, timing,
		[&] {
			EncodeRun::Start(setup);
			return watcher->WaitForWholeRun(kRunFiles);
		},
		[&] { return floor_run(arguments, cpus); });
	if (watcher->Lock())
		watcher->Quit();
	RunLog::Default().Flush();
	return measured;
}

bool
make_folder(const fs::path& folder, int files)
{
	fs::create_directories(folder);
	for (int i = 0; i < files; i++) {
		std::string name = (folder / ("Traccia " + std::to_string(i) + ".wav")).string();
		int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
		if (fd < 0)
			return false;
		close(fd);
	}
	return true;
}

bool
floor_folder(const std::string& folder, size_t files)
{
	DIR* listing = opendir(folder.c_str());
	if (listing == nullptr)
		return false;
	std::vector<std::string> names;
	while (dirent* entry = readdir(listing)) {
		if (entry->d_name[0] != '.')
			names.push_back(entry->d_name);
	}
	closedir(listing);
	std::sort(names.begin(), names.end());
	return names.size() == files;
}

bool
figure_folder(const fs::path& scratch)
{
	bool measured = true;
	for (int files : {1000, 10000, 100000}) {
		const fs::path folder = scratch / ("cartella " + std::to_string(files));
		if (!make_folder(folder, files)) {
			fprintf(stderr, "bench_model: cannot make the files of %s\n", folder.c_str());
			return false;
		}
		const std::string path = folder.string();
		measured = compare_times("folder of " + with_thousands(files) + " files added", Timing(),
			[&] {
				SoundFolder found = sound_files_in(path);
				return found.files.size() == size_t(files) && found.notEntered.empty();
			},
			[&] { return floor_folder(path, size_t(files)); })
			&& measured;
		fs::remove_all(folder);
	}
	return measured;
}

// What the floor keeps of a list: each path after its "0;".
bool
floor_list(const char* path, std::vector<std::string>* paths)
{
	std::ifstream file(path);
	if (!file)
		return false;
	std::string line;
	while (std::getline(file, line)) {
		size_t semicolon = line.find(';');
		if (!line.empty() && line[0] != '#' && semicolon != std::string::npos)
			paths->push_back(line.substr(semicolon + 1));
	}
	return true;
}

bool
make_list(const std::string& path, int paths)
{
	std::ofstream file(path);
	file << kListHeader;
	for (int i = 0; i < paths; i++) {
		file << "0;/home/utente/Musica/Artista " << i / 1000 << "/Album " << i / 12 << "/"
			<< i % 12 + 1 << " Traccia " << i << ".wav\n";
	}
	return bool(file.flush());
}

// The list as the window holds it once opened: an item a path.
bool
read_list_items(const char* path, BList* items)
{
	ListContents contents;
	items->MakeEmpty();
	return read_list_file(path, [items](const char* entry) {
		BStringItem* item = new BStringItem(entry);
		item->SetTruncation(B_TRUNCATE_MIDDLE);
		items->AddItem(item);
	}, &contents);
}

void
free_items(BList* items)
{
	for (int32 i = 0; i < items->CountItems(); i++)
		delete static_cast<BListItem*>(items->ItemAt(i));
	items->MakeEmpty();
}

size_t
heap_in_use()
{
	struct mallinfo2 heap = mallinfo2();
	return heap.uordblks + heap.hblkhd;
}

// A line of /proc/self/status, in bytes.
size_t
status_bytes(const char* field)
{
	std::ifstream status("/proc/self/status");
	std::string line;
	const size_t length = strlen(field);
	while (std::getline(status, line)) {
		if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':')
			return size_t(std::stoull(line.substr(length + 1))) * 1024;
	}
	return 0;
}

// In a process of its own: reads the list as the side does and prints
// "HELD PEAK PATHS", the bytes of heap the result holds and the growth of
// resident memory at its peak while reading.
int
list_memory_child(const char* side, const char* path)
{
	{
		std::ofstream clear("/proc/self/clear_refs");
		clear << "5";
	}
	const size_t residentBefore = status_bytes("VmRSS");
	const size_t heapBefore = heap_in_use();
	size_t count;
	size_t heapAfter;
	if (strcmp(side, "program") == 0) {
		BList items;
		if (!read_list_items(path, &items))
			return 1;
		heapAfter = heap_in_use();
		count = size_t(items.CountItems());
	} else {
		std::vector<std::string> paths;
		if (!floor_list(path, &paths))
			return 1;
		heapAfter = heap_in_use();
		count = paths.size();
	}
	const size_t peak = status_bytes("VmHWM");
	printf("%zu %zu %zu\n", heapAfter - heapBefore, peak > residentBefore ? peak - residentBefore : 0,
		count);
	return 0;
}

// Runs list_memory_child in a fresh process; false when it failed.
bool
list_memory(const char* side, const std::string& path, size_t paths, double* held, double* peak)
{
	int ends[2];
	if (pipe2(ends, O_CLOEXEC) != 0)
		return false;
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
	const char* argv[] = {"/proc/self/exe", "--list-memory", side, path.c_str(), nullptr};
	pid_t pid;
	int spawned = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr,
		const_cast<char**>(argv), environ);
	posix_spawn_file_actions_destroy(&actions);
	close(ends[1]);
	std::string out;
	char buffer[256];
	for (ssize_t n; spawned == 0 && (n = read(ends[0], buffer, sizeof(buffer))) != 0;) {
		if (n > 0)
			out.append(buffer, size_t(n));
		else if (errno != EINTR)
			break;
	}
	close(ends[0]);
	if (spawned != 0)
		return false;
	int status;
	waitpid(pid, &status, 0);
	unsigned long long heldBytes, peakBytes, count;
	if (!WIFEXITED(status) || WEXITSTATUS(status) != 0
		|| sscanf(out.c_str(), "%llu %llu %llu", &heldBytes, &peakBytes, &count) != 3
		|| count != paths)
		return false;
	*held = double(heldBytes) / double(paths);
	*peak = double(peakBytes) / double(paths);
	return true;
}

bool
figure_list(const fs::path& scratch)
{
	bool measured = true;
	for (int paths : {1000, 100000, 1000000}) {
		const std::string path = (scratch / ("lista " + std::to_string(paths) + ".prl")).string();
		if (!make_list(path, paths)) {
			fprintf(stderr, "bench_model: cannot write %s\n", path.c_str());
			return false;
		}
		const std::string name = "list of " + with_thousands(paths) + " paths";
		measured = compare_times(name + " opened", Timing(),
			[&] {
				BList items;
				bool read = read_list_items(path.c_str(), &items)
					&& items.CountItems() == paths;
				free_items(&items);
				return read;
			},
			[&] {
				std::vector<std::string> read;
				return floor_list(path.c_str(), &read) && read.size() == size_t(paths);
			})
			&& measured;
		// Taking turns too; the heap's figure is the same every time, the
		// resident peak is not.
		std::vector<double> held[2], peak[2];
		bool measuredMemory = true;
		for (int round = 0; round < 3 && measuredMemory; round++) {
			for (int turn = 0; turn < 2 && measuredMemory; turn++) {
				const int side = (round + turn) % 2;
				double h = 0, p = 0;
				measuredMemory = list_memory(side == 0 ? "program" : "floor", path,
					size_t(paths), &h, &p);
				held[side].push_back(h);
				peak[side].push_back(p);
			}
		}
		if (measuredMemory) {
			print_figure(name + ", heap held a path", "B", held[0], held[1]);
			print_figure(name + ", resident peak a path", "B", peak[0], peak[1]);
		} else {
			printf("%s, memory: a reading process failed; no figure\n", name.c_str());
			measured = false;
		}
		fs::remove(path);
	}
	return measured;
}

}  // namespace

int
main(int argc, char** argv)
{
	if (argc == 4 && strcmp(argv[1], "--list-memory") == 0)
		return list_memory_child(argv[2], argv[3]);

	bool run = false, folder = false, list = false;
	for (int i = 1; i < argc; i++) {
		if (strcmp(argv[i], "run") == 0)
			run = true;
		else if (strcmp(argv[i], "folder") == 0)
			folder = true;
		else if (strcmp(argv[i], "list") == 0)
			list = true;
		else {
			fprintf(stderr, "usage: bench_model [run] [folder] [list]\n");
			return 2;
		}
	}
	if (!run && !folder && !list)
		run = folder = list = true;

	const char* temporary = getenv("TMPDIR");
	std::string pattern = std::string(temporary != nullptr && *temporary != 0 ? temporary : "/tmp")
		+ "/pendrel-bench-model-XXXXXX";
	std::vector<char> made(pattern.begin(), pattern.end());
	made.push_back(0);
	if (mkdtemp(made.data()) == nullptr) {
		perror("bench_model: mkdtemp");
		return 1;
	}
	const fs::path scratch = made.data();
	// The log of runs goes with the figures' files, not into the user's.
	setenv("XDG_STATE_HOME", (scratch / "state").c_str(), 1);

	bool measured = true;
	if (run)
		measured = figure_run() && measured;
	if (folder)
		measured = figure_folder(scratch) && measured;
	if (list)
		measured = figure_list(scratch) && measured;
	std::error_code ignored;
	fs::remove_all(scratch, ignored);
	return measured ? 0 : 1;
}
