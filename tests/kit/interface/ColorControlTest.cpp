// The colour control as a person uses it: clicks and drags in its ramps,
// the arrow keys, the numbers typed in its fields, each change sent as
// its message; and its value packed as R5 packed it.

#include "InterfaceTestSupport.h"

#include <ColorControl.h>
#include <TextControl.h>

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr uint32 kColorChanged = 'colr';

// A 32 × 8 control of 8-pixel cells: four ramps of 256 × 16 pixels inside
// a one-pixel frame, so a ramp's x - 1 is the value there.
struct ColorWindow {
	explicit ColorWindow(Robot& robot)
		:
		fRobot(robot)
	{
		window = MakeWindow(BRect(100, 100, 499, 219), "Colori");
		recorder = new Recorder(BRect(0, 110, 9, 119), "Recorder", B_WILL_DRAW);
		BackOf(window)->AddChild(recorder);
		control = new BColorControl(BPoint(10, 10), B_CELLS_32x8, 8, "Colors",
			new BMessage(kColorChanged));
		BackOf(window)->AddChild(control);
		control->SetTarget(recorder);
		window->Show();
		EXPECT_TRUE(robot.WaitIdle());
	}

	~ColorWindow() { CloseWindow(window); }

	template<typename F>
	auto Locked(F body) -> decltype(body())
	{
		window->Lock();
		struct Unlock {
			BWindow* window;
			~Unlock() { window->Unlock(); }
		} unlock{window};
		return body();
	}

	// The point of ramp `ramp` (grey, red, green, blue) where the value
	// is `value`, in the window's coordinates.
	BPoint RampPoint(int32 ramp, int32 value)
	{
		return Locked([&] {
			BPoint point(float(value + 1), float(1 + 16 * ramp + 8));
			return control->ConvertToScreen(point) - window->Frame().LeftTop();
		});
	}

	rgb_color Color()
	{
		return Locked([&] { return control->ValueAsColor(); });
	}

	std::string Rgb()
	{
		rgb_color c = Color();
		return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
	}

	int32 Sent()
	{
		return Locked([&] {
			int32 sent = 0;
			for (const BMessage& message : recorder->Messages()) {
				if (message.what != kColorChanged)
					continue;
				void* source = nullptr;
				EXPECT_EQ(message.FindPointer("source", &source), B_OK);
				EXPECT_EQ(source, control);
				sent++;
			}
			return sent;
		});
	}

	Robot& fRobot;
	BWindow* window;
	Recorder* recorder;
	BColorControl* control;
};

}  // namespace

TEST(ColorControl, TheValueIsTheColourPackedAsR5PackedIt)
{
	BColorControl control(BPoint(0, 0), B_CELLS_32x8, 8, "Colors");
	control.SetValue(rgb_color{0x12, 0x34, 0x56, 0x78});
	EXPECT_EQ(uint32(control.Value()), 0x12345678u);
	rgb_color color = control.ValueAsColor();
	EXPECT_EQ(color.red, 0x12);
	EXPECT_EQ(color.green, 0x34);
	EXPECT_EQ(color.blue, 0x56);
	EXPECT_EQ(color.alpha, 255);
	control.SetValue(int32(0xff800000u));
	color = control.ValueAsColor();
	EXPECT_EQ(color.red, 255);
	EXPECT_EQ(color.green, 128);
	EXPECT_EQ(color.blue, 0);
}

TEST(ColorControl, LayoutAndCellSizeShapeThePreferredSize)
{
	BColorControl control(BPoint(5, 7), B_CELLS_32x8, 8, "Colors");
	EXPECT_EQ(control.Layout(), B_CELLS_32x8);
	EXPECT_EQ(control.CellSize(), 8);
	float width, height;
	control.GetPreferredSize(&width, &height);
	// The ramps of 32 × 8 cells of 8 pixels in their frame, and the fields.
	EXPECT_GT(width + 1, 258);
	EXPECT_GE(height + 1, 66);
	EXPECT_EQ(control.Frame(), BRect(5, 7, 5 + width, 7 + height));

	control.SetCellSize(4);
	EXPECT_EQ(control.CellSize(), 4);
	float smallWidth, smallHeight;
	control.GetPreferredSize(&smallWidth, &smallHeight);
	EXPECT_EQ(smallWidth, width - 128);
	EXPECT_EQ(control.Frame().LeftTop(), BPoint(5, 7));
	EXPECT_EQ(control.Bounds().Width(), smallWidth);

	// 4 cells across and 64 down: taller than wide.
	control.SetLayout(B_CELLS_4x64);
	EXPECT_EQ(control.Layout(), B_CELLS_4x64);
	control.GetPreferredSize(&width, &height);
	EXPECT_GE(height + 1, 64 * 4 + 2);
	control.SetLayout(color_control_layout(5));
	EXPECT_EQ(control.Layout(), B_CELLS_4x64);
}

TEST(ColorControl, ClicksInTheRampsSetTheComponentsAndSendTheMessage)
{
	struct Case {
		int32 ramp;
		int32 at;
		const char* rgb;
		bool sends;
	};
	// One after the other, from black.
	const Case cases[] = {
		{1, 255, "255,0,0", true},
		{3, 128, "255,0,128", true},
		{2, 0, "255,0,128", false}, // green was 0 already: nothing changed
		{0, 64, "64,64,64", true},
		{2, 200, "64,200,64", true},
	};
	Robot robot;
	ColorWindow w(robot);
	int32 sent = 0;
	for (const Case& c : cases) {
		ASSERT_TRUE(robot.ClickAt(w.window, w.RampPoint(c.ramp, c.at)));
		ASSERT_TRUE(robot.WaitIdle());
		EXPECT_EQ(w.Rgb(), c.rgb) << "ramp " << c.ramp << " at " << c.at;
		sent += c.sends;
		EXPECT_EQ(w.Sent(), sent) << "ramp " << c.ramp << " at " << c.at;
	}
	// The fields show the numbers.
	w.Locked([&] {
		auto red = dynamic_cast<BTextControl*>(w.control->FindView("_red"));
		ASSERT_NE(red, nullptr);
		EXPECT_STREQ(red->Text(), "64");
	});
}

TEST(ColorControl, ADragGoesOnSettingItsRampOnly)
{
	Robot robot;
	ColorWindow w(robot);
	BPoint from = w.RampPoint(3, 10);
	// Past the ramp's end and down over another ramp: still blue, at most.
	BPoint to = w.RampPoint(1, 300);
	ASSERT_TRUE(robot.MouseDown(w.window, from));
	ASSERT_TRUE(robot.MouseMove(w.window, w.RampPoint(3, 100), B_PRIMARY_MOUSE_BUTTON));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(w.Rgb(), "0,0,100");
	ASSERT_TRUE(robot.MouseMove(w.window, to, B_PRIMARY_MOUSE_BUTTON));
	ASSERT_TRUE(robot.MouseUp(w.window, to));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(w.Rgb(), "0,0,255");
	EXPECT_EQ(w.Sent(), 3);
}

TEST(ColorControl, ArrowKeysStepTheMarkedRampAndMoveTheMark)
{
	Robot robot;
	ColorWindow w(robot);
	ASSERT_TRUE(robot.ClickAt(w.window, w.RampPoint(2, 20)));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_TRUE(w.Locked([&] { return w.control->IsFocus(); }));
	ASSERT_TRUE(robot.KeyPress(B_RIGHT_ARROW, 0, w.window));
	ASSERT_TRUE(robot.KeyPress(B_RIGHT_ARROW, 0, w.window));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(w.Rgb(), "0,22,0");
	ASSERT_TRUE(robot.KeyPress(B_DOWN_ARROW, 0, w.window));
	ASSERT_TRUE(robot.KeyPress(B_RIGHT_ARROW, 0, w.window));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(w.Rgb(), "0,22,1");
	// At the ends nothing moves, nothing is sent.
	ASSERT_TRUE(robot.KeyPress(B_DOWN_ARROW, 0, w.window));
	ASSERT_TRUE(robot.KeyPress(B_LEFT_ARROW, 0, w.window));
	ASSERT_TRUE(robot.KeyPress(B_LEFT_ARROW, 0, w.window));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(w.Rgb(), "0,22,0");
	EXPECT_EQ(w.Sent(), 5);
}

TEST(ColorControl, ANumberTypedInAFieldSetsItsComponent)
{
	Robot robot;
	ColorWindow w(robot);
	BTextControl* green = w.Locked(
		[&] { return dynamic_cast<BTextControl*>(w.control->FindView("_green")); });
	ASSERT_NE(green, nullptr);
	ASSERT_TRUE(robot.Click(w.Locked([&] { return static_cast<BView*>(green->TextView()); })));
	ASSERT_TRUE(robot.KeyPress(B_END, 0, w.window));
	ASSERT_TRUE(robot.KeyPress(B_BACKSPACE, 0, w.window));
	ASSERT_TRUE(robot.Type("99\n", w.window));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(w.Rgb(), "0,99,0");
	EXPECT_EQ(w.Sent(), 1);
	// More than a component holds is its most.
	ASSERT_TRUE(robot.KeyPress('a', B_COMMAND_KEY, w.window));
	ASSERT_TRUE(robot.WaitIdle());
	ASSERT_TRUE(robot.Type("300\n", w.window));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(w.Rgb(), "0,255,0");
	EXPECT_STREQ(w.Locked([&] { return std::string(green->Text()); }).c_str(), "255");
}

TEST(ColorControl, TheRampsRunFromBlackToTheirColour)
{
	Robot robot;
	ColorWindow w(robot);
	ASSERT_TRUE(robot.WaitDrawn(w.window));
	struct Probe {
		int32 ramp;
		int32 at;
		rgb_color expected;
	};
	// Away from the marks, which stand at 0 on every ramp.
	const Probe probes[] = {
		{0, 255, {255, 255, 255, 255}},
		{0, 100, {100, 100, 100, 255}},
		{1, 255, {255, 0, 0, 255}},
		{2, 200, {0, 200, 0, 255}},
		{3, 255, {0, 0, 255, 255}},
		{3, 60, {0, 0, 60, 255}},
	};
	for (const Probe& p : probes) {
		rgb_color pixel;
		ASSERT_TRUE(robot.ReadPixel(w.window, w.RampPoint(p.ramp, p.at), &pixel));
		EXPECT_NEAR(pixel.red, p.expected.red, 1) << p.ramp << " " << p.at;
		EXPECT_NEAR(pixel.green, p.expected.green, 1) << p.ramp << " " << p.at;
		EXPECT_NEAR(pixel.blue, p.expected.blue, 1) << p.ramp << " " << p.at;
	}
	// The mark of red 0 is a white line between two black ones.
	rgb_color mark;
	ASSERT_TRUE(robot.ReadPixel(w.window, w.RampPoint(1, 0), &mark));
	EXPECT_EQ(mark.green, 255);
}
