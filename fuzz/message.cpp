// Unflattens arbitrary bytes as a message. Whatever is refused must leave
// the message empty; whatever is accepted must flatten back to exactly the
// bytes it was read from, and every item of it must read back.

#include <Entry.h>
#include <Message.h>
#include <Messenger.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	BMessage message;
	const char* bytes = reinterpret_cast<const char*>(data);
	if (message.Unflatten(bytes, ssize_t(size)) != B_OK) {
		if (!message.IsEmpty())
			abort();
		return 0;
	}

	std::string flat(size_t(message.FlattenedSize()), '\0');
	if (message.Flatten(flat.data(), ssize_t(flat.size())) != B_OK)
		abort();
	uint32_t total;
	memcpy(&total, bytes + 4, 4);
	if (flat.size() != total || memcmp(flat.data(), bytes, total) != 0)
		abort();

	const char* name;
	type_code type;
	int32 count;
	for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
		for (int32 j = 0; j < count; j++) {
			const void* item;
			ssize_t itemSize;
			if (message.FindData(name, type, j, &item, &itemSize) != B_OK)
				abort();
			if (type == B_REF_TYPE) {
				entry_ref ref;
				if (message.FindRef(name, j, &ref) != B_OK)
					abort();
			} else if (type == B_MESSAGE_TYPE) {
				BMessage nested;
				if (message.FindMessage(name, j, &nested) != B_OK)
					abort();
			} else if (type == B_STRING_TYPE) {
				const char* string;
				if (message.FindString(name, j, &string) != B_OK || strlen(string) + 1 != size_t(itemSize))
					abort();
			}
		}
	}
	return 0;
}
