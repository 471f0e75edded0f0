// The image translators over any bytes, as a picture a program opens: the
// first bytes choose a format and gdk-pixbuf decodes it. Whatever the
// input, the answer is a whole bitmap in B_RGB32 or B_RGBA32 or none, and
// never a read out of bounds; the same bytes written into a BBitmapStream
// as a bitmap stream make a bitmap only from a header that fits.

#include <Bitmap.h>
#include <BitmapStream.h>
#include <DataIO.h>
#include <TranslationUtils.h>
#include <TranslatorRoster.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	BMemoryIO input(static_cast<const void*>(data), size);
	translator_info info;
	BTranslatorRoster::Default()->Identify(&input, nullptr, &info);
	BBitmap* bitmap = BTranslationUtils::GetBitmap(&input);
	if (bitmap != nullptr) {
		// A bitmap stream keeps its own space; an image is made 32-bit.
		bool bitmapStream = size >= 4 && memcmp(data, "bits", 4) == 0;
		if (bitmap->InitCheck() != B_OK
			|| (!bitmapStream && bitmap->ColorSpace() != B_RGB32
				&& bitmap->ColorSpace() != B_RGBA32)) {
			__builtin_trap();
		}
		delete bitmap;
	}

	BBitmapStream stream;
	stream.Write(data, size);
	BBitmap* written = nullptr;
	if (stream.DetachBitmap(&written) == B_OK) {
		if (written->InitCheck() != B_OK)
			__builtin_trap();
		delete written;
	}
	return 0;
}
