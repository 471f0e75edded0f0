#pragma once

// BPrivate::AlertIcon: the 32 × 32 icons of the alerts, drawn by the kit
// itself in the manner of BeOS's icons: flat bright colours, a black
// outline and a soft shadow to the lower right. Kit-internal.
//
// The shapes are described by distance functions and rendered with 4 × 4
// samples a pixel, so their edges are smooth at any of the few sizes the
// kit uses. Any thread.

#include <SupportDefs.h>

class BBitmap;

namespace BPrivate {

class AlertIcon {
public:
	// A new B_RGBA32 bitmap of size × size pixels (straight alpha) for the
	// alert_type, or nullptr for B_EMPTY_ALERT and unknown types. The
	// caller owns it.
	static BBitmap* Create(int32 type, int32 size = 32);
};

}  // namespace BPrivate
