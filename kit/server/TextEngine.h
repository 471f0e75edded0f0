#pragma once

// The text engine belongs to the interface kit
// (<private/interface/TextEngine.h>, namespace BPrivate::text). This header
// only keeps building, under the engine's former name, the interface
// source that still includes it from here while that file is being split;
// it goes once that source includes the engine from its own place.

#include <private/interface/TextEngine.h>

namespace server {
namespace text = BPrivate::text;
}
