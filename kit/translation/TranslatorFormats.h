#pragma once

// The format codes of the translation kit, and the layout of its common
// bitmap format.
//
// Every image translator reads and writes B_TRANSLATOR_BITMAP, so any two
// image formats meet there. That stream is a TranslatorBitmap header and
// then the pixels, rowBytes to a row, exactly as a BBitmap holds them.
// Every field of the header is stored big-endian (floats too), as R5
// stored them, so a stream saved on one machine reads on any other; in
// memory, TranslatorBitmap holds host values.

#include <GraphicsDefs.h>
#include <Rect.h>
#include <TranslationDefs.h>

// The kinds of data: each also names the kind's common format.
enum {
	B_TRANSLATOR_BITMAP = 'bits',
	B_TRANSLATOR_PICTURE = 'pict',
	B_TRANSLATOR_SOUND = 'nois',
	B_TRANSLATOR_TEXT = 'TEXT',
	B_TRANSLATOR_MIDI = 'midi',
	B_TRANSLATOR_MEDIA = 'mhi!',
	B_TRANSLATOR_NONE = 'none',
	B_TRANSLATOR_ANY_TYPE = 0
};

// Image formats.
enum {
	B_GIF_FORMAT = 'GIF ',
	B_JPEG_FORMAT = 'JPEG',
	B_PNG_FORMAT = 'PNG ',
	B_PPM_FORMAT = 'PPM ',
	B_TGA_FORMAT = 'TGA ',
	B_BMP_FORMAT = 'BMP ',
	B_TIFF_FORMAT = 'TIFF'
};

// Text formats.
enum {
	B_STYLED_TEXT_FORMAT = 'STXT'
};

struct TranslatorBitmap {
	uint32 magic;          // B_TRANSLATOR_BITMAP
	BRect bounds;
	uint32 rowBytes;
	color_space colors;
	uint32 dataSize;       // rowBytes times the rows; the pixels follow
};
