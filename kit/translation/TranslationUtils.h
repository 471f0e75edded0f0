#pragma once

// BTranslationUtils: one call to turn an image into a BBitmap, whatever
// its format, through a translator roster (the default one unless a
// roster is given).
//
// Each call returns a bitmap the caller owns and deletes, B_RGB32 for an
// opaque image and B_RGBA32 for one with transparent parts (alpha not
// premultiplied), or NULL when the data cannot be read as an image: a
// missing file, an unknown format, a broken or truncated image.
//
// The application's resources are those of its executable file. The
// styled text calls of R5 (GetStyledText, PutStyledText, ...) are not
// here yet.

// What a menu item of AddTranslationItems() sends, unless a model is given.
enum {
	B_TRANSLATION_MENU = 'BTMN'
};

#include <SupportDefs.h>
#include <TranslatorFormats.h>

class BBitmap;
class BMenu;
class BMessage;
class BPositionIO;
class BTranslatorRoster;
struct entry_ref;

class BTranslationUtils {
public:
	// The file at that path (relative to the current folder); failing
	// that, the application's resource of type B_TRANSLATOR_BITMAP with
	// that name.
	static BBitmap* GetBitmap(const char* name, BTranslatorRoster* roster = nullptr);
	// The application's resource of that type and number, or name, whose
	// data is an image in any format the roster reads.
	static BBitmap* GetBitmap(uint32 type, int32 id, BTranslatorRoster* roster = nullptr);
	static BBitmap* GetBitmap(uint32 type, const char* name, BTranslatorRoster* roster = nullptr);
	// A file only, never a resource.
	static BBitmap* GetBitmapFile(const char* name, BTranslatorRoster* roster = nullptr);
	static BBitmap* GetBitmap(const entry_ref* ref, BTranslatorRoster* roster = nullptr);
	// The image at the stream's position.
	static BBitmap* GetBitmap(BPositionIO* stream, BTranslatorRoster* roster = nullptr);

	// Adds to the menu an item for every format that data of fromType can
	// be written in (a "Save as" menu): labelled with the format's name,
	// each sends a copy of model (or a B_TRANSLATION_MENU message) with
	// the translator's number as an int32 named translatorIdName
	// ("be:translator" by default) and the format as an int32 named
	// translatorTypeName ("be:type"). B_BAD_VALUE without a menu.
	static status_t AddTranslationItems(BMenu* intoMenu, uint32 fromType,
		const BMessage* model = nullptr, const char* translatorIdName = nullptr,
		const char* translatorTypeName = nullptr, BTranslatorRoster* roster = nullptr);

	BTranslationUtils() = delete;
};
