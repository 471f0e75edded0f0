/*
 * Sets a colour on a BColorControl and reads it back whole and packed, then checks its command,
 * layout and disabled state.
 */
#include <ColorControl.h>

#include "Check.h"

int
ColorControlBringsControlAndColors()
{
	int failures = 0;
	BColorControl control(BPoint(10, 10), B_CELLS_32x8, 8.0, "colore",
		new BMessage('colr'));
	rgb_color desktop = {51, 102, 152, 255};
	control.SetValue(desktop);
	rgb_color back = control.ValueAsColor();
	R5_CHECK(failures, back.red == 51 && back.green == 102 && back.blue == 152);
	// Red sits in the top byte of the packed value; the mask drops any sign bits the shift brings
	// down.
	R5_CHECK(failures, (control.Value() >> 24 & 0xff) == 51);
	R5_CHECK(failures, control.Command() == 'colr' && control.Layout() == B_CELLS_32x8);
	control.SetEnabled(false);
	R5_CHECK(failures, !control.IsEnabled());
	return failures;
}
