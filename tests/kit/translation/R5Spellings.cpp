// A program as R5's samples wrote one that loads pictures: the kit's
// headers under each of R5's spellings, the constants at R5's values, and
// a call that must answer NULL for a file that is not there.

#include <TranslationKit.h>
#include <be/TranslationKit.h>
#include <be/translation/TranslationUtils.h>
#include <translation/BitmapStream.h>
#include <translation/TranslationErrors.h>
#include <TranslationUtils.h>
#include <TranslatorFormats.h>
#include <TranslatorRoster.h>

#include <Bitmap.h>

#include <stdio.h>

static_assert(B_TRANSLATOR_BITMAP == 'bits');
static_assert(B_PNG_FORMAT == 'PNG ' && B_JPEG_FORMAT == 'JPEG' && B_GIF_FORMAT == 'GIF '
	&& B_BMP_FORMAT == 'BMP ' && B_TIFF_FORMAT == 'TIFF');
static_assert(B_TRANSLATION_ERROR_BASE == B_GENERAL_ERROR_BASE + 0x4800);
static_assert(B_NO_TRANSLATOR == B_TRANSLATION_ERROR_BASE && B_ILLEGAL_DATA == B_NO_TRANSLATOR + 1
	&& B_NOT_INITIALIZED == B_NO_TRANSLATOR + 2);
static_assert(sizeof(TranslatorBitmap) == 32);

int
main()
{
	BBitmap* bitmap = BTranslationUtils::GetBitmap("/nonexistent/picture.png");
	if (bitmap != NULL) {
		printf("a picture from nowhere\n");
		return 1;
	}
	translator_id* list = NULL;
	int32 count = 0;
	if (BTranslatorRoster::Default()->GetAllTranslators(&list, &count) != B_OK || count == 0) {
		printf("no translators\n");
		return 1;
	}
	delete[] list;
	return 0;
}
