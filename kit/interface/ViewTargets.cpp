#include <View.h>

#include <Bitmap.h>
#include <Picture.h>
#include <Region.h>
#include <Window.h>

#include <cairo.h>

#include <algorithm>

// Where a view's drawing goes, and what keeps it in bounds. A drawing call
// goes to the picture the view records, if any; else to the page it is
// printed on (BPrintJob::DrawView()); else to the image of its bitmap or
// of its window, clipped to what of the view shows there. Within each,
// the clipping constraint of the view's state (ConstrainClippingRegion())
// is a cairo clip of its rectangles.

bool
BView::_BeginDrawing()
{
	cairo_t* cr = nullptr;
	if (!fPictures.empty()) {
		cr = fPictures.back()->fContext;
		cairo_save(cr);
	} else if (fRedirect != nullptr) {
		cr = fRedirect;
		cairo_save(cr);
	} else {
		if ((fWindow == nullptr && fBitmap == nullptr) || IsHidden())
			return false;
		cr = fBitmap != nullptr ? fBitmap->_Context() : fWindow->_Context();
		if (cr == nullptr)
			return false;
		BRect visible = _VisibleInWindow();
		if (!visible.IsValid())
			return false;
		cairo_save(cr);
		cairo_rectangle(cr, visible.left, visible.top, visible.Width() + 1, visible.Height() + 1);
		cairo_clip(cr);
		BPoint offset = _OffsetInWindow();
		cairo_translate(cr, offset.x, offset.y);
		if (fBitmap == nullptr)
			fWindow->_ViewDrew();
	}
	if (fState.clip != nullptr) {
		// An empty constraint clips everything away: a clip of no path.
		// Rectangles are cut to a reach that cairo's fixed-point
		// coordinates hold at every scale; past it, they would wrap.
		constexpr double kReach = 1 << 20;
		cairo_new_path(cr);
		BRegion clip(*fState.clip);
		for (int32 i = 0; i < clip.CountRects(); i++) {
			clipping_rect rect = clip.RectAtInt(i);
			double left = std::max<double>(rect.left, -kReach);
			double top = std::max<double>(rect.top, -kReach);
			double right = std::min<double>(double(rect.right) + 1, kReach);
			double bottom = std::min<double>(double(rect.bottom) + 1, kReach);
			if (left < right && top < bottom)
				cairo_rectangle(cr, left, top, right - left, bottom - top);
		}
		cairo_clip(cr);
	}
	fDrawContext = cr;
	return true;
}

// #pragma mark - Clipping

void
BView::ConstrainClippingRegion(BRegion* region)
{
	std::shared_ptr<const BRegion> outer = fStateStack.empty() ? nullptr : fStateStack.back().clip;
	if (region == nullptr) {
		fState.clip = outer;
		return;
	}
	auto clip = std::make_shared<BRegion>(*region);
	if (outer != nullptr)
		clip->IntersectWith(outer.get());
	fState.clip = clip;
}

void
BView::GetClippingRegion(BRegion* region) const
{
	if (region == nullptr)
		return;
	region->MakeEmpty();
	if ((fWindow == nullptr && fBitmap == nullptr) || IsHidden())
		return;
	BRect visible = _VisibleInWindow();
	// Within an update, the view draws only on what is being updated.
	if (fWindow != nullptr && fWindow->fUpdateRect.IsValid())
		visible = visible & fWindow->fUpdateRect;
	if (!visible.IsValid())
		return;
	BPoint offset = _OffsetInWindow();
	visible.OffsetBy(-offset.x, -offset.y);
	region->Set(visible);
	if (fState.clip != nullptr)
		region->IntersectWith(fState.clip.get());
}

// #pragma mark - Pictures

void
BView::BeginPicture(BPicture* picture)
{
	if (picture == nullptr)
		return;
	picture->_Clear();
	AppendToPicture(picture);
}

void
BView::AppendToPicture(BPicture* picture)
{
	// A picture takes one recorder at a time.
	if (picture == nullptr || picture->fContext != nullptr)
		return;
	if (!picture->_StartRecording(this))
		return;
	fPictures.push_back(picture);
}

BPicture*
BView::EndPicture()
{
	if (fPictures.empty())
		return nullptr;
	BPicture* picture = fPictures.back();
	fPictures.pop_back();
	picture->_StopRecording();
	return picture;
}

void
BView::_PictureGone(BPicture* picture)
{
	fPictures.erase(std::remove(fPictures.begin(), fPictures.end(), picture), fPictures.end());
}

void
BView::DrawPicture(const BPicture* picture)
{
	DrawPicture(picture, fState.penLocation);
}

void
BView::DrawPicture(const BPicture* picture, BPoint where)
{
	if (picture == nullptr || picture->fRecording == nullptr || picture->fContext != nullptr)
		return;
	if (!_BeginDrawing())
		return;
	cairo_t* cr = _DrawContext();
	cairo_set_source_surface(cr, picture->fRecording, where.x, where.y);
	cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
	cairo_paint(cr);
	cairo_restore(cr);
}

void
BView::DrawPictureAsync(const BPicture* picture)
{
	DrawPicture(picture);
}

void
BView::DrawPictureAsync(const BPicture* picture, BPoint where)
{
	DrawPicture(picture, where);
}

// #pragma mark - Printing

void
BView::_DrawInto(cairo_t* context, BRect updateRect)
{
	if (fHiddenLevel > 0 || !updateRect.IsValid())
		return;
	_cairo* saved = fRedirect;
	fRedirect = context;
	if ((fFlags & B_WILL_DRAW) != 0)
		Draw(updateRect);
	fRedirect = saved;
	// Draw() may remove children; walk a copy and skip those gone.
	std::vector<BView*> children = fChildren;
	for (BView* child : children) {
		if (std::find(fChildren.begin(), fChildren.end(), child) == fChildren.end())
			continue;
		BRect frame = child->Frame() & updateRect;
		if (!frame.IsValid())
			continue;
		cairo_save(context);
		cairo_rectangle(context, frame.left, frame.top, frame.Width() + 1, frame.Height() + 1);
		cairo_clip(context);
		BPoint offset = child->Frame().LeftTop() - child->fScrollOffset;
		cairo_translate(context, offset.x, offset.y);
		child->_DrawInto(context, child->ConvertFromParent(frame));
		cairo_restore(context);
	}
	if ((fFlags & (B_WILL_DRAW | B_DRAW_ON_CHILDREN)) == (B_WILL_DRAW | B_DRAW_ON_CHILDREN)) {
		fRedirect = context;
		DrawAfterChildren(updateRect);
		fRedirect = saved;
	}
}
