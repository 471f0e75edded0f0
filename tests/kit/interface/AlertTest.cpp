// Alerts as the system uses them: raised synchronously from a window's
// thread, read and answered through the robot.

#include "ControlsFixture.h"

#include <Alert.h>
#include <Button.h>
#include <Messenger.h>
#include <TextView.h>
#include <server/DisplayServer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <string>
#include <vector>

using namespace controls_test;

namespace {

// kRaise asks the window to put up its alert, kResult carries the pressed index back, and kPing
// only probes whether the window's thread is free to handle messages.
const uint32 kRaise = 'TRAI';
const uint32 kResult = 'TRES';
const uint32 kPing = 'TPIN';

// Must stay long enough to wrap: the layout test expects more than one line of it in each alert.
const char* kLongText = "Impossibile trovare il programma di codifica: controlla la posizione "
	"di Gogo nella pagina delle opzioni del programma e riprova.";

// A window that, told to, raises an alert on its own thread with Go()
// and records the index it returns.
RecordingWindow*
MakeAlertingWindow(std::function<BAlert*()> make)
{
	RecordingWindow* window = new RecordingWindow(BRect(100, 100, 400, 300), "Main");
	window->SetHandler([window, make](BMessage* message) {
		if (message->what != kRaise)
			return false;
		// A fresh alert is made for each kRaise, because Go() deletes the alert before it returns
		// and the pointer is of no use afterwards.
		BAlert* alert = make();
		// Without an invoker Go() returns only once a button is pressed, so kResult cannot be
		// posted while the alert is up.
		int32 index = alert->Go();
		BMessage result(kResult);
		result.AddInt32("result", index);
		window->PostMessage(&result);
		return true;
	});
	return window;
}

}  // namespace

TEST(Alerts, GoOnAWindowsThreadHoldsItUntilAButtonIsPressedAndReturnsTheIndex)
{
	Robot robot;
	RecordingWindow* main = nullptr;
	ASSERT_TRUE(robot.StartTestApp([&] {
		main = MakeAlertingWindow([] {
			return new BAlert("EncodeFailed", kLongText, "Annulla", "Riprova", "OK",
				B_WIDTH_AS_USUAL, B_STOP_ALERT);
		});
		main->Show();
	}));

	// The three buttons are each pressed once, beginning with neither the first nor the default
	// one, so an answer that ignored the press would fail.
	for (int32 index : {1, 0, 2}) {
		// Each round adds one result and one ping, so this number is also the count of pings so
		// far: in the third round it is 2, and both counts must end at 3.
		size_t results = main->Count(kResult);
		main->PostMessage(kRaise);
		BAlert* alert = robot.WaitForAlert();
		ASSERT_NE(alert, nullptr);
		Robot::AlertInfo info = robot.ReadAlert(alert);
		EXPECT_EQ(info.title, "EncodeFailed");
		EXPECT_EQ(info.text, kLongText);
		EXPECT_EQ(info.buttons, (std::vector<std::string>{"Annulla", "Riprova", "OK"}));
		EXPECT_EQ(info.type, B_STOP_ALERT);

		// The window's thread waits in Go(): a message to it is not
		// answered while the alert is up (a window that answered in time
		// would fail this), and is handled once the alert has gone.
		BMessage ping(kPing);
		BMessage reply;
		// The reply timeout is in microseconds, so the test waits 0.3 seconds for an answer. The
		// ping itself stays queued, which is why its count goes up after the alert closes.
		EXPECT_EQ(BMessenger(main).SendMessage(&ping, &reply, B_INFINITE_TIMEOUT, 300000),
			B_TIMED_OUT);
		EXPECT_EQ(main->Count(kPing), results);

		ASSERT_TRUE(robot.PressAlertButton(alert, index));
		ASSERT_TRUE(robot.WaitAlertGone(alert));
		// The alert is gone before the result has to be there: Go() must first return and the
		// window must then handle its own posted message, so the count is polled.
		ASSERT_TRUE(robot.WaitFor([&] { return main->Count(kResult) == results + 1; }));
		EXPECT_EQ(main->All(kResult).back().index, index);
		ASSERT_TRUE(robot.WaitFor([&] { return main->Count(kPing) == results + 1; }));
	}
}

TEST(Alerts, EscapeAShortcutAndEnterPressTheirButtons)
{
	Robot robot;
	RecordingWindow* main = nullptr;
	ASSERT_TRUE(robot.StartTestApp([&] {
		main = MakeAlertingWindow([] {
			// With no third label the alert has two buttons, 0 and 1 from the left, which makes
			// "Chiudi" both the Escape button and the last one.
			BAlert* alert = new BAlert("AboutDialog", "Pendrel 1.2 (Italiano)", "Apri sito",
				"Chiudi", nullptr, B_WIDTH_AS_USUAL, B_INFO_ALERT);
			alert->SetShortcut(1, B_ESCAPE);
			alert->SetShortcut(0, 'a');
			return alert;
		});
		main->Show();
	}));

	struct Case { uint32 key; uint32 modifiers; int32 index; };
	// The second case holds Shift and sends a capital, though the shortcut was set as a small 'a',
	// so letter case must not matter. Enter has no shortcut set here and reaches button 1 only as
	// the default.
	const Case cases[] = {
		{B_ESCAPE, 0, 1},
		{'A', B_SHIFT_KEY, 0},
		{B_ENTER, 0, 1}, // the last button is the default
	};
	for (const Case& c : cases) {
		size_t results = main->Count(kResult);
		main->PostMessage(kRaise);
		BAlert* alert = robot.WaitForAlert();
		ASSERT_NE(alert, nullptr);
		ASSERT_TRUE(robot.KeyPress(c.key, c.modifiers, alert));
		ASSERT_TRUE(robot.WaitAlertGone(alert)) << "key " << c.key;
		ASSERT_TRUE(robot.WaitFor([&] { return main->Count(kResult) == results + 1; }));
		EXPECT_EQ(main->All(kResult).back().index, c.index) << "key " << c.key;
	}
}

TEST(Alerts, GoWithAnInvokerReturnsAtOnceAndSendsWhich)
{
	Robot robot;
	RecordingWindow* main = nullptr;
	ASSERT_TRUE(robot.StartTestApp([&] {
		main = new RecordingWindow(BRect(100, 100, 400, 300), "Main");
		main->Show();
		BAlert* alert = new BAlert("MimeDeleted", "Tipo MIME cancellato.", "OK");
		// The press that ends the alert comes only after StartTestApp(), so a Go() that waited
		// here would stall the start. The message is made without fields, and the index is put in
		// when the button is pressed.
		alert->Go(new BInvoker(new BMessage(kResult), main));
	}));
	BAlert* alert = robot.WaitForAlert();
	ASSERT_NE(alert, nullptr);
	ASSERT_TRUE(robot.PressAlertButton(alert, 0));
	ASSERT_TRUE(robot.WaitFor([&] { return main->Count(kResult) == 1; }));
	EXPECT_EQ(main->All(kResult)[0].index, 0) << "the invoker's message carries \"which\"";
	ASSERT_TRUE(robot.WaitAlertGone(alert));
}

TEST(Alerts, TheTextWrapsInsideAndTheButtonsStandRightAlignedWithTheLastAsDefault)
{
	Robot robot;
	struct Case {
		const char* title;
		std::vector<const char*> buttons;
		button_width width;
		alert_type type;
	};
	const std::vector<Case> cases = {
		{"Usual", {"OK"}, B_WIDTH_AS_USUAL, B_INFO_ALERT},
		{"Three", {"Annulla", "Riprova", "OK"}, B_WIDTH_AS_USUAL, B_STOP_ALERT},
		{"Widest", {"Apri sito", "Chiudi"}, B_WIDTH_FROM_WIDEST, B_IDEA_ALERT},
		{"Label", {"No", "Installa tipo MIME ora", "Cancella tipo MIME ora"}, B_WIDTH_FROM_LABEL,
			B_WARNING_ALERT},
		{"Empty", {"OK"}, B_WIDTH_AS_USUAL, B_EMPTY_ALERT},
		// No label at all: the alert must still be closable.
		{"Unlabelled", {}, B_WIDTH_AS_USUAL, B_INFO_ALERT},
	};
	// Filled in the order of the cases, so alerts[i] belongs to cases[i] in the checks below.
	std::vector<BAlert*> alerts;
	ASSERT_TRUE(robot.StartTestApp([&] {
		for (const Case& c : cases) {
			// The constructor takes three label pointers, and a null one stands for no button:
			// {"OK"} gives "OK", null, null, and the empty list gives three nulls.
			const char* b0 = c.buttons.size() > 0 ? c.buttons[0] : nullptr;
			const char* b1 = c.buttons.size() > 1 ? c.buttons[1] : nullptr;
			const char* b2 = c.buttons.size() > 2 ? c.buttons[2] : nullptr;
			BAlert* alert = new BAlert(c.title, kLongText, b0, b1, b2, c.width, c.type);
			alerts.push_back(alert);
			// A null invoker still selects the Go() that does not wait, so the alerts are all up
			// together. None is pressed, which keeps the stored pointers valid for the checks.
			alert->Go(nullptr);
		}
	}));

	for (size_t i = 0; i < cases.size(); i++) {
		const Case& c = cases[i];
		BAlert* alert = alerts[i];
		ASSERT_TRUE(robot.WaitDrawn(alert));
		// The alert runs its own thread, so its views are read from this one only under its lock.
		alert->Lock();
		BRect bounds = alert->Bounds();
		BTextView* text = alert->TextView();
		BRect textFrame = text->Frame();
		EXPECT_GT(text->CountLines(), 1) << c.title;
		EXPECT_TRUE(bounds.Contains(textFrame)) << c.title;
		// A BRect's Height() is one less than the rows it covers: a frame from 0 to 47 has height
		// 47 but holds 48 rows of text.
		EXPECT_GE(textFrame.Height() + 1, text->TextHeight(0, text->CountLines() - 1)) << c.title;
		std::vector<const char*> labels = c.buttons;
		// An alert given no labels is expected to have made one "OK" button of its own.
		if (labels.empty())
			labels.push_back("OK");
		EXPECT_EQ(alert->CountButtons(), int32(labels.size())) << c.title;

		// Starts just left of the window, so a first button at 0 would pass. From then on each
		// button must begin beyond the right edge of the one before, which rules out overlap and a
		// changed order.
		float previousRight = -1;
		for (int32 b = 0; b < alert->CountButtons(); b++) {
			BButton* button = alert->ButtonAt(b);
			BRect frame = button->Frame();
			EXPECT_STREQ(button->Label(), labels[size_t(b)]) << c.title;
			EXPECT_TRUE(bounds.Contains(frame)) << c.title << " button " << b;
			EXPECT_GT(frame.top, textFrame.bottom) << c.title << " button " << b;
			EXPECT_GT(frame.left, previousRight) << c.title << " button " << b;
			EXPECT_GT(frame.Width(), button->StringWidth(button->Label())) << c.title;
			EXPECT_EQ(button->IsDefault(), b == alert->CountButtons() - 1) << c.title << " button " << b;
			if (c.width == B_WIDTH_AS_USUAL) {
				EXPECT_GE(frame.Width(), 75) << c.title;
			}
			previousRight = frame.right;
		}
		// Right-aligned: the last button ends a margin from the edge.
		EXPECT_NEAR(bounds.right - previousRight, 10, 0.5) << c.title;
		if (c.width == B_WIDTH_FROM_WIDEST) {
			// Button 1 reads "Chiudi", yet it is measured against the longer label of button 0, so
			// a width taken from its own label would fall short.
			float needed = alert->ButtonAt(0)->StringWidth("Apri sito");
			EXPECT_GT(alert->ButtonAt(1)->Frame().Width(), needed + 6) << "as wide as the widest";
		}
		alert->Unlock();
	}
}

// Every line of an alert's text shows whole, the last one with the tails
// of its descenders (the p of "riprovate" had lost its tail), whatever
// the number of lines, and the buttons stand below it. Given more room,
// the text view must draw nothing new: what appears below its old bottom
// had been cut off.
TEST(Alerts, EveryLineOfTheTextShowsWholeAboveTheButtons)
{
	Robot robot;
	struct Case {
		std::string text;
		// The count after wrapping at the alert's own width, with empty lines included: "Prima
		// riga", a blank, "terza riga" and "quarta riga" make 4.
		int32 lines;
	};
	std::string many;
	for (int i = 0; i < 6; i++)
		many += "Assicuratevi che Gogo si trovi dove dovrebbe essere e riprovate. ";
	const std::vector<Case> cases = {
		{"Tipo MIME installato: riprova.", 1},
		{"Impossibile aprire la lista: il file non esiste pi\xc3\xb9 o non si pu\xc3\xb2 "
			"leggere, riprova.", 2},
		{"E' avvenuto un errore cercando di lanciare Gogo. Assicuratevi che Gogo si trovi dove "
			"dovrebbe essere e non sia in uso e riprovate.", 3},
		{"Prima riga\n\nterza riga\nquarta riga: gogo", 4},
		{many, 8},
	};
	std::vector<BAlert*> alerts;
	ASSERT_TRUE(robot.StartTestApp([&] {
		for (const Case& c : cases) {
			BAlert* alert = new BAlert("LaunchFailed", c.text.c_str(), "OK", nullptr, nullptr,
				B_WIDTH_AS_USUAL, B_STOP_ALERT);
			alerts.push_back(alert);
			alert->Go(nullptr);
		}
	}));

	// Used twice: the button must stand more than this far below the text, and the text view is
	// later grown by just this much, so the growth never reaches the button.
	const int32 kMore = 4;
	for (size_t i = 0; i < cases.size(); i++) {
		const Case& c = cases[i];
		BAlert* alert = alerts[i];
		ASSERT_TRUE(robot.WaitDrawn(alert));
		BTextView* text = alert->TextView();
		BRect frameInWindow;
		// Taken before the view is resized, so its bottom stays the old one, and in window
		// coordinates because the copied frames hold the whole window.
		ASSERT_TRUE(robot.ViewFrameInWindow(text, &frameInWindow));

		alert->Lock();
		EXPECT_EQ(text->CountLines(), c.lines) << c.text;
		BRect bounds = text->Bounds();
		font_height metrics;
		text->GetFontHeight(&metrics);
		// A line's glyphs stand on a baseline a rounded-up ascent below
		// its top and reach a rounded-up descent below that.
		float highest = bounds.bottom;
		// Both extremes start at the opposite edge of the view, so the first offset measured
		// already replaces them when the text lies inside.
		float lowest = bounds.top;
		// The offset equal to the text's length is included, so the position after the last
		// character is measured too.
		for (int32 offset = 0; offset <= text->TextLength(); offset++) {
			BPoint top = text->PointAt(offset);
			highest = std::min(highest, top.y);
			// With an ascent of 11.2 and a descent of 2.8, a line reaches 12 + 3 = 15 rows below
			// its top.
			lowest = std::max(lowest, top.y + std::ceil(metrics.ascent) + std::ceil(metrics.descent));
		}
		EXPECT_GE(highest, bounds.top) << c.text;
		// lowest is the first row below the glyphs, while bounds.bottom is the last row inside:
		// two lines of 15 rows give 30 and just fit a view whose bottom is 29.
		EXPECT_LE(lowest, bounds.bottom + 1) << c.text;
		BRect textFrame = text->Frame();
		EXPECT_TRUE(alert->Bounds().Contains(textFrame)) << c.text;
		EXPECT_GT(alert->ButtonAt(0)->Frame().top, textFrame.bottom + kMore) << c.text;
		alert->Unlock();

		server::Frame before;
		ASSERT_TRUE(server::DisplayServer::Get()->CopyFrame(Robot::ServerId(alert), &before));
		alert->Lock();
		text->ResizeBy(0, kMore);
		// The lock is let go before waiting, since the alert's own thread needs it to draw the
		// enlarged view.
		alert->Unlock();
		ASSERT_TRUE(robot.WaitDrawn(alert));
		server::Frame after;
		ASSERT_TRUE(server::DisplayServer::Get()->CopyFrame(Robot::ServerId(alert), &after));
		// The index below is worked out from one width and used in both frames, so different
		// widths would compare unrelated pixels.
		ASSERT_EQ(after.width, before.width);
		int32 changed = 0;
		const int32 bottom = int32(frameInWindow.bottom);
		// Only the rows the view has gained are compared: an old bottom of 60 gives rows 61 to 64.
		for (int32 y = bottom + 1; y <= bottom + kMore; y++) {
			for (int32 x = int32(frameInWindow.left); x <= int32(frameInWindow.right); x++) {
				// Pixels lie row after row: in a frame 310 wide, the point (20, 61) is at 61 * 310
				// + 20 = 18930.
				size_t at = size_t(y) * size_t(after.width) + size_t(x);
				if (after.pixels[at] != before.pixels[at])
					changed++;
			}
		}
		EXPECT_EQ(changed, 0) << c.text << ": pixels cut off below the text";
	}
}
