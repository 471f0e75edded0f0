#pragma once

// The resource archive: its byte layout (described in ResourceArchive.cpp),
// the writer that the resource compiler uses, and the bounds-checked reader
// that finds an archive in an executable's ELF section or takes a whole
// file that is one. Private to the kit and its tools.

#include <DataIO.h>

#include <string>
#include <vector>

namespace resource_archive {

// The ELF section that holds an executable's archive.
constexpr char kSectionName[] = ".be.resources";

// Archives larger than this are refused as corrupt.
constexpr size_t kMaxArchiveSize = 64 << 20;
constexpr size_t kMaxNameLength = 255;

struct Resource {
	type_code type = 0;
	int32 id = 0;
	std::string name;
	std::vector<uint8> data;
};

std::vector<uint8> write_archive(const std::vector<Resource>& resources);

// B_BAD_DATA for anything that is not a whole, consistent archive.
status_t read_archive(const uint8* bytes, size_t size, std::vector<Resource>& resources);

// Finds the archive in file: the ELF section kSectionName, or the whole
// file when it starts like an archive. B_ENTRY_NOT_FOUND for an ELF file
// without the section, B_BAD_DATA for a corrupt or truncated file or
// archive, and a read's error as it came.
status_t load_archive(BPositionIO* file, std::vector<Resource>& resources);

}	// namespace resource_archive
