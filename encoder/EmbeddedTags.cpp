#include "EmbeddedTags.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <taglib/aifffile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/opusfile.h>
#include <taglib/tdebuglistener.h>
#include <taglib/tiostream.h>
#include <taglib/tpropertymap.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

namespace {

// The file gogo opened, shown to TagLib as a read-only stream that reads
// with pread: the descriptor is the one libsndfile reads the sound from,
// whose offset must not move, and it is the file that was checked, not
// whatever the name refers to by now.
class DescriptorStream : public TagLib::IOStream {
public:
	explicit DescriptorStream(int fd)
		:
		fFd(fd)
	{
		struct stat st;
		fLength = fstat(fd, &st) == 0 ? static_cast<long>(st.st_size) : 0;
	}

	TagLib::FileName name() const override { return ""; }

	TagLib::ByteVector readBlock(unsigned long length) override
	{
		long size = this->length();
		if (fPosition >= size)
			return TagLib::ByteVector();
		unsigned long left = static_cast<unsigned long>(size - fPosition);
		TagLib::ByteVector block(static_cast<unsigned int>(length < left ? length : left), '\0');
		size_t done = 0;
		while (done < block.size()) {
			ssize_t got = pread(fFd, block.data() + done, block.size() - done,
				static_cast<off_t>(fPosition + done));
			if (got <= 0)
				break;
			done += static_cast<size_t>(got);
		}
		block.resize(static_cast<unsigned int>(done));
		fPosition += static_cast<long>(done);
		return block;
	}

	// Never asked for: the file is opened only to be read.
	void writeBlock(const TagLib::ByteVector&) override {}
	void insert(const TagLib::ByteVector&, unsigned long, unsigned long) override {}
	void removeBlock(unsigned long, unsigned long) override {}
	void truncate(long) override {}
	bool readOnly() const override { return true; }
	bool isOpen() const override { return true; }

	void seek(long offset, Position from) override
	{
		long base = from == Beginning ? 0 : from == Current ? fPosition : length();
		long position = base + offset;
		fPosition = position < 0 ? 0 : position;
	}

	long tell() const override { return fPosition; }

	long length() override { return fLength; }

private:
	int fFd;
	long fLength;
	long fPosition = 0;
};


// TagLib tells of the oddities it meets on stderr, which carries gogo's
// own lines only; a damaged tag just gives less.
class Silence : public TagLib::DebugListener {
public:
	void printMessage(const TagLib::String&) override {}
};


uint32_t
Little32(const unsigned char* bytes)
{
	return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16
		| uint32_t(bytes[3]) << 24;
}


// A Vorbis comment list (vendor, count, then "KEY=value" entries, each
// after its length), as FLAC, Vorbis and Opus all keep it: the keys in
// upper case, each value up to its first NUL. A list cut short gives the
// entries before the cut.
void
ParseComments(const TagLib::ByteVector& data, size_t offset, EmbeddedTags* tags)
{
	const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data.data());
	size_t size = data.size();
	if (size < offset + 4)
		return;
	size_t vendor = Little32(bytes + offset);
	if (vendor > size - offset - 4 || size - offset - 4 - vendor < 4)
		return;
	offset += 4 + vendor;
	uint32_t count = Little32(bytes + offset);
	offset += 4;
	for (uint32_t i = 0; i < count && size - offset >= 4; i++) {
		size_t length = Little32(bytes + offset);
		offset += 4;
		if (length > size - offset)
			return;
		std::string entry(reinterpret_cast<const char*>(bytes + offset), length);
		offset += length;
		size_t equals = entry.find('=');
		if (equals == std::string::npos || equals == 0)
			continue;
		std::string key = entry.substr(0, equals);
		for (char& c : key) {
			if (c >= 'a' && c <= 'z')
				c = static_cast<char>(c - 'a' + 'A');
		}
		std::string value = entry.substr(equals + 1);
		size_t nul = value.find('\0');
		if (nul != std::string::npos)
			value.resize(nul);
		tags->fields.emplace_back(std::move(key), std::move(value));
	}
}


// A FLAC file's comment block, as bytes: TagLib keeps only its decoded
// text. The metadata blocks follow "fLaC" (and an ID3 tag that some
// writers put first), each after a byte of type and three of length.
void
ReadFlacComments(int fd, EmbeddedTags* tags)
{
	unsigned char head[10];
	off_t offset = 0;
	if (pread(fd, head, sizeof head, 0) != static_cast<ssize_t>(sizeof head))
		return;
	if (memcmp(head, "ID3", 3) == 0) {
		off_t size = 0;
		for (int i = 6; i < 10; i++)
			size = size << 7 | (head[i] & 0x7F);
		offset = 10 + size + ((head[5] & 0x10) != 0 ? 10 : 0);
		if (pread(fd, head, 4, offset) != 4)
			return;
	}
	if (memcmp(head, "fLaC", 4) != 0)
		return;
	offset += 4;
	// Far more blocks than a real file has; a damaged one must not keep
	// gogo walking.
	for (int i = 0; i < 1024; i++) {
		if (pread(fd, head, 4, offset) != 4)
			return;
		size_t length = size_t(head[1]) << 16 | size_t(head[2]) << 8 | head[3];
		if ((head[0] & 0x7F) == 4) {
			TagLib::ByteVector block(static_cast<unsigned int>(length), '\0');
			ssize_t got = pread(fd, block.data(), length, offset + 4);
			block.resize(got > 0 ? static_cast<unsigned int>(got) : 0);
			ParseComments(block, 0, tags);
			return;
		}
		if ((head[0] & 0x80) != 0)
			return;
		offset += 4 + static_cast<off_t>(length);
	}
}


// The picture to carry: the first front cover the MP3 can hold, else the
// first such picture of no stated kind, which is what writers that do not
// ask make of the one picture they are given.
class CoverChoice {
public:
	void Offer(int type, const TagLib::ByteVector& data)
	{
		if (fFront || (type != 3 && (type != 0 || !fBest.empty())))
			return;
		std::string bytes(data.data(), data.size());
		if (!IsTaggablePicture(bytes))
			return;
		fBest = std::move(bytes);
		fFront = type == 3;
	}

	std::string Take() { return std::move(fBest); }

private:
	std::string fBest;
	bool fFront = false;
};


void
OfferPictures(const TagLib::List<TagLib::FLAC::Picture*>& pictures, CoverChoice* choice)
{
	for (TagLib::FLAC::Picture* picture : pictures)
		choice->Offer(picture->type(), picture->data());
}


void
ReadId3(TagLib::ID3v2::Tag* tag, EmbeddedTags* tags)
{
	if (tag == nullptr)
		return;
	TagLib::PropertyMap properties = tag->properties();
	for (const auto& [key, values] : properties) {
		if (values.isEmpty())
			continue;
		std::string value = values.front().to8Bit(true);
		size_t nul = value.find('\0');
		if (nul != std::string::npos)
			value.resize(nul);
		tags->fields.emplace_back(key.upper().to8Bit(true), value);
	}
	CoverChoice choice;
	for (TagLib::ID3v2::Frame* frame : tag->frameList("APIC")) {
		auto* picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame);
		if (picture != nullptr)
			choice.Offer(picture->type(), picture->picture());
	}
	tags->cover = choice.Take();
}

}	// namespace


std::string
EmbeddedTags::Field(const std::string& key) const
{
	for (const auto& [name, value] : fields) {
		if (name == key)
			return value;
	}
	return std::string();
}


bool
IsTaggablePicture(const std::string& bytes)
{
	const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
	size_t size = bytes.size();
	return (size > 2 && data[0] == 0xFF && data[1] == 0xD8)
		|| (size > 4 && data[0] == 0x89 && memcmp(data + 1, "PNG", 3) == 0)
		|| (size > 4 && memcmp(data, "GIF8", 4) == 0);
}


EmbeddedTags
ReadEmbeddedTags(int fd, int format)
{
	static Silence silence;
	TagLib::setDebugListener(&silence);

	EmbeddedTags tags;
	DescriptorStream stream(fd);
	int major = format & SF_FORMAT_TYPEMASK;
	int minor = format & SF_FORMAT_SUBMASK;
	// Without the sound's properties, which TagLib would work out by
	// reading the sound too.
	if (major == SF_FORMAT_FLAC) {
		ReadFlacComments(fd, &tags);
		TagLib::FLAC::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
		if (file.isValid()) {
			CoverChoice choice;
			OfferPictures(file.pictureList(), &choice);
			if (file.hasXiphComment())
				OfferPictures(file.xiphComment()->pictureList(), &choice);
			tags.cover = choice.Take();
		}
	} else if (major == SF_FORMAT_OGG && (minor == SF_FORMAT_VORBIS || minor == SF_FORMAT_OPUS)) {
		// The comments are the stream's second packet, after a mark of
		// the codec's own; TagLib puts it together from its pages.
		std::unique_ptr<TagLib::Ogg::File> file;
		const char* mark;
		if (minor == SF_FORMAT_VORBIS) {
			file.reset(new TagLib::Ogg::Vorbis::File(&stream, false));
			mark = "\x03vorbis";
		} else {
			file.reset(new TagLib::Ogg::Opus::File(&stream, false));
			mark = "OpusTags";
		}
		if (file->isValid()) {
			TagLib::ByteVector packet = file->packet(1);
			size_t markLength = strlen(mark);
			if (packet.startsWith(TagLib::ByteVector(mark, static_cast<unsigned int>(markLength))))
				ParseComments(packet, markLength, &tags);
			auto* comment = dynamic_cast<TagLib::Ogg::XiphComment*>(file->tag());
			if (comment != nullptr) {
				CoverChoice choice;
				OfferPictures(comment->pictureList(), &choice);
				tags.cover = choice.Take();
			}
		}
	} else if (major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_RF64) {
		TagLib::RIFF::WAV::File file(&stream, false);
		if (file.isValid() && file.hasID3v2Tag())
			ReadId3(file.ID3v2Tag(), &tags);
	} else if (major == SF_FORMAT_AIFF) {
		TagLib::RIFF::AIFF::File file(&stream, false);
		if (file.isValid() && file.hasID3v2Tag())
			ReadId3(file.tag(), &tags);
	}
	return tags;
}
