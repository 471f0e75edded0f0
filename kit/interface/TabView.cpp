/*
 * Shows one of several pages at a time under a row of tabs. A BTab pairs a page with its state,
 * and BTabView holds the tabs in order and keeps their pages in one container view, where the page
 * of a deselected tab stays hidden. Mouse and keyboard both end in Select(), which hides the old
 * page, shows the new one and repaints the strip of tabs. Tab positions are never stored:
 * TabFrame() computes them from labels, font and view width for drawing and hit testing alike.
 */
#include <TabView.h>

#include <String.h>
#include <Window.h>
#include <private/accessibility/Accessibility.h>
#include <private/interface/ControlLook.h>

#include <algorithm>
#include <cmath>

namespace {

// R5's proportions: the first tab a little in from the left, tabs with
// slanted sides, the usual tab 100 pixels wide.
constexpr float kTabOffset = 6;
// DrawTab() slopes the sides by this much, and the label's room is measured from it; kMinLabelPad
// is one pixel more, so that a tab at its narrowest still shows its whole label.
constexpr float kSlant = 4;
constexpr float kUsualWidth = 100;
constexpr float kLabelPad = 10;   // each side of a label, when there is room
constexpr float kMinLabelPad = 5; // each side, when tabs must be narrowed
constexpr float kTabExtra = 8;    // the tab height over the font's
constexpr float kUnselectedDrop = 2;
// The container sits inside the box's bevel.
constexpr float kContainerInset = 3;

float
FontHeightOf(const BView* view)
{
	font_height height;
	view->GetFontHeight(&height);
	return std::ceil(height.ascent + height.descent + height.leading);
}

rgb_color
Face()
{
	return ui_color(B_PANEL_BACKGROUND_COLOR);
}

}

// #pragma mark - BTab

BTab::BTab(BView* view)
	:
	fView(view),
	fTabView(nullptr),
	fSelected(false),
	fEnabled(true),
	fFocus(false),
	fHidden(false)
{
}

// A view with a parent or a window belongs to that tree and is deleted with it. Only a view in
// neither is left for the tab to delete.
BTab::~BTab()
{
	if (fView != nullptr && fView->Parent() == nullptr && fView->Window() == nullptr)
		delete fView;
}

const char*
BTab::Label() const
{
	return fView != nullptr && fView->Name() != nullptr ? fView->Name() : "";
}

// The label is the page's name, with no copy in the tab, so a tab without a view cannot hold one.
// Since a new label can change the widths, the whole row is redrawn.
void
BTab::SetLabel(const char* label)
{
	if (fView == nullptr)
		return;
	fView->SetName(label);
	if (fTabView != nullptr)
		fTabView->_InvalidateTabs();
}

bool
BTab::IsSelected() const
{
	return fSelected;
}

void
BTab::Select(BView* owner)
{
	fSelected = true;
	if (fView == nullptr)
		return;
	// A page already in a window is left where it is.
	if (owner != nullptr && fView->Parent() != owner && fView->Window() == nullptr)
		owner->AddChild(fView);
	// BView counts Hide() calls, and each needs its own Show(). fHidden records whether this tab
	// has one outstanding, so that repeated calls to Select() or Deselect() do not unbalance the
	// count or undo a Hide() made by the program.
	if (fHidden) {
		fView->Show();
		fHidden = false;
	}
}

void
BTab::Deselect()
{
	fSelected = false;
	if (fView != nullptr && !fHidden) {
		fView->Hide();
		fHidden = true;
	}
}

void
BTab::SetEnabled(bool enabled)
{
	fEnabled = enabled;
	if (fTabView != nullptr)
		fTabView->_InvalidateTabs();
}

bool
BTab::IsEnabled() const
{
	return fEnabled;
}

void
BTab::MakeFocus(bool focused)
{
	fFocus = focused;
	if (fTabView != nullptr)
		fTabView->_InvalidateTabs();
}

bool
BTab::IsFocus() const
{
	return fFocus;
}

void
BTab::SetView(BView* view)
{
	if (view == fView)
		return;
	BView* old = fView;
	// The old view gets back the Show() it is owed before the tab lets go of it, and fHidden
	// starts clean for the new one.
	if (old != nullptr && fHidden) {
		old->Show();
		fHidden = false;
	}
	fView = view;
	if (old != nullptr && old->Parent() == nullptr && old->Window() == nullptr)
		delete old;
}

BView*
BTab::View() const
{
	return fView;
}

void
BTab::DrawFocusMark(BView* owner, BRect frame)
{
	BFont font;
	owner->GetFont(&font);
	// The same limit and, below, the same baseline formula as in DrawLabel(), so the line sits two
	// pixels under the words. Change both together.
	float width = std::min(font.StringWidth(Label()), frame.Width() + 1 - 2 * (kSlant + 1));
	float left = std::floor(frame.left + (frame.Width() - width) / 2);
	font_height height;
	font.GetHeight(&height);
	float baseline = std::floor(frame.top + (frame.Height() - height.ascent - height.descent) / 2
		+ height.ascent + 0.5f);
	BPrivate::ControlLook::DrawFocusLine(owner, BPoint(left, baseline + 2),
		BPoint(left + width - 1, baseline + 2));
}

void
BTab::DrawLabel(BView* owner, BRect frame)
{
	BFont font;
	owner->GetFont(&font);
	// The narrowest tab keeps kMinLabelPad each side, of which the slant
	// takes kSlant: the label may use all the rest but a pixel each side.
	BString label(Label());
	// A label 60 wide in a tab narrowed to 70 pixels gets 70 - 2 * 5 = 60, just enough to stay
	// whole.
	font.TruncateString(&label, B_TRUNCATE_END, frame.Width() + 1 - 2 * (kSlant + 1));
	float width = font.StringWidth(label.String());
	font_height height;
	font.GetHeight(&height);
	float baseline = std::floor(frame.top + (frame.Height() - height.ascent - height.descent) / 2
		+ height.ascent + 0.5f);
	bool enabled = fEnabled;
	owner->SetLowColor(Face());
	owner->SetHighColor(enabled ? ui_color(B_PANEL_TEXT_COLOR)
		: tint_color(Face(), B_DISABLED_LABEL_TINT));
	owner->DrawString(label.String(), BPoint(std::floor(frame.left + (frame.Width() - width) / 2),
		baseline));
}

void
BTab::DrawTab(BView* owner, BRect frame, tab_position position, bool full)
{
	// position says whether this is the front (selected) tab: it stands
	// taller and opens into the box; the others sit a little lower,
	// behind the box's top edge.
	bool front = position == B_TAB_FRONT;
	float top = frame.top + (front ? 0 : kUnselectedDrop);
	float bottom = frame.bottom;
	BRect body(frame.left + kSlant, top, frame.right - kSlant, bottom);

	owner->SetDrawingMode(B_OP_COPY);
	owner->SetHighColor(Face());
	// The faces go down first, the middle and then a triangle for each slanted side, because the
	// edge lines must lie on top of them.
	owner->FillRect(body);
	owner->FillTriangle(BPoint(frame.left, bottom), BPoint(frame.left + kSlant, top),
		BPoint(frame.left + kSlant, bottom));
	owner->FillTriangle(BPoint(frame.right, bottom), BPoint(frame.right - kSlant, top),
		BPoint(frame.right - kSlant, bottom));

	rgb_color shine = ui_color(B_SHINE_COLOR);
	rgb_color shadow = tint_color(Face(), B_DARKEN_2_TINT);
	rgb_color outline = tint_color(Face(), B_DARKEN_4_TINT);
	// The argument is the most lines the array may take; raise it when adding a line.
	owner->BeginLineArray(5);
	owner->AddLine(BPoint(frame.left, bottom), BPoint(frame.left + kSlant, top), shine);
	owner->AddLine(BPoint(frame.left + kSlant, top), BPoint(frame.right - kSlant, top), shine);
	owner->AddLine(BPoint(frame.right - kSlant, top), BPoint(frame.right, bottom), outline);
	owner->AddLine(BPoint(frame.right - kSlant - 1, top + 1), BPoint(frame.right - 1, bottom),
		shadow);
	owner->AddLine(BPoint(frame.left + 1, bottom), BPoint(frame.left + kSlant + 1, top + 1), shine);
	owner->EndLineArray();

	if (full)
		DrawLabel(owner, BRect(frame.left, top, frame.right, bottom));
}

// #pragma mark - BTabView

// The view that holds the pages: it keeps them filling it as it grows and
// shrinks with the tab view.
class BPrivate::TabPageContainer : public BView {
public:
	// B_FOLLOW_ALL makes the container grow with the tab view, and without B_FRAME_EVENTS
	// FrameResized() would not be called and the pages would keep their old size.
	TabPageContainer(BRect frame, BTabView* owner)
		:
		BView(frame, "view container", B_FOLLOW_ALL, B_FRAME_EVENTS),
		fOwner(owner)
	{
	}

	void FrameResized(float width, float height) override
	{
		BView::FrameResized(width, height);
		fOwner->_FitPages();
	}

private:
	BTabView* fOwner;
};

BTabView::BTabView(BRect frame, const char* name, button_width width, uint32 resizingMode,
	uint32 flags)
	:
	BView(frame, name, resizingMode, flags),
	fContainer(nullptr),
	fTabWidthSetting(width),
	fTabHeight(0),
	fSelection(0),
	fFocus(-1)
{
	// Must be known before the container is made, since its top edge is computed from it.
	fTabHeight = FontHeightOf(this) + kTabExtra;
	SetViewColor(Face());
	SetLowColor(Face());
	BRect bounds = Bounds();
	fContainer = new BPrivate::TabPageContainer(BRect(kContainerInset,
		fTabHeight + kContainerInset, bounds.right - kContainerInset,
		bounds.bottom - kContainerInset), this);
	fContainer->SetViewColor(Face());
	AddChild(fContainer);
	// The size that _FitPages() compares with at the next resize.
	fPagesWidth = fContainer->Bounds().Width();
	fPagesHeight = fContainer->Bounds().Height();
}

BTabView::~BTabView()
{
	// The pages are in the container and go with the view tree; each
	// tab deletes only a view that is in no tree.
	for (BTab* tab : fTabs)
		delete tab;
	fTabs.clear();
}

void
BTabView::AttachedToWindow()
{
	BView::AttachedToWindow();
	if (Parent() != nullptr) {
		SetViewColor(Parent()->ViewColor());
		SetLowColor(Parent()->ViewColor());
	}
	// Brings up the current page if its tab has not been marked as selected yet.
	if (TabAt(fSelection) != nullptr && !TabAt(fSelection)->IsSelected())
		TabAt(fSelection)->Select(fContainer);
}

void
BTabView::Draw(BRect)
{
	// DrawTabs() runs first and returns the front tab's frame, which tells DrawBox() where to
	// leave the top edge open.
	DrawBox(DrawTabs());
}

BRect
BTabView::DrawTabs()
{
	// Behind first, the front tab last so that its sides lie on top.
	for (int32 i = 0; i < CountTabs(); i++) {
		if (i == fSelection)
			continue;
		fTabs[i]->DrawTab(this, TabFrame(i), i == 0 ? B_TAB_FIRST : B_TAB_ANY, true);
	}
	// Stays an invalid rectangle when there are no tabs, and DrawBox() then draws its top edge
	// unbroken.
	BRect selected;
	if (TabAt(fSelection) != nullptr) {
		selected = TabFrame(fSelection);
		fTabs[fSelection]->DrawTab(this, selected, B_TAB_FRONT, true);
	}
	if (IsFocus() && Window() != nullptr && Window()->IsActive() && TabAt(fFocus) != nullptr) {
		BRect frame = TabFrame(fFocus);
		// DrawTab() lowers unselected tabs by the same amount, so the mark follows the label down.
		if (fFocus != fSelection)
			frame.top += kUnselectedDrop;
		fTabs[fFocus]->DrawFocusMark(this, frame);
	}
	return selected;
}

void
BTabView::DrawBox(BRect selectedTabFrame)
{
	BRect bounds = Bounds();
	BRect box(bounds.left, fTabHeight, bounds.right, bounds.bottom);
	rgb_color shine = ui_color(B_SHINE_COLOR);
	rgb_color shadow = tint_color(Face(), B_DARKEN_2_TINT);
	rgb_color outline = tint_color(Face(), B_DARKEN_4_TINT);

	SetHighColor(Face());
	// Clears the strip between the box's top edge and the container, where the front tab opens
	// into the box.
	FillRect(BRect(box.left + 1, box.top + 1, box.right - 2, box.top + kContainerInset - 1));

	BeginLineArray(8);
	if (selectedTabFrame.IsValid()) {
		// The box's top edge stops under the front tab, which opens into it.
		if (selectedTabFrame.left > box.left)
			AddLine(box.LeftTop(), BPoint(selectedTabFrame.left, box.top), shine);
		if (selectedTabFrame.right < box.right - 1)
			AddLine(BPoint(selectedTabFrame.right, box.top), BPoint(box.right - 1, box.top), shine);
	} else {
		AddLine(box.LeftTop(), BPoint(box.right - 1, box.top), shine);
	}
	AddLine(box.LeftTop(), box.LeftBottom(), shine);
	AddLine(BPoint(box.right, box.top), box.RightBottom(), outline);
	AddLine(BPoint(box.right - 1, box.top + 1), BPoint(box.right - 1, box.bottom - 1), shadow);
	AddLine(box.LeftBottom(), box.RightBottom(), outline);
	AddLine(BPoint(box.left + 1, box.bottom - 1), BPoint(box.right - 1, box.bottom - 1), shadow);
	EndLineArray();
}

// Tabs stand side by side from x = 6: with two of 100 pixels, the second runs from 106 to 205. The
// bottom is fTabHeight itself, the row of the box's top edge, so the tabs and the box share it.
BRect
BTabView::TabFrame(int32 index) const
{
	if (index < 0 || index >= CountTabs())
		return BRect();
	std::vector<float> widths = _TabWidths();
	float left = kTabOffset;
	for (int32 i = 0; i < index; i++)
		left += widths[i];
	return BRect(left, 0, left + widths[index] - 1, fTabHeight);
}

std::vector<float>
BTabView::_TabWidths() const
{
	BFont font;
	GetFont(&font);
	int32 count = CountTabs();
	std::vector<float> labels(count), widths(count), least(count);
	float widest = 0;
	for (int32 i = 0; i < count; i++) {
		labels[i] = std::ceil(font.StringWidth(fTabs[i]->Label()));
		widest = std::max(widest, labels[i]);
	}
	for (int32 i = 0; i < count; i++) {
		switch (fTabWidthSetting) {
			case B_WIDTH_FROM_WIDEST:
				// Both numbers are the same for every tab, so the tabs shrink in step below and
				// stay equally wide.
				widths[i] = widest + 2 * kLabelPad;
				least[i] = widest + 2 * kMinLabelPad;
				break;
			case B_WIDTH_FROM_LABEL:
				widths[i] = labels[i] + 2 * kLabelPad;
				least[i] = labels[i] + 2 * kMinLabelPad;
				break;
			case B_WIDTH_AS_USUAL:
			default:
				// A label of 90 pixels needs 110 and goes past the usual width; one of 50 gets
				// 100.
				widths[i] = std::max(kUsualWidth, labels[i] + 2 * kLabelPad);
				least[i] = labels[i] + 2 * kMinLabelPad;
				break;
		}
	}

	// Too wide for the view: take the same amount off every tab (a tab
	// that reaches what its label needs gives no more) until they fit.
	float available = Bounds().Width() + 1 - kTabOffset - 1;
	auto total = [&] {
		float sum = 0;
		for (float width : widths)
			sum += width;
		return sum;
	};
	// Three tabs of 100 in a view 251 pixels wide have 244 available. Each pass takes a pixel off
	// every tab that can spare one, so after 18 passes they need 246 and after 19 they fit with
	// 243, at 81 each.
	while (total() > available) {
		bool shrunk = false;
		for (int32 i = 0; i < count; i++) {
			if (widths[i] > least[i]) {
				widths[i] -= 1;
				shrunk = true;
			}
		}
		// Every tab is at its least width. Without this the loop would not end; the row then runs
		// past the view's right edge.
		if (!shrunk)
			break;
	}
	return widths;
}

void
BTabView::MouseDown(BPoint where)
{
	if (where.y > fTabHeight)
		return;
	for (int32 i = 0; i < CountTabs(); i++) {
		// A click on a disabled tab does nothing. Select() does not look at the enabled state, so
		// the check belongs here and in KeyDown().
		if (TabFrame(i).Contains(where) && fTabs[i]->IsEnabled()) {
			Select(i);
			return;
		}
	}
}

void
BTabView::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes < 1 || CountTabs() == 0) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	switch (uint8(bytes[0])) {
		case B_LEFT_ARROW:
		case B_RIGHT_ARROW: {
			int32 step = uint8(bytes[0]) == B_LEFT_ARROW ? -1 : 1;
			// Without a focused tab, the arrows start from the selected one.
			int32 from = fFocus >= 0 ? fFocus : fSelection;
			// Disabled tabs are stepped over and the search stops at either end without wrapping:
			// with tab 2 disabled, the right arrow goes from 1 to 3, and from the last tab
			// nowhere.
			for (int32 index = from + step; index >= 0 && index < CountTabs(); index += step) {
				if (fTabs[index]->IsEnabled()) {
					Select(index);
					break;
				}
			}
			return;
		}
		case B_SPACE:
		case B_ENTER:
			if (fFocus >= 0)
				Select(fFocus);
			return;
		default:
			BView::KeyDown(bytes, numBytes);
			return;
	}
}

void
BTabView::MakeFocus(bool focused)
{
	// Comes first because DrawTabs() asks IsFocus() whether to draw the mark.
	BView::MakeFocus(focused);
	if (focused && fFocus < 0)
		SetFocusTab(fSelection, true);
	_InvalidateTabs();
}

void
BTabView::WindowActivated(bool active)
{
	BView::WindowActivated(active);
	// The mark shows only in the active window, so it must appear or vanish now.
	if (IsFocus())
		_InvalidateTabs();
}

void
BTabView::FrameResized(float width, float height)
{
	BView::FrameResized(width, height);
	// The tab widths depend on the view's width, so a resize can move every tab.
	Invalidate();
}

void
BTabView::_FitPages()
{
	// Each tab's view fills the container as it did, as on BeOS, where a
	// page follows the tab view that holds it.
	const float dw = fContainer->Bounds().Width() - fPagesWidth;
	const float dh = fContainer->Bounds().Height() - fPagesHeight;
	// The new size is recorded before anything else, so the next call measures only what changes
	// after this one.
	fPagesWidth += dw;
	fPagesHeight += dh;
	if (dw == 0 && dh == 0)
		return;
	for (BTab* tab : fTabs) {
		// Pages are resized by the difference, not to the container's size, so each keeps its own
		// margin: when the container goes from 200 to 230, a page of 180 becomes 210. Hidden pages
		// are resized too and are ready when shown.
		if (BView* view = tab->View())
			view->ResizeBy(dw, dh);
	}
}

void
BTabView::GetPreferredSize(float* width, float* height)
{
	float tabs = kTabOffset;
	for (float tab : _TabWidths())
		tabs += tab;
	if (width != nullptr)
		*width = std::max(Bounds().Width(), tabs + kTabOffset);
	if (height != nullptr)
		*height = std::max(Bounds().Height(), fTabHeight + 2 * kContainerInset + 10);
}

void
BTabView::Select(int32 index)
{
	if (index < 0 || index >= CountTabs())
		return;
	// Selecting the current tab again only moves the focus to it: no page changes and no selection
	// change is announced.
	if (index == fSelection && fTabs[index]->IsSelected()) {
		SetFocusTab(index, true);
		return;
	}
	BTab* old = TabAt(fSelection);
	if (old != nullptr && old != fTabs[index]) {
		// The keyboard must not stay on a page nobody can see.
		BView* focus = Window() != nullptr ? Window()->CurrentFocus() : nullptr;
		// Walks up from the focused view to see whether it lies in the old page. This has to come
		// before Deselect() hides that page.
		for (BView* view = focus; view != nullptr; view = view->Parent()) {
			if (view == old->View()) {
				focus->MakeFocus(false);
				break;
			}
		}
		old->Deselect();
	}
	fSelection = index;
	fTabs[index]->Select(fContainer);
	SetFocusTab(index, true);
	// Sent once fSelection and both tabs are up to date, so Selection() already gives the new
	// index.
	BPrivate::accessibility::ViewChanged(this, BPrivate::accessibility::kSelectionChanged);
	Invalidate(BRect(Bounds().left, 0, Bounds().right, fTabHeight + kContainerInset));
}

int32
BTabView::Selection() const
{
	return fSelection;
}

void
BTabView::SetFocusTab(int32 index, bool focused)
{
	if (index < 0 || index >= CountTabs())
		return;
	// The old flag is cleared before a new one is set, so no two tabs carry it. The flags are
	// written directly, not through BTab::MakeFocus(), which would invalidate the row for each
	// tab.
	if (TabAt(fFocus) != nullptr)
		fTabs[fFocus]->fFocus = false;
	if (focused) {
		fFocus = index;
		fTabs[index]->fFocus = true;
	} else if (fFocus == index) {
		fFocus = -1;
	}
	_InvalidateTabs();
}

int32
BTabView::FocusTab() const
{
	return fFocus;
}

void
BTabView::AddTab(BView* target, BTab* tab)
{
	// A page must come from one of the two arguments; the code below uses tab->View() without
	// checking it again.
	if (target == nullptr && (tab == nullptr || tab->View() == nullptr))
		return;
	if (tab == nullptr)
		tab = new BTab(target);
	else if (target != nullptr)
		tab->SetView(target);
	tab->fTabView = this;
	// From here the tab belongs to this view, which deletes it in its destructor unless
	// RemoveTab() gives it back.
	fTabs.push_back(tab);
	int32 index = CountTabs() - 1;

	BView* view = tab->View();
	if (view->Parent() == nullptr && view->Window() == nullptr)
		fContainer->AddChild(view);
	// fSelection starts at 0, so the first tab added comes to the front at once and later ones are
	// hidden until selected.
	if (index == fSelection)
		tab->Select(fContainer);
	else
		tab->Deselect();
	_InvalidateTabs();
}

// Takes the tab and its page out and gives both to the caller. The page then has no parent and no
// window, so deleting the returned tab deletes the page as well.
BTab*
BTabView::RemoveTab(int32 index)
{
	if (index < 0 || index >= CountTabs())
		return nullptr;
	BTab* tab = fTabs[index];
	bool wasSelected = index == fSelection;
	if (wasSelected)
		tab->Deselect();
	fTabs.erase(fTabs.begin() + index);
	// Keeps the index within the shorter list; when the last tab goes, it becomes -1, no focus.
	if (fFocus >= CountTabs())
		fFocus = CountTabs() - 1;
	if (BView* view = tab->View()) {
		// The page leaves with its Hide() undone, or it would stay invisible wherever the caller
		// puts it next.
		if (tab->fHidden) {
			view->Show();
			tab->fHidden = false;
		}
		view->RemoveSelf();
	}
	tab->fTabView = nullptr;
	tab->fSelected = false;
	tab->fFocus = false;

	// Removing tab 0 while 2 is selected makes the selection 1, still the same tab. Removing the
	// selected tab keeps the index, which now names the next tab, or steps back if it was the
	// last. With no tabs left it rests at 0.
	if (fSelection > index || (wasSelected && fSelection >= CountTabs()))
		fSelection = std::max(int32(0), fSelection - 1);
	if (wasSelected && TabAt(fSelection) != nullptr)
		fTabs[fSelection]->Select(fContainer);
	Invalidate();
	return tab;
}

BTab*
BTabView::TabAt(int32 index) const
{
	if (index < 0 || index >= CountTabs())
		return nullptr;
	return fTabs[index];
}

void
BTabView::SetTabWidth(button_width width)
{
	fTabWidthSetting = width;
	_InvalidateTabs();
}

button_width
BTabView::TabWidth() const
{
	return fTabWidthSetting;
}

void
BTabView::SetTabHeight(float height)
{
	if (height <= 0 || height == fTabHeight)
		return;
	fTabHeight = height;
	// The container starts below the tabs, so it has to move and change height with them.
	_LayoutContainer();
	Invalidate();
}

float
BTabView::TabHeight() const
{
	return fTabHeight;
}

BView*
BTabView::ContainerView() const
{
	return fContainer;
}

int32
BTabView::CountTabs() const
{
	return int32(fTabs.size());
}

BView*
BTabView::ViewForTab(int32 index) const
{
	BTab* tab = TabAt(index);
	return tab != nullptr ? tab->View() : nullptr;
}

void
BTabView::_LayoutContainer()
{
	BRect bounds = Bounds();
	fContainer->MoveTo(kContainerInset, fTabHeight + kContainerInset);
	// Gives the same rectangle as the constructor: a view of Width() 299 leaves 293, three pixels
	// in from each side. A change of size reaches the pages through the container's
	// FrameResized().
	fContainer->ResizeTo(bounds.Width() - 2 * kContainerInset,
		bounds.Height() - fTabHeight - 2 * kContainerInset);
}

void
BTabView::_InvalidateTabs()
{
	// The strip goes kContainerInset below the tabs, because the opening under the front tab moves
	// with the selection.
	if (Window() != nullptr)
		Invalidate(BRect(Bounds().left, 0, Bounds().right, fTabHeight + kContainerInset));
}
