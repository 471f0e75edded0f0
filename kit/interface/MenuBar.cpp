#include <MenuBar.h>

#include <MenuField.h>
#include <MenuItem.h>
#include <Window.h>

BMenuBar::BMenuBar(BRect frame, const char* title, uint32 resizingMode, menu_layout layout,
	bool resizeToFit)
	:
	BMenu(frame, title, resizingMode, B_WILL_DRAW | B_FRAME_EVENTS, layout, resizeToFit),
	fBorder(B_BORDER_FRAME)
{
}

BMenuBar::~BMenuBar()
{
	// Deleted in its window, it is detached by BView's destructor, which
	// no longer reaches DetachedFromWindow() here.
	if (Window() != nullptr && Window()->KeyMenuBar() == this)
		Window()->SetKeyMenuBar(nullptr);
}

void
BMenuBar::AttachedToWindow()
{
	BMenu::AttachedToWindow();
	// A menu field's box is a bar only to draw its menu's title.
	if (Window()->KeyMenuBar() == nullptr && dynamic_cast<BMenuField*>(Parent()) == nullptr)
		Window()->SetKeyMenuBar(this);
}

void
BMenuBar::DetachedFromWindow()
{
	if (Window()->KeyMenuBar() == this)
		Window()->SetKeyMenuBar(nullptr);
	BMenu::DetachedFromWindow();
}

void
BMenuBar::Draw(BRect updateRect)
{
	BMenu::Draw(updateRect);
}

bool
BMenuBar::_FillsWindow() const
{
	return fResizeToFit && Window() != nullptr && Parent() == nullptr;
}

void
BMenuBar::GetPreferredSize(float* width, float* height)
{
	BMenu::GetPreferredSize(width, height);
	// The window's own bar spans the window, whatever its titles need.
	if (width != nullptr && _FillsWindow())
		*width = Window()->Bounds().Width() - Frame().left;
}

void
BMenuBar::ResizeToPreferred()
{
	float width, height;
	GetPreferredSize(&width, &height);
	ResizeTo(width, height);
}

void
BMenuBar::FrameResized(float width, float height)
{
	BMenu::FrameResized(width, height);
	Invalidate();
}

void
BMenuBar::SetBorder(menu_bar_border border)
{
	fBorder = border;
	Invalidate();
}

menu_bar_border
BMenuBar::Border() const
{
	return fBorder;
}
