#include <ListItem.h>

#include <Font.h>
#include <InterfaceDefs.h>
#include <String.h>
#include <View.h>
#include <private/interface/ControlLook.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// Items keep the number of the font they were updated with, so that their
// width can be measured and their text placed later. A list has one font,
// a program a handful: each distinct font is copied here once, with what
// an item needs of it, and lives as long as the process, so an item never
// refers to a font that is gone, and a million items share one copy. The
// table is read without its lock: an entry is published whole, once.
struct InternedFont {
	BFont font;
	float baselineOffset;	// from a row's top to its text's baseline
	float rowHeight;
};

constexpr uint16 kMostFonts = 4096;
std::mutex sFontsLock;
std::atomic<const InternedFont*> sFonts[kMostFonts];
uint16 sFontCount = 0;

// The font's number, from 1; 0 when the table is full (the item then
// takes its owner's font as an item not yet updated does).
uint16
Intern(const BFont* font)
{
	std::lock_guard<std::mutex> lock(sFontsLock);
	for (uint16 i = 0; i < sFontCount; i++) {
		if (sFonts[i].load(std::memory_order_relaxed)->font == *font)
			return uint16(i + 1);
	}
	if (sFontCount == kMostFonts)
		return 0;
	InternedFont* added = new InternedFont;
	added->font = *font;
	font_height height;
	font->GetHeight(&height);
	// A line of the font with a row of air above and below, as the rows of
	// BeOS lists had.
	added->baselineOffset = 1 + std::ceil(height.ascent + height.leading / 2);
	added->rowHeight
		= std::ceil(height.ascent) + std::ceil(height.descent) + std::ceil(height.leading) + 1;
	sFonts[sFontCount].store(added, std::memory_order_release);
	return ++sFontCount;
}

const InternedFont*
Interned(uint16 number)
{
	return number == 0 ? nullptr : sFonts[number - 1].load(std::memory_order_acquire);
}

// The truncation modes an item keeps in a byte.
constexpr uint8 kWhole = 0xff;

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
	font_height height;
	font->GetHeight(&height);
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
	fFont(0),
	fTruncation(kWhole)
{
}

void
BStringItem::SetTruncation(uint32 mode)
{
	fTruncation = mode < kWhole ? uint8(mode) : kWhole;
}

uint32
BStringItem::Truncation() const
{
	return fTruncation == kWhole ? B_NO_TRUNCATION : fTruncation;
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
	if (fFont != 0)
		MarkWidthPending();
}

void
BStringItem::Update(BView* owner, const BFont* font)
{
	(void)owner;
	if (font == nullptr)
		return;
	fFont = Intern(font);
	if (const InternedFont* interned = Interned(fFont)) {
		SetHeight(interned->rowHeight);
	} else {
		font_height height;
		font->GetHeight(&height);
		SetHeight(std::ceil(height.ascent) + std::ceil(height.descent)
			+ std::ceil(height.leading) + 1);
	}
	MarkWidthPending();
}

float
BStringItem::MeasureWidth() const
{
	const InternedFont* interned = Interned(fFont);
	if (interned == nullptr)
		return 0;
	return interned->font.StringWidth(fText) + 4;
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
	float baseline;
	if (const InternedFont* interned = Interned(fFont)) {
		baseline = interned->baselineOffset;
	} else {
		font_height height;
		owner->GetFontHeight(&height);
		baseline = 1 + std::ceil(height.ascent + height.leading / 2);
	}
	// An outline list hands the item a frame already indented by level.
	const float left = frame.left + 4;
	const float room = frame.right - left - 2;
	if (fTruncation != kWhole && room > 0 && owner->StringWidth(fText) > room) {
		BFont font;
		owner->GetFont(&font);
		BString shown(fText);
		font.TruncateString(&shown, Truncation(), room);
		owner->DrawString(shown.String(), BPoint(left, frame.top + baseline));
		return;
	}
	// Otherwise a text wider than the list is clipped by the list's edge.
	owner->DrawString(fText, BPoint(left, frame.top + baseline));
}
