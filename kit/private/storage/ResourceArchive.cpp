// The resource archive format.
//
// An archive is a block of bytes; every integer in it is little-endian.
//
//   offset  size  field
//   0       4     magic "RSRC"
//   4       4     format version, 1
//   8       4     total size of the archive in bytes, header included
//   12      4     count of resources
//   16      24*n  one entry per resource:
//                   0  4  type code
//                   4  4  id (signed)
//                   8  4  offset of the name from the archive's start
//                   12 4  length of the name in bytes (0 to 255, no NUL)
//                   16 4  offset of the data from the archive's start
//                   20 4  length of the data in bytes
//   ...           names and data, anywhere after the entries
//
// Every name and data range lies within the archive's total size; no two
// resources share a type and id. A reader refuses an archive that breaks
// any of this, and one whose total size differs from the bytes it was given,
// which is how a truncated section shows.
//
// An executable carries its archive as the contents of the ELF section
// ".be.resources", which has no flags of its own: it is not loaded into
// memory, and strip keeps it, because it is neither symbols nor debugging
// information. Any other file may be an archive as a whole.

#include <private/storage/ResourceArchive.h>

#include <cstring>
#include <set>
#include <utility>

namespace resource_archive {

namespace {

constexpr uint8 kMagic[4] = {'R', 'S', 'R', 'C'};
constexpr uint32 kVersion = 1;
constexpr size_t kHeaderSize = 16;
constexpr size_t kEntrySize = 24;

void
put32(std::vector<uint8>& out, size_t at, uint32 value)
{
	for (int i = 0; i < 4; i++)
		out[at + i] = uint8(value >> (8 * i));
}

uint32
get32(const uint8* bytes)
{
	return uint32(bytes[0]) | (uint32(bytes[1]) << 8) | (uint32(bytes[2]) << 16)
		| (uint32(bytes[3]) << 24);
}

// True when [offset, offset + length) lies within size, without overflow.
bool
within(uint64 offset, uint64 length, uint64 size)
{
	return offset <= size && length <= size - offset;
}

// Reads exactly length bytes at position, or fails with B_BAD_DATA when the
// file ends before.
status_t
read_exactly(BPositionIO* file, uint64 position, void* buffer, size_t length)
{
	if (position > uint64(INT64_MAX))
		return B_BAD_DATA;
	ssize_t read = file->ReadAt(off_t(position), buffer, length);
	if (read < 0)
		return status_t(read);
	return size_t(read) == length ? status_t(B_OK) : status_t(B_BAD_DATA);
}

// ELF fields in the file's own byte order and word size.
struct ElfReader {
	bool is64;
	bool bigEndian;

	uint64 Get(const uint8* bytes, size_t width) const
	{
		uint64 value = 0;
		for (size_t i = 0; i < width; i++) {
			size_t at = bigEndian ? i : width - 1 - i;
			value = (value << 8) | bytes[at];
		}
		return value;
	}
	size_t Word() const { return is64 ? 8 : 4; }
};

status_t
find_section(BPositionIO* file, uint64 fileSize, uint64* sectionOffset, uint64* sectionSize)
{
	uint8 ident[64];
	if (fileSize < 52)
		return B_BAD_DATA;
	status_t status = read_exactly(file, 0, ident, min_c(size_t(fileSize), sizeof(ident)));
	if (status != B_OK)
		return status;
	if (ident[4] != 1 && ident[4] != 2)
		return B_BAD_DATA;
	if (ident[5] != 1 && ident[5] != 2)
		return B_BAD_DATA;
	ElfReader elf{ident[4] == 2, ident[5] == 2};
	if (elf.is64 && fileSize < 64)
		return B_BAD_DATA;

	// Header fields: e_shoff, e_shentsize, e_shnum, e_shstrndx.
	uint64 shoff = elf.is64 ? elf.Get(ident + 0x28, 8) : elf.Get(ident + 0x20, 4);
	size_t fieldsAt = elf.is64 ? 0x3a : 0x2e;
	uint64 shentsize = elf.Get(ident + fieldsAt, 2);
	uint64 shnum = elf.Get(ident + fieldsAt + 2, 2);
	uint64 shstrndx = elf.Get(ident + fieldsAt + 4, 2);
	size_t minimumEntry = elf.is64 ? 64 : 40;
	if (shoff == 0)
		return B_ENTRY_NOT_FOUND;
	if (shentsize < minimumEntry || shentsize > 4096)
		return B_BAD_DATA;

	auto readHeader = [&](uint64 index, uint8* header) -> status_t {
		uint64 at = shoff + index * shentsize;
		if (index > fileSize / shentsize || !within(shoff, (index + 1) * shentsize, fileSize))
			return B_BAD_DATA;
		return read_exactly(file, at, header, minimumEntry);
	};
	// Section header fields: sh_name, sh_offset, sh_size (and sh_link).
	auto offsetOf = [&](const uint8* h) { return elf.is64 ? elf.Get(h + 0x18, 8) : elf.Get(h + 0x10, 4); };
	auto sizeOf = [&](const uint8* h) { return elf.is64 ? elf.Get(h + 0x20, 8) : elf.Get(h + 0x14, 4); };
	auto typeOf = [&](const uint8* h) { return elf.Get(h + 4, 4); };
	constexpr uint64 kNoBits = 8;

	uint8 header[64];
	// Many sections, or a string table index past 0xff00, move to the
	// first section header.
	if (shnum == 0 || shstrndx == 0xffff) {
		if ((status = readHeader(0, header)) != B_OK)
			return status;
		if (shnum == 0)
			shnum = sizeOf(header);
		if (shstrndx == 0xffff)
			shstrndx = elf.Get(header + (elf.is64 ? 0x28 : 0x18), 4);
	}
	if (shnum == 0)
		return B_ENTRY_NOT_FOUND;
	if (shnum > fileSize / shentsize || shstrndx >= shnum)
		return B_BAD_DATA;

	if ((status = readHeader(shstrndx, header)) != B_OK)
		return status;
	uint64 namesOffset = offsetOf(header);
	uint64 namesSize = sizeOf(header);
	if (!within(namesOffset, namesSize, fileSize))
		return B_BAD_DATA;

	const size_t nameLength = sizeof(kSectionName);	// with its NUL
	for (uint64 i = 0; i < shnum; i++) {
		if ((status = readHeader(i, header)) != B_OK)
			return status;
		uint64 nameAt = elf.Get(header, 4);
		if (nameAt >= namesSize || namesSize - nameAt < nameLength)
			continue;
		char name[sizeof(kSectionName)];
		if ((status = read_exactly(file, namesOffset + nameAt, name, nameLength)) != B_OK)
			return status;
		if (memcmp(name, kSectionName, nameLength) != 0)
			continue;
		if (typeOf(header) == kNoBits)
			return B_BAD_DATA;
		*sectionOffset = offsetOf(header);
		*sectionSize = sizeOf(header);
		if (!within(*sectionOffset, *sectionSize, fileSize))
			return B_BAD_DATA;
		return B_OK;
	}
	return B_ENTRY_NOT_FOUND;
}

}	// namespace

std::vector<uint8>
write_archive(const std::vector<Resource>& resources)
{
	size_t size = kHeaderSize + kEntrySize * resources.size();
	for (const Resource& r : resources)
		size += min_c(r.name.size(), kMaxNameLength) + r.data.size();
	std::vector<uint8> out(size);
	memcpy(out.data(), kMagic, 4);
	put32(out, 4, kVersion);
	put32(out, 8, uint32(size));
	put32(out, 12, uint32(resources.size()));
	size_t payload = kHeaderSize + kEntrySize * resources.size();
	for (size_t i = 0; i < resources.size(); i++) {
		const Resource& r = resources[i];
		size_t entry = kHeaderSize + kEntrySize * i;
		size_t nameLength = min_c(r.name.size(), kMaxNameLength);
		put32(out, entry, r.type);
		put32(out, entry + 4, uint32(r.id));
		put32(out, entry + 8, uint32(payload));
		put32(out, entry + 12, uint32(nameLength));
		memcpy(out.data() + payload, r.name.data(), nameLength);
		payload += nameLength;
		put32(out, entry + 16, uint32(payload));
		put32(out, entry + 20, uint32(r.data.size()));
		if (!r.data.empty())
			memcpy(out.data() + payload, r.data.data(), r.data.size());
		payload += r.data.size();
	}
	return out;
}

status_t
read_archive(const uint8* bytes, size_t size, std::vector<Resource>& resources)
{
	resources.clear();
	if (bytes == nullptr || size < kHeaderSize || size > kMaxArchiveSize)
		return B_BAD_DATA;
	if (memcmp(bytes, kMagic, 4) != 0 || get32(bytes + 4) != kVersion || get32(bytes + 8) != size)
		return B_BAD_DATA;
	uint64 count = get32(bytes + 12);
	if (!within(kHeaderSize, count * kEntrySize, size))
		return B_BAD_DATA;

	std::vector<Resource> found;
	std::set<std::pair<type_code, int32>> keys;
	found.reserve(size_t(count));
	for (uint64 i = 0; i < count; i++) {
		const uint8* entry = bytes + kHeaderSize + kEntrySize * i;
		uint32 nameOffset = get32(entry + 8);
		uint32 nameLength = get32(entry + 12);
		uint32 dataOffset = get32(entry + 16);
		uint32 dataLength = get32(entry + 20);
		if (nameLength > kMaxNameLength || !within(nameOffset, nameLength, size)
			|| !within(dataOffset, dataLength, size))
			return B_BAD_DATA;
		Resource r;
		r.type = get32(entry);
		r.id = int32(get32(entry + 4));
		r.name.assign(reinterpret_cast<const char*>(bytes) + nameOffset, nameLength);
		if (r.name.find('\0') != std::string::npos)
			return B_BAD_DATA;
		if (!keys.insert({r.type, r.id}).second)
			return B_BAD_DATA;
		r.data.assign(bytes + dataOffset, bytes + dataOffset + dataLength);
		found.push_back(std::move(r));
	}
	resources = std::move(found);
	return B_OK;
}

status_t
load_archive(BPositionIO* file, std::vector<Resource>& resources)
{
	resources.clear();
	if (file == nullptr)
		return B_BAD_VALUE;
	off_t size = 0;
	status_t status = file->GetSize(&size);
	if (status != B_OK)
		return status;
	if (size < 4)
		return B_BAD_DATA;
	uint8 magic[4];
	if ((status = read_exactly(file, 0, magic, 4)) != B_OK)
		return status;

	uint64 offset = 0;
	uint64 length = uint64(size);
	if (memcmp(magic, "\x7f" "ELF", 4) == 0) {
		if ((status = find_section(file, uint64(size), &offset, &length)) != B_OK)
			return status;
	} else if (memcmp(magic, kMagic, 4) != 0)
		return B_BAD_DATA;
	if (length > kMaxArchiveSize)
		return B_BAD_DATA;

	std::vector<uint8> bytes(static_cast<size_t>(length));
	if ((status = read_exactly(file, offset, bytes.data(), bytes.size())) != B_OK)
		return status;
	return read_archive(bytes.data(), bytes.size(), resources);
}

}	// namespace resource_archive
