#pragma once

// BTabView and BTab: pages stacked in a box, one shown at a time, chosen
// by the tabs along the box's top, drawn as BeOS R5 drew them: slanted
// grey tabs, the selected one in front and open into the box below it.
//
// Each page is a view; AddTab() puts it in the container view (the inside
// of the box, ContainerView()) and makes a BTab for it when none is
// given. A tab's label is its view's name. Only the selected page is
// shown: the others stay in the container, hidden, so that they neither
// draw nor take input but can still be found by name. A click on a tab
// selects it; with the focus, the left and right arrows select the
// neighbouring tab (the focus mark follows) and Space or Enter the one
// with the focus mark.
//
// Tab widths: B_WIDTH_AS_USUAL gives every tab the usual width (wider
// only when its label needs it), B_WIDTH_FROM_WIDEST every tab the width
// of the widest label, B_WIDTH_FROM_LABEL each tab its own label's width.
// When the tabs would be wider than the view they are narrowed evenly,
// never below what each label needs, so a label is cut only when it
// cannot fit at all.
//
// Ownership: the tab view owns its tabs; the pages are views of the tree,
// deleted with it. RemoveTab() hands the tab back with its view, which
// the tab then owns.
//
// Threads: like every view, with the window locked.

#include <View.h>

#include <vector>

namespace BPrivate {
class TabPageContainer;
}

class BTabView;

enum tab_position {
	B_TAB_FIRST = 999,
	B_TAB_FRONT,
	B_TAB_ANY
};

class BTab {
public:
	explicit BTab(BView* view = nullptr);
	// Deletes the view when it is in no view tree.
	virtual ~BTab();

	BTab(const BTab&) = delete;
	BTab& operator=(const BTab&) = delete;

	// The label is the view's name ("" without a view).
	const char* Label() const;
	virtual void SetLabel(const char* label);

	bool IsSelected() const;
	// Shows the view in the owner (the container view) / hides it.
	virtual void Select(BView* owner);
	virtual void Deselect();

	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const;

	void MakeFocus(bool focused = true);
	bool IsFocus() const;

	// The old view, if any, is deleted unless it is in a view tree.
	virtual void SetView(BView* view);
	BView* View() const;

	virtual void DrawFocusMark(BView* owner, BRect frame);
	virtual void DrawLabel(BView* owner, BRect frame);
	virtual void DrawTab(BView* owner, BRect frame, tab_position position, bool full = true);

private:
	friend class BTabView;

	BView* fView;
	BTabView* fTabView;
	bool fSelected;
	bool fEnabled;
	bool fFocus;
	bool fHidden; // the view is hidden by this tab (Deselect)
};

class BTabView : public BView {
public:
	BTabView(BRect frame, const char* name, button_width width = B_WIDTH_AS_USUAL,
		uint32 resizingMode = B_FOLLOW_ALL,
		uint32 flags = B_FULL_UPDATE_ON_RESIZE | B_WILL_DRAW | B_NAVIGABLE_JUMP | B_FRAME_EVENTS
			| B_NAVIGABLE);
	~BTabView() override;

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void MakeFocus(bool focused = true) override;
	void WindowActivated(bool active) override;
	void FrameResized(float width, float height) override;
	void GetPreferredSize(float* width, float* height) override;

	// Shows page `index` and hides the one shown before; an index out of
	// range is ignored. The focus, if it was on the old page, leaves it.
	virtual void Select(int32 index);
	int32 Selection() const;

	virtual void SetFocusTab(int32 index, bool focused);
	int32 FocusTab() const;

	// Draws the tabs and returns the selected tab's frame; DrawBox()
	// draws the box around the pages, open under that frame.
	virtual BRect DrawTabs();
	virtual void DrawBox(BRect selectedTabFrame);
	virtual BRect TabFrame(int32 index) const;

	virtual void AddTab(BView* target, BTab* tab = nullptr);
	virtual BTab* RemoveTab(int32 index);
	virtual BTab* TabAt(int32 index) const;

	virtual void SetTabWidth(button_width width);
	button_width TabWidth() const;
	virtual void SetTabHeight(float height);
	// The height of the tabs: what layout code subtracts to fit its pages
	// into the box. It follows the view's font.
	float TabHeight() const;

	BView* ContainerView() const;
	int32 CountTabs() const;
	BView* ViewForTab(int32 index) const;

private:
	friend class BTab;
	friend class BPrivate::TabPageContainer;

	void _LayoutContainer();
	void _FitPages();
	std::vector<float> _TabWidths() const;
	void _InvalidateTabs();

	std::vector<BTab*> fTabs;
	BView* fContainer;
	// The container's size the pages were last fitted to: a page grows and
	// shrinks with the container, whatever its own resizing mode.
	float fPagesWidth;
	float fPagesHeight;
	button_width fTabWidthSetting;
	float fTabHeight;
	int32 fSelection;
	int32 fFocus;
};
