#pragma once

// BListItem: one row of a BListView. The item keeps what the list needs to
// lay it out and draw it: its height and width, whether it is selected or
// enabled, and its outline level and whether it shows its subitems (read
// by BOutlineListView, which sets the level of an item added under
// another; a plain list ignores both, and indents nothing). A list view owns none of its items; whoever
// adds an item deletes it once it has been taken out of the list.
//
// BStringItem: an item that shows one line of text. Its height follows the
// list's font (the list calls Update() when the item joins a list that is in
// a window, and again when the list is attached). Its width is measured only
// when someone asks for it, because measuring text is far dearer than
// holding it and a list may hold a hundred thousand paths.
//
// Threads: an item belongs to its list's window; use it with that window
// locked (or, before the list is in a window, from the thread that made it).

#include <Font.h>
#include <Rect.h>
#include <SupportDefs.h>

class BView;

class BListItem {
public:
	explicit BListItem(uint32 outlineLevel = 0, bool expanded = true);
	virtual ~BListItem();

	// Height() as a BRect height: the item's frame is Height() + 1 rows.
	float Height() const { return fHeight; }
	float Width() const;
	bool IsSelected() const { return fSelected; }
	// Select() and Deselect() only change the flag; a list view that holds
	// the item learns of it through its own Select() and Deselect().
	void Select() { fSelected = true; }
	void Deselect() { fSelected = false; }

	virtual void SetEnabled(bool on);
	bool IsEnabled() const { return fEnabled; }

	void SetHeight(float height) { fHeight = height; }
	void SetWidth(float width);

	bool IsExpanded() const { return fExpanded; }
	void SetExpanded(bool expanded) { fExpanded = expanded; }
	uint32 OutlineLevel() const { return fOutlineLevel; }

	// Draws the item in its frame, in the owner's coordinates, with the
	// owner's drawing state. With complete, the background under an
	// unselected item must be painted too (it was not erased).
	virtual void DrawItem(BView* owner, BRect frame, bool complete = false) = 0;
	// Takes the owner's font; the default sets the height to one line of it.
	virtual void Update(BView* owner, const BFont* font);

protected:
	// For items whose width is dear to measure: Width() calls
	// MeasureWidth() the first time it is asked after MarkWidthPending().
	void MarkWidthPending() { fWidthPending = true; }
	virtual float MeasureWidth() const;

private:
	friend class BOutlineListView;
	void SetOutlineLevel(uint32 level) { fOutlineLevel = level; }

	mutable float fWidth;
	float fHeight;
	uint32 fOutlineLevel;
	bool fSelected;
	bool fEnabled;
	bool fExpanded;
	mutable bool fWidthPending;
};

class BStringItem : public BListItem {
public:
	explicit BStringItem(const char* text, uint32 outlineLevel = 0, bool expanded = true);
	~BStringItem() override;

	void DrawItem(BView* owner, BRect frame, bool complete = false) override;
	virtual void SetText(const char* text);
	// Never null: an item made with a null text holds "".
	const char* Text() const { return fText; }
	void Update(BView* owner, const BFont* font) override;

	// Beyond R5: a text wider than its row is drawn shortened as the
	// font's TruncateString() does (B_TRUNCATE_MIDDLE keeps a path's
	// folder start and its file name); B_NO_TRUNCATION, the default, lets
	// the list's edge cut it. Text() stays whole.
	void SetTruncation(uint32 mode);
	uint32 Truncation() const;

protected:
	float MeasureWidth() const override;

private:
	// A list may hold a million items: the font and the truncation are
	// kept as small numbers, which with the text's pointer fit where an
	// item's base leaves off.
	char* fText;
	uint16 fFont;		// the interned font it was updated with, from 1; 0 before
	uint8 fTruncation;	// a truncation mode, or kWhole
};
