#pragma once

// A painter in a shown window, read back pixel by pixel from the frame the
// offscreen display server holds: the tests of what views draw.

#include "InterfaceTestSupport.h"

#include <functional>

const rgb_color kPaintBlack = {0, 0, 0, 255};
const rgb_color kPaintRed = {255, 0, 0, 255};
const rgb_color kPaintBlue = {0, 0, 255, 255};
const rgb_color kPaintGreen = {0, 255, 0, 255};
const rgb_color kPaintWhite = {255, 255, 255, 255};

class PaintTest : public ::testing::Test {
protected:
	// Shows a 100 × 60 white painter at (10, 10) of a window and waits
	// until its frame is on the (offscreen) screen.
	void Paint(std::function<void(BView*)> paint)
	{
		fWindow = MakeWindow(BRect(50, 50, 249, 149));
		fPainter = new Painter(BRect(10, 10, 109, 69), std::move(paint));
		BackOf(fWindow)->AddChild(fPainter);
		fWindow->Show();
		ASSERT_TRUE(fRobot.WaitDrawn(fWindow));
	}

	void TearDown() override { CloseWindow(fWindow); }

	// The pixel at a point of the painter.
	rgb_color At(float x, float y)
	{
		rgb_color color = {1, 2, 3, 4};
		EXPECT_TRUE(fRobot.ReadPixel(fWindow, BPoint(x + 10, y + 10), &color));
		return color;
	}

	bool Dark(float x, float y)
	{
		rgb_color c = At(x, y);
		return c.red < 128 && c.green < 128 && c.blue < 128;
	}

	Robot fRobot;
	BWindow* fWindow = nullptr;
	Painter* fPainter = nullptr;
};
