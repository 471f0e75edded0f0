/*
 * Recognises image data by its first bytes and converts it between its own format and the common
 * bitmap. The rows of a constant table become translator records once per process, and a roster
 * holds only pointers to them, put there by AddTranslators(). Identify() takes the first of the
 * sorted list GetTranslators() makes from a short read of the source; Translate() then reads the
 * source again from the same position, converts it in memory and writes the result out. The type
 * and MIME hints and the extension message are accepted but have no effect on the choice.
 */
#include <TranslatorRoster.h>

#include <DataIO.h>

#include <private/translation/BitmapHeader.h>
#include <private/translation/PixbufCodec.h>

#include <algorithm>
#include <cstring>
#include <mutex>

using Translator = BPrivate::BuiltInTranslator;

// The built-in translators, one per image format, each a row of one
// table. A translator knows its format by the data's first bytes, never
// by a name or a hint: a file called .png that holds a JPEG is a JPEG.
struct BPrivate::BuiltInTranslator {
	// The number callers pass back to name this translator; _Find() compares it, so it has to be
	// unique in the table.
	translator_id id;
	const char* name;
	const char* info;
	int32 version;
	uint32 format;
	const char* codec;   // gdk-pixbuf's name of the format
	// Has to check size before it looks at a byte, since the source may be shorter than the
	// signature, or empty.
	bool (*sniff)(const uint8* data, size_t size);
	// The order matters to input_for(): the translator's own format comes first, the common bitmap
	// second.
	translation_format inputs[2];
	int32 inputCount;
	// The common bitmap comes first; the second place is filled only when outputCount is 2.
	translation_format outputs[2];
	int32 outputCount;
};

namespace {

// Sources larger than this are refused rather than read into memory.
constexpr size_t kMaxSource = size_t(256) << 20;
// Enough of the start of any of the formats to know it.
constexpr size_t kSniffSize = 64;

bool
sniff_png(const uint8* data, size_t size)
{
	static const uint8 kMagic[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
	return size >= sizeof(kMagic) && memcmp(data, kMagic, sizeof(kMagic)) == 0;
}

bool
sniff_jpeg(const uint8* data, size_t size)
{
	return size >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff;
}

bool
sniff_gif(const uint8* data, size_t size)
{
	return size >= 6 && (memcmp(data, "GIF87a", 6) == 0 || memcmp(data, "GIF89a", 6) == 0);
}

bool
sniff_bmp(const uint8* data, size_t size)
{
	// "BM" alone starts too many other files: the size of the header
	// that follows must be one of those BMP files have.
	if (size < 18 || data[0] != 'B' || data[1] != 'M')
		return false;
	// The header's size is stored little-endian right after the 14 bytes of the file header, hence
	// the test for 18 bytes above. The bytes 28 00 00 00 in hexadecimal give 40, which is
	// accepted.
	uint32 info = uint32(data[14]) | (uint32(data[15]) << 8) | (uint32(data[16]) << 16)
		| (uint32(data[17]) << 24);
	return info == 12 || info == 40 || info == 52 || info == 56 || info == 64 || info == 108
		|| info == 124;
}

bool
sniff_tiff(const uint8* data, size_t size)
{
	// Both signatures contain a zero byte, so they are compared by length and not as strings.
	return size >= 4 && (memcmp(data, "II*\0", 4) == 0 || memcmp(data, "MM\0*", 4) == 0);
}

bool
is_bitmap_stream(const uint8* data, size_t size)
{
	// The size is tested first because load() is given no length and could not tell where the data
	// ends.
	return size >= bitmap_header::kSize && bitmap_header::valid(bitmap_header::load(data));
}

// The structure starts zeroed and the copies stop one byte short of each array, so a MIME type or
// name that is too long is cut but still terminated.
translation_format
make_format(uint32 type, float quality, float capability, const char* mime, const char* name)
{
	translation_format format = {};
	format.type = type;
	format.group = B_TRANSLATOR_BITMAP;
	format.quality = quality;
	format.capability = capability;
	strncpy(format.MIME, mime, sizeof(format.MIME) - 1);
	strncpy(format.name, name, sizeof(format.name) - 1);
	return format;
}

// The constant part of a translator, from which built_in() makes the full record with its input
// and output formats.
struct Row {
	translator_id id;
	const char* name;
	const char* info;
	uint32 format;
	const char* codec;
	bool (*sniff)(const uint8*, size_t);
	const char* mime;
	const char* formatName;
};

// The order of the rows settles ties: for common bitmap data the translators all rank alike, and
// the first row that can write the wanted type is chosen.
const Row kRows[] = {
	{1, "Immagini PNG", "Legge e scrive immagini PNG.", B_PNG_FORMAT, "png", sniff_png,
		"image/png", "Immagine PNG"},
	{2, "Immagini JPEG", "Legge e scrive immagini JPEG.", B_JPEG_FORMAT, "jpeg", sniff_jpeg,
		"image/jpeg", "Immagine JPEG"},
	{3, "Immagini GIF", "Legge immagini GIF (il primo fotogramma).", B_GIF_FORMAT, "gif",
		sniff_gif, "image/gif", "Immagine GIF"},
	{4, "Immagini BMP", "Legge e scrive immagini BMP.", B_BMP_FORMAT, "bmp", sniff_bmp,
		"image/bmp", "Immagine BMP"},
	{5, "Immagini TIFF", "Legge e scrive immagini TIFF.", B_TIFF_FORMAT, "tiff", sniff_tiff,
		"image/tiff", "Immagine TIFF"},
};

constexpr const char* kBitmapMime = "image/x-be-bitmap";
constexpr const char* kBitmapName = "Bitmap di Be";

// Made once, on first use, and kept for the process's life: asking
// gdk-pixbuf what it reads loads its list of formats.
const std::vector<Translator>&
built_in()
{
	static std::vector<Translator> translators;
	static std::once_flag once;
	// Rosters keep pointers to the elements, so the vector may grow only in here, before a
	// reference to it has been handed out.
	std::call_once(once, [] {
		for (const Row& row : kRows) {
			// A format that cannot be read gets no translator at all, even if it could be written.
			if (!pixbuf_codec::readable(row.codec))
				continue;
			Translator t = {};
			t.id = row.id;
			t.name = row.name;
			t.info = row.info;
			t.version = B_TRANSLATION_MAKE_VERSION(1, 0, 0);
			t.format = row.format;
			t.codec = row.codec;
			t.sniff = row.sniff;
			// The format itself reads well; the common bitmap is read as
			// well by every translator, so it ranks below.
			t.inputs[0] = make_format(row.format, 0.8f, 0.8f, row.mime, row.formatName);
			t.inputs[1] = make_format(B_TRANSLATOR_BITMAP, 0.4f, 0.6f, kBitmapMime, kBitmapName);
			t.inputCount = 2;
			t.outputs[0] = make_format(B_TRANSLATOR_BITMAP, 0.4f, 0.6f, kBitmapMime, kBitmapName);
			t.outputCount = 1;
			if (pixbuf_codec::writable(row.codec)) {
				t.outputs[1] = make_format(row.format, 0.8f, 0.8f, row.mime, row.formatName);
				t.outputCount = 2;
			}
			translators.push_back(t);
		}
	});
	return translators;
}

bool
outputs(const Translator& t, uint32 type)
{
	if (type == 0)
		return true;
	for (int32 i = 0; i < t.outputCount; i++) {
		if (t.outputs[i].type == type)
			return true;
	}
	return false;
}

// The input format of the translator that the data is in, or null.
const translation_format*
input_for(const Translator& t, const uint8* data, size_t size)
{
	// The translator's own format is tried before the common bitmap. The result points into the
	// translator's record, so it is not the caller's to delete.
	if (t.sniff(data, size))
		return &t.inputs[0];
	if (is_bitmap_stream(data, size))
		return &t.inputs[1];
	return nullptr;
}

// Combines the translator's number with the one input format the data was found in, so the quality
// and capability are those of reading that format.
translator_info
make_info(const Translator& t, const translation_format& format)
{
	translator_info info = {};
	info.type = format.type;
	info.translator = t.id;
	info.group = format.group;
	info.quality = format.quality;
	info.capability = format.capability;
	memcpy(info.name, format.name, sizeof(info.name));
	memcpy(info.MIME, format.MIME, sizeof(info.MIME));
	return info;
}

// Reads from the source's position to its end, leaving the position
// where it was.
status_t
read_source(BPositionIO* source, size_t limit, std::vector<uint8>& data)
{
	data.clear();
	off_t start = source->Position();
	// A negative position is an error code, and is passed on as one.
	if (start < 0)
		return status_t(start);
	uint8 chunk[65536];
	while (data.size() < limit) {
		// With a limit of 64 the first read asks for 64 bytes; with kMaxSource it asks for 65536
		// at a time, and for less only when little room is left.
		size_t want = std::min(sizeof(chunk), limit - data.size());
		// ReadAt() takes an absolute offset and does not move the stream, which lets Translate()
		// read the same data after Identify() has. A short read is no end: the loop goes on from
		// what has arrived.
		ssize_t got = source->ReadAt(start + off_t(data.size()), chunk, want);
		if (got < 0)
			return status_t(got);
		if (got == 0)
			return B_OK;
		data.insert(data.end(), chunk, chunk + got);
	}
	// A buffer filled to kMaxSource may hold the whole source or only its beginning, and one more
	// byte tells which. A sniffing read is meant to stop early, so it skips this test.
	if (limit == kMaxSource) {
		uint8 probe;
		if (source->ReadAt(start + off_t(data.size()), &probe, 1) > 0)
			return B_NO_MEMORY;
	}
	return B_OK;
}

// Goes on after a partial write from the first byte not yet taken. A write of nothing counts as an
// error, as the loop would otherwise never end.
status_t
write_all(BPositionIO* destination, const std::vector<uint8>& data)
{
	size_t done = 0;
	while (done < data.size()) {
		ssize_t wrote = destination->Write(data.data() + done, data.size() - done);
		if (wrote < 0)
			return status_t(wrote);
		if (wrote == 0)
			return B_IO_ERROR;
		done += size_t(wrote);
	}
	return B_OK;
}

}	// namespace

// A new roster is empty: until AddTranslators() is called without a folder, lookups by number find
// nothing.
BTranslatorRoster::BTranslatorRoster()
{
}

BTranslatorRoster::~BTranslatorRoster()
{
}

BTranslatorRoster*
BTranslatorRoster::Default()
{
	// Never deleted: a program may translate until its last moment.
	static BTranslatorRoster* roster = [] {
		// The roster is filled before the static pointer is set, and the language runs this
		// initialisation once even when several threads arrive together, so no caller sees it
		// without its translators.
		BTranslatorRoster* made = new BTranslatorRoster();
		made->AddTranslators(nullptr);
		return made;
	}();
	return roster;
}

const char*
BTranslatorRoster::Version(int32* outCurrentVersion, int32* outMinVersion, int32)
{
	if (outCurrentVersion != nullptr)
		*outCurrentVersion = B_TRANSLATION_CURRENT_VERSION;
	if (outMinVersion != nullptr)
		*outMinVersion = B_TRANSLATION_MIN_VERSION;
	return "Translation Kit 1.0.0";
}

status_t
BTranslatorRoster::AddTranslators(const char* loadPath)
{
	if (loadPath != nullptr)
		return B_NOT_SUPPORTED;
	// A second call must not add the same pointers again, or each translator would be listed
	// twice.
	if (!fTranslators.empty())
		return B_OK;
	for (const Translator& t : built_in())
		fTranslators.push_back(&t);
	return B_OK;
}

const Translator*
BTranslatorRoster::_Find(translator_id id) const
{
	for (const Translator* t : fTranslators) {
		if (t->id == id)
			return t;
	}
	return nullptr;
}

status_t
BTranslatorRoster::GetTranslators(BPositionIO* inSource, BMessage*, translator_info** outInfo,
	int32* outNumInfo, uint32, const char*, uint32 inWantType)
{
	if (inSource == nullptr || outInfo == nullptr || outNumInfo == nullptr)
		return B_BAD_VALUE;
	*outInfo = nullptr;
	*outNumInfo = 0;
	std::vector<uint8> start;
	// The start is enough to recognise the data; the whole of it is read only by Translate().
	status_t status = read_source(inSource, kSniffSize, start);
	if (status != B_OK)
		return status;

	std::vector<translator_info> found;
	for (const Translator* t : fTranslators) {
		const translation_format* format = input_for(*t, start.data(), start.size());
		if (format != nullptr && outputs(*t, inWantType))
			found.push_back(make_info(*t, *format));
	}
	if (found.empty())
		return B_NO_TRANSLATOR;
	// An image in its own format scores 0.8 * 0.8 = 0.64, the common bitmap 0.4 * 0.6 = 0.24.
	// Bitmap data gives each translator the same 0.24, and the stable sort then keeps the order in
	// which they were added.
	std::stable_sort(found.begin(), found.end(), [](const translator_info& a, const translator_info& b) {
		return a.quality * a.capability > b.quality * b.capability;
	});
	translator_info* list = new translator_info[found.size()];
	std::copy(found.begin(), found.end(), list);
	*outInfo = list;
	*outNumInfo = int32(found.size());
	return B_OK;
}

status_t
BTranslatorRoster::Identify(BPositionIO* inSource, BMessage* ioExtension, translator_info* outInfo,
	uint32 inHintType, const char* inHintMIME, uint32 inWantType)
{
	if (inSource == nullptr || outInfo == nullptr)
		return B_BAD_VALUE;
	translator_info* list = nullptr;
	int32 count = 0;
	status_t status = GetTranslators(inSource, ioExtension, &list, &count, inHintType, inHintMIME,
		inWantType);
	// Past this test the list has at least one entry, because GetTranslators() answers
	// B_NO_TRANSLATOR when it finds none; list[0] relies on that.
	if (status != B_OK)
		return status;
	*outInfo = list[0];
	delete[] list;
	return B_OK;
}

status_t
BTranslatorRoster::GetAllTranslators(translator_id** outList, int32* outCount)
{
	if (outList == nullptr || outCount == nullptr)
		return B_BAD_VALUE;
	// The array is one element longer than the count. That last element is never set, so a caller
	// has to go by outCount.
	translator_id* list = new translator_id[fTranslators.size() + 1];
	for (size_t i = 0; i < fTranslators.size(); i++)
		list[i] = fTranslators[i]->id;
	*outList = list;
	*outCount = int32(fTranslators.size());
	return B_OK;
}

status_t
BTranslatorRoster::GetTranslatorInfo(translator_id forTranslator, const char** outName,
	const char** outInfo, int32* outVersion)
{
	const Translator* t = _Find(forTranslator);
	if (t == nullptr)
		return B_NO_TRANSLATOR;
	if (outName != nullptr)
		*outName = t->name;
	if (outInfo != nullptr)
		*outInfo = t->info;
	if (outVersion != nullptr)
		*outVersion = t->version;
	return B_OK;
}

// The array handed out is the translator's own and is not copied: the caller reads it and does not
// delete it.
status_t
BTranslatorRoster::GetInputFormats(translator_id forTranslator,
	const translation_format** outFormats, int32* outNumFormats)
{
	if (outFormats == nullptr || outNumFormats == nullptr)
		return B_BAD_VALUE;
	const Translator* t = _Find(forTranslator);
	if (t == nullptr)
		return B_NO_TRANSLATOR;
	*outFormats = t->inputs;
	*outNumFormats = t->inputCount;
	return B_OK;
}

status_t
BTranslatorRoster::GetOutputFormats(translator_id forTranslator,
	const translation_format** outFormats, int32* outNumFormats)
{
	if (outFormats == nullptr || outNumFormats == nullptr)
		return B_BAD_VALUE;
	const Translator* t = _Find(forTranslator);
	if (t == nullptr)
		return B_NO_TRANSLATOR;
	*outFormats = t->outputs;
	*outNumFormats = t->outputCount;
	return B_OK;
}

status_t
BTranslatorRoster::Translate(BPositionIO* inSource, const translator_info* inInfo,
	BMessage* ioExtension, BPositionIO* outDestination, uint32 inWantOutType, uint32 inHintType,
	const char* inHintMIME)
{
	if (inSource == nullptr || outDestination == nullptr)
		return B_BAD_VALUE;
	// Only the translator's number is taken from inInfo; the format of the data is worked out
	// again from its bytes.
	if (inInfo != nullptr)
		return Translate(inInfo->translator, inSource, ioExtension, outDestination, inWantOutType);
	translator_info found;
	status_t status = Identify(inSource, ioExtension, &found, inHintType, inHintMIME, inWantOutType);
	if (status != B_OK)
		return status;
	return Translate(found.translator, inSource, ioExtension, outDestination, inWantOutType);
}

status_t
BTranslatorRoster::Translate(translator_id inTranslator, BPositionIO* inSource, BMessage*,
	BPositionIO* outDestination, uint32 inWantOutType)
{
	if (inSource == nullptr || outDestination == nullptr)
		return B_BAD_VALUE;
	const Translator* t = _Find(inTranslator);
	if (t == nullptr)
		return B_NO_TRANSLATOR;

	std::vector<uint8> data;
	status_t status = read_source(inSource, kMaxSource, data);
	if (status != B_OK)
		return status;
	// The data is recognised again even when the caller named the translator, so one that reads
	// neither this format nor a common bitmap is refused before its codec runs.
	const translation_format* input = input_for(*t, data.data(), data.size());
	if (input == nullptr)
		return B_NO_TRANSLATOR;
	// Asked for nothing in particular, an image becomes a bitmap and a
	// bitmap becomes the translator's own format.
	uint32 want = inWantOutType;
	if (want == 0)
		want = input->type == B_TRANSLATOR_BITMAP ? t->format : uint32(B_TRANSLATOR_BITMAP);
	// This also stops a bitmap given to a translator that cannot write: with no type asked for,
	// want has just become that translator's own format, which is not among its outputs.
	if (!outputs(*t, want))
		return B_NO_TRANSLATOR;

	std::vector<uint8> result;
	// Data already in the wanted format is passed through without its codec, so an image is not
	// compressed a second time.
	if (want == input->type) {
		if (want == B_TRANSLATOR_BITMAP) {
			TranslatorBitmap header = bitmap_header::load(data.data());
			// The subtraction cannot wrap, since input_for() reports a bitmap only when the whole
			// header is there. Fewer bytes than the header announces mean truncated pixels.
			if (data.size() - bitmap_header::kSize < header.dataSize)
				return B_ILLEGAL_DATA;
			// Whatever follows the pixels in the source is dropped.
			data.resize(bitmap_header::kSize + header.dataSize);
		}
		result = std::move(data);
	} else if (input->type == B_TRANSLATOR_BITMAP) {
		status = pixbuf_codec::encode(t->codec, data.data(), data.size(), result);
	} else {
		status = pixbuf_codec::decode(t->codec, data.data(), data.size(), result);
	}
	if (status != B_OK)
		return status;
	// The destination is first touched here, so the errors returned above leave it as it was.
	return write_all(outDestination, result);
}
