/*
 * Answers shared look-and-input questions for the interface kit from fixed tables and small sums,
 * keeping no state of its own. The colours are compiled in, so ui_color() gives the same answer on
 * each call; tint_color() derives shades from them, and modifiers() passes on what the display
 * server reports.
 */
#include <InterfaceDefs.h>

#include <server/DisplayServer.h>

#include <cmath>

rgb_color
ui_color(color_which which)
{
	switch (which) {
		case B_PANEL_BACKGROUND_COLOR: return make_color(216, 216, 216);
		case B_PANEL_TEXT_COLOR: return make_color(0, 0, 0);
		case B_MENU_BACKGROUND_COLOR: return make_color(216, 216, 216);
		case B_MENU_SELECTION_BACKGROUND_COLOR: return make_color(152, 152, 152);
		case B_MENU_ITEM_TEXT_COLOR: return make_color(0, 0, 0);
		case B_MENU_SELECTED_ITEM_TEXT_COLOR: return make_color(0, 0, 0);
		case B_MENU_SELECTED_BORDER_COLOR: return make_color(0, 0, 0);
		case B_WINDOW_TAB_COLOR: return make_color(255, 203, 0);
		case B_WINDOW_INACTIVE_TAB_COLOR: return make_color(232, 232, 232);
		case B_WINDOW_TEXT_COLOR: return make_color(0, 0, 0);
		case B_WINDOW_INACTIVE_TEXT_COLOR: return make_color(80, 80, 80);
		case B_KEYBOARD_NAVIGATION_COLOR: return make_color(0, 0, 229);
		case B_NAVIGATION_BASE_COLOR: return make_color(0, 0, 229);
		case B_NAVIGATION_PULSE_COLOR: return make_color(0, 0, 0);
		case B_DESKTOP_COLOR: return make_color(51, 102, 152);
		case B_DOCUMENT_BACKGROUND_COLOR: return make_color(255, 255, 255);
		case B_DOCUMENT_TEXT_COLOR: return make_color(0, 0, 0);
		case B_CONTROL_BACKGROUND_COLOR: return make_color(255, 255, 255);
		case B_CONTROL_TEXT_COLOR: return make_color(0, 0, 0);
		case B_CONTROL_BORDER_COLOR: return make_color(0, 0, 0);
		case B_CONTROL_HIGHLIGHT_COLOR: return make_color(102, 152, 203);
		case B_SHINE_COLOR: return make_color(255, 255, 255);
		case B_SHADOW_COLOR: return make_color(0, 0, 0);
		case B_TOOLTIP_BACKGROUND_COLOR: return make_color(255, 255, 0);
		case B_TOOLTIP_TEXT_COLOR: return make_color(0, 0, 0);
		case B_SUCCESS_COLOR: return make_color(0, 255, 0);
		case B_FAILURE_COLOR: return make_color(255, 0, 0);
	}
	return make_color(0, 0, 0);
}

rgb_color
tint_color(rgb_color color, float tint)
{
	// Each channel moves in proportion to its distance from white or black: 216 at tint 0.59 gives
	// 216 + 39 * 0.41, rounded to 232, and at 1.147 gives 216 * 0.853, rounded to 184.
	auto channel = [tint](uint8 value) -> uint8 {
		float result;
		if (tint < 1)
			result = value + (255 - value) * (1 - tint);
		else
			result = value * (2 - tint);
		result = std::round(result);
		// Tints outside 0 to 2 overshoot, as 216 at 2.5 gives -108. Clamping comes before the cast
		// because converting an out-of-range float to uint8 is undefined.
		return uint8(result < 0 ? 0 : result > 255 ? 255 : result);
	};
	return make_color(channel(color.red), channel(color.green), channel(color.blue), color.alpha);
}

uint32
modifiers()
{
	return server::DisplayServer::Get()->Modifiers();
}
