// Buttons, check boxes and text controls, driven through the robot as a
// person would drive them: real clicks and keys through the display
// server, the messages counted where their target receives them.

#include "ControlsFixture.h"

#include <Button.h>
#include <CheckBox.h>
#include <OS.h>
#include <StringView.h>
#include <TextView.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace controls_test;

namespace {

const uint32 kEncode = 'TENC';
const uint32 kQuit = 'TQUI';
const uint32 kOther = 'TOTH';
const uint32 kToggle = 'TTOG';
const uint32 kModified = 'TMOD';
const uint32 kEntered = 'TENT';

RecordingWindow*
MakeWindow(const char* title, BRect frame = BRect(100, 100, 500, 300))
{
	RecordingWindow* window = new RecordingWindow(frame, title);
	BView* back = new BView(window->Bounds(), "BackView", B_FOLLOW_ALL_SIDES, 0);
	back->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	window->AddChild(back);
	return window;
}

BView*
Back(BWindow* window)
{
	return window->FindView("BackView");
}

// Starts an application whose one window, "Main", holds the text control
// that make() builds and sets up; the test gets both back.
bool
StartWithTextControl(Robot& robot, RecordingWindow*& main, BTextControl*& field,
	const std::function<BTextControl*()>& make)
{
	// make is copied: the application may call it after this returns.
	return robot.StartTestApp([&main, &field, make] {
		main = MakeWindow("Main");
		field = make();
		Back(main)->AddChild(field);
		main->Show();
	});
}

}  // namespace

TEST(Controls, AClickInvokesTheButtonsTargetOnceAndADisabledButtonNever)
{
	Robot robot;
	RecordingWindow* main = nullptr;
	RecordingWindow* other = nullptr;
	ASSERT_TRUE(robot.StartTestApp([&] {
		main = MakeWindow("Main");
		other = MakeWindow("Other", BRect(600, 100, 700, 200));
		BButton* encode = new BButton(BRect(10, 10, 84, 34), "EncodeButton", "Codifica!",
			new BMessage(kEncode));
		BButton* quit = new BButton(BRect(100, 10, 174, 34), "CloseButton", "Esci",
			new BMessage(kQuit));
		quit->SetEnabled(false);
		BButton* elsewhere = new BButton(BRect(10, 50, 84, 74), "Elsewhere", "Altrove",
			new BMessage(kOther));
		elsewhere->SetTarget(other);
		Back(main)->AddChild(encode);
		Back(main)->AddChild(quit);
		Back(main)->AddChild(elsewhere);
		other->Show();
		main->Show();
	}));
	BView* encode = robot.FindView("EncodeButton");
	ASSERT_NE(encode, nullptr);

	bigtime_t before = system_time();
	ASSERT_TRUE(robot.Click("EncodeButton"));
	ASSERT_TRUE(robot.WaitFor([&] { return main->Count(kEncode) >= 1; }));
	ASSERT_TRUE(robot.WaitIdle());
	std::vector<Received> received = main->All(kEncode);
	ASSERT_EQ(received.size(), 1u);
	EXPECT_EQ(received[0].source, static_cast<void*>(encode));
	EXPECT_GE(received[0].when, before);
	EXPECT_LE(received[0].when, system_time());
	EXPECT_EQ(received[0].value, B_CONTROL_OFF) << "the button springs back before it invokes";

	// Disabled: nothing, and it stays disabled.
	robot.Click("CloseButton");
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(main->Count(kQuit), 0u);

	// Pressed inside, released outside: the press is taken back.
	BRect frame;
	ASSERT_TRUE(robot.ViewFrameInWindow(encode, &frame));
	BPoint inside(frame.left + 5, frame.top + 5);
	BPoint outside(frame.right + 30, frame.bottom + 30);
	ASSERT_TRUE(robot.MouseDown(main, inside));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(Locked(encode, [&] { return static_cast<BButton*>(encode)->Value(); }), B_CONTROL_ON);
	ASSERT_TRUE(robot.MouseMove(main, outside, B_PRIMARY_MOUSE_BUTTON));
	ASSERT_TRUE(robot.MouseUp(main, outside));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(main->Count(kEncode), 1u);
	EXPECT_EQ(Locked(encode, [&] { return static_cast<BButton*>(encode)->Value(); }), B_CONTROL_OFF);

	// Disabled while held: it springs back and does not invoke on release.
	ASSERT_TRUE(robot.MouseDown(main, inside));
	ASSERT_TRUE(robot.WaitIdle());
	main->Lock();
	static_cast<BButton*>(encode)->SetEnabled(false);
	main->Unlock();
	ASSERT_TRUE(robot.MouseUp(main, inside));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(main->Count(kEncode), 1u);
	EXPECT_EQ(Locked(encode, [&] { return static_cast<BButton*>(encode)->Value(); }), B_CONTROL_OFF);

	// A target set by the program is where the message goes.
	ASSERT_TRUE(robot.Click("Elsewhere"));
	ASSERT_TRUE(robot.WaitFor([&] { return other->Count(kOther) >= 1; }));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(other->Count(kOther), 1u);
	EXPECT_EQ(main->Count(kOther), 0u);
}

TEST(Controls, SpaceAndEnterPressAFocusedButtonAndEnterTheDefaultOne)
{
	Robot robot;
	RecordingWindow* main = nullptr;
	ASSERT_TRUE(robot.StartTestApp([&] {
		main = MakeWindow("Main");
		BButton* skip = new BButton(BRect(10, 10, 84, 34), "SkipFile", "Salta file",
			new BMessage(kOther));
		BButton* encode = new BButton(BRect(100, 10, 174, 34), "EncodeButton", "Codifica!",
			new BMessage(kEncode));
		Back(main)->AddChild(skip);
		Back(main)->AddChild(encode);
		encode->MakeDefault(true);
		main->Show();
	}));
	ASSERT_TRUE(robot.FindView("EncodeButton") != nullptr);

	// Enter with no button focused: the default one.
	ASSERT_TRUE(robot.KeyPress(B_ENTER, 0, main));
	ASSERT_TRUE(robot.WaitFor([&] { return main->Count(kEncode) == 1; }));

	// Tab to the first button; Space and Enter press it.
	ASSERT_TRUE(robot.KeyPress(B_TAB, 0, main));
	ASSERT_TRUE(robot.KeyPress(B_SPACE, 0, main));
	ASSERT_TRUE(robot.WaitFor([&] { return main->Count(kOther) == 1; }));
	ASSERT_TRUE(robot.KeyPress(B_TAB, 0, main));
	ASSERT_TRUE(robot.KeyPress(B_ENTER, 0, main));
	ASSERT_TRUE(robot.WaitFor([&] { return main->Count(kEncode) == 2; }));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(main->Count(kOther), 1u);
	EXPECT_EQ(main->Count(kEncode), 2u);
}

TEST(Controls, TheWindowTellsBothButtonsThroughTheirOwnMakeDefault)
{
	// A program's button that overrides MakeDefault(), to redraw itself or
	// keep a flag of its own, hears of every change the window makes.
	class TellingButton : public BButton {
	public:
		TellingButton(BRect frame, const char* name, uint32 what)
			:
			BButton(frame, name, name, new BMessage(what))
		{
		}
		void MakeDefault(bool flag) override
		{
			fTold.push_back(flag);
			BButton::MakeDefault(flag);
		}
		std::vector<bool> fTold;
	};

	Robot robot;
	RecordingWindow* main = nullptr;
	TellingButton* skip = nullptr;
	TellingButton* encode = nullptr;
	ASSERT_TRUE(robot.StartTestApp([&] {
		main = MakeWindow("Main");
		skip = new TellingButton(BRect(10, 10, 84, 34), "SkipFile", kOther);
		encode = new TellingButton(BRect(100, 10, 174, 34), "EncodeButton", kEncode);
		Back(main)->AddChild(skip);
		Back(main)->AddChild(encode);
		encode->MakeDefault(true);
		main->Show();
	}));
	ASSERT_TRUE(robot.FindView("EncodeButton") != nullptr);
	auto told = [&](TellingButton* button) { return Locked(button, [&] { return button->fTold; }); };
	auto setDefault = [&](BButton* button) {
		Locked(skip, [&] {
			main->SetDefaultButton(button);
			return true;
		});
	};
	ASSERT_FALSE(told(encode).empty());
	EXPECT_TRUE(told(encode).back());
	EXPECT_TRUE(told(skip).empty());

	// The window hands the part on: the old default hears false once, the
	// new one true, and Enter presses the new one.
	setDefault(skip);
	EXPECT_EQ(told(skip), std::vector<bool>{true});
	std::vector<bool> encodeTold = told(encode);
	EXPECT_EQ(std::count(encodeTold.begin(), encodeTold.end(), false), 1);
	EXPECT_FALSE(encodeTold.back());
	ASSERT_TRUE(robot.KeyPress(B_ENTER, 0, main));
	ASSERT_TRUE(robot.WaitFor([&] { return main->Count(kOther) == 1; }));

	// No default at all: the last one hears false and Enter presses none.
	setDefault(nullptr);
	EXPECT_EQ(told(skip), (std::vector<bool>{true, false}));
	EXPECT_FALSE(Locked(skip, [&] { return skip->IsDefault() || encode->IsDefault(); }));
	ASSERT_TRUE(robot.KeyPress(B_ENTER, 0, main));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(main->Count(kOther), 1u);
	EXPECT_EQ(main->Count(kEncode), 0u);
}

TEST(Controls, ACheckBoxTogglesOnClickAndSpaceAndADisabledOneStaysPut)
{
	Robot robot;
	RecordingWindow* main = nullptr;
	BCheckBox* disabled = nullptr;
	BCheckBox* psycho = nullptr;
	ASSERT_TRUE(robot.StartTestApp([&] {
		main = MakeWindow("Main");
		disabled = new BCheckBox(BRect(10, 10, 300, 30), "DeleteWave",
			"Elimina file wave dopo la codifica", new BMessage(kOther));
		disabled->SetEnabled(false);
		psycho = new BCheckBox(BRect(10, 40, 300, 60), "DisablePsycho",
			"Disabilita psico-acustica", new BMessage(kToggle));
		Back(main)->AddChild(disabled);
		Back(main)->AddChild(psycho);
		main->Show();
	}));
	ASSERT_TRUE(robot.FindView("DisablePsycho") != nullptr);

	ASSERT_TRUE(robot.Click("DisablePsycho"));
	ASSERT_TRUE(robot.WaitFor([&] { return main->Count(kToggle) == 1; }));
	// Tab passes the disabled box by and lands on this one.
	ASSERT_TRUE(robot.KeyPress(B_TAB, 0, main));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(Locked(psycho, [&] { return main->CurrentFocus(); }), psycho);
	ASSERT_TRUE(robot.KeyPress(B_SPACE, 0, main));
	ASSERT_TRUE(robot.WaitFor([&] { return main->Count(kToggle) == 2; }));

	std::vector<Received> toggles = main->All(kToggle);
	ASSERT_EQ(toggles.size(), 2u);
	EXPECT_EQ(toggles[0].value, B_CONTROL_ON) << "the target reads the new value";
	EXPECT_EQ(toggles[1].value, B_CONTROL_OFF);

	robot.Click("DeleteWave");
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(main->Count(kOther), 0u);
	EXPECT_EQ(Locked(disabled, [&] { return disabled->Value(); }), B_CONTROL_OFF);
}

TEST(Controls, EveryEditSendsOneModificationAndTheByteLimitKeepsWholeCharacters)
{
	Robot robot;
	RecordingWindow* main = nullptr;
	BTextControl* field = nullptr;
	ASSERT_TRUE(StartWithTextControl(robot, main, field, [] {
		BTextControl* field = new BTextControl(BRect(10, 10, 390, 11), "GogoLocation",
			"Posizione di Gogo:", "", nullptr);
		field->SetModificationMessage(new BMessage(kModified));
		field->ResizeToPreferred();
		field->SetDivider(115);
		field->TextView()->SetMaxBytes(5);
		return field;
	}));
	ASSERT_TRUE(robot.FindView("GogoLocation") != nullptr);
	ASSERT_TRUE(robot.Click("GogoLocation"));

	// Each step: what the person does, how many changes the target is
	// told of (one per change, none when nothing changed), and the text
	// after it.
	struct Step {
		const char* what;
		std::function<bool()> act;
		size_t changes;
		std::string text;
	};
	const std::vector<Step> steps = {
		{"type a and à", [&] { return robot.Type("a\xc3\xa0", main); }, 2, "a\xc3\xa0"},
		// Two bytes left: one è fits, the second does not.
		{"type èè", [&] { return robot.Type("\xc3\xa8\xc3\xa8", main); }, 1, "a\xc3\xa0\xc3\xa8"},
		{"backspace", [&] { return robot.KeyPress(B_BACKSPACE, 0, main); }, 1, "a\xc3\xa0"},
		{"paste with Control-V", [&] {
			robot.SetClipboardText("\xc3\xb9\xc3\xb9\xc3\xb9");
			return robot.KeyPress('v', B_CONTROL_KEY, main);
		}, 1, "a\xc3\xa0\xc3\xb9"},
		{"paste into a full field", [&] { return robot.KeyPress('v', B_CONTROL_KEY, main); }, 0,
			"a\xc3\xa0\xc3\xb9"},
		{"select all, paste with Alt-V", [&] {
			robot.SetClipboardText("xy\n");
			return robot.KeyPress('a', B_CONTROL_KEY, main) && robot.KeyPress('v', B_COMMAND_KEY, main);
		}, 1, "xy"},
		{"select all, cut", [&] {
			return robot.KeyPress('a', B_COMMAND_KEY, main) && robot.KeyPress('x', B_CONTROL_KEY, main);
		}, 1, ""},
		{"backspace in an empty field", [&] { return robot.KeyPress(B_BACKSPACE, 0, main); }, 0, ""},
	};

	size_t seen = 0;
	for (const Step& step : steps) {
		ASSERT_TRUE(step.act()) << step.what;
		ASSERT_TRUE(robot.WaitFor([&] { return main->Count(kModified) >= seen + step.changes; }))
			<< step.what;
		ASSERT_TRUE(robot.WaitIdle()) << step.what;
		std::vector<Received> all = main->All(kModified);
		ASSERT_EQ(all.size(), seen + step.changes) << step.what;
		EXPECT_EQ(Locked(field, [&] { return std::string(field->Text()); }), step.text) << step.what;
		if (step.changes > 0) {
			EXPECT_EQ(all.back().text, step.text) << step.what;
		}
		seen = all.size();
	}
	EXPECT_EQ(robot.ClipboardText(), "xy");
	EXPECT_EQ(main->All(kModified).front().source, static_cast<void*>(field));
}

TEST(Controls, SetTextReportsTheChangeAndEnterSendsTheInvocation)
{
	Robot robot;
	RecordingWindow* main = nullptr;
	BTextControl* field = nullptr;
	ASSERT_TRUE(StartWithTextControl(robot, main, field, [] {
		BTextControl* field = new BTextControl(BRect(10, 10, 390, 11), "OutputDirText",
			"Cartella:", "", new BMessage(kEntered));
		field->SetModificationMessage(new BMessage(kModified));
		// Not yet in a window: there is no one to tell.
		field->SetText("/boot/apps/gogo");
		field->ResizeToPreferred();
		return field;
	}));
	ASSERT_TRUE(robot.FindView("OutputDirText") != nullptr);
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(main->Count(kModified), 0u);

	// From another thread, under the window's lock, as a file panel's
	// reply does it; the same text again is reported again.
	for (const char* text : {"/home/mp3", "/home/mp3"}) {
		main->Lock();
		field->SetText(text);
		main->Unlock();
	}
	ASSERT_TRUE(robot.WaitFor([&] { return main->Count(kModified) == 2; }));
	EXPECT_EQ(main->All(kModified)[0].text, "/home/mp3");

	ASSERT_TRUE(robot.Click("OutputDirText"));
	ASSERT_TRUE(robot.KeyPress(B_END, 0, main));
	ASSERT_TRUE(robot.Type("/x\n", main));
	ASSERT_TRUE(robot.WaitFor([&] { return main->Count(kEntered) == 1; }));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(main->Count(kModified), 4u) << "Enter is not an edit";
	EXPECT_EQ(main->All(kEntered)[0].text, "/home/mp3/x");
	EXPECT_EQ(main->All(kEntered)[0].source, static_cast<void*>(field));
}

TEST(Controls, LeavingAnEditedFieldSendsItsInvocationAndTakesItsFocusMarkAway)
{
	Robot robot;
	RecordingWindow* main = nullptr;
	BTextControl* field = nullptr;
	ASSERT_TRUE(StartWithTextControl(robot, main, field, [] {
		BTextControl* field = new BTextControl(BRect(10, 10, 390, 11), "OutputDirText",
			"Cartella:", "", new BMessage(kEntered));
		field->ResizeToPreferred();
		return field;
	}));
	ASSERT_TRUE(main->Lock());
	BButton* button = new BButton(BRect(10, 60, 84, 84), "EncodeButton", "Codifica!",
		new BMessage(kEncode));
	Back(main)->AddChild(button);
	main->Unlock();

	// Tab and a focus moved by the program both take it from the field.
	for (bool byTab : {false, true}) {
		size_t entered = main->Count(kEntered);
		ASSERT_TRUE(robot.Click("OutputDirText"));
		ASSERT_TRUE(robot.Type("x", main));
		ASSERT_TRUE(robot.WaitIdle());
		if (byTab) {
			ASSERT_TRUE(robot.KeyPress(B_TAB, 0, main));
		} else {
			ASSERT_TRUE(main->Lock());
			button->MakeFocus(true);
			main->Unlock();
		}
		ASSERT_TRUE(robot.WaitFor([&] { return main->Count(kEntered) == entered + 1; }))
			<< (byTab ? "Tab" : "MakeFocus");
		ASSERT_TRUE(robot.WaitIdle());
		EXPECT_FALSE(Locked(field, [&] { return field->TextView()->IsFocus(); }));
		EXPECT_TRUE(Locked(field, [&] { return button->IsFocus(); }));
	}
}

TEST(Controls, TheMouseAndShiftWithTheArrowsSelectText)
{
	Robot robot;
	RecordingWindow* main = nullptr;
	BTextControl* field = nullptr;
	ASSERT_TRUE(StartWithTextControl(robot, main, field, [] {
		BTextControl* field = new BTextControl(BRect(10, 10, 390, 11), "GogoLocation",
			"Posizione di Gogo:", "/boot/apps/gogo", nullptr);
		field->ResizeToPreferred();
		field->SetDivider(115);
		return field;
	}));
	BTextView* text = Locked(robot.FindView("GogoLocation"), [&] { return field->TextView(); });
	auto selection = [&] {
		return Locked(text, [&] {
			int32 start, end;
			text->GetSelection(&start, &end);
			return std::make_pair(start, end);
		});
	};
	auto pointAt = [&](int32 offset) {
		return Locked(text, [&] {
			BPoint point = text->PointAt(offset);
			return BPoint(point.x, point.y + text->LineHeight() / 2);
		});
	};

	// A drag from before "apps" to after it.
	ASSERT_TRUE(robot.Drag(text, pointAt(6), pointAt(10)));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(selection(), std::make_pair(6, 10));

	// Typing replaces it; Shift with the arrows and Home extends from the caret.
	ASSERT_TRUE(robot.Type("bin", main));
	ASSERT_TRUE(robot.KeyPress(B_LEFT_ARROW, B_SHIFT_KEY, main));
	ASSERT_TRUE(robot.KeyPress(B_LEFT_ARROW, B_SHIFT_KEY, main));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(Locked(text, [&] { return std::string(text->Text()); }), "/boot/bin/gogo");
	EXPECT_EQ(selection(), std::make_pair(7, 9));
	ASSERT_TRUE(robot.KeyPress(B_HOME, B_SHIFT_KEY, main));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(selection(), std::make_pair(0, 9));
	ASSERT_TRUE(robot.KeyPress(B_DELETE, 0, main));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(Locked(text, [&] { return std::string(text->Text()); }), "/gogo");

	// A double click takes a word, a click puts the caret, a click with
	// Shift extends from where the selection began. The points lie far
	// enough apart not to count as double clicks.
	auto inWindow = [&](int32 offset) {
		BPoint point = pointAt(offset);
		return Locked(text, [&] { return main->ConvertFromScreen(text->ConvertToScreen(point)); });
	};
	ASSERT_TRUE(robot.ClickAt(main, inWindow(3), 2));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(selection(), std::make_pair(1, 5));
	ASSERT_TRUE(robot.ClickAt(main, inWindow(5)));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(selection(), std::make_pair(5, 5));
	ASSERT_TRUE(robot.ClickAt(main, inWindow(1), 1, B_PRIMARY_MOUSE_BUTTON, B_SHIFT_KEY));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(selection(), std::make_pair(1, 5));
}

TEST(Controls, ALongTextScrollsToKeepTheCaretInSight)
{
	Robot robot;
	RecordingWindow* main = nullptr;
	BTextControl* field = nullptr;
	ASSERT_TRUE(StartWithTextControl(robot, main, field, [] {
		BTextControl* field = new BTextControl(BRect(10, 10, 200, 11), "GogoLocation", "Gogo:", "", nullptr);
		field->ResizeToPreferred();
		return field;
	}));
	ASSERT_TRUE(robot.Click("GogoLocation"));
	BTextView* text = Locked(field, [&] { return field->TextView(); });
	auto caretInSight = [&] {
		return Locked(text, [&] {
			int32 start, end;
			text->GetSelection(&start, &end);
			float x = text->PointAt(end).x;
			return x >= text->TextRect().left && x <= text->TextRect().right;
		});
	};
	ASSERT_TRUE(robot.Type("/una/cartella/molto/lunga/per/il/campo/di/testo", main));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_TRUE(caretInSight()) << "after typing at the end";
	ASSERT_TRUE(robot.KeyPress(B_HOME, 0, main));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_TRUE(caretInSight()) << "after Home";
	ASSERT_TRUE(robot.KeyPress(B_END, 0, main));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_TRUE(caretInSight()) << "after End";
}

TEST(Controls, ResizeToPreferredKeepsTheLeftTopCornerAndFitsTheLabel)
{
	Robot robot;
	RecordingWindow* main = nullptr;
	std::vector<BView*> views;
	ASSERT_TRUE(robot.StartTestApp([&] {
		main = MakeWindow("Main", BRect(100, 100, 600, 400));
		// Odd first frames: the preferred size must not depend on them.
		views = {
			new BButton(BRect(7, 9, 8, 10), "EncodeButton", "Codifica!", new BMessage(kEncode)),
			new BButton(BRect(131, 9, 300, 90), "CloseButton", "Esci", new BMessage(kQuit)),
			new BCheckBox(BRect(5, 50, 6, 51), "DisablePsycho", "Disabilita psico-acustica",
				new BMessage(kToggle)),
			new BStringView(BRect(5, 80, 335, 81), "NowEncoding", "Codifica in corso del file:"),
			new BTextControl(BRect(3, 110, 400, 111), "GogoLocation", "Posizione di Gogo:", "",
				nullptr),
		};
		for (BView* view : views)
			Back(main)->AddChild(view);
		main->Show();
	}));
	ASSERT_TRUE(robot.FindView("GogoLocation") != nullptr);

	main->Lock();
	font_height metrics;
	be_plain_font->GetHeight(&metrics);
	float fontHeight = metrics.ascent + metrics.descent;
	for (BView* view : views) {
		BRect before = view->Frame();
		float width, height;
		view->GetPreferredSize(&width, &height);
		view->ResizeToPreferred();
		BRect after = view->Frame();
		EXPECT_EQ(after.LeftTop(), before.LeftTop()) << view->Name();
		EXPECT_EQ(after.Width(), width) << view->Name();
		EXPECT_EQ(after.Height(), height) << view->Name();
		EXPECT_GE(height + 1, fontHeight) << view->Name();
		if (BControl* control = dynamic_cast<BControl*>(view)) {
			if (dynamic_cast<BTextControl*>(view) == nullptr) {
				EXPECT_GT(width, view->StringWidth(control->Label())) << view->Name();
			}
		} else if (BStringView* string = dynamic_cast<BStringView*>(view)) {
			EXPECT_GE(width + 1, view->StringWidth(string->Text())) << view->Name();
		}
	}
	// A default button grows by its ring and stays where it was put.
	BButton* encode = static_cast<BButton*>(views[0]);
	float plainWidth, plainHeight;
	encode->GetPreferredSize(&plainWidth, &plainHeight);
	encode->MakeDefault(true);
	encode->ResizeToPreferred();
	EXPECT_EQ(encode->Frame().LeftTop(), BPoint(7, 9));
	EXPECT_GT(encode->Frame().Width(), plainWidth);
	EXPECT_GT(encode->Frame().Height(), plainHeight);

	// Short labels take the standard width, so two buttons laid side by side
	// in 74-pixel slots, as the main window lays "Codifica!" left of "Esci",
	// keep a gap between them.
	BButton* close = static_cast<BButton*>(views[1]);
	EXPECT_EQ(close->Frame().Width(), 74);
	float right = 400;
	close->MoveTo(right - 79, 9);
	float closeWidth = close->Bounds().Width();
	encode->MakeDefault(false);
	encode->ResizeToPreferred();
	encode->MoveTo(right - closeWidth - 83, 9);
	EXPECT_LT(encode->Frame().right, close->Frame().left);
	main->Unlock();
}
