#include <ListItem.h>

#include <Font.h>
#include <InterfaceDefs.h>
#include <String.h>
#include <View.h>
#include <private/interface/ControlLook.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>

namespace {

// Items keep a pointer to the font they were updated with, so that their
// width can be measured later. A list has one font, a program a handful:
// each distinct font is copied here once and lives as long as the process,
// so an item never points at a font that is gone, and a hundred thousand
// items share one copy.
struct InternedFont {
	BFont font;
	font_height height;
};

std::mutex sFontsLock;
std::deque<InternedFont> sFonts;

const InternedFont*
Intern(const BFont* font)
{
	std::lock_guard<std::mutex> lock(sFontsLock);
	for (const InternedFont& known : sFonts) {
		if (known.font == *font)
			return &known;
	}
	InternedFont& added = sFonts.emplace_back();
	added.font = *font;
	font->GetHeight(&added.height);
	return &added;
}

char*
CopyText(const char* text)
{
	return strdup(text != nullptr ? text : "");
}

}

// #pragma mark - BListItem

BListItem::BListItem(uint32 outlineLevel, bool expanded)
	:
	fWidth(0),
	fHeight(0),
	fOutlineLevel(outlineLevel),
	fSelected(false),
	fEnabled(true),
	fExpanded(expanded),
	fWidthPending(false)
{
}

BListItem::~BListItem() = default;

float
BListItem::Width() const
{
	if (fWidthPending) {
		fWidthPending = false;
		fWidth = MeasureWidth();
	}
	return fWidth;
}

void
BListItem::SetWidth(float width)
{
	fWidth = width;
	fWidthPending = false;
}

void
BListItem::SetEnabled(bool on)
{
	fEnabled = on;
}

void
BListItem::Update(BView* owner, const BFont* font)
{
	(void)owner;
	if (font == nullptr)
		return;
	const InternedFont* interned = Intern(font);
	const font_height& height = interned->height;
	SetHeight(std::ceil(height.ascent) + std::ceil(height.descent) + std::ceil(height.leading) + 1);
}

float
BListItem::MeasureWidth() const
{
	return fWidth;
}

// #pragma mark - BStringItem

BStringItem::BStringItem(const char* text, uint32 outlineLevel, bool expanded)
	:
	BListItem(outlineLevel, expanded),
	fText(CopyText(text)),
	fFont(nullptr),
	fBaselineOffset(0),
	fTruncation(B_NO_TRUNCATION)
{
}

BStringItem::~BStringItem()
{
	free(fText);
}

void
BStringItem::SetText(const char* text)
{
	char* copy = CopyText(text);
	if (copy == nullptr)
		return;
	free(fText);
	fText = copy;
	if (fFont != nullptr)
		MarkWidthPending();
}

void
BStringItem::Update(BView* owner, const BFont* font)
{
	(void)owner;
	if (font == nullptr)
		return;
	const InternedFont* interned = Intern(font);
	const font_height& height = interned->height;
	fFont = &interned->font;
	// A line of the font with a row of air above and below, as the rows of
	// BeOS lists had.
	fBaselineOffset = 1 + std::ceil(height.ascent + height.leading / 2);
	SetHeight(std::ceil(height.ascent) + std::ceil(height.descent) + std::ceil(height.leading) + 1);
	MarkWidthPending();
}

float
BStringItem::MeasureWidth() const
{
	if (fFont == nullptr)
		return 0;
	return fFont->StringWidth(fText) + 4;
}

void
BStringItem::DrawItem(BView* owner, BRect frame, bool complete)
{
	if (owner == nullptr)
		return;
	rgb_color background
		= BPrivate::ControlLook::DrawListItemBackground(owner, frame, IsSelected(), complete);

	rgb_color text = ui_color(B_DOCUMENT_TEXT_COLOR);
	if (!IsEnabled())
		text = tint_color(background, B_DISABLED_LABEL_TINT);
	owner->SetHighColor(text);
	owner->SetLowColor(background);
	float baseline = fBaselineOffset;
	if (fFont == nullptr) {
		font_height height;
		owner->GetFontHeight(&height);
		baseline = 1 + std::ceil(height.ascent + height.leading / 2);
	}
	// An outline list hands the item a frame already indented by level.
	const float left = frame.left + 4;
	const float room = frame.right - left - 2;
	if (fTruncation != B_NO_TRUNCATION && room > 0 && owner->StringWidth(fText) > room) {
		BFont font;
		owner->GetFont(&font);
		BString shown(fText);
		font.TruncateString(&shown, fTruncation, room);
		owner->DrawString(shown.String(), BPoint(left, frame.top + baseline));
		return;
	}
	// Otherwise a text wider than the list is clipped by the list's edge.
	owner->DrawString(fText, BPoint(left, frame.top + baseline));
}
