// Styled text: the runs of a stylable text view through the program's
// and the user's edits, undo and the clipboard; the runs' own arithmetic;
// and the colours and fonts drawn.

#include "InterfaceTestSupport.h"

#include <AppDefs.h>
#include <Clipboard.h>
#include <TextView.h>
#include <private/interface/TextRuns.h>

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <string>

using BPrivate::TextRuns;
using BPrivate::TextStyle;

namespace {

const rgb_color kRed = {255, 0, 0, 255};
const rgb_color kGreen = {0, 160, 0, 255};
const rgb_color kBlue = {0, 0, 255, 255};

// Alpha is not compared. Any colour but the three above, such as a view's default one, reads as
// '?'.
char
Letter(rgb_color color)
{
	if (color.red == 255 && color.green == 0 && color.blue == 0)
		return 'R';
	if (color.red == 0 && color.green == 160 && color.blue == 0)
		return 'G';
	if (color.red == 0 && color.green == 0 && color.blue == 255)
		return 'B';
	return '?';
}

// "0:R 3:B": each run's offset and colour.
std::string
Describe(const text_run_array* runs)
{
	std::string text;
	// A null array gives an empty text, so a failed call shows up as a mismatch and not as a
	// crash.
	for (int32 i = 0; runs != nullptr && i < runs->count; i++) {
		if (!text.empty())
			text += ' ';
		text += std::to_string(runs->runs[i].offset) + ':' + Letter(runs->runs[i].color);
	}
	return text;
}

// Writes a TextRuns in the same form, so both kinds of test can state what they expect in one
// notation.
std::string
Describe(const TextRuns& runs)
{
	std::string text;
	for (const TextRuns::Run& run : runs.Runs()) {
		if (!text.empty())
			text += ' ';
		text += std::to_string(run.offset) + ':' + Letter(run.style.color);
	}
	return text;
}

// A run array of the given runs, freed with free().
text_run_array*
MakeRuns(std::initializer_list<std::pair<int32, rgb_color>> runs)
{
	// The struct already has room for one run, so only the others are added: two runs take the
	// struct and one text_run more. The list needs at least one run.
	size_t bytes = sizeof(text_run_array) + sizeof(text_run) * (runs.size() - 1);
	auto array = static_cast<text_run_array*>(malloc(bytes));
	array->count = int32(runs.size());
	int32 i = 0;
	for (const auto& run : runs) {
		// malloc gives raw memory, and a text_run holds a BFont, which must be constructed before
		// anything is assigned to it. The font stays the default one; only offset and colour are
		// set.
		new (&array->runs[i]) text_run();
		array->runs[i].offset = run.first;
		array->runs[i].color = run.second;
		i++;
	}
	return array;
}

// A stylable text view holding "aaabbb", a in red and b in blue.
struct StyledWindow {
	explicit StyledWindow(Robot& robot, const char* text = "aaabbb", int32 split = 3)
	{
		window = MakeWindow(BRect(100, 100, 419, 239), "Testo");
		view = new BTextView(BRect(10, 10, 309, 129), "Text", BRect(2, 2, 297, 117),
			B_FOLLOW_NONE, B_WILL_DRAW | B_NAVIGABLE);
		// Must come before SetText: a view that is not stylable keeps a single style and would not
		// take the two runs.
		view->SetStylable(true);
		view->SetDoesUndo(true);
		text_run_array* runs = MakeRuns({{0, kRed}, {split, kBlue}});
		view->SetText(text, runs);
		free(runs);
		BackOf(window)->AddChild(view);
		window->Show();
		EXPECT_TRUE(robot.WaitIdle());
		// Brings the keyboard to the view for the tests that type. The click also places the
		// caret, so tests that depend on it call Select afterwards.
		EXPECT_TRUE(robot.Click(view));
		EXPECT_TRUE(robot.WaitIdle());
	}

	~StyledWindow() { CloseWindow(window); }

	template<typename F>
	auto Locked(F body) -> decltype(body())
	{
		window->Lock();
		// Unlocks as the function returns, after body's result has been made, and also if body
		// leaves early. Locked can therefore return what body returns, void included.
		struct Unlock {
			BWindow* window;
			~Unlock() { window->Unlock(); }
		} unlock{window};
		return body();
	}

	std::string Runs()
	{
		// Describes the runs and frees the array while the window is still locked, leaving the
		// caller only a string of its own.
		return Locked([&] {
			text_run_array* runs = view->RunArray(0, view->TextLength());
			std::string described = Describe(runs);
			free(runs);
			return described;
		});
	}

	std::string Text()
	{
		// Copies the text under the lock, since the pointer is into the view's own text, which
		// later edits may change.
		return Locked([&] { return std::string(view->Text()); });
	}

	BWindow* window;
	BTextView* view;
};

}  // namespace

TEST(TextRuns, TheRunsFollowInsertionsRemovalsAndRestyling)
{
	const TextStyle red{BFont(), kRed};
	const TextStyle green{BFont(), kGreen};
	const TextStyle blue{BFont(), kBlue};
	struct Case {
		const char* what;
		std::function<void(TextRuns&)> change;
		const char* runs;
		int32 length;
	};
	// Each case starts from 11 characters, red 0 to 5 and blue 5 to 11. Inserting 2 green at 1
	// splits the red: red 0 to 1, green 1 to 3, red 3 to 7, and blue from 7, 13 in all. Ends are
	// exclusive.
	const Case cases[] = {
		{"inside a run", [&](TextRuns& r) { r.Insert(1, 2, green); }, "0:R 1:G 3:R 7:B", 13},
		{"at a boundary", [&](TextRuns& r) { r.Insert(5, 3, green); }, "0:R 5:G 8:B", 14},
		{"in the same style joins", [&](TextRuns& r) { r.Insert(0, 2, red); }, "0:R 7:B", 13},
		{"at the end", [&](TextRuns& r) { r.Insert(11, 1, blue); }, "0:R 5:B", 12},
		{"past the end goes at the end", [&](TextRuns& r) { r.Insert(50, 2, green); },
			"0:R 5:B 11:G", 13},
		{"remove across a boundary", [&](TextRuns& r) { r.Remove(3, 7); }, "0:R 3:B", 7},
		{"remove a whole run", [&](TextRuns& r) { r.Remove(0, 5); }, "0:B", 6},
		{"remove from before the start", [&](TextRuns& r) { r.Remove(-5, 3); }, "0:R 2:B", 8},
		{"remove all keeps the first style", [&](TextRuns& r) { r.Remove(0, 11); }, "0:R", 0},
		{"then insert takes the new style",
			[&](TextRuns& r) {
				// With everything removed, the red that is kept has no length. The insertion must
				// replace it, not leave an empty run before the green.
				r.Remove(0, 11);
				r.Insert(0, 3, green);
			},
			"0:G", 3},
		{"remove a run between two of one style joins them",
			[&](TextRuns& r) {
				// Makes red 0 to 5, blue 5 to 8, red 8 to 10, blue 10 to 13. Taking out 5 to 8
				// brings the two reds together, and they must become one run of 7.
				r.Insert(8, 2, red);
				r.Remove(5, 8);
			},
			"0:R 7:B", 10},
		{"restyle across a boundary", [&](TextRuns& r) { r.Apply(2, 8, nullptr, 0, &kGreen); },
			"0:R 2:G 8:B", 11},
		{"restyle all", [&](TextRuns& r) { r.Apply(0, 11, nullptr, 0, &kRed); }, "0:R", 11},
		{"restyle nothing", [&](TextRuns& r) { r.Apply(5, 5, nullptr, 0, &kGreen); }, "0:R 5:B", 11},
	};
	for (const Case& c : cases) {
		// A new object for each case, so no change carries over to the next.
		TextRuns runs(red, 11);
		runs.Apply(5, 11, nullptr, 0, &kBlue);
		c.change(runs);
		EXPECT_EQ(Describe(runs), c.runs) << c.what;
		EXPECT_EQ(runs.Length(), c.length) << c.what;
	}

	// The slice from 3 to 8 takes two red and three blue characters. Its offsets count from the
	// slice's start, so blue moves from 5 to 2.
	TextRuns runs(red, 11);
	runs.Apply(5, 11, nullptr, 0, &kBlue);
	std::string slice;
	for (const TextRuns::Run& run : runs.Slice(3, 8))
		slice += std::to_string(run.offset) + Letter(run.style.color);
	EXPECT_EQ(slice, "0R2B");
	BFont big;
	big.SetSize(20);
	// The mask names only the size and the colour is null, so the red must survive. The range ends
	// before 2, where the size is still the default.
	runs.Apply(0, 2, &big, B_FONT_SIZE, nullptr);
	EXPECT_EQ(runs.StyleAt(1).font.Size(), 20);
	EXPECT_EQ(Letter(runs.StyleAt(1).color), 'R');
	EXPECT_EQ(runs.StyleAt(2).font.Size(), BFont().Size());
}

TEST(StyledTextView, TheUsersEditsKeepTheStyles)
{
	// The selection runs from `from` to `to`; where they are equal it is a caret. The text and
	// runs are those expected after the edit.
	struct Case {
		const char* what;
		int32 from;
		int32 to;
		std::function<void(Robot&, StyledWindow&)> edit;
		const char* text;
		const char* runs;
	};
	auto type = [](const char* text) {
		return [text](Robot& robot, StyledWindow& w) { robot.Type(text, w.window); };
	};
	// Captures by value, because the returned function runs long after these parameters are gone.
	auto key = [](uint32 code, uint32 modifiers = 0) {
		return [code, modifiers](Robot& robot, StyledWindow& w) {
			robot.KeyPress(code, modifiers, w.window);
		};
	};
	// Every case starts from "aaabbb", red then blue at 3. Typing "xy" over 2 to 4 replaces an a
	// and a b, and both new letters take the red of the first, so blue starts at 4.
	const Case cases[] = {
		{"typed at a boundary takes the style before", 3, 3, type("x"), "aaaxbbb", "0:R 4:B"},
		{"typed at the start takes the first", 0, 0, type("x"), "xaaabbb", "0:R 4:B"},
		{"typed over a selection takes its first", 2, 4, type("xy"), "aaxybb", "0:R 4:B"},
		{"backspace over a selection", 2, 4, key(B_BACKSPACE), "aabb", "0:R 2:B"},
		{"backspace at a boundary", 3, 3, key(B_BACKSPACE), "aabbb", "0:R 2:B"},
		{"delete at a boundary", 3, 3, key(B_DELETE), "aaabb", "0:R 3:B"},
		{"the whole blue run deleted", 3, 6, key(B_BACKSPACE), "aaa", "0:R"},
		{"a style given to the caret is typed",
			3, 3,
			[](Robot& robot, StyledWindow& w) {
				// On an empty range there is no text to restyle, so the green waits for what is
				// typed next at the caret.
				w.Locked([&] { w.view->SetFontAndColor(3, 3, nullptr, 0, &kGreen); });
				robot.Type("xy", w.window);
			},
			"aaaxybbb", "0:R 3:G 5:B"},
		{"a caret moved forgets it",
			3, 3,
			[](Robot& robot, StyledWindow& w) {
				w.Locked([&] { w.view->SetFontAndColor(3, 3, nullptr, 0, &kGreen); });
				// Moves the caret to 4, past the first b. The x then takes the blue before it, not
				// the green that was waiting.
				robot.KeyPress(B_RIGHT_ARROW, 0, w.window);
				robot.Type("x", w.window);
			},
			"aaabxbb", "0:R 3:B"},
		{"undo takes back the text and its styles",
			3, 6,
			[](Robot& robot, StyledWindow& w) {
				robot.KeyPress(B_BACKSPACE, 0, w.window);
				robot.Type("x", w.window);
				// One undo takes back both the deletion and the x typed in its place.
				robot.KeyPress('z', B_COMMAND_KEY, w.window);
			},
			"aaabbb", "0:R 3:B"},
		{"and redo puts them again",
			3, 6,
			[](Robot& robot, StyledWindow& w) {
				robot.KeyPress(B_BACKSPACE, 0, w.window);
				robot.KeyPress('z', B_COMMAND_KEY, w.window);
				// The same shortcut a second time redoes what the first one undid, so the blue run
				// is gone again.
				robot.KeyPress('z', B_COMMAND_KEY, w.window);
			},
			"aaa", "0:R"},
		{"copy and paste carry the styles",
			2, 4,
			[](Robot& robot, StyledWindow& w) {
				// A shortcut's command reaches the view after the keys
				// already waiting: wait for each, as a person would.
				robot.KeyPress('c', B_COMMAND_KEY, w.window);
				robot.WaitIdle();
				// Moves the caret off the selection, so the paste adds to the end and does not
				// replace what was copied. The copied "ab" brings a red and a blue run, at 6 and
				// 7.
				robot.KeyPress(B_END, 0, w.window);
				robot.KeyPress('v', B_COMMAND_KEY, w.window);
			},
			"aaabbbab", "0:R 3:B 6:R 7:B"},
	};
	Robot robot;
	ASSERT_TRUE(robot.StartTestApp());
	for (const Case& c : cases) {
		// A new window for each case, closed by its destructor, so neither text nor undo history
		// passes between cases.
		StyledWindow w(robot);
		w.Locked([&] { w.view->Select(c.from, c.to); });
		c.edit(robot, w);
		// The keys are handled in the window's own time; reading sooner could see the text before
		// the edit.
		ASSERT_TRUE(robot.WaitIdle());
		EXPECT_EQ(w.Text(), c.text) << c.what;
		EXPECT_EQ(w.Runs(), c.runs) << c.what;
	}
}

TEST(StyledTextView, TheProgramsInsertionsDeletionsAndRunArrays)
{
	struct Case {
		const char* what;
		std::function<void(BTextView*)> change;
		const char* text;
		const char* runs;
	};
	const Case cases[] = {
		{"insert with runs",
			[](BTextView* v) {
				// The offsets count from the inserted text, not from the view's: inserted at 3,
				// green lands at 3 and red at 4.
				text_run_array* runs = MakeRuns({{0, kGreen}, {1, kRed}});
				v->Insert(3, "zzz", 3, runs);
				free(runs);
			},
			"aaazzzbbb", "0:R 3:G 4:R 6:B"},
		{"insert without runs", [](BTextView* v) { v->Insert(4, "zz", 2); }, "aaabzzbb", "0:R 3:B"},
		{"insert runs past the text are cut to it",
			[](BTextView* v) {
				// The first run starts before the text and is moved up to its start; the second
				// starts beyond the two inserted bytes and is dropped. Only green at 6 is left.
				text_run_array* runs = MakeRuns({{-4, kGreen}, {40, kRed}});
				v->Insert(6, "zz", 2, runs);
				free(runs);
			},
			"aaabbbzz", "0:R 3:B 6:G"},
		{"delete across the boundary", [](BTextView* v) { v->Delete(1, 5); }, "ab", "0:R 1:B"},
		{"set a run array on a range",
			[](BTextView* v) {
				// A single run at 0 covers the whole range it is set on, here 2 to 4.
				text_run_array* runs = MakeRuns({{0, kGreen}});
				v->SetRunArray(2, 4, runs);
				free(runs);
			},
			"aaabbb", "0:R 2:G 4:B"},
		{"restyle a range", [](BTextView* v) { v->SetFontAndColor(1, 5, nullptr, 0, &kGreen); },
			"aaabbb", "0:R 1:G 5:B"},
		{"set text without runs keeps the start's style",
			[](BTextView* v) { v->SetText("nuovo"); }, "nuovo", "0:R"},
		{"a limit that cuts the text cuts its runs",
			[](BTextView* v) { v->SetMaxBytes(4); }, "aaab", "0:R 3:B"},
	};
	Robot robot;
	ASSERT_TRUE(robot.StartTestApp());
	for (const Case& c : cases) {
		StyledWindow w(robot);
		w.Locked([&] { c.change(w.view); });
		EXPECT_EQ(w.Text(), c.text) << c.what;
		EXPECT_EQ(w.Runs(), c.runs) << c.what;
	}

	StyledWindow w(robot);
	w.Locked([&] {
		// A range's runs count from its start.
		text_run_array* runs = w.view->RunArray(2, 5);
		EXPECT_EQ(Describe(runs), "0:R 1:B");
		free(runs);
		BFont font;
		rgb_color color;
		w.view->GetFontAndColor(4, &font, &color);
		EXPECT_EQ(Letter(color), 'B');
		// The selection spans both colours, so the call gives the first one and says that it is
		// not shared. The fonts do not differ, and every bit of the font mask comes back set.
		w.view->Select(1, 5);
		uint32 same = 0;
		bool sameColor = true;
		w.view->GetFontAndColor(&font, &same, &color, &sameColor);
		EXPECT_EQ(Letter(color), 'R');
		EXPECT_FALSE(sameColor);
		EXPECT_EQ(same, uint32(B_FONT_ALL));

		// Flattened for the clipboard and back, whole; what is not a
		// flattened run array is refused.
		text_run_array* all = w.view->RunArray(0, 6);
		int32 size = 0;
		void* flat = BTextView::FlattenRunArray(all, &size);
		ASSERT_NE(flat, nullptr);
		text_run_array* back = BTextView::UnflattenRunArray(flat, nullptr);
		EXPECT_EQ(Describe(back), "0:R 3:B");
		// Describe accepts null, but the next check reads through the pointer. A failure here
		// leaves only the lambda, not the whole test.
		ASSERT_NE(back, nullptr);
		// Describe shows only offsets and colours, so the font is compared on its own.
		EXPECT_EQ(back->runs[1].font, all->runs[1].font);
		char garbage[16] = "not a run array";
		EXPECT_EQ(BTextView::UnflattenRunArray(garbage), nullptr);
		free(back);
		free(flat);
		free(all);
	});
}

TEST(StyledTextView, RunsOnTheClipboardThatAreNotWholeArePastedAsPlainText)
{
	Robot robot;
	ASSERT_TRUE(robot.StartTestApp());
	StyledWindow w(robot);
	// Another program's entry: a header that promises more runs than it
	// holds.
	ASSERT_TRUE(be_clipboard->Lock());
	// Both entries are added between Clear and Commit, with the clipboard locked throughout, so
	// the paste finds them together.
	be_clipboard->Clear();
	be_clipboard->Data()->AddData("text/plain", B_MIME_TYPE, "zz", 2);
	const uint8 promise[] = {'K', 't', 'r', 'a', 0, 0, 0, 9, 0, 0, 0, 0};
	be_clipboard->Data()->AddData("application/x-vnd.Be-text_run_array", B_MIME_TYPE, promise,
		sizeof(promise));
	be_clipboard->Commit();
	be_clipboard->Unlock();
	w.Locked([&] { w.view->Select(3, 3); });
	ASSERT_TRUE(robot.KeyPress('v', B_COMMAND_KEY, w.window));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(w.Text(), "aaazzbbb");
	// The pasted text is treated as if typed: it takes the red before the caret, and blue moves
	// from 3 to 5.
	EXPECT_EQ(w.Runs(), "0:R 5:B");
}

TEST(StyledTextView, AViewThatIsNotStylableHasOneStyle)
{
	// This view is never put in a window, so it is called without a lock.
	BTextView view(BRect(0, 0, 199, 49), "Text", BRect(0, 0, 199, 49), B_FOLLOW_NONE, B_WILL_DRAW);
	EXPECT_FALSE(view.IsStylable());
	text_run_array* runs = MakeRuns({{0, kRed}, {2, kBlue}});
	view.SetText("aaabbb", runs);
	free(runs);
	text_run_array* all = view.RunArray(0, 6);
	// One run, in neither of the colours passed in: the run array was ignored.
	EXPECT_EQ(Describe(all), "0:?");
	free(all);
	// The range is only one character, but with a single style the colour reaches the whole text.
	view.SetFontAndColor(1, 2, nullptr, 0, &kGreen);
	all = view.RunArray(0, 6);
	EXPECT_EQ(Describe(all), "0:G");
	free(all);
	view.SetStylable(true);
	view.SetFontAndColor(0, 3, nullptr, 0, &kRed);
	all = view.RunArray(0, 6);
	EXPECT_EQ(Describe(all), "0:R 3:G");
	free(all);
	// The runs collapse into one again. It is green, the style the whole view had, not the red of
	// the first run.
	view.SetStylable(false);
	all = view.RunArray(0, 6);
	EXPECT_EQ(Describe(all), "0:G");
	free(all);
}

TEST(StyledTextView, EachRunIsDrawnInItsColourAndALargerFontMakesItsLineTaller)
{
	Robot robot;
	ASSERT_TRUE(robot.StartTestApp());
	StyledWindow w(robot, "RRRRRRRRBBBBBBBB\nriga", 8);
	// The second line stays in the plain font, so its height is the measure for the first, and it
	// must not change when the first grows.
	float plain = w.Locked([&] { return w.view->LineHeight(1); });
	w.Locked([&] {
		BFont big;
		big.SetSize(24);
		w.view->SetFontAndColor(4, 8, &big, B_FONT_SIZE, nullptr);
		// Puts away the selection and the focus, so that no highlight or caret is among the pixels
		// read.
		w.view->Select(0, 0);
		w.view->MakeFocus(false);
	});
	ASSERT_TRUE(robot.WaitDrawn(w.window));
	BRect frame;
	ASSERT_TRUE(robot.ViewFrameInWindow(w.view, &frame));
	std::string path = std::string(PENDREL_BUILD_DIR) + "/tests/kit/interface/styled.png";
	ASSERT_TRUE(robot.SaveWindowPNG(w.window, path.c_str()));
	cairo_surface_t* picture = cairo_image_surface_create_from_png(path.c_str());
	ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS);
	// Cairo asks for a flush before the pixels of a surface are read directly.
	cairo_surface_flush(picture);
	auto pixel = [&](float x, float y) {
		const uint8* data = cairo_image_surface_get_data(picture);
		int stride = cairo_image_surface_get_stride(picture);
		// Rows are stride bytes apart and each pixel is one 32-bit word with red in bits 16 to 23.
		// The view's frame shifts its coordinates to the window's.
		uint32 value = *reinterpret_cast<const uint32*>(
			data + int(frame.top + y) * stride + int(frame.left + x) * 4);
		return make_color(uint8(value >> 16), uint8(value >> 8), uint8(value));
	};
	// Starts out empty, with left beyond right. If no pixel of the colour is found it stays so,
	// and the check that left is less than right fails.
	struct Extent {
		float left = 1e9, right = -1;
	};
	Extent red, blue;
	// Only the first line is scanned, since the second has letters of its own.
	float top = w.Locked([&] { return w.view->LineHeight(0); });
	for (float y = 0; y < top; y++) {
		for (float x = 0; x < 280; x++) {
			rgb_color color = pixel(x, y);
			// The bounds leave room for softened edges but not for pale ones: a half blend of red
			// and white, (255, 128, 128), counts as neither colour.
			bool reddish = color.red > 160 && color.green < 110 && color.blue < 110;
			bool bluish = color.blue > 160 && color.red < 110 && color.green < 110;
			Extent* extent = reddish ? &red : bluish ? &blue : nullptr;
			if (extent != nullptr) {
				extent->left = std::min(extent->left, x);
				extent->right = std::max(extent->right, x);
			}
		}
	}
	// The pixel function reads the surface's memory, so this must come after its last use.
	cairo_surface_destroy(picture);
	EXPECT_LT(red.left, red.right);
	EXPECT_LT(blue.left, blue.right);
	EXPECT_LT(red.right, blue.left) << "the red run comes first, then the blue";
	// The larger half of the red run makes the line taller than a plain one.
	EXPECT_GT(top, plain + 8);
	EXPECT_EQ(w.Locked([&] { return w.view->LineHeight(1); }), plain);
	// Every offset is where the pointer finds it.
	w.Locked([&] {
		// Includes the offset after the last character, where a caret can also stand. Adding half
		// the height aims at the middle of the line, away from its neighbours.
		for (int32 offset = 0; offset <= w.view->TextLength(); offset++) {
			float height;
			BPoint point = w.view->PointAt(offset, &height);
			EXPECT_EQ(w.view->OffsetAt(point + BPoint(0, height / 2)), offset) << offset;
		}
	});
}
