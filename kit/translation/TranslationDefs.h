#pragma once

// What the translation kit's classes share: a translator's number, and the
// two records that tell of a format (translation_format, what a translator
// reads or writes) and of a match (translator_info, what Identify found).
// The name and MIME fields are fixed arrays, as R5 sized them, so records
// can be copied and kept without owning any memory.

#include <SupportDefs.h>
#include <TranslationErrors.h>

typedef int32 translator_id;

#define B_TRANSLATION_MAKE_VERSION(major, minor, revision) \
	(((major) << 8) | (((minor) << 4) & 0xf0) | ((revision) & 0x0f))
#define B_TRANSLATION_MAKE_VER(major, minor, revision) B_TRANSLATION_MAKE_VERSION(major, minor, revision)
#define B_TRANSLATION_MAJOR_VERSION(version) ((version) >> 8)
#define B_TRANSLATION_MINOR_VERSION(version) (((version) >> 4) & 0xf)
#define B_TRANSLATION_REVISION_VERSION(version) ((version) & 0xf)

#define B_TRANSLATION_CURRENT_VERSION B_TRANSLATION_MAKE_VERSION(1, 0, 0)
#define B_TRANSLATION_MIN_VERSION B_TRANSLATION_MAKE_VERSION(1, 0, 0)

#define B_TRANSLATOR_MIME_TYPE "application/x-vnd.Be-translator"

struct translation_format {
	uint32 type;        // the format's code, such as B_PNG_FORMAT
	uint32 group;       // the kind of data, such as B_TRANSLATOR_BITMAP
	float quality;      // 0 to 1: how much of the format is understood
	float capability;   // 0 to 1: how much of the data survives
	char MIME[251];
	char name[251];
};

struct translator_info {
	uint32 type;
	translator_id translator;
	uint32 group;
	float quality;
	float capability;
	char name[251];
	char MIME[251];
};
