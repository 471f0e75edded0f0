#pragma once

// BPrivate::ControlLook: the bevels of BeOS R5's controls, drawn in one
// place so that buttons, check boxes, text fields and alerts share the same
// greys. Kit-internal: the system's code never includes it.
//
// Every shade is a tint of the panel grey, as R5 derived its shades, so a
// control stays readable whatever grey its parent is. Rectangles are the
// kit's: both edges belong to them.
//
// Called from a view's Draw() (the window's thread, window locked).

#include <InterfaceDefs.h>
#include <Rect.h>

class BView;

namespace BPrivate {

class ControlLook {
public:
	enum {
		kEnabled = 0x1,
		kPressed = 0x2,
		kFocused = 0x4,
		kDefault = 0x8
	};

	// The shades: tints of ui_color(B_PANEL_BACKGROUND_COLOR).
	static rgb_color Panel();
	static rgb_color Shade(float tint);

	// A raised button face with its outline and two-pixel bevel, pushed in
	// when kPressed; with kDefault, the heavier outer ring of the default
	// button first (it takes DefaultRingWidth() on every side). Returns the
	// face, where the label goes.
	static BRect DrawButton(BView* view, BRect frame, uint32 flags);
	static float DefaultRingWidth() { return 3; }

	// The sunken two-pixel frame around a check box's box or a text field;
	// with kFocused the inner ring is the keyboard-navigation blue. Returns
	// the inside of the frame.
	static BRect DrawSunkenFrame(BView* view, BRect frame, uint32 flags);

	// The check box's mark, an X, inside the box's interior.
	static void DrawCheckMark(BView* view, BRect interior, uint32 flags);

	// The focus mark of keyboard navigation under a control's label: a
	// one-pixel line in the navigation colour. The view's state is kept.
	static void DrawFocusLine(BView* view, BPoint start, BPoint end);

	// A list item's background: the owner's view colour, tinted when the
	// item is selected, filled when it is selected or when the whole item
	// is drawn. Returns the colour, which the item's text is drawn on.
	static rgb_color DrawListItemBackground(BView* owner, BRect frame, bool selected,
		bool complete);

	// Four lines, one per side, without touching the corners, for the
	// rounded corners of R5's buttons.
	static void StrokeRoundedOutline(BView* view, BRect frame, rgb_color color);
	static void StrokeBevel(BView* view, BRect frame, rgb_color topLeft, rgb_color bottomRight);
};

}  // namespace BPrivate
