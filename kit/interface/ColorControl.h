#pragma once

// BColorControl: R5's colour picker. On a screen of 256 colours R5 showed
// the palette as a grid of cells, laid out by color_control_layout
// (B_CELLS_32x8: 32 cells across, 8 down); on a screen of more colours it
// showed, in the same place, four ramps from black: grey, red, green and
// blue, each with a mark where the colour stands, and beside them a field
// for each of red, green and blue. The kit's screen is always one of true
// colour, so the control always shows the ramps; the layout and the cell
// size still give the ramps' place its shape, as they gave R5's.
//
// A click in a ramp sets that component (the grey ramp sets all three) to
// the place clicked, and dragging goes on setting it while the button is
// held; with the focus, the arrow keys along the ramps step the component
// of the ramp marked by one, and those across them move the mark to
// another ramp. A number typed in a field (0 to 255; more is 255) sets
// its component when the field reports it. Each change the user makes
// sends the control's message.
//
// The value is the colour packed as R5 packed it: red in the highest byte,
// then green, then blue, then alpha in the lowest (SetValue(rgb_color)).
// The ramps choose opaque colours, so ValueAsColor() always answers an
// alpha of 255, whatever the lowest byte holds.
//
// Threads: like every view, with the window locked; the hooks run on the
// window's thread.

#include <Control.h>

class BTextControl;

enum color_control_layout {
	B_CELLS_4x64 = 4,
	B_CELLS_8x32 = 8,
	B_CELLS_16x16 = 16,
	B_CELLS_32x8 = 32,
	B_CELLS_64x4 = 64
};

class BColorControl : public BControl {
public:
	// bufferedDrawing is accepted for R5's sake; the kit's windows draw
	// into a buffer of their own anyway.
	BColorControl(BPoint leftTop, color_control_layout layout, float cellSide, const char* name,
		BMessage* message = nullptr, bool bufferedDrawing = false);
	~BColorControl() override;

	void SetValue(int32 color) override;
	void SetValue(rgb_color color);
	rgb_color ValueAsColor();

	void SetEnabled(bool enabled) override;

	void AttachedToWindow() override;
	void MessageReceived(BMessage* message) override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseMoved(BPoint where, uint32 code, const BMessage* dragMessage) override;
	void MouseUp(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void MakeFocus(bool focused = true) override;

	// Both keep the control's top left corner and resize it to its new
	// preferred size.
	virtual void SetCellSize(float cellSide);
	float CellSize() const;
	virtual void SetLayout(color_control_layout layout);
	color_control_layout Layout() const;

	void GetPreferredSize(float* width, float* height) override;
	void ResizeToPreferred() override;

private:
	enum Ramp { kGrey, kRed, kGreen, kBlue, kRampCount };

	// Where the ramps are drawn, frame included, and one ramp inside it.
	BRect _RampsFrame() const;
	BRect _RampRect(int32 ramp) const;
	bool _Vertical() const;
	int32 _RampAt(BPoint where) const;
	// The component's value at a point of the ramp, 0 to 255.
	uint8 _ValueAt(int32 ramp, BPoint where) const;
	void _SetComponent(int32 ramp, int32 value);
	void _UserChange(int32 value);
	void _LayoutFields();
	void _UpdateFields();
	void _DrawRamp(int32 ramp);

	color_control_layout fLayout;
	float fCellSide;
	BTextControl* fFields[3]; // red, green, blue
	int32 fTrackingRamp;      // the ramp the pressed button drags in, or -1
	int32 fFocusedRamp;       // the ramp the keys step
};
