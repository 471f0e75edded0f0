#pragma once

// The whole translation kit, as R5's TranslationKit.h brought it, of what
// this kit has. A program that uses it links `translation` beside `be`, as
// R5's programs linked libtranslation.

#include <BitmapStream.h>
#include <TranslationDefs.h>
#include <TranslationErrors.h>
#include <TranslationUtils.h>
#include <TranslatorFormats.h>
#include <TranslatorRoster.h>
