/*
 * Joins a drawn label to a child text view and turns what happens in that child into messages. The
 * text itself lives in the child, which calls back through its fTextControl pointer:
 * _TextChanged() after an edit, _EnterPressed() on Enter, _FocusChanged() when the focus comes or
 * goes. Those three share fChangedSinceInvoke, which decides whether losing the focus still has to
 * send the control's own message. The layout rests on fDivider and kFrameWidth: the child sits
 * inside the frame that Draw() paints around it, so moving one without the other breaks the
 * picture.
 */
#include "TextControl.h"

#include <private/interface/ControlLook.h>

#include <Message.h>
#include <private/interface/TextBuffer.h>
#include <TextView.h>
#include <Window.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

using BPrivate::ControlLook;
using BPrivate::TextBuffer;

namespace {

// The field's frame is two pixels wide on every side; inside it the text
// keeps three pixels from the sides and two from the top and bottom.
const float kFrameWidth = 2;
const float kTextInsetH = 3;
const float kTextInsetV = 2;

}  // namespace

BTextControl::BTextControl(BRect frame, const char* name, const char* label,
	const char* initialText, BMessage* message, uint32 resizingMode, uint32 flags)
	:
	// The field, not the control, is what keyboard navigation visits.
	BControl(frame, name, label, message, resizingMode,
		(flags & ~uint32(B_NAVIGABLE)) | B_FRAME_EVENTS),
	fText(nullptr),
	fModificationMessage(nullptr),
	fDivider(0),
	fLabelAlignment(B_ALIGN_LEFT),
	fChangedSinceInvoke(false),
	fTextNavigable((flags & B_NAVIGABLE) != 0)
{
	// A label 40.3 pixels wide puts the divider at 41 + 5 = 46; Draw() gives the label the divider
	// less 3, here 43, so it fits uncut. Without a label the field starts at the left edge.
	if (label != nullptr && label[0] != '\0')
		fDivider = std::ceil(StringWidth(label)) + 5;

	BRect bounds = Bounds();
	// The max() calls keep the rectangle from turning inside out when the control is smaller than
	// its divider and frame.
	BRect textFrame(fDivider + kFrameWidth, bounds.top + kFrameWidth,
		std::max(fDivider + kFrameWidth, bounds.right - kFrameWidth),
		std::max(bounds.top + kFrameWidth, bounds.bottom - kFrameWidth));
	BRect textRect(kTextInsetH, kTextInsetV, textFrame.Width() - kTextInsetH,
		textFrame.Height() - kTextInsetV);
	fText = new BTextView(textFrame, "_input_", textRect, B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
		B_WILL_DRAW | B_FRAME_EVENTS | (fTextNavigable ? uint32(B_NAVIGABLE) : 0u));
	// This pointer makes the text view a one-line field and opens the callbacks, so it is set
	// before the field can take input.
	fText->fTextControl = this;
	fText->SetWordWrap(false);
	// The control sends no message for the text it starts with.
	fText->fBuffer->SetText(initialText, initialText != nullptr ? int32(strlen(initialText)) : 0);
	AddChild(fText);
}

BTextControl::~BTextControl()
{
	// The text view is not deleted here: as a child it goes with the view tree.
	delete fModificationMessage;
}

void
BTextControl::SetText(const char* text)
{
	// Goes through the text view's own SetText(), so the change comes back as _TextChanged() like
	// a typed one.
	fText->SetText(text);
}

const char*
BTextControl::Text() const
{
	return fText->Text();
}

BTextView*
BTextControl::TextView() const
{
	return fText;
}

void
BTextControl::SetModificationMessage(BMessage* message)
{
	// Setting the same message again must not delete it and then keep the dead pointer.
	if (message == fModificationMessage)
		return;
	delete fModificationMessage;
	fModificationMessage = message;
}

BMessage*
BTextControl::ModificationMessage() const
{
	return fModificationMessage;
}

void
BTextControl::SetAlignment(alignment label, alignment text)
{
	fLabelAlignment = label;
	fText->SetAlignment(text);
	Invalidate();
}

void
BTextControl::GetAlignment(alignment* label, alignment* text) const
{
	if (label != nullptr)
		*label = fLabelAlignment;
	if (text != nullptr)
		*text = fText->Alignment();
}

void
BTextControl::SetDivider(float dividingLine)
{
	// With a field from 48 to 198, a divider of 80 moves the left edge to 82 and sets the width to
	// 116, so the right edge stays at 198. The old frame is read before the move for that reason.
	fDivider = std::floor(dividingLine);
	BRect frame = fText->Frame();
	float left = fDivider + kFrameWidth;
	fText->MoveTo(left, frame.top);
	fText->ResizeTo(std::max(0.0f, frame.right - left), frame.Height());
	Invalidate();
}

float
BTextControl::Divider() const
{
	return fDivider;
}

// The field's height follows the control's; its width is left as it was
// made or set, since programs size the field on its own.
void
BTextControl::_LayoutTextView()
{
	BRect bounds = Bounds();
	BRect frame = fText->Frame();
	float top = bounds.top + kFrameWidth;
	float height = std::max(0.0f, bounds.Height() - 2 * kFrameWidth);
	// The child follows its parent's left, right and top only, so a change of height has to be
	// passed on here.
	if (frame.top != top)
		fText->MoveTo(frame.left, top);
	if (frame.Height() != height)
		fText->ResizeTo(frame.Width(), height);
}

void
BTextControl::FrameResized(float newWidth, float newHeight)
{
	BControl::FrameResized(newWidth, newHeight);
	_LayoutTextView();
	Invalidate();
}

void
BTextControl::GetPreferredSize(float* width, float* height)
{
	if (width != nullptr)
		*width = Bounds().Width();
	// The last pixel is taken off because a view's height is one less than its rows: a line of 13
	// gives 13 + 8 - 1 = 20, which is 21 rows.
	if (height != nullptr)
		*height = fText->LineHeight() + 2 * (kFrameWidth + kTextInsetV) - 1;
}

void
BTextControl::ResizeToPreferred()
{
	BControl::ResizeToPreferred();
	// Fits the field right here, so its height is correct on return whether or not FrameResized()
	// has run.
	_LayoutTextView();
}

void
BTextControl::AttachedToWindow()
{
	BControl::AttachedToWindow();
	_UpdateTextViewLook();
}

void
BTextControl::_UpdateTextViewLook()
{
	rgb_color background = IsEnabled() ? ui_color(B_DOCUMENT_BACKGROUND_COLOR)
		: ControlLook::Shade(B_LIGHTEN_1_TINT);
	rgb_color text = IsEnabled() ? ui_color(B_DOCUMENT_TEXT_COLOR) : LabelColor();
	// The text view paints its margins and derives its selection colour from its view colour, so
	// view and low colour change together. The null font below leaves the font as it is.
	fText->SetViewColor(background);
	fText->SetLowColor(background);
	fText->SetFontAndColor(nullptr, 0, &text);
	fText->Invalidate();
}

void
BTextControl::SetEnabled(bool enabled)
{
	if (enabled == IsEnabled())
		return;
	// The focus is given up first, while the control is still enabled, so that _FocusChanged() can
	// send a change not yet reported.
	if (!enabled && fText->IsFocus())
		fText->MakeFocus(false);
	BControl::SetEnabled(enabled);
	fText->MakeEditable(enabled);
	fText->MakeSelectable(enabled);
	// A field made without B_NAVIGABLE must not gain it by being disabled and enabled again.
	if (fTextNavigable) {
		uint32 flags = fText->Flags();
		fText->SetFlags(enabled ? (flags | B_NAVIGABLE) : (flags & ~uint32(B_NAVIGABLE)));
	}
	_UpdateTextViewLook();
}

void
BTextControl::MakeFocus(bool focused)
{
	// The child takes the focus in the control's place; gained this way, its text becomes
	// selected.
	fText->MakeFocus(focused);
}

void
BTextControl::WindowActivated(bool state)
{
	BControl::WindowActivated(state);
	// The focus colour of the frame depends on the window being active.
	Invalidate();
}

void
BTextControl::MouseDown(BPoint)
{
	// A click on the label puts the caret in the field.
	if (IsEnabled() && !fText->IsFocus())
		fText->MakeFocus(true);
}

void
BTextControl::Draw(BRect)
{
	uint32 flags = IsEnabled() ? uint32(ControlLook::kEnabled) : 0;
	if (fText->IsFocus() && Window() != nullptr && Window()->IsActive())
		flags |= ControlLook::kFocused;
	BRect field = fText->Frame().InsetByCopy(-kFrameWidth, -kFrameWidth);
	ControlLook::DrawSunkenFrame(this, field, flags);

	const char* label = Label();
	if (label == nullptr)
		return;
	std::string shown = label;
	float room = fDivider - 3;
	float width = StringWidth(shown.c_str());
	if (width > room) {
		// Shortened at a character boundary, so the ellipsis says so.
		const char* ellipsis = "\xe2\x80\xa6";
		float ellipsisWidth = StringWidth(ellipsis);
		// Drops one character at a time from the end until the rest and the ellipsis fit. With
		// very little room nothing but the ellipsis is left.
		int32 keep = int32(shown.size());
		while (keep > 0 && StringWidth(shown.c_str(), keep) + ellipsisWidth > room)
			keep = TextBuffer::PreviousBoundary(shown.c_str(), int32(shown.size()), keep);
		shown = shown.substr(0, size_t(keep)) + ellipsis;
		width = StringWidth(shown.c_str());
	}
	float x = 0;
	if (fLabelAlignment == B_ALIGN_RIGHT)
		x = std::max(0.0f, room - width);
	else if (fLabelAlignment == B_ALIGN_CENTER)
		x = std::max(0.0f, std::floor((room - width) / 2));

	font_height metrics;
	GetFontHeight(&metrics);
	// The same inset and rounded ascent as the text view uses for its first line, so label and
	// text share a baseline when their fonts match.
	float baseline = fText->Frame().top + kTextInsetV + std::ceil(metrics.ascent);
	SetHighColor(LabelColor());
	SetLowColor(ViewColor());
	SetDrawingMode(B_OP_OVER);
	DrawString(shown.c_str(), BPoint(x, baseline));
	SetDrawingMode(B_OP_COPY);
}

void
BTextControl::_TextChanged()
{
	// Set for SetText() too, so text set by the program also counts as a change when the focus is
	// next lost.
	fChangedSinceInvoke = true;
	if (fModificationMessage != nullptr)
		Invoke(fModificationMessage);
}

void
BTextControl::_EnterPressed()
{
	// Cleared so that leaving the field after Enter does not send the same text again.
	fChangedSinceInvoke = false;
	Invoke();
}

void
BTextControl::_FocusChanged(bool focused)
{
	Invalidate();
	if (!focused && fChangedSinceInvoke) {
		fChangedSinceInvoke = false;
		if (Message() != nullptr)
			Invoke();
	}
}
