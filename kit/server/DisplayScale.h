#pragma once

// How many device pixels a point of the kit's coordinates takes on the
// screen: 1 on an ordinary screen, 2 or 3 on a dense one. Windows are
// drawn at that scale (text laid out in points and rendered at the scaled
// size), while every coordinate of the kit's API stays in points.
//
// The desktop says it as GTK programs hear it: GDK_SCALE (a whole number),
// else the X resource Xft.dpi (192 dots an inch and above: 2; 288 and
// above: 3). PENDREL_SCALE, when set, overrides both, so that a test or a
// user can choose. Values that are not whole numbers from 1 to 3 are not
// taken; above 3 counts as 3.

#include <SupportDefs.h>

namespace server {

constexpr int32 kLargestScale = 3;

// `resources` is the text of the X resource database (RESOURCE_MANAGER),
// or null. Any of the three may be null.
int32 DisplayScaleFrom(const char* pendrelScale, const char* gdkScale, const char* resources);

}
