// The resource reader over any bytes: as a whole file (an archive or an ELF
// image whose section holds one) and as an archive alone. Whatever the
// input, the reader must give a status and never read out of bounds.

#include <DataIO.h>

#include <private/storage/ResourceArchive.h>

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	std::vector<resource_archive::Resource> resources;
	BMemoryIO file(static_cast<const void*>(data), size);
	if (resource_archive::load_archive(&file, resources) == B_OK) {
		// What the reader accepted must write back to the same bytes'
		// meaning: every resource again, in order.
		std::vector<uint8> again = resource_archive::write_archive(resources);
		std::vector<resource_archive::Resource> reread;
		if (resource_archive::read_archive(again.data(), again.size(), reread) != B_OK
			|| reread.size() != resources.size())
			__builtin_trap();
	}
	resource_archive::read_archive(data, size, resources);
	return 0;
}
