#include "Box.h"

#include <private/app/MessagingPrivate.h>

#include <algorithm>
#include <cmath>

BBox::BBox(BRect frame, const char* name, uint32 resizingMode, uint32 flags, border_style border)
	:
	BView(frame, name, resizingMode, flags),
	fHasLabel(false),
	fLabelView(nullptr),
	fLabelToken(-1),
	fBorder(border)
{
	SetFont(be_bold_font);
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	SetLowColor(ViewColor());
}

BBox::~BBox()
{
	// The label view is a child: BView's destructor deletes it.
}

void
BBox::SetBorder(border_style border)
{
	if (border == fBorder)
		return;
	fBorder = border;
	Invalidate();
}

border_style
BBox::Border() const
{
	return fBorder;
}

void
BBox::SetLabel(const char* label)
{
	_RemoveLabelView();
	fHasLabel = label != nullptr;
	fLabel = label != nullptr ? label : "";
	Invalidate();
}

status_t
BBox::SetLabel(BView* viewLabel)
{
	if (viewLabel != nullptr && viewLabel == LabelView())
		return B_OK;
	if (viewLabel != nullptr && (viewLabel->Parent() != nullptr || viewLabel->Window() != nullptr))
		return B_BAD_VALUE;
	_RemoveLabelView();
	fHasLabel = false;
	fLabel.clear();
	if (viewLabel != nullptr) {
		viewLabel->MoveTo(kLabelLeft, 0);
		AddChild(viewLabel);
		fLabelView = viewLabel;
		fLabelToken = BPrivate::LooperAccess::TokenOf(viewLabel);
	}
	Invalidate();
	return B_OK;
}

const char*
BBox::Label() const
{
	return fHasLabel ? fLabel.c_str() : nullptr;
}

BView*
BBox::LabelView() const
{
	// The program may have taken the view out of the box (RemoveSelf()),
	// and deleted it: then it is no label any more. The pointer is only
	// compared with the children, which live; a child made later at the
	// same address has another token.
	for (int32 i = 0; i < CountChildren(); i++) {
		BView* child = ChildAt(i);
		if (child == fLabelView && BPrivate::LooperAccess::TokenOf(child) == fLabelToken)
			return fLabelView;
	}
	return nullptr;
}

void
BBox::_RemoveLabelView()
{
	BView* view = LabelView();
	fLabelView = nullptr;
	if (view == nullptr)
		return;
	RemoveChild(view);
	delete view;
}

void
BBox::AttachedToWindow()
{
	BView::AttachedToWindow();
	// A box inside another view takes its grey; one that fills a window
	// keeps the panel grey.
	if (Parent() != nullptr && Parent()->ViewColor() != B_TRANSPARENT_COLOR)
		SetViewColor(Parent()->ViewColor());
	SetLowColor(ViewColor());
}

BRect
BBox::_LabelFrame() const
{
	if (BView* view = LabelView())
		return view->Frame();
	if (!fHasLabel || fLabel.empty())
		return BRect();
	font_height metrics;
	GetFontHeight(&metrics);
	float width = std::ceil(StringWidth(fLabel.c_str()));
	float height = std::ceil(metrics.ascent + metrics.descent);
	return BRect(kLabelLeft, 0, kLabelLeft + width - 1, height - 1);
}

float
BBox::_TopLine() const
{
	BRect label = _LabelFrame();
	if (!label.IsValid())
		return 0;
	return std::floor((label.top + label.bottom) / 2);
}

void
BBox::Draw(BRect)
{
	BRect frame = Bounds();
	frame.top = _TopLine();
	rgb_color panel = ViewColor();
	rgb_color light = ui_color(B_SHINE_COLOR);
	rgb_color dark = tint_color(panel, B_DARKEN_2_TINT);

	if (fBorder == B_FANCY_BORDER) {
		// The light line first, one pixel right and down, then the dark
		// one over it: the inner corners take the dark, as a groove does.
		SetHighColor(light);
		StrokeRect(BRect(frame.left + 1, frame.top + 1, frame.right, frame.bottom));
		SetHighColor(dark);
		StrokeRect(BRect(frame.left, frame.top, frame.right - 1, frame.bottom - 1));
	} else if (fBorder == B_PLAIN_BORDER) {
		BeginLineArray(4);
		AddLine(frame.LeftBottom(), frame.LeftTop(), light);
		AddLine(frame.LeftTop(), frame.RightTop(), light);
		AddLine(frame.RightTop(), frame.RightBottom(), dark);
		AddLine(frame.RightBottom(), frame.LeftBottom(), dark);
		EndLineArray();
	}

	// A label view draws itself over the line; a text label clears its
	// own gap in it, two pixels wider on each side.
	if (LabelView() != nullptr || !fHasLabel || fLabel.empty())
		return;
	BRect label = _LabelFrame();
	SetHighColor(panel);
	FillRect(BRect(label.left - 2, label.top, label.right + 2, label.bottom));
	font_height metrics;
	GetFontHeight(&metrics);
	SetHighColor(ui_color(B_PANEL_TEXT_COLOR));
	SetLowColor(panel);
	DrawString(fLabel.c_str(), BPoint(label.left, label.top + std::ceil(metrics.ascent)));
}

void
BBox::FrameResized(float width, float height)
{
	BView::FrameResized(width, height);
	// The right and bottom lines move: draw the box anew.
	Invalidate();
}

void
BBox::GetPreferredSize(float* width, float* height)
{
	BRect label = _LabelFrame();
	float labelWidth = label.IsValid() ? label.Width() + 1 : 0;
	float labelHeight = label.IsValid() ? label.Height() + 1 : 0;
	float border = fBorder == B_FANCY_BORDER ? 2 : fBorder == B_PLAIN_BORDER ? 1 : 0;
	if (width != nullptr)
		*width = std::max(labelWidth + 2 * kLabelLeft, 2 * border) - 1;
	if (height != nullptr)
		*height = std::max(labelHeight + border, 2 * border) - 1;
}
