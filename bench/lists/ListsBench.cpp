// What a list of a hundred thousand paths costs: adding them (beside the
// floor of filling a plain vector of strings), selecting them all, and one
// frame of the list, whatever its length; and what opening a file panel on
// a folder of ten thousand files costs.

#include <FilePanel.h>
#include <ListView.h>
#include <ScrollView.h>
#include <TempDir.h>
#include <View.h>
#include <Window.h>
#include <robot/Robot.h>

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32 kItems = 100000;

std::string
PathOf(int32 i)
{
	return "/home/user/Musica/Album " + std::to_string(i / 12) + "/Traccia "
		+ std::to_string(i % 12) + ".wav";
}

const std::vector<std::string>&
Paths()
{
	static std::vector<std::string> paths = [] {
		std::vector<std::string> made;
		for (int32 i = 0; i < kItems; i++)
			made.push_back(PathOf(i));
		return made;
	}();
	return paths;
}

Robot&
TheRobot()
{
	static Robot robot;
	return robot;
}

// A shown window with a list in a scroll view, as the system's page has it.
struct ListWindow {
	ListWindow()
	{
		TheRobot();
		window = new BWindow(BRect(100, 100, 539, 419), "Bench", B_TITLED_WINDOW_LOOK,
			B_NORMAL_WINDOW_FEEL, 0);
		list = new BListView(BRect(2, 2, 420, 300), "List", B_MULTIPLE_SELECTION_LIST,
			B_FOLLOW_ALL_SIDES);
		window->AddChild(new BScrollView("Scroll", list, B_FOLLOW_ALL_SIDES, 0, false, true));
		window->Show();
		TheRobot().WaitIdle();
	}
	~ListWindow()
	{
		window->Lock();
		Empty();
		window->Quit();
	}
	void Fill(int32 count)
	{
		for (int32 i = 0; i < count; i++)
			list->AddItem(new BStringItem(Paths()[size_t(i)].c_str()));
	}
	void Empty()
	{
		std::vector<BListItem*> items;
		for (int32 i = 0; i < list->CountItems(); i++)
			items.push_back(list->ItemAt(i));
		list->MakeEmpty();
		for (BListItem* item : items)
			delete item;
	}

	BWindow* window;
	BListView* list;
};

void
VectorOfStringsFloor(benchmark::State& state)
{
	const std::vector<std::string>& paths = Paths();
	for (auto _ : state) {
		std::vector<std::string> strings;
		for (int32 i = 0; i < kItems; i++)
			strings.push_back(paths[size_t(i)].c_str());
		benchmark::DoNotOptimize(strings.data());
	}
}
BENCHMARK(VectorOfStringsFloor)->Unit(benchmark::kMillisecond);

void
AddItems(benchmark::State& state)
{
	ListWindow lists;
	lists.window->Lock();
	for (auto _ : state) {
		lists.Fill(kItems);
		state.PauseTiming();
		lists.Empty();
		state.ResumeTiming();
	}
	lists.window->Unlock();
}
BENCHMARK(AddItems)->Unit(benchmark::kMillisecond);

void
SelectAll(benchmark::State& state)
{
	ListWindow lists;
	lists.window->Lock();
	lists.Fill(kItems);
	for (auto _ : state) {
		lists.list->Select(0, kItems - 1);
		state.PauseTiming();
		lists.list->DeselectAll();
		state.ResumeTiming();
	}
	lists.window->Unlock();
}
BENCHMARK(SelectAll)->Unit(benchmark::kMillisecond);

// One whole frame of the list, drawn and handed to the display server,
// scrolled to the middle of a list of the given length, half selected.
void
DrawFrame(benchmark::State& state)
{
	ListWindow lists;
	lists.window->Lock();
	lists.Fill(int32(state.range(0)));
	lists.list->Select(0, int32(state.range(0)) / 2);
	lists.list->ScrollTo(BPoint(0, lists.list->ItemFrame(int32(state.range(0)) / 2).top - 100));
	for (auto _ : state) {
		lists.list->Invalidate();
		lists.window->UpdateIfNeeded();
	}
	lists.window->Unlock();
}
BENCHMARK(DrawFrame)->Arg(20)->Arg(kItems)->Unit(benchmark::kMillisecond);

// Showing a panel on a folder of ten thousand files, until it is drawn.
void
OpenPanel(benchmark::State& state)
{
	TempDir folder;
	for (int32 i = 0; i < 10000; i++)
		std::ofstream(folder / ("Traccia " + std::to_string(i) + ".wav")) << "x";
	TheRobot();
	entry_ref ref;
	get_ref_for_path(folder.Path().c_str(), &ref);
	BFilePanel panel(B_OPEN_PANEL, nullptr, &ref);
	for (auto _ : state) {
		panel.Show();
		TheRobot().WaitDrawn(panel.Window());
		state.PauseTiming();
		panel.Hide();
		TheRobot().WaitIdle();
		state.ResumeTiming();
	}
}
BENCHMARK(OpenPanel)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
