// What a file panel costs on a folder of ten thousand entries of the kinds
// a music folder holds: waves, FLAC and Ogg files (the Ogg ones read for
// their first bytes, as their extension fits several types), lists of a
// type installed with its icon, by their extension and by their own type
// attribute, text, images, files that nothing recognises, folders and
// links. Shown in a panel made anew, which knows no type's icon yet; shown
// again in the same panel; and scrolled from the first entry to the last a
// page at a time, each page drawn, after the folder was read again.

#include <Bitmap.h>
#include <Entry.h>
#include <FilePanel.h>
#include <ListView.h>
#include <Message.h>
#include <MimeType.h>
#include <Node.h>
#include <NodeInfo.h>
#include <TempDir.h>
#include <Window.h>
#include <robot/Robot.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int32 kEntries = 10000;
constexpr char kListType[] = "text/x-bench-lista";

Robot&
TheRobot()
{
	static Robot robot;
	return robot;
}

struct Folder {
	Folder()
	{
		BMimeType type(kListType);
		BBitmap mini(BRect(0, 0, 15, 15), B_CMAP8);
		memset(mini.Bits(), 42, size_t(mini.BitsLength()));
		BMessage extensions(uint32(0));
		extensions.AddString("extensions", "lista");
		type.SetIcon(&mini, B_MINI_ICON);
		type.SetFileExtensions(&extensions);
		type.Install();

		const std::string wave = std::string("RIFF\x24\x00\x00\x00WAVEfmt ", 16) + std::string(64, '\0');
		const std::string ogg = std::string("OggS") + std::string(24, '\0') + "\x01vorbis";
		for (int32 i = 0; i < kEntries; i++) {
			std::string number = std::to_string(i);
			switch (i % 10) {
				case 0: Write("Traccia " + number + ".wav", wave); break;
				case 1: Write("Traccia " + number + ".flac", "fLaC"); break;
				case 2: Write("Traccia " + number + ".ogg", ogg); break;
				case 3: Write("Lista " + number + ".lista", "a.wav\n"); break;
				case 4:
				{
					std::string path = Write("Senza nome " + number, "a.wav\n");
					BNode node(path.c_str());
					BNodeInfo(&node).SetType(kListType);
					break;
				}
				case 5: Write("Note " + number + ".txt", "una nota\n"); break;
				case 6: Write("Copertina " + number + ".png", "\x89PNG\r\n\x1a\n"); break;
				case 7: Write("Dati " + number, std::string("\x01\x02\x03\xfe", 4)); break;
				case 8: std::filesystem::create_directory(dir / ("Cartella " + number)); break;
				case 9:
					std::filesystem::create_symlink(dir / "Traccia 0.wav",
						dir / ("Collegamento " + number));
					break;
			}
		}
		get_ref_for_path(dir.Path().c_str(), &ref);
	}

	std::string Write(const std::string& name, const std::string& bytes)
	{
		std::string path = dir / name;
		std::ofstream(path, std::ios::binary) << bytes;
		return path;
	}

	TempDir dir;
	entry_ref ref;
};

Folder&
TheFolder()
{
	static Folder folder;
	return folder;
}

void
OpenNewPanel(benchmark::State& state)
{
	Folder& folder = TheFolder();
	TheRobot();
	for (auto _ : state) {
		auto panel = std::make_unique<BFilePanel>(B_OPEN_PANEL, nullptr, &folder.ref);
		panel->Show();
		TheRobot().WaitDrawn(panel->Window());
		state.PauseTiming();
		panel.reset();
		TheRobot().WaitIdle();
		state.ResumeTiming();
	}
}
BENCHMARK(OpenNewPanel)->Unit(benchmark::kMillisecond);

void
ShowPanelAgain(benchmark::State& state)
{
	Folder& folder = TheFolder();
	TheRobot();
	BFilePanel panel(B_OPEN_PANEL, nullptr, &folder.ref);
	panel.Show();
	TheRobot().WaitDrawn(panel.Window());
	for (auto _ : state) {
		state.PauseTiming();
		panel.Hide();
		TheRobot().WaitIdle();
		state.ResumeTiming();
		panel.Show();
		TheRobot().WaitDrawn(panel.Window());
	}
}
BENCHMARK(ShowPanelAgain)->Unit(benchmark::kMillisecond);

// Every entry's row drawn once, a page at a time.
void
ScrollThroughPageByPage(benchmark::State& state)
{
	Folder& folder = TheFolder();
	TheRobot();
	BFilePanel panel(B_OPEN_PANEL, nullptr, &folder.ref);
	panel.Show();
	TheRobot().WaitDrawn(panel.Window());
	BWindow* window = panel.Window();
	int32 pages = 0;
	for (auto _ : state) {
		state.PauseTiming();
		panel.Refresh();
		TheRobot().WaitIdle();
		window->Lock();
		auto list = dynamic_cast<BListView*>(window->FindView("PanelList"));
		state.ResumeTiming();
		float page = list->Bounds().Height();
		float end = list->ItemFrame(list->CountItems() - 1).bottom;
		pages = 0;
		for (float top = 0; top < end; top += page, pages++) {
			list->ScrollTo(BPoint(0, top));
			window->UpdateIfNeeded();
		}
		window->Unlock();
	}
	state.counters["pages"] = pages;
}
BENCHMARK(ScrollThroughPageByPage)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
