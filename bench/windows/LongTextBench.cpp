// What a string costs to measure and draw as it grows, up to a list
// file's line of 100 MB: past what can show of it (the text engine lays
// out the first BPrivate::text::kShownLimit characters) the cost stops
// growing with the string, but for the passes that find its end. Against
// the floor of one ordinary label.

#include <Font.h>
#include <View.h>
#include <Window.h>
#include <robot/Robot.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

namespace {

// Words of 63 letters, a blank after each.
std::string
Text(size_t bytes)
{
	std::string block(63, 'a');
	block += ' ';
	std::string text;
	text.reserve(bytes + block.size());
	while (text.size() < bytes)
		text += block;
	text.resize(bytes);
	return text;
}

// Makes the text's first bytes differ from any round's before, so that
// no measured width is cached.
void
Vary(std::string* text, int64_t round)
{
	std::string digits = std::to_string(round);
	text->replace(0, std::min(digits.size(), text->size()), digits, 0, text->size());
}

void
BM_StringWidth(benchmark::State& state)
{
	std::string text = Text(size_t(state.range(0)));
	int64_t round = 0;
	for (auto _ : state) {
		Vary(&text, round++);
		benchmark::DoNotOptimize(be_plain_font->StringWidth(text.c_str()));
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

// A view drawing the string, window and all, in the offscreen backend.
class TextView : public BView {
public:
	explicit TextView(const std::string* text)
		:
		BView(BRect(0, 0, 399, 29), "Text", B_FOLLOW_ALL_SIDES, B_WILL_DRAW),
		fText(text)
	{
	}

	void Draw(BRect) override { DrawString(fText->c_str(), BPoint(4, 20)); }

private:
	const std::string* fText;
};

void
BM_DrawString(benchmark::State& state)
{
	static Robot robot;
	std::string text = Text(size_t(state.range(0)));
	BWindow* window = new BWindow(BRect(100, 100, 499, 129), "Testo", B_TITLED_WINDOW, 0);
	TextView* view = new TextView(&text);
	window->AddChild(view);
	window->Show();
	robot.WaitDrawn(window);
	int64_t round = 0;
	for (auto _ : state) {
		window->Lock();
		Vary(&text, round++);
		view->Invalidate();
		window->Unlock();
		robot.WaitDrawn(window);
	}
	window->Lock();
	window->Quit();
}

}  // namespace

BENCHMARK(BM_StringWidth)->Arg(30)->Arg(16 * 1024)->Arg(1024 * 1024)->Arg(100 * 1000 * 1000)
	->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawString)->Arg(30)->Arg(16 * 1024)->Arg(100 * 1000 * 1000)
	->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
