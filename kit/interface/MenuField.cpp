#include <MenuField.h>

#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <private/interface/ControlLook.h>
#include <private/interface/MenuPrivate.h>
#include <String.h>
#include <Window.h>

#include <algorithm>

using namespace BPrivate::menu;

namespace {

// The box: its label's left inset, the room of the pop-up arrow mark at
// its right, and its height over the font's.
constexpr float kBoxLabelLeft = 7;
constexpr float kMarkerSpace = 20;
constexpr float kBoxExtra = 5;
constexpr float kBoxTop = 1;

}

namespace BPrivate {

// The box of a menu field: a bar of one item, whose submenu is the
// field's menu, laid out so that the item covers the whole box.
class MenuFieldBar : public BMenuBar {
public:
	MenuFieldBar(BRect frame, bool fixedSize)
		:
		BMenuBar(frame, "_mc_mb_", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_ITEMS_IN_ROW, !fixedSize)
	{
	}

	void _LayoutItems() override
	{
		BFont font;
		GetFont(&font);
		float height = FontHeight(font) + kBoxExtra;
		float width = Bounds().Width();
		if (BMenuItem* item = ItemAt(0)) {
			if (fResizeToFit) {
				float label = std::ceil(font.StringWidth(item->Label()));
				width = kBoxLabelLeft + label + kMarkerSpace;
			}
			// The shadow is the last column and row; the item is the box.
			_SetFrameOf(item, BRect(0, 0, width - 1, height - 1));
		}
		fLayoutWidth = width;
		fLayoutHeight = height;
		fLayoutValid = true;
	}

	// The width of the box with the widest label the menu can show.
	float WidestWidth()
	{
		BFont font;
		GetFont(&font);
		float widest = 0;
		BMenuItem* item = ItemAt(0);
		if (item != nullptr)
			widest = font.StringWidth(item->Label());
		BMenu* menu = item != nullptr ? item->Submenu() : nullptr;
		if (menu != nullptr && menu->IsLabelFromMarked()) {
			for (int32 i = 0; i < menu->CountItems(); i++)
				widest = std::max(widest, font.StringWidth(menu->ItemAt(i)->Label()));
		}
		return kBoxLabelLeft + std::ceil(widest) + kMarkerSpace;
	}

	void Draw(BRect) override
	{
		if (!fLayoutValid)
			_LayoutItems();
		BMenuItem* item = ItemAt(0);
		BRect bounds = Bounds();
		BRect box = item != nullptr ? item->Frame() : bounds;
		box.right = std::min(box.right, bounds.right - 1);
		box.bottom = std::min(box.bottom, bounds.bottom - 1);
		bool enabled = IsEnabled();
		bool open = _Selected() == 0;

		rgb_color panel = Parent() != nullptr ? Parent()->ViewColor() : Background();
		SetHighColor(panel);
		FillRect(bounds);

		rgb_color face = open ? SelectedBackground() : Background();
		SetHighColor(face);
		FillRect(box.InsetByCopy(1, 1));
		// A raised box: outline, a white bevel at the top and left, and a
		// shadow one pixel out at the right and the bottom.
		SetHighColor(enabled ? Outline() : Shadow());
		StrokeRect(box);
		SetHighColor(open ? Shadow() : Shine());
		StrokeLine(BPoint(box.left + 1, box.top + 1), BPoint(box.right - 1, box.top + 1));
		StrokeLine(BPoint(box.left + 1, box.top + 1), BPoint(box.left + 1, box.bottom - 1));
		if (enabled) {
			SetHighColor(Shadow());
			StrokeLine(BPoint(box.left + 1, box.bottom + 1), BPoint(box.right + 1, box.bottom + 1));
			StrokeLine(BPoint(box.right + 1, box.top + 1), BPoint(box.right + 1, box.bottom + 1));
		}

		BFont font;
		GetFont(&font);
		float baseline = Baseline(font, box.top, box.bottom);
		if (item != nullptr) {
			SetLowColor(face);
			SetHighColor(enabled ? ui_color(B_MENU_ITEM_TEXT_COLOR) : DisabledText());
			BString label(item->Label());
			font.TruncateString(&label, B_TRUNCATE_END, box.Width() - kBoxLabelLeft - kMarkerSpace + 2);
			DrawString(label.String(), BPoint(box.left + kBoxLabelLeft, baseline));

			BView* field = Parent();
			if (field != nullptr && field->IsFocus() && Window() != nullptr && Window()->IsActive()
				&& enabled) {
				float width = font.StringWidth(label.String());
				ControlLook::DrawFocusLine(this, BPoint(box.left + kBoxLabelLeft, baseline + 2),
					BPoint(box.left + kBoxLabelLeft + width - 1, baseline + 2));
			}
		}

		// The pop-up mark: a small triangle pointing down.
		if (fShowMarker) {
			float middle = std::floor((box.top + box.bottom) / 2);
			float x = box.right - 9;
			SetHighColor(enabled ? ui_color(B_MENU_ITEM_TEXT_COLOR) : DisabledText());
			FillTriangle(BPoint(x - 3, middle - 1), BPoint(x + 3, middle - 1), BPoint(x, middle + 2));
		}
	}

	void MouseDown(BPoint where) override
	{
		if (!_IsTracking())
			_PrepareMenu();
		BMenuBar::MouseDown(where);
	}

	void Open()
	{
		if (_IsTracking() || !IsEnabled() || ItemAt(0) == nullptr)
			return;
		_PrepareMenu();
		BRect bounds = Bounds();
		_StartTracking(0, BPoint(bounds.left + 1, bounds.top + 1), false, true);
	}

	bool fShowMarker = true;

private:
	void _PrepareMenu()
	{
		// The menu is at least as wide as the box it opens from.
		BMenuItem* item = ItemAt(0);
		if (item != nullptr && item->Submenu() != nullptr)
			item->Submenu()->_SetMinWidth(item->Frame().Width() + 1);
	}
};

}

// #pragma mark - BMenuField

BMenuField::BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
	uint32 resizingMode, uint32 flags)
	:
	BView(frame, name, resizingMode, flags)
{
	_Init(label, menu, false);
}

BMenuField::BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
	bool fixedSize, uint32 resizingMode, uint32 flags)
	:
	BView(frame, name, resizingMode, flags)
{
	_Init(label, menu, fixedSize);
}

void
BMenuField::_Init(const char* label, BMenu* menu, bool fixedSize)
{
	fLabel = label != nullptr ? label : "";
	fMenu = menu;
	fAlignment = B_ALIGN_LEFT;
	fEnabled = true;
	fFixedSize = fixedSize;
	BFont font;
	GetFont(&font);
	fDivider = fLabel.empty() ? 0 : std::ceil(font.StringWidth(fLabel.c_str())) + 5;

	float height = FontHeight(font) + kBoxExtra;
	BRect bounds = Bounds();
	BRect barFrame(fDivider, kBoxTop, std::max(fDivider + 10, bounds.right), kBoxTop + height);
	auto* bar = new BPrivate::MenuFieldBar(barFrame, fixedSize);
	fMenuBar = bar;
	if (fMenu != nullptr)
		fMenuBar->AddItem(fMenu);
	AddChild(fMenuBar);
}

BMenuField::~BMenuField() = default;

void
BMenuField::AttachedToWindow()
{
	BView::AttachedToWindow();
	if (Parent() != nullptr) {
		SetViewColor(Parent()->ViewColor());
		SetLowColor(Parent()->ViewColor());
	}
}

void
BMenuField::AllAttached()
{
	BView::AllAttached();
	_LayoutBar();
}

void
BMenuField::Draw(BRect)
{
	if (fLabel.empty())
		return;
	BFont font;
	GetFont(&font);
	BRect box = fMenuBar->Frame();
	float baseline = Baseline(font, box.top, box.top + FontHeight(font) + kBoxExtra - 1);
	BString label(fLabel.c_str());
	font.TruncateString(&label, B_TRUNCATE_END, std::max(0.0f, fDivider - 4));
	float width = font.StringWidth(label.String());
	float x = 0;
	if (fAlignment == B_ALIGN_RIGHT)
		x = fDivider - 4 - width;
	else if (fAlignment == B_ALIGN_CENTER)
		x = std::floor((fDivider - width) / 2);
	SetLowColor(ViewColor());
	SetHighColor(fEnabled ? ui_color(B_PANEL_TEXT_COLOR)
		: tint_color(ViewColor(), B_DISABLED_LABEL_TINT));
	DrawString(label.String(), BPoint(x, baseline));
}

void
BMenuField::MouseDown(BPoint)
{
	// The label itself does nothing; the box (the bar) takes its own
	// clicks. A click still gives the field the focus, as on BeOS.
}

void
BMenuField::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes > 0 && fEnabled) {
		switch (uint8(bytes[0])) {
			case B_SPACE:
			case B_ENTER:
			case B_DOWN_ARROW:
			case B_UP_ARROW:
				static_cast<BPrivate::MenuFieldBar*>(fMenuBar)->Open();
				return;
			default:
				break;
		}
	}
	BView::KeyDown(bytes, numBytes);
}

void
BMenuField::MakeFocus(bool focused)
{
	BView::MakeFocus(focused);
	fMenuBar->Invalidate();
}

void
BMenuField::WindowActivated(bool active)
{
	BView::WindowActivated(active);
	if (IsFocus())
		fMenuBar->Invalidate();
}

void
BMenuField::FrameResized(float width, float height)
{
	BView::FrameResized(width, height);
	_LayoutBar();
}

void
BMenuField::GetPreferredSize(float* width, float* height)
{
	auto* bar = static_cast<BPrivate::MenuFieldBar*>(fMenuBar);
	BFont font;
	GetFont(&font);
	float boxHeight = FontHeight(font) + kBoxExtra;
	if (width != nullptr) {
		float labelWidth = fLabel.empty() ? 0 : std::ceil(font.StringWidth(fLabel.c_str())) + 4;
		// Wide enough for every choice, so the box never has to cut one.
		*width = std::max(fDivider, labelWidth) + bar->WidestWidth() + 1;
	}
	if (height != nullptr)
		*height = kBoxTop + boxHeight + 1;
}

void
BMenuField::ResizeToPreferred()
{
	float width, height;
	GetPreferredSize(&width, &height);
	ResizeTo(width, height);
	_LayoutBar();
}

void
BMenuField::SetLabel(const char* label)
{
	fLabel = label != nullptr ? label : "";
	Invalidate();
}

const char*
BMenuField::Label() const
{
	return fLabel.c_str();
}

void
BMenuField::SetEnabled(bool enabled)
{
	if (fEnabled == enabled)
		return;
	fEnabled = enabled;
	fMenuBar->SetEnabled(enabled);
	// A disabled field leaves keyboard navigation, as a control does.
	if (enabled)
		SetFlags(Flags() | B_NAVIGABLE);
	else {
		if (IsFocus())
			MakeFocus(false);
		SetFlags(Flags() & ~B_NAVIGABLE);
	}
	Invalidate();
	fMenuBar->Invalidate();
}

bool
BMenuField::IsEnabled() const
{
	return fEnabled;
}

void
BMenuField::SetAlignment(alignment label)
{
	fAlignment = label;
	Invalidate();
}

alignment
BMenuField::Alignment() const
{
	return fAlignment;
}

void
BMenuField::SetDivider(float divider)
{
	fDivider = std::floor(divider);
	_LayoutBar();
	Invalidate();
}

float
BMenuField::Divider() const
{
	return fDivider;
}

BMenu*
BMenuField::Menu() const
{
	return fMenu;
}

BMenuBar*
BMenuField::MenuBar() const
{
	return fMenuBar;
}

BMenuItem*
BMenuField::MenuItem() const
{
	return fMenuBar->ItemAt(0);
}

void
BMenuField::ShowPopUpMarker()
{
	static_cast<BPrivate::MenuFieldBar*>(fMenuBar)->fShowMarker = true;
	fMenuBar->Invalidate();
}

void
BMenuField::HidePopUpMarker()
{
	static_cast<BPrivate::MenuFieldBar*>(fMenuBar)->fShowMarker = false;
	fMenuBar->Invalidate();
}

void
BMenuField::_LayoutBar()
{
	BFont font;
	GetFont(&font);
	float height = FontHeight(font) + kBoxExtra;
	BRect bounds = Bounds();
	fMenuBar->MoveTo(fDivider, kBoxTop);
	if (fFixedSize) {
		// The box fills the field; the shadow takes the last column.
		fMenuBar->ResizeTo(std::max(10.0f, bounds.right - fDivider), height);
		fMenuBar->_LayoutItems();
	} else {
		fMenuBar->ResizeToPreferred();
	}
	fMenuBar->Invalidate();
}
