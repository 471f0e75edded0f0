#include <Picture.h>

#include <View.h>

#include <cairo.h>

namespace {

cairo_surface_t*
NewRecording()
{
	// Bounded, though far beyond any view or page: cairo's PDF surface
	// leaks what it keeps of an unbounded recording drawn into it. Drawing
	// the picture makes no image of these bounds, only of what is drawn on;
	// they stay within the reach of cairo's fixed-point coordinates
	// (8 million device pixels) at every scale the kit draws at.
	constexpr double kReach = 1 << 20;
	cairo_rectangle_t extents = {-kReach, -kReach, 2 * kReach, 2 * kReach};
	return cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
}

}  // namespace

BPicture::BPicture()
	:
	fRecording(nullptr),
	fContext(nullptr),
	fRecorder(nullptr)
{
}

BPicture::BPicture(const BPicture& original)
	:
	BPicture()
{
	if (original.fRecording == nullptr)
		return;
	// Replays the original into a recording of its own, so that recording
	// more into the original later leaves this copy as it is.
	fRecording = NewRecording();
	cairo_t* cr = cairo_create(fRecording);
	cairo_set_source_surface(cr, original.fRecording, 0, 0);
	cairo_paint(cr);
	cairo_destroy(cr);
}

BPicture::~BPicture()
{
	if (fRecorder != nullptr)
		fRecorder->_PictureGone(this);
	_StopRecording();
	if (fRecording != nullptr)
		cairo_surface_destroy(fRecording);
}

void
BPicture::_Clear()
{
	if (fContext != nullptr)
		return;
	if (fRecording != nullptr)
		cairo_surface_destroy(fRecording);
	fRecording = nullptr;
}

bool
BPicture::_StartRecording(BView* view)
{
	if (fContext != nullptr)
		return false;
	if (fRecording == nullptr)
		fRecording = NewRecording();
	fContext = cairo_create(fRecording);
	if (cairo_status(fContext) != CAIRO_STATUS_SUCCESS) {
		cairo_destroy(fContext);
		fContext = nullptr;
		return false;
	}
	fRecorder = view;
	return true;
}

void
BPicture::_StopRecording()
{
	if (fContext != nullptr) {
		cairo_destroy(fContext);
		fContext = nullptr;
	}
	fRecorder = nullptr;
}
