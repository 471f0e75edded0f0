/*
 * Turns a file, a resource or an open stream into a BBitmap, and fills a menu with the formats
 * some data can be saved in. The calls that name a source open it and end in the GetBitmap() that
 * takes a stream, which has a roster translate the data into a BBitmapStream and takes the bitmap
 * out of it. Failures on the way come back as a null bitmap, with no reason given. A null roster
 * is replaced by the default one just where it is used.
 */
#include <TranslationUtils.h>

#include <Bitmap.h>
#include <BitmapStream.h>
#include <DataIO.h>
#include <Entry.h>
#include <File.h>
#include <Menu.h>
#include <MenuItem.h>
#include <Message.h>
#include <Resources.h>
#include <TranslatorRoster.h>

#include <climits>
#include <unistd.h>

namespace {

// The application's resources are its executable's, found through the
// process itself rather than be_app, so that they can be read before the
// application object exists and by programs that have none.
template<typename Key>
BBitmap*
bitmap_from_resource(uint32 type, Key key, BTranslatorRoster* roster)
{
	char path[PATH_MAX];
	// readlink() writes no terminator, so one byte of the buffer is held back for the zero added
	// below.
	ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
	if (length <= 0)
		return nullptr;
	path[length] = '\0';
	BFile file(path, B_READ_ONLY);
	if (file.InitCheck() != B_OK)
		return nullptr;
	BResources resources(&file);
	if (resources.InitCheck() != B_OK)
		return nullptr;
	size_t size = 0;
	const void* data = resources.LoadResource(type, key, &size);
	if (data == nullptr || size == 0)
		return nullptr;
	// The stream reads the resource's bytes in place, and they belong to resources: the
	// translation has to be complete before this function returns.
	BMemoryIO stream(data, size);
	return BTranslationUtils::GetBitmap(&stream, roster);
}

}	// namespace

BBitmap*
BTranslationUtils::GetBitmap(const char* name, BTranslatorRoster* roster)
{
	if (name == nullptr)
		return nullptr;
	BBitmap* bitmap = GetBitmapFile(name, roster);
	// The fallback is taken on whatever failure came before, so a file that exists but is no image
	// also leads to the resource of that name.
	if (bitmap == nullptr)
		bitmap = GetBitmap(B_TRANSLATOR_BITMAP, name, roster);
	return bitmap;
}

BBitmap*
BTranslationUtils::GetBitmap(uint32 type, int32 id, BTranslatorRoster* roster)
{
	return bitmap_from_resource(type, id, roster);
}

BBitmap*
BTranslationUtils::GetBitmap(uint32 type, const char* name, BTranslatorRoster* roster)
{
	if (name == nullptr)
		return nullptr;
	return bitmap_from_resource(type, name, roster);
}

BBitmap*
BTranslationUtils::GetBitmapFile(const char* name, BTranslatorRoster* roster)
{
	if (name == nullptr)
		return nullptr;
	BFile file(name, B_READ_ONLY);
	if (file.InitCheck() != B_OK)
		return nullptr;
	return GetBitmap(&file, roster);
}

BBitmap*
BTranslationUtils::GetBitmap(const entry_ref* ref, BTranslatorRoster* roster)
{
	if (ref == nullptr)
		return nullptr;
	BFile file(ref, B_READ_ONLY);
	if (file.InitCheck() != B_OK)
		return nullptr;
	return GetBitmap(&file, roster);
}

BBitmap*
BTranslationUtils::GetBitmap(BPositionIO* stream, BTranslatorRoster* roster)
{
	if (stream == nullptr)
		return nullptr;
	if (roster == nullptr)
		roster = BTranslatorRoster::Default();
	BBitmapStream bitmapStream;
	if (roster->Translate(stream, nullptr, nullptr, &bitmapStream, B_TRANSLATOR_BITMAP) != B_OK)
		return nullptr;
	BBitmap* bitmap = nullptr;
	// Detaching hands the bitmap to the caller; left attached, it would be deleted together with
	// bitmapStream.
	if (bitmapStream.DetachBitmap(&bitmap) != B_OK)
		return nullptr;
	return bitmap;
}

status_t
BTranslationUtils::AddTranslationItems(BMenu* intoMenu, uint32 fromType, const BMessage* model,
	const char* translatorIdName, const char* translatorTypeName, BTranslatorRoster* roster)
{
	if (intoMenu == nullptr)
		return B_BAD_VALUE;
	if (roster == nullptr)
		roster = BTranslatorRoster::Default();
	if (translatorIdName == nullptr)
		translatorIdName = "be:translator";
	if (translatorTypeName == nullptr)
		translatorTypeName = "be:type";
	translator_id* list = nullptr;
	int32 count = 0;
	status_t status = roster->GetAllTranslators(&list, &count);
	if (status != B_OK)
		return status;
	for (int32 i = 0; i < count; i++) {
		const translation_format* inputs = nullptr;
		const translation_format* outputs = nullptr;
		int32 inputCount = 0;
		int32 outputCount = 0;
		// A translator that cannot tell its formats is passed over, and the menu still gets the
		// others.
		if (roster->GetInputFormats(list[i], &inputs, &inputCount) != B_OK
			|| roster->GetOutputFormats(list[i], &outputs, &outputCount) != B_OK) {
			continue;
		}
		bool reads = false;
		for (int32 j = 0; j < inputCount; j++)
			reads = reads || inputs[j].type == fromType;
		if (!reads)
			continue;
		for (int32 j = 0; j < outputCount; j++) {
			// Data is not offered in the format it has already. From B_PNG_FORMAT only the PNG
			// translator gets this far, and leaves one item, the common bitmap; from
			// B_TRANSLATOR_BITMAP each translator that can write adds its own format.
			if (outputs[j].type == fromType)
				continue;
			BMessage* message = model != nullptr ? new BMessage(*model)
				: new BMessage(B_TRANSLATION_MENU);
			message->AddInt32(translatorIdName, list[i]);
			message->AddInt32(translatorTypeName, int32(outputs[j].type));
			// The item owns its message and the menu owns the item, which is why a new message is
			// made for each.
			intoMenu->AddItem(new BMenuItem(outputs[j].name, message));
		}
	}
	delete[] list;
	return B_OK;
}
