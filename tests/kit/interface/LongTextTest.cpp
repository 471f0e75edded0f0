// A string of any length measures and draws in a bounded time and memory
// (a list file's line of 100 MB became one list item's text): only what
// can show of it is laid out, and it measures at least as wide as any part
// of it that shows. The views that show text are drawn with such a string
// in the offscreen backend.

#include <Font.h>
#include <ListView.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <String.h>
#include <StringView.h>
#include <View.h>
#include <Window.h>
#include <robot/Robot.h>
#include <private/interface/TextEngine.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <thread>

namespace {

constexpr size_t kLongBytes = 100 * 1000 * 1000;

// Runs the work on a thread of its own and fails the whole run when it has
// not finished within a generous time (a hang, not slowness); a hung
// thread cannot be stopped, so the process ends there.
void
FinishesOrFails(const char* what, std::function<void()> work)
{
	std::packaged_task<void()> task(std::move(work));
	std::future<void> done = task.get_future();
	std::thread(std::move(task)).detach();
	if (done.wait_for(std::chrono::seconds(120)) != std::future_status::ready) {
		fprintf(stderr, "%s did not finish\n", what);
		fflush(stderr);
		std::_Exit(1);
	}
	done.get();
}

// A long string of one character repeated, a blank after every 63.
std::string
LongString(const std::string& character, size_t bytes)
{
	std::string block;
	for (int i = 0; i < 63; i++)
		block += character;
	block += ' ';
	std::string text;
	text.reserve(bytes + block.size());
	while (text.size() < bytes)
		text += block;
	return text;
}

// The first `characters` characters of the text.
std::string
Prefix(const std::string& text, size_t characters)
{
	size_t end = 0;
	for (size_t seen = 0; end < text.size(); end++) {
		if ((uint8(text[end]) & 0xc0) != 0x80 && seen++ == characters)
			break;
	}
	return text.substr(0, end);
}

}  // namespace

TEST(LongText, AStringOfAnyLengthMeasuresAtLeastAsWideAsWhatShowsOfIt)
{
	const size_t limit = size_t(BPrivate::text::kShownLimit);
	for (const char* character : {"a", "\xc3\xa8" /* è */, "\xe2\x82\xac" /* € */}) {
		const std::string text = LongString(character, kLongBytes);
		float width = 0;
		float sized = 0;
		FinishesOrFails("StringWidth", [&] {
			width = be_plain_font->StringWidth(text.c_str());
			sized = be_plain_font->StringWidth(text.c_str(), int32(text.size()));
		});
		EXPECT_EQ(width, sized) << character;
		for (size_t shown : {size_t(1), size_t(100), limit - 1, limit, limit + 1, 3 * limit}) {
			std::string prefix = Prefix(text, shown);
			EXPECT_GE(width, be_plain_font->StringWidth(prefix.c_str()))
				<< character << ", " << shown << " characters";
		}
		// What can show of it is wider than any window.
		EXPECT_GT(width, 16384) << character;
	}
}

TEST(LongText, TruncatingAStringOfAnyLengthKeepsWhatFits)
{
	const std::string text = LongString("a", kLongBytes);
	for (uint32 mode : {B_TRUNCATE_END, B_TRUNCATE_BEGINNING, B_TRUNCATE_MIDDLE}) {
		BString truncated(text.c_str());
		FinishesOrFails("TruncateString",
			[&] { be_plain_font->TruncateString(&truncated, mode, 200); });
		EXPECT_LE(be_plain_font->StringWidth(truncated.String()), 200) << mode;
		EXPECT_GT(be_plain_font->StringWidth(truncated.String()), 190) << mode;
		EXPECT_NE(strstr(truncated.String(), "\xe2\x80\xa6"), nullptr) << mode;
	}

	// An ordinary string keeps as many characters as fit, and the next
	// one would not.
	const char* label = "Cartella di destinazione dei file codificati";
	for (float width : {40.0f, 111.0f, 150.0f}) {
		BString truncated(label);
		be_plain_font->TruncateString(&truncated, B_TRUNCATE_END, width);
		std::string kept(truncated.String(), size_t(truncated.Length() - 3));
		std::string longer(label, kept.size() + 1);
		longer += "\xe2\x80\xa6";
		EXPECT_LE(be_plain_font->StringWidth(truncated.String()), width) << width;
		EXPECT_GT(be_plain_font->StringWidth(longer.c_str()), width) << width;
		EXPECT_EQ(std::string(label).compare(0, kept.size(), kept), 0) << width;
	}
}

TEST(LongText, TheViewsThatShowTextDrawAStringOfAnyLength)
{
	Robot robot;
	const std::string text = LongString("a", kLongBytes);
	BWindow* window = nullptr;
	// A list view leaves its items to their owner.
	BStringItem* longItem = new BStringItem(text.c_str());
	BStringItem* shortItem = new BStringItem("breve");
	ASSERT_TRUE(robot.StartTestApp([&] {
		window = new BWindow(BRect(100, 100, 499, 299), "Testo lungo", B_TITLED_WINDOW,
			B_ASYNCHRONOUS_CONTROLS);
		BView* back = new BView(window->Bounds(), "BackView", B_FOLLOW_ALL_SIDES, 0);
		back->SetViewColor(216, 216, 216);
		window->AddChild(back);
		BMenuBar* bar = new BMenuBar(BRect(0, 0, 399, 19), "MenuBar");
		BMenu* menu = new BMenu(text.c_str());
		menu->AddItem(new BMenuItem(text.c_str(), nullptr));
		bar->AddItem(menu);
		back->AddChild(bar);
		back->AddChild(new BStringView(BRect(10, 30, 389, 49), "Long", text.c_str()));
		BListView* list = new BListView(BRect(10, 60, 389, 119), "List");
		list->AddItem(longItem);
		list->AddItem(shortItem);
		back->AddChild(list);
		window->Show();
	}));
	FinishesOrFails("drawing", [&] { EXPECT_TRUE(robot.WaitDrawn(window, 60000000)); });

	// The string view drew the start of the string.
	bool inked = false;
	for (float x = 10; x < 40 && !inked; x++) {
		for (float y = 30; y < 50 && !inked; y++) {
			rgb_color color;
			inked = robot.ReadPixel(window, BPoint(x, y), &color) && color.red < 128;
		}
	}
	EXPECT_TRUE(inked);
	ASSERT_TRUE(robot.StopApp());
	delete longItem;
	delete shortItem;
}
