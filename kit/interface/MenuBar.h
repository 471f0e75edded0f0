#pragma once

// BMenuBar: the row of menu titles along the top of a window (or the box
// of a BMenuField). Pressing a title opens its menu below it; while a
// menu is open, moving across the bar opens the neighbouring menus one
// beside another, and the arrow keys walk the bar and the menus.
//
// With resize-to-fit on (the default), a bar attached directly to a
// window takes the window's width and its own preferred height (the
// height of the kit's menu font plus its margins); elsewhere it takes the
// width of its titles.
//
// The first bar attached to a window becomes the window's key menu bar
// (BWindow::KeyMenuBar()), which F10 opens.
//
// Threads: a view like any other; see BMenu.

#include <Menu.h>

enum menu_bar_border {
	B_BORDER_FRAME,
	B_BORDER_CONTENTS,
	B_BORDER_EACH_ITEM
};

class BMenuBar : public BMenu {
public:
	BMenuBar(BRect frame, const char* title,
		uint32 resizingMode = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
		menu_layout layout = B_ITEMS_IN_ROW, bool resizeToFit = true);
	~BMenuBar() override;

	void AttachedToWindow() override;
	void DetachedFromWindow() override;
	void Draw(BRect updateRect) override;
	void GetPreferredSize(float* width, float* height) override;
	void ResizeToPreferred() override;
	void FrameResized(float width, float height) override;

	virtual void SetBorder(menu_bar_border border);
	menu_bar_border Border() const;

private:
	bool _FillsWindow() const;

	menu_bar_border fBorder;
};
