/*
 * Presents a bitmap as one run of bytes, a stored header followed by the raw pixels, and splits
 * each read or write where the two meet. An empty stream gathers header bytes in order until the
 * header is complete, then builds the bitmap from it, and only then takes pixels. ReadAt() and
 * WriteAt() use the offset they are given and leave the position kept by Seek() alone. The
 * detached flag settles both who deletes the bitmap and whether the stream still works.
 */
#include <BitmapStream.h>

#include <Bitmap.h>

#include <private/translation/BitmapHeader.h>

#include <cstring>
#include <new>

namespace {

constexpr off_t kHeaderSize = off_t(bitmap_header::kSize);

}	// namespace

BBitmapStream::BBitmapStream(BBitmap* bitmap)
	:
	fBitmap(nullptr),
	fDetached(false),
	fHeader(),
	fHeaderWritten(0),
	fPosition(0)
{
	if (bitmap == nullptr)
		return;
	fBitmap = bitmap;
	TranslatorBitmap header;
	header.magic = B_TRANSLATOR_BITMAP;
	header.bounds = bitmap->Bounds();
	header.rowBytes = uint32(bitmap->BytesPerRow());
	header.colors = bitmap->ColorSpace();
	header.dataSize = uint32(bitmap->BitsLength());
	bitmap_header::store(header, fHeader);
	fHeaderWritten = bitmap_header::kSize;
}

BBitmapStream::~BBitmapStream()
{
	// The pointer stays set after a detach, so the flag alone tells whether the bitmap is still
	// the stream's to delete.
	if (!fDetached)
		delete fBitmap;
}

off_t
BBitmapStream::Size() const
{
	if (fDetached)
		return 0;
	if (fBitmap == nullptr)
		return off_t(fHeaderWritten);
	return kHeaderSize + fBitmap->BitsLength();
}

ssize_t
BBitmapStream::ReadAt(off_t position, void* buffer, size_t size)
{
	if (fDetached || fBitmap == nullptr)
		return B_NO_INIT;
	if (buffer == nullptr || position < 0)
		return B_BAD_VALUE;
	off_t end = Size();
	if (position >= end || size == 0)
		return 0;
	size_t count = size_t(min_c(off_t(size), end - position));
	uint8* out = static_cast<uint8*>(buffer);
	size_t done = 0;
	// A read may straddle the header and the pixels. With a 32-byte header, 10 bytes read at 28
	// take 4 from the header here and the other 6 from pixel offset 28 + 4 - 32 = 0.
	if (position < kHeaderSize) {
		size_t part = min_c(count, size_t(kHeaderSize - position));
		memcpy(out, fHeader + position, part);
		done = part;
	}
	if (done < count) {
		off_t at = position + off_t(done) - kHeaderSize;
		memcpy(out + done, static_cast<const uint8*>(fBitmap->Bits()) + at, count - done);
	}
	return ssize_t(count);
}

ssize_t
BBitmapStream::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (fDetached)
		return B_NO_INIT;
	if (buffer == nullptr || position < 0)
		return B_BAD_VALUE;
	if (size == 0)
		return 0;
	const uint8* in = static_cast<const uint8*>(buffer);
	size_t done = 0;
	if (position < kHeaderSize) {
		// The header may be written in pieces, but only in order: a gap
		// would leave bytes nobody gave.
		if (position > off_t(fHeaderWritten))
			return B_BAD_VALUE;
		size_t part = min_c(size, size_t(kHeaderSize - position));
		if (fBitmap != nullptr) {
			// Once the bitmap is made its header stays what it is; the
			// same bytes again (a translator rewriting it) are fine.
			if (memcmp(fHeader + position, in, part) != 0)
				return B_NOT_ALLOWED;
		} else {
			memcpy(fHeader + position, in, part);
			// Writing an early piece again must not lower the count of bytes already gathered.
			fHeaderWritten = max_c(fHeaderWritten, size_t(position) + part);
			if (fHeaderWritten == bitmap_header::kSize) {
				status_t status = _MakeBitmap();
				if (status != B_OK) {
					// Forgetting the refused header lets a new one be written from offset 0.
					fHeaderWritten = 0;
					return status;
				}
			}
		}
		done = part;
	}
	if (done < size) {
		if (fBitmap == nullptr)
			return done > 0 ? ssize_t(done) : ssize_t(B_BAD_VALUE);
		off_t at = position + off_t(done) - kHeaderSize;
		off_t room = fBitmap->BitsLength() - at;
		// The bitmap never grows: a write that runs past its last byte is cut short, and one that
		// starts there or beyond fails.
		if (room <= 0)
			return done > 0 ? ssize_t(done) : ssize_t(B_BAD_VALUE);
		size_t part = size_t(min_c(off_t(size - done), room));
		memcpy(static_cast<uint8*>(fBitmap->Bits()) + at, in + done, part);
		done += part;
	}
	return ssize_t(done);
}

status_t
BBitmapStream::_MakeBitmap()
{
	TranslatorBitmap header = bitmap_header::load(fHeader);
	if (!bitmap_header::valid(header))
		return B_BAD_VALUE;
	BBitmap* bitmap = new(std::nothrow) BBitmap(header.bounds, header.colors);
	if (bitmap == nullptr)
		return B_NO_MEMORY;
	// Pixels are copied in without conversion, so the new bitmap's row length and total size must
	// equal what the header announces, or rows would land in the wrong place.
	if (bitmap->InitCheck() != B_OK || uint32(bitmap->BytesPerRow()) != header.rowBytes
		|| uint32(bitmap->BitsLength()) != header.dataSize) {
		status_t status = bitmap->InitCheck() != B_OK ? bitmap->InitCheck() : B_BAD_VALUE;
		delete bitmap;
		return status;
	}
	fBitmap = bitmap;
	return B_OK;
}

off_t
BBitmapStream::Seek(off_t position, uint32 seekMode)
{
	off_t base;
	switch (seekMode) {
		case SEEK_SET:
			base = 0;
			break;
		case SEEK_CUR:
			base = fPosition;
			break;
		case SEEK_END:
			base = Size();
			break;
		default:
			return B_BAD_VALUE;
	}
	// Only a negative result is refused. A position past the end is kept, and a read there returns
	// 0 while the stream holds a bitmap.
	if (base + position < 0)
		return B_BAD_VALUE;
	fPosition = base + position;
	return fPosition;
}

off_t
BBitmapStream::Position() const
{
	return fPosition;
}

status_t
BBitmapStream::SetSize(off_t size)
{
	if (fDetached)
		return B_NO_INIT;
	if (size < 0)
		return B_BAD_VALUE;
	if (fBitmap == nullptr)
		return size == 0 && fHeaderWritten == 0 ? status_t(B_OK) : status_t(B_NOT_ALLOWED);
	return size == Size() ? status_t(B_OK) : status_t(B_NOT_ALLOWED);
}

status_t
BBitmapStream::GetSize(off_t* size) const
{
	if (size == nullptr)
		return B_BAD_VALUE;
	*size = Size();
	return B_OK;
}

status_t
BBitmapStream::DetachBitmap(BBitmap** outBitmap)
{
	if (outBitmap == nullptr)
		return B_BAD_VALUE;
	if (fBitmap == nullptr || fDetached)
		return B_ERROR;
	*outBitmap = fBitmap;
	fDetached = true;
	return B_OK;
}
