#pragma once

// BTranslatorRoster: the translators a program can use, and the calls that
// find one for some data and run it.
//
// R5 loaded translators as add-ons from the system's folders. This kit
// builds its image translators in, over gdk-pixbuf (the image library of
// Linux desktops): PNG, JPEG, GIF, BMP and TIFF, each present when
// gdk-pixbuf on the machine reads it. Each one reads its format and
// B_TRANSLATOR_BITMAP, and writes B_TRANSLATOR_BITMAP and, where
// gdk-pixbuf can save it (PNG, JPEG, BMP, TIFF), its format too.
// AddTranslators() with no folder adds them; Default() has them already.
//
// Broken or truncated data is never half read: a translation makes its
// whole result before it writes any of it, and on an error (B_NO_TRANSLATOR,
// B_ILLEGAL_DATA, a stream's own) writes nothing to the destination.
//
// Once its translators are added, a roster may be used from several
// threads at once. Default() is made on first use and lives as long as
// the process.

#include <TranslationDefs.h>
#include <TranslatorFormats.h>

#include <sys/types.h>

#include <vector>

class BMessage;
class BPositionIO;

namespace BPrivate {
struct BuiltInTranslator;
}

class BTranslatorRoster {
public:
	BTranslatorRoster();
	virtual ~BTranslatorRoster();

	BTranslatorRoster(const BTranslatorRoster&) = delete;
	BTranslatorRoster& operator=(const BTranslatorRoster&) = delete;

	static BTranslatorRoster* Default();
	static const char* Version(int32* outCurrentVersion, int32* outMinVersion,
		int32 inAppVersion = B_TRANSLATION_CURRENT_VERSION);

	// With no folder, adds the built-in translators (once). Loading
	// translators from a folder is not something this kit does:
	// B_NOT_SUPPORTED.
	virtual status_t AddTranslators(const char* loadPath = nullptr);

	// The best translator for the data at the source's position, whose
	// type is hinted by inHintType or inHintMIME when known (0 and NULL
	// when not), that can make inWantType (0: anything). The source's
	// position is left where it was.
	virtual status_t Identify(BPositionIO* inSource, BMessage* ioExtension,
		translator_info* outInfo, uint32 inHintType = 0, const char* inHintMIME = nullptr,
		uint32 inWantType = 0);
	// Every such translator, best first, in an array made with new[] that
	// the caller deletes with delete[].
	virtual status_t GetTranslators(BPositionIO* inSource, BMessage* ioExtension,
		translator_info** outInfo, int32* outNumInfo, uint32 inHintType = 0,
		const char* inHintMIME = nullptr, uint32 inWantType = 0);
	// Every translator's number, in an array the caller deletes with delete[].
	virtual status_t GetAllTranslators(translator_id** outList, int32* outCount);
	// The strings stay the roster's; B_NO_TRANSLATOR for an unknown number.
	virtual status_t GetTranslatorInfo(translator_id forTranslator, const char** outName,
		const char** outInfo, int32* outVersion);
	virtual status_t GetInputFormats(translator_id forTranslator,
		const translation_format** outFormats, int32* outNumFormats);
	virtual status_t GetOutputFormats(translator_id forTranslator,
		const translation_format** outFormats, int32* outNumFormats);

	// Translates the source, from its position, into inWantOutType written
	// at the destination's position. inInfo names the translator (from
	// Identify); NULL lets the roster identify the data first.
	virtual status_t Translate(BPositionIO* inSource, const translator_info* inInfo,
		BMessage* ioExtension, BPositionIO* outDestination, uint32 inWantOutType,
		uint32 inHintType = 0, const char* inHintMIME = nullptr);
	virtual status_t Translate(translator_id inTranslator, BPositionIO* inSource,
		BMessage* ioExtension, BPositionIO* outDestination, uint32 inWantOutType);

private:
	const BPrivate::BuiltInTranslator* _Find(translator_id id) const;

	std::vector<const BPrivate::BuiltInTranslator*> fTranslators;
};
