#pragma once

// Kit-internal: the metrics and colours that menus, menu bars and menu
// fields share, so that the three agree on where things are. They follow
// BeOS R5's proportions, scaled to the kit's plain font.

#include <Font.h>
#include <InterfaceDefs.h>

#include <cmath>

namespace BPrivate {
namespace menu {

// A column menu: a dark outline and a one-pixel bevel around the items.
constexpr float kBorder = 2;
// Room left of a column item's label for the check mark.
constexpr float kMarkSpace = 16;
constexpr float kColumnRightMargin = 12;
// Between a label and its shortcut, and the room of a submenu's arrow.
constexpr float kShortcutGap = 18;
constexpr float kArrowSpace = 14;
constexpr float kColumnItemExtra = 5; // added to the font's height
constexpr float kSeparatorHeight = 8;
constexpr float kMinColumnWidth = 60;

// A row (menu bar): each label has this much room on either side.
constexpr float kRowItemPadding = 8;
constexpr float kRowFirstLeft = 2;
constexpr float kRowExtra = 7; // added to the font's height

inline float
FontHeight(const BFont& font)
{
	font_height height;
	font.GetHeight(&height);
	return std::ceil(height.ascent + height.descent + height.leading);
}

// The baseline that centres the font's text in a box from top to bottom.
inline float
Baseline(const BFont& font, float top, float bottom)
{
	font_height height;
	font.GetHeight(&height);
	float textHeight = height.ascent + height.descent;
	return std::floor(top + (bottom - top + 1 - textHeight) / 2 + height.ascent + 0.5f);
}

inline rgb_color
Background()
{
	return ui_color(B_MENU_BACKGROUND_COLOR);
}

inline rgb_color
SelectedBackground()
{
	return ui_color(B_MENU_SELECTION_BACKGROUND_COLOR);
}

inline rgb_color
Outline()
{
	return tint_color(Background(), B_DARKEN_4_TINT);
}

inline rgb_color
Shadow()
{
	return tint_color(Background(), B_DARKEN_2_TINT);
}

inline rgb_color
Shine()
{
	return ui_color(B_SHINE_COLOR);
}

inline rgb_color
DisabledText()
{
	return tint_color(Background(), B_DISABLED_LABEL_TINT);
}

}
}
