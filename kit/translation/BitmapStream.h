#pragma once

// BBitmapStream: a BBitmap seen as a B_TRANSLATOR_BITMAP stream (see
// TranslatorFormats.h), so that a translator can write an image into a
// bitmap, or read one out of it, through the same BPositionIO calls it
// uses on a file.
//
// Made with a bitmap, the stream reads as that bitmap's header and pixels.
// Made empty, it takes a header first: once the whole header is written,
// and it describes a bitmap this kit holds (a space BBitmap knows, rows
// padded as BBitmap pads them), the stream makes that bitmap and the
// pixels written after go into it. A header that does not fit is refused
// with B_BAD_VALUE and the stream stays empty.
//
// The stream owns its bitmap, and deletes it, until DetachBitmap() hands
// it over; a bitmap given to the constructor becomes the stream's. After
// DetachBitmap() every read and write fails. One thread at a time.

#include <DataIO.h>
#include <TranslatorFormats.h>

class BBitmap;

class BBitmapStream : public BPositionIO {
public:
	explicit BBitmapStream(BBitmap* bitmap = nullptr);
	~BBitmapStream() override;

	ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
	ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
	off_t Seek(off_t position, uint32 seekMode) override;
	off_t Position() const override;
	// The header and the pixels, or what of the header has been written.
	off_t Size() const;
	// Only a size the stream already has, or none while it is empty.
	status_t SetSize(off_t size) override;
	status_t GetSize(off_t* size) const override;

	// Hands the bitmap to the caller: B_BAD_VALUE without a place for it,
	// B_ERROR when the stream has none (never had one, or gave it away).
	status_t DetachBitmap(BBitmap** outBitmap);

private:
	status_t _MakeBitmap();

	BBitmap* fBitmap;
	bool fDetached;
	// The header in stream order (big-endian).
	uint8 fHeader[sizeof(TranslatorBitmap)];
	size_t fHeaderWritten;
	off_t fPosition;
};
