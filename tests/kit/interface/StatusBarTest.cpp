// The status bar: its arithmetic and words, driven as a program drives it
// (by calls under the window's lock and by the messages that other threads
// post it), and the bar as the screen shows it.

#include "ControlsFixture.h"

#include <Messenger.h>
#include <StatusBar.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace controls_test;

namespace {

// A window with one status bar, 300 pixels wide, at (10, 10) in a grey
// back view.
struct StatusBarApp {
	Robot robot;
	RecordingWindow* window = nullptr;
	BStatusBar* bar = nullptr;

	bool Start(const char* label = "Codifica:", const char* trailingLabel = "file")
	{
		return robot.StartTestApp([this, label, trailingLabel] {
			window = new RecordingWindow(BRect(100, 100, 419, 179), "Main");
			BView* back = new BView(window->Bounds(), "BackView", B_FOLLOW_ALL_SIDES, 0);
			back->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
			window->AddChild(back);
			bar = new BStatusBar(BRect(10, 10, 309, 50), "Progress", label, trailingLabel);
			back->AddChild(bar);
			window->Show();
		});
	}
};

bool
SameColor(rgb_color a, rgb_color b)
{
	return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

std::string
ColorText(rgb_color color)
{
	return "(" + std::to_string(color.red) + ", " + std::to_string(color.green) + ", "
		+ std::to_string(color.blue) + ")";
}

}  // namespace

TEST(StatusBar, TheValueStaysBetweenZeroAndTheMaximum)
{
	StatusBarApp app;
	ASSERT_TRUE(app.Start());
	BStatusBar* bar = app.bar;
	const float inf = std::numeric_limits<float>::infinity();
	const float nan = std::numeric_limits<float>::quiet_NaN();

	struct Step {
		const char* what;
		enum { kSetTo, kUpdate, kMax, kReset } call;
		float argument;
		float value;  // expected afterwards
		float max;
	};
	const Step steps[] = {
		{"a new bar", Step::kUpdate, 0, 0, 100},
		{"a step", Step::kUpdate, 12.5f, 12.5f, 100},
		{"another", Step::kUpdate, 30, 42.5f, 100},
		{"back a little", Step::kUpdate, -2.5f, 40, 100},
		{"past the end", Step::kUpdate, 500, 100, 100},
		{"back past the start", Step::kUpdate, -1000, 0, 100},
		{"set inside", Step::kSetTo, 75, 75, 100},
		{"set above", Step::kSetTo, 101, 100, 100},
		{"set below", Step::kSetTo, -1, 0, 100},
		{"an infinite step", Step::kUpdate, inf, 100, 100},
		{"not a number", Step::kUpdate, nan, 100, 100},
		{"set to not a number", Step::kSetTo, nan, 0, 100},
		{"a larger maximum", Step::kMax, 1000, 0, 1000},
		{"room above 100", Step::kSetTo, 640, 640, 1000},
		{"a smaller maximum brings the value down", Step::kMax, 50, 50, 50},
		{"a negative maximum counts as none", Step::kMax, -5, 0, 0},
		{"nothing fits in none", Step::kUpdate, 3, 0, 0},
		{"a maximum again", Step::kMax, 10, 0, 10},
		{"up to it", Step::kUpdate, 7, 7, 10},
		{"reset", Step::kReset, 0, 0, 100},
	};
	for (const Step& step : steps) {
		Locked(bar, [&] {
			switch (step.call) {
				case Step::kSetTo: bar->SetTo(step.argument); break;
				case Step::kUpdate: bar->Update(step.argument); break;
				case Step::kMax: bar->SetMaxValue(step.argument); break;
				case Step::kReset: bar->Reset(); break;
			}
			EXPECT_EQ(bar->CurrentValue(), step.value) << step.what;
			EXPECT_EQ(bar->MaxValue(), step.max) << step.what;
			return 0;
		});
	}
	// Bar colour and height: R5's, kept by Reset; the height has a floor.
	Locked(bar, [&] {
		EXPECT_TRUE(SameColor(bar->BarColor(), make_color(50, 150, 255)));
		EXPECT_EQ(bar->BarHeight(), 16);
		bar->SetBarColor(make_color(200, 30, 30));
		bar->SetBarHeight(10);
		bar->Reset("Di nuovo");
		EXPECT_TRUE(SameColor(bar->BarColor(), make_color(200, 30, 30)));
		EXPECT_EQ(bar->BarHeight(), 10);
		bar->SetBarHeight(-3);
		EXPECT_EQ(bar->BarHeight(), BStatusBar::MinimumBarHeight());
		bar->SetBarHeight(nan);
		EXPECT_EQ(bar->BarHeight(), BStatusBar::MinimumBarHeight());
		return 0;
	});
}

TEST(StatusBar, TextsChangeWithUpdatesAndLabelsWithReset)
{
	StatusBarApp app;
	ASSERT_TRUE(app.Start());
	BStatusBar* bar = app.bar;
	Locked(bar, [&] {
		EXPECT_STREQ(bar->Label(), "Codifica:");
		EXPECT_STREQ(bar->TrailingLabel(), "file");
		EXPECT_STREQ(bar->Text(), "");
		EXPECT_STREQ(bar->TrailingText(), "");

		bar->Update(10, "Concerto.wav", "1 di 3");
		EXPECT_STREQ(bar->Text(), "Concerto.wav");
		EXPECT_STREQ(bar->TrailingText(), "1 di 3");
		// Null keeps what was there; an empty text empties it.
		bar->Update(10);
		EXPECT_STREQ(bar->Text(), "Concerto.wav");
		EXPECT_STREQ(bar->TrailingText(), "1 di 3");
		bar->SetTo(50, nullptr, "2 di 3");
		EXPECT_STREQ(bar->Text(), "Concerto.wav");
		EXPECT_STREQ(bar->TrailingText(), "2 di 3");
		bar->SetText(nullptr);
		bar->SetTrailingText("è quasi finito");
		EXPECT_STREQ(bar->Text(), "");
		EXPECT_STREQ(bar->TrailingText(), "è quasi finito");
		EXPECT_STREQ(bar->Label(), "Codifica:") << "updates leave the labels alone";

		bar->Reset("Copia:");
		EXPECT_STREQ(bar->Label(), "Copia:");
		EXPECT_STREQ(bar->TrailingLabel(), "");
		EXPECT_STREQ(bar->Text(), "");
		EXPECT_STREQ(bar->TrailingText(), "");
		EXPECT_EQ(bar->CurrentValue(), 0);
		return 0;
	});
}

TEST(StatusBar, PostedMessagesUpdateAndResetIt)
{
	StatusBarApp app;
	ASSERT_TRUE(app.Start());
	BStatusBar* bar = app.bar;
	// From the test's thread, as an encoding thread would.
	BMessenger messenger(bar);
	ASSERT_TRUE(messenger.IsValid());
	BMessage update(B_UPDATE_STATUS_BAR);
	update.AddFloat("delta", 30);
	update.AddString("text", "Sinfonia.wav");
	update.AddString("trailing_text", "30%");
	ASSERT_EQ(messenger.SendMessage(&update), B_OK);
	BMessage onlyDelta(B_UPDATE_STATUS_BAR);
	onlyDelta.AddFloat("delta", 12);
	ASSERT_EQ(messenger.SendMessage(&onlyDelta), B_OK);
	ASSERT_TRUE(app.robot.WaitIdle());
	Locked(bar, [&] {
		EXPECT_EQ(bar->CurrentValue(), 42);
		EXPECT_STREQ(bar->Text(), "Sinfonia.wav");
		EXPECT_STREQ(bar->TrailingText(), "30%");
		return 0;
	});

	BMessage reset(B_RESET_STATUS_BAR);
	reset.AddString("label", "Fatto:");
	reset.AddString("trailing_label", "fine");
	ASSERT_EQ(messenger.SendMessage(&reset), B_OK);
	ASSERT_TRUE(app.robot.WaitIdle());
	Locked(bar, [&] {
		EXPECT_EQ(bar->CurrentValue(), 0);
		EXPECT_STREQ(bar->Label(), "Fatto:");
		EXPECT_STREQ(bar->TrailingLabel(), "fine");
		EXPECT_STREQ(bar->Text(), "");
		return 0;
	});
}

TEST(StatusBar, ThePreferredSizeHoldsALineOfTextAndTheBar)
{
	StatusBarApp app;
	ASSERT_TRUE(app.Start());
	BStatusBar* bar = app.bar;
	Locked(bar, [&] {
		font_height metrics;
		be_plain_font->GetHeight(&metrics);
		float line = std::ceil(metrics.ascent + metrics.descent + metrics.leading);
		float width, height;
		bar->GetPreferredSize(&width, &height);
		// A line, a gap of a few pixels, the bar of 16.
		EXPECT_GE(height + 1, line + 16 + 1);
		EXPECT_LE(height + 1, line + 16 + 6);
		EXPECT_EQ(width, bar->Bounds().Width()) << "short words keep the width it was given";

		bar->SetBarHeight(24);
		float taller;
		bar->GetPreferredSize(nullptr, &taller);
		EXPECT_EQ(taller, height + 8);

		// Words wider than the bar widen it; the corner stays.
		std::string longText(60, 'M');
		bar->Update(0, longText.c_str(), "99 di 99");
		bar->ResizeToPreferred();
		EXPECT_EQ(bar->Frame().LeftTop(), BPoint(10, 10));
		EXPECT_GT(bar->Bounds().Width(), bar->StringWidth("Codifica:")
			+ bar->StringWidth(longText.c_str()) + bar->StringWidth("99 di 99")
			+ bar->StringWidth("file"));
		EXPECT_EQ(bar->Bounds().Height(), taller);
		return 0;
	});
}

TEST(StatusBar, TheBarFillsFromTheLeftInProportionToTheValue)
{
	StatusBarApp app;
	ASSERT_TRUE(app.Start());
	BStatusBar* bar = app.bar;
	BRect frame;  // the bar's view, in the window
	float barTop = 0;
	Locked(bar, [&] {
		bar->ResizeToPreferred();
		frame = bar->Frame();
		// The bar is the view's last BarHeight() rows.
		barTop = frame.bottom - bar->BarHeight() + 1;
		return 0;
	});
	// The inside of the frame: two pixels in from each side.
	const float left = frame.left + 2, right = frame.right - 2;
	const float middle = barTop + 8;
	const rgb_color blue = make_color(50, 150, 255);
	const rgb_color white = make_color(255, 255, 255);

	struct Case {
		float value;
		float filledUpTo;  // fraction of the inside that is blue
	};
	for (Case c : {Case{0, 0}, Case{50, 0.5f}, Case{100, 1}}) {
		Locked(bar, [&] {
			bar->SetTo(c.value);
			return 0;
		});
		ASSERT_TRUE(app.robot.WaitDrawn(app.window));
		const float width = right - left + 1;
		const float edge = left + std::round(width * c.filledUpTo);
		for (float x = left; x <= right; x += 1) {
			// The pixels beside the edge may be either, as rounding falls.
			if (std::fabs(x - edge) < 1.5f)
				continue;
			rgb_color pixel;
			ASSERT_TRUE(app.robot.ReadPixel(app.window, BPoint(x, middle), &pixel));
			rgb_color expected = x < edge ? blue : white;
			ASSERT_TRUE(SameColor(pixel, expected))
				<< "at " << c.value << "%, x " << x << ": " << ColorText(pixel) << " for "
				<< ColorText(expected);
		}
		// The frame is the sunken bevel: darker than the panel at the top
		// left, lighter at the bottom right; the bar never covers it.
		rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
		rgb_color topLeft, bottomRight;
		ASSERT_TRUE(app.robot.ReadPixel(app.window, BPoint(frame.left, middle), &topLeft));
		ASSERT_TRUE(app.robot.ReadPixel(app.window, BPoint(frame.right, middle), &bottomRight));
		EXPECT_LT(topLeft.red, panel.red) << c.value;
		EXPECT_GT(bottomRight.red, panel.red) << c.value;
	}

	// The value changes only the stretch it moves over; a colour set later
	// paints the whole fill.
	Locked(bar, [&] {
		bar->SetTo(25);
		bar->SetBarColor(make_color(0, 160, 0));
		return 0;
	});
	ASSERT_TRUE(app.robot.WaitDrawn(app.window));
	rgb_color pixel;
	ASSERT_TRUE(app.robot.ReadPixel(app.window, BPoint(left + 3, middle), &pixel));
	EXPECT_TRUE(SameColor(pixel, make_color(0, 160, 0))) << ColorText(pixel);
	ASSERT_TRUE(app.robot.ReadPixel(app.window, BPoint(right - 3, middle), &pixel));
	EXPECT_TRUE(SameColor(pixel, white)) << ColorText(pixel);
}
