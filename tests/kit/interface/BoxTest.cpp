// BBox as a program uses it: its border drawn in R5's look around the
// views it groups, with a text label or a label view breaking the top
// line, read back pixel by pixel from the offscreen screen.

#include "InterfaceTestSupport.h"

#include <Box.h>
#include <CheckBox.h>
#include <Font.h>

#include <cmath>

namespace {

const rgb_color kPanel = {216, 216, 216, 255};

rgb_color
Dark()
{
	return tint_color(kPanel, B_DARKEN_2_TINT);
}

rgb_color
Light()
{
	return ui_color(B_SHINE_COLOR);
}

// The row the top line runs on below a label of be_bold_font.
float
BoldLabelLine()
{
	font_height metrics;
	be_bold_font->GetHeight(&metrics);
	return std::floor((std::ceil(metrics.ascent + metrics.descent) - 1) / 2);
}

class BoxTest : public ::testing::Test {
protected:
	// Shows a 200 × 100 box at (20, 20) of a panel-grey window, made and
	// dressed by `make` before the window shows.
	void Show(border_style border, const std::function<void(BBox*)>& make = {})
	{
		fWindow = MakeWindow(BRect(50, 50, 289, 189));
		fBox = new BBox(BRect(20, 20, 219, 119), "Gruppo", B_FOLLOW_LEFT | B_FOLLOW_TOP,
			B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP, border);
		if (make)
			make(fBox);
		BackOf(fWindow)->AddChild(fBox);
		fWindow->Show();
		ASSERT_TRUE(fRobot.WaitDrawn(fWindow));
	}

	void TearDown() override { CloseWindow(fWindow); }

	// The pixel at a point of the box.
	rgb_color At(float x, float y)
	{
		rgb_color color = {1, 2, 3, 4};
		EXPECT_TRUE(fRobot.ReadPixel(fWindow, BPoint(x + 20, y + 20), &color));
		return color;
	}

	// Runs `change` on the box with the window locked, then waits for the
	// new frame.
	void Change(const std::function<void(BBox*)>& change)
	{
		ASSERT_TRUE(fWindow->Lock());
		change(fBox);
		fWindow->Unlock();
		ASSERT_TRUE(fRobot.WaitDrawn(fWindow));
	}

	struct Pixel {
		float x, y;
		rgb_color expected;
	};

	void Expect(const std::vector<Pixel>& pixels)
	{
		for (const Pixel& pixel : pixels)
			EXPECT_EQ(At(pixel.x, pixel.y), pixel.expected) << pixel.x << ", " << pixel.y;
	}

	Robot fRobot;
	BWindow* fWindow = nullptr;
	BBox* fBox = nullptr;
};

}  // namespace

TEST_F(BoxTest, TheFancyBorderIsEtchedAndTheLabelBreaksItsTopLineInBold)
{
	Show(B_FANCY_BORDER, [](BBox* box) { box->SetLabel("Codifica"); });
	const float line = BoldLabelLine();
	const float labelEnd = 10 + std::ceil(be_bold_font->StringWidth("Codifica"));
	Expect({
		// Above the line, beside the label, the grey shows.
		{0, 0, kPanel}, {199, line - 1, kPanel},
		// The dark line with the light one right and below it, all round.
		{0, line, Dark()}, {0, line + 1, Dark()}, {1, line + 1, Light()}, {1, line + 2, Light()},
		{5, line, Dark()}, {5, line + 1, Light()},
		{198, line, Dark()}, {199, line, kPanel}, {199, line + 1, Light()}, {198, line + 1, Dark()},
		{198, 50, Dark()}, {199, 50, Light()}, {197, 50, kPanel},
		{100, 98, Dark()}, {100, 99, Light()}, {100, 97, kPanel},
		{0, 99, kPanel}, {0, 98, Dark()}, {1, 99, Light()},
		{2, line + 2, kPanel}, {100, 50, kPanel},
		// The label's gap: no line from two pixels before it to two after.
		{8, line, kPanel}, {8, line + 1, kPanel}, {labelEnd + 1, line, kPanel},
		{7, line, Dark()}, {labelEnd + 3, line, Dark()},
	});
	// The label is drawn, in black, inside its gap.
	int dark = 0;
	for (float x = 10; x < labelEnd; x++) {
		for (float y = 0; y <= 2 * line + 1; y++)
			dark += At(x, y).red < 64;
	}
	EXPECT_GT(dark, 20);
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_STREQ(fBox->Label(), "Codifica");
	EXPECT_EQ(fBox->LabelView(), nullptr);
	EXPECT_EQ(fBox->Border(), B_FANCY_BORDER);
	BFont font;
	fBox->GetFont(&font);
	EXPECT_EQ(font.Size(), be_bold_font->Size());
	fWindow->Unlock();

	// Without a label the line runs along the top, unbroken.
	Change([](BBox* box) { box->SetLabel(static_cast<const char*>(nullptr)); });
	Expect({{0, 0, Dark()}, {12, 0, Dark()}, {12, 1, Light()}, {12, line, kPanel}});
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(fBox->Label(), nullptr);
	fWindow->Unlock();
}

TEST_F(BoxTest, ThePlainBorderIsRaisedAndNoBorderDrawsNothing)
{
	Show(B_PLAIN_BORDER);
	Expect({
		{0, 0, Light()}, {100, 0, Light()}, {0, 50, Light()}, {0, 98, Light()},
		// The dark lines take the corners they share with the light ones.
		{0, 99, Dark()}, {199, 0, Dark()}, {199, 50, Dark()}, {100, 99, Dark()}, {199, 99, Dark()},
		{1, 1, kPanel}, {198, 98, kPanel},
	});

	Change([](BBox* box) { box->SetBorder(B_NO_BORDER); });
	Expect({{0, 0, kPanel}, {199, 50, kPanel}, {100, 99, kPanel}, {1, 1, kPanel}});
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(fBox->Border(), B_NO_BORDER);
	fWindow->Unlock();
}

TEST_F(BoxTest, ALabelViewIsAChildAtTheTopLeftThatTheBoxOwns)
{
	BCheckBox* check = nullptr;
	Show(B_FANCY_BORDER, [&](BBox* box) {
		box->SetLabel("testo");
		check = new BCheckBox(BRect(0, 0, 99, 19), "Attiva", "Attiva il gruppo", nullptr);
		ASSERT_EQ(box->SetLabel(check), B_OK);
	});
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(fBox->LabelView(), check);
	EXPECT_EQ(fBox->Label(), nullptr);
	EXPECT_EQ(check->Parent(), fBox);
	EXPECT_EQ(check->Frame().LeftTop(), BPoint(10, 0));
	// A view that is somebody else's child is refused and left there.
	BView* elsewhere = new BView(BRect(0, 0, 9, 9), "Altrove", B_FOLLOW_NONE, 0);
	BackOf(fWindow)->AddChild(elsewhere);
	EXPECT_EQ(fBox->SetLabel(elsewhere), B_BAD_VALUE);
	EXPECT_EQ(elsewhere->Parent(), BackOf(fWindow));
	EXPECT_EQ(fBox->LabelView(), check);
	fWindow->Unlock();

	// The top line runs through the label view's middle, on both sides.
	Expect({{0, 9, Dark()}, {0, 8, kPanel}, {150, 9, Dark()}, {150, 10, Light()}});
	// The check box covers the line where it stands, past its text too.
	Expect({{108, 9, kPanel}, {110, 9, Dark()}});

	// A text label in its place deletes the view.
	std::atomic<bool> deleted{false};
	Recorder* recorder = new Recorder(BRect(0, 0, 29, 11), "Etichetta");
	recorder->WatchDeletion(&deleted);
	Change([&](BBox* box) {
		ASSERT_EQ(box->SetLabel(recorder), B_OK);
		EXPECT_EQ(box->CountChildren(), 1);
		box->SetLabel("Opzioni");
	});
	EXPECT_TRUE(deleted);
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(fBox->LabelView(), nullptr);
	EXPECT_EQ(fBox->CountChildren(), 0);
	EXPECT_STREQ(fBox->Label(), "Opzioni");

	// A label view the program took out is no label any more.
	BView* taken = new BView(BRect(0, 0, 19, 19), "Presa", B_FOLLOW_NONE, B_WILL_DRAW);
	EXPECT_EQ(fBox->SetLabel(taken), B_OK);
	EXPECT_TRUE(taken->RemoveSelf());
	EXPECT_EQ(fBox->LabelView(), nullptr);
	delete taken;
	// Nor is a view made after it, even at the address it had.
	BView* later = new BView(BRect(0, 0, 19, 19), "Dopo", B_FOLLOW_NONE, B_WILL_DRAW);
	fBox->AddChild(later);
	EXPECT_EQ(fBox->LabelView(), nullptr);
	fBox->SetLabel("Di nuovo");
	EXPECT_STREQ(fBox->Label(), "Di nuovo");
	EXPECT_EQ(later->Parent(), fBox);
	fWindow->Unlock();
}
