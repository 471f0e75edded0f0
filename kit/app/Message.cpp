// BMessage and its flat form.
//
// The flat form, all integers little-endian, no padding:
//
//   offset  size  content
//   0       4     magic, the bytes "PMSG"
//   4       4     total size in bytes, this header included
//   8       4     what
//   12      4     number of fields
//   16      ...   the fields, one after another:
//
//   4 bytes  type code
//   1 byte   flags: bit 0 set when every item has the same size; the other
//            bits are zero
//   1 byte   name length n (0 to 255), then n bytes of name, no NUL
//   4 bytes  item count c (at least 1)
//   fixed size:     4 bytes item size s (at least 1), then c * s bytes
//   variable size:  c times (4 bytes size, then that many bytes)
//
// Items are stored as the message holds them: numbers, floats, points and
// rectangles in the machine's own little-endian form; a string with its
// terminating NUL, and no other NUL; a pointer as 8 bytes; a messenger as
// four int32 (team, looper token, handler token, flags); a nested message
// in this same flat form; an entry_ref as device (8 bytes), directory
// inode (8 bytes), one flags byte (bit 0: has a name, bit 1: carries its
// directory's path), then the name and the directory path, each ended by
// a NUL.
//
// The reader trusts nothing: every length is checked against what is left
// before anything is allocated or read, items of the kit's own types must
// have their exact sizes and shapes, names are unique, nested messages go
// at most kMaxDepth levels deep, and the bytes must end exactly where the
// header says. Whatever fails leaves the message empty.

#include <Message.h>

#include <DataIO.h>
#include <Entry.h>
#include <Messenger.h>
#include <String.h>
#include <private/app/MessagingPrivate.h>

#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_set>

// Holds a message as a list of uniquely named fields, each with one type and at least one item,
// and keeps every item as the raw bytes the flat form uses. Adding and replacing go through one
// shape check, validate_item, which the reader applies too, so the finders can copy bytes out
// without parsing. Nested messages are stored already flattened. Apart from the fields, a message
// carries delivery state: who waits for a reply and where one goes. That state is not copied with
// the message and not flattened. The byte order matters because numbers are copied raw in both
// directions.
static_assert(std::endian::native == std::endian::little,
	"the flat form stores items in the machine's order, which must be little-endian");

using BPrivate::LooperAccess;

namespace {

// Four separate characters without a NUL, so compare and append exactly 4 bytes; string functions
// would run past the end.
constexpr char kMagic[4] = {'P', 'M', 'S', 'G'};
// Four 4-byte numbers: magic, total size, what and field count.
constexpr size_t kHeaderSize = 16;
// Each nested level adds another round of _Unflatten and validate_item calls to the stack, so this
// also bounds the recursion that input can cause.
constexpr int kMaxDepth = 64;
// Device (8) plus directory inode (8) plus the flags byte (1); the two strings start right after.
constexpr size_t kRefHeaderSize = 17;
constexpr size_t kMessengerSize = 16;

// Copies instead of casting the pointer, because numbers in the flat form follow names of any
// length and may sit at unaligned addresses.
uint32
read_u32(const char* at)
{
	uint32 value;
	memcpy(&value, at, 4);
	return value;
}

// Writes the machine's own byte order, which the assertion at the top pins to little-endian.
void
append_u32(std::string& out, uint32 value)
{
	out.append(reinterpret_cast<const char*>(&value), 4);
}

// The size every item of a kit type must have; 0 for types of any size.
size_t
fixed_size_of(type_code type)
{
	switch (type) {
		case B_BOOL_TYPE:
		case B_INT8_TYPE:
		case B_UINT8_TYPE:
		case B_CHAR_TYPE:
			return 1;
		case B_INT16_TYPE:
		case B_UINT16_TYPE:
			return 2;
		case B_INT32_TYPE:
		case B_UINT32_TYPE:
		case B_FLOAT_TYPE:
			return 4;
		case B_INT64_TYPE:
		case B_UINT64_TYPE:
		case B_DOUBLE_TYPE:
		case B_POINTER_TYPE:
		case B_POINT_TYPE:
		case B_OFF_T_TYPE:
		case B_SIZE_T_TYPE:
		case B_SSIZE_T_TYPE:
		case B_TIME_TYPE:
			return 8;
		case B_RECT_TYPE:
			return 16;
		case B_MESSENGER_TYPE:
			return kMessengerSize;
		// Strings, refs and nested messages land here as well; validate_item looks at their
		// contents itself. Codes the kit does not know are accepted with any size.
		default:
			return 0;
	}
}

// Tells whether the bytes are a well-formed entry_ref item. A ref named "a.txt" without a
// directory path takes 17 + 6 + 1 = 24 bytes: 7 are left after the header, the first string has
// length 5, and 1 byte is left for the empty second string. ref_from_bytes and _PrintToStream call
// strlen on these strings and depend on this check.
bool
valid_ref_bytes(const char* data, size_t size)
{
	// The two terminating NULs are there even when both strings are absent, so 19 bytes is the
	// least possible.
	if (size < kRefHeaderSize + 2)
		return false;
	uint8 flags = uint8(data[16]);
	if ((flags & ~3u) != 0)
		return false;
	const char* strings = data + kRefHeaderSize;
	size_t left = size - kRefHeaderSize;
	const char* firstEnd = static_cast<const char*>(memchr(strings, '\0', left));
	if (firstEnd == nullptr)
		return false;
	size_t firstLength = size_t(firstEnd - strings);
	const char* second = firstEnd + 1;
	size_t secondLeft = left - firstLength - 1;
	// The first NUL found must be the last byte, which rules out both an unterminated path and
	// bytes trailing after it.
	if (secondLeft == 0 || memchr(second, '\0', secondLeft) != second + secondLeft - 1)
		return false;
	// An absent string is stored empty, and only then.
	if ((flags & 1) == 0 && firstLength != 0)
		return false;
	// A length of 1 is the lone NUL. The reverse is allowed: a set flag with an empty string means
	// present but empty.
	if ((flags & 2) == 0 && secondLeft != 1)
		return false;
	return true;
}

// Builds the item layout that valid_ref_bytes accepts. Any change here has to be matched there, in
// ref_from_bytes and in _PrintToStream.
std::string
ref_to_bytes(const entry_ref& ref)
{
	std::string out;
	int64 device = int64(ref.device);
	int64 directory = int64(ref.directory);
	out.append(reinterpret_cast<const char*>(&device), 8);
	out.append(reinterpret_cast<const char*>(&directory), 8);
	const char* path = ref.directory_path();
	// The flags keep a null string apart from an empty one, since both are written below as a
	// single NUL.
	out.push_back(char((ref.name != nullptr ? 1 : 0) | (path != nullptr ? 2 : 0)));
	out.append(ref.name != nullptr ? ref.name : "");
	out.push_back('\0');
	out.append(path != nullptr ? path : "");
	out.push_back('\0');
	return out;
}

// Checks the bytes, builds the ref in a local and assigns it last, so the caller's ref is
// unchanged when the data is bad or the path cannot be set.
status_t
ref_from_bytes(const std::string& bytes, entry_ref* ref)
{
	if (!valid_ref_bytes(bytes.data(), bytes.size()))
		return B_BAD_DATA;
	int64 device;
	int64 directory;
	memcpy(&device, bytes.data(), 8);
	memcpy(&directory, bytes.data() + 8, 8);
	uint8 flags = uint8(bytes[16]);
	const char* name = bytes.data() + kRefHeaderSize;
	// The path starts one past the name's NUL; with an absent name that is the second byte after
	// the header.
	const char* path = name + strlen(name) + 1;
	entry_ref result(dev_t(device), ino_t(directory), (flags & 1) != 0 ? name : nullptr);
	if ((flags & 2) != 0) {
		status_t status = result.set_directory_path(path);
		if (status != B_OK)
			return status;
	}
	*ref = result;
	return B_OK;
}

}  // namespace

// #pragma mark - construction

BMessage::BMessage()
	: what(0)
{
}

BMessage::BMessage(uint32 what)
	: what(what)
{
}

// Leaves the delivery state at its defaults. A copy therefore holds no waiter, and destroying it
// does not tell a waiting sender that no reply will come.
BMessage::BMessage(const BMessage& other)
	: what(other.what),
	  fFields(other.fFields)
{
}

// Deleting a delivered message unanswered is what releases a sender blocked on it, so whoever
// takes over such a message must delete it in the end.
BMessage::~BMessage()
{
	_AbandonWaiter();
}

// Replaces what and the fields but keeps this message's own delivery state, including a sender
// that still waits on it.
BMessage&
BMessage::operator=(const BMessage& other)
{
	if (&other != this) {
		what = other.what;
		fFields = other.fFields;
	}
	return *this;
}

void
BMessage::_AbandonWaiter()
{
	// A sender still waiting for a reply learns that none will come.
	if (fDelivery.waiter != nullptr) {
		// The result of Deliver is ignored: when a reply has been delivered already, this one is
		// refused, which is the same false that SendReply reports as B_DUPLICATE_REPLY.
		fDelivery.waiter->Deliver(std::make_unique<BMessage>(B_NO_REPLY));
		// Drops the reference so that a second call finds nothing to answer.
		fDelivery.waiter.reset();
	}
}

// #pragma mark - field lookup

const BMessage::Field*
BMessage::_FindField(const char* name, type_code type, status_t* error) const
{
	// The null check lives here, so methods that only pass the name on get B_BAD_VALUE without
	// testing it themselves.
	if (name == nullptr) {
		*error = B_BAD_VALUE;
		return nullptr;
	}
	for (const Field& field : fFields) {
		if (field.name == name) {
			// Names are unique within a message, so a field of the right name but the wrong type
			// ends the search. B_ANY_TYPE accepts whatever type is found.
			if (type != B_ANY_TYPE && field.type != type) {
				*error = B_BAD_TYPE;
				return nullptr;
			}
			*error = B_OK;
			return &field;
		}
	}
	*error = B_NAME_NOT_FOUND;
	return nullptr;
}

// Shares the search with the const version. Casting const away is valid because this overload runs
// on a message that is not const.
BMessage::Field*
BMessage::_FindField(const char* name, type_code type, status_t* error)
{
	return const_cast<Field*>(static_cast<const BMessage*>(this)->_FindField(name, type, error));
}

// Yields a pointer into the message's own storage and copies nothing. Changing the message can
// move or destroy the item, so use the pointer before that. On an error, item is not set.
status_t
BMessage::_FindItem(const char* name, type_code type, int32 index, const std::string** item) const
{
	status_t error;
	const Field* field = _FindField(name, type, &error);
	if (field == nullptr)
		return error;
	if (index < 0 || size_t(index) >= field->items.size())
		return B_BAD_INDEX;
	*item = &field->items[size_t(index)];
	return B_OK;
}

namespace {

// Checks that one item may be stored under type: the kit's own types have
// a fixed shape, so that whatever a message holds can be flattened and read
// back, and every Find of that type succeeds on it.
status_t
validate_item(type_code type, const char* data, size_t size, int depth)
{
	// For types of known size the size is the whole check; any byte pattern of that length passes.
	size_t fixed = fixed_size_of(type);
	if (fixed != 0)
		return size == fixed ? B_OK : B_BAD_VALUE;
	switch (type) {
		case B_STRING_TYPE:
			// One NUL, the last byte: FindString's answer is the whole item.
			return size > 0 && memchr(data, '\0', size) == data + size - 1 ? B_OK : B_BAD_VALUE;
		case B_REF_TYPE:
			return valid_ref_bytes(data, size) ? B_OK : B_BAD_VALUE;
		case B_MESSAGE_TYPE: {
			// The top message checks its items with depth 0 and each nested level adds one. Items
			// at depth 63 may still be messages, read at depth 64; a message inside those is
			// refused. That makes 64 nested levels below the top one.
			if (depth >= kMaxDepth)
				return B_BAD_DATA;
			BMessage nested;
			// Parses the nested message in full and throws the result away; only the status
			// counts, since the field keeps the flat bytes.
			return LooperAccess::UnflattenNested(&nested, data, size, depth + 1);
		}
		default:
			return B_OK;
	}
}

}  // namespace

// The one way in for all Add methods: appends to the field of that name or creates it. The checks
// all come before the first change, so a refused item leaves the message as it was.
status_t
BMessage::_AddItem(const char* name, type_code type, const void* data, size_t size, bool fixedSize)
{
	if (name == nullptr || (data == nullptr && size > 0))
		return B_BAD_VALUE;
	// The flat form gives the name length a single byte, so longer names could not be written.
	if (strlen(name) > B_FIELD_NAME_LENGTH)
		return B_BAD_VALUE;
	// Item sizes are written as 32-bit numbers, and the message around the item needs its header
	// as well.
	if (size > UINT32_MAX - kHeaderSize)
		return B_NO_MEMORY;
	const char* bytes = static_cast<const char*>(data);
	// Depth 0, the same as for the items of a message read from outside, so nesting that can be
	// added can also be read back.
	status_t status = validate_item(type, bytes, size, 0);
	if (status != B_OK)
		return status;

	status_t error;
	// Looks for the name under any type, so that a clash of types is reported instead of creating
	// a second field with the same name.
	Field* field = _FindField(name, B_ANY_TYPE, &error);
	if (field != nullptr) {
		if (field->type != type)
			return B_BAD_TYPE;
		// A fixed-size field is written with one size for all its items, so every later item has
		// to match the first.
		if (field->fixedSize && field->items.front().size() != size)
			return B_BAD_VALUE;
		field->items.emplace_back(bytes, size);
		return B_OK;
	}
	// The reader rejects a fixed item size of 0, so such a field must not come into being. Empty
	// items are possible in variable-size fields of types without a required shape.
	if (fixedSize && size == 0)
		return B_BAD_VALUE;
	// The fixedSize argument takes effect here alone; items added later follow what the first one
	// chose.
	Field added{name, type, fixedSize, {}};
	added.items.emplace_back(bytes, size);
	fFields.push_back(std::move(added));
	return B_OK;
}

// Overwrites one existing item and never adds one: an unknown name gives B_NAME_NOT_FOUND, an
// index past the end B_BAD_INDEX. Nothing has changed when an error is returned.
status_t
BMessage::_ReplaceItem(const char* name, type_code type, int32 index, const void* data, size_t size)
{
	if (data == nullptr && size > 0)
		return B_BAD_VALUE;
	status_t error;
	Field* field = _FindField(name, type, &error);
	if (field == nullptr)
		return error;
	if (index < 0 || size_t(index) >= field->items.size())
		return B_BAD_INDEX;
	// Checked against the field's own type: B_ANY_TYPE finds any field,
	// and the new item must still read back as that field's type.
	const char* bytes = static_cast<const char*>(data);
	status_t status = validate_item(field->type, bytes, size, 0);
	if (status != B_OK)
		return status;
	// Applies even to a field with a single item: the size of a fixed-size field cannot be changed
	// by replacing.
	if (field->fixedSize && field->items.front().size() != size)
		return B_BAD_VALUE;
	// A fresh string: assign() in place trips a false -Wrestrict in GCC 12.
	field->items[size_t(index)] = std::string(bytes, size);
	return B_OK;
}

// Copies an item's bytes into a plain value; T must be a type that can be filled with memcpy. The
// value is written on success only, so callers may preset it with a default.
template<typename T>
status_t
BMessage::_FindValue(const char* name, type_code type, int32 index, T* value) const
{
	if (value == nullptr)
		return B_BAD_VALUE;
	const std::string* item = nullptr;
	status_t status = _FindItem(name, type, index, &item);
	if (status != B_OK)
		return status;
	if (item->size() != sizeof(T))
		return B_BAD_DATA;
	memcpy(static_cast<void*>(value), item->data(), sizeof(T));
	return B_OK;
}

// #pragma mark - information

status_t
BMessage::GetInfo(type_code typeRequested, int32 index, char** nameFound, type_code* typeFound,
	int32* countFound) const
{
	// A separate variable is needed because a char** does not convert to a const char**. The name
	// handed out still belongs to the message and must not be written to or freed.
	const char* name;
	status_t status = GetInfo(typeRequested, index, &name, typeFound, countFound);
	if (status == B_OK && nameFound != nullptr)
		*nameFound = const_cast<char*>(name);
	return status;
}

// Finds the index-th field of a type, counting only fields of that type. With int32 "a", string
// "b" and int32 "c", index 1 for B_INT32_TYPE gives "c", and index 2 gives B_BAD_INDEX. The name
// points into the field and lasts until the message is changed.
status_t
BMessage::GetInfo(type_code typeRequested, int32 index, const char** nameFound,
	type_code* typeFound, int32* countFound) const
{
	if (index < 0)
		return B_BAD_INDEX;
	int32 seen = 0;
	for (const Field& field : fFields) {
		if (typeRequested != B_ANY_TYPE && field.type != typeRequested)
			continue;
		if (seen++ == index) {
			if (nameFound != nullptr)
				*nameFound = field.name.c_str();
			if (typeFound != nullptr)
				*typeFound = field.type;
			if (countFound != nullptr)
				*countFound = int32(field.items.size());
			return B_OK;
		}
	}
	// No field of the type at all is a type error; too few, an index one.
	return seen == 0 ? B_BAD_TYPE : B_BAD_INDEX;
}

status_t
BMessage::GetInfo(const char* name, type_code* typeFound, int32* countFound) const
{
	status_t error;
	const Field* field = _FindField(name, B_ANY_TYPE, &error);
	if (field == nullptr)
		return error;
	if (typeFound != nullptr)
		*typeFound = field->type;
	if (countFound != nullptr)
		*countFound = int32(field->items.size());
	return B_OK;
}

// Reports the flag the field was created with, not whether its items happen to be equally long:
// two strings of the same length still give false.
status_t
BMessage::GetInfo(const char* name, type_code* typeFound, bool* fixedSize) const
{
	status_t error;
	const Field* field = _FindField(name, B_ANY_TYPE, &error);
	if (field == nullptr)
		return error;
	if (typeFound != nullptr)
		*typeFound = field->type;
	if (fixedSize != nullptr)
		*fixedSize = field->fixedSize;
	return B_OK;
}

// Counts fields, not items: one name with five items counts once.
int32
BMessage::CountNames(type_code type) const
{
	if (type == B_ANY_TYPE)
		return int32(fFields.size());
	return int32(std::count_if(fFields.begin(), fFields.end(),
		[type](const Field& field) { return field.type == type; }));
}

bool
BMessage::IsEmpty() const
{
	return fFields.empty();
}

bool
BMessage::IsSystem() const
{
	// System codes start with an underscore, as '_QRQ' does.
	return ((what >> 24) & 0xFF) == '_';
}

bool
BMessage::IsReply() const
{
	return fDelivery.isReply;
}

// Keeps the field's position, type and items, and refuses a name that another field has, because
// lookups and the reader rely on unique names.
status_t
BMessage::Rename(const char* oldName, const char* newName)
{
	if (oldName == nullptr || newName == nullptr || strlen(newName) > B_FIELD_NAME_LENGTH)
		return B_BAD_VALUE;
	status_t error;
	Field* field = _FindField(oldName, B_ANY_TYPE, &error);
	if (field == nullptr)
		return error;
	// Must come before the search below, which would find the field itself and report its own name
	// as taken.
	if (strcmp(oldName, newName) == 0)
		return B_OK;
	if (_FindField(newName, B_ANY_TYPE, &error) != nullptr)
		return B_NAME_IN_USE;
	field->name = newName;
	return B_OK;
}

void
BMessage::PrintToStream() const
{
	_PrintToStream(0);
}

void
BMessage::_PrintToStream(int indent) const
{
	// Shows a 32-bit code as four characters, highest byte first, with a dot for each byte that is
	// not printable ASCII: 0x41 comes out as "...A".
	auto code = [](uint32 value) {
		std::string text;
		for (int shift = 24; shift >= 0; shift -= 8) {
			char c = char((value >> shift) & 0xFF);
			text.push_back(c >= 32 && c < 127 ? c : '.');
		}
		return text;
	};
	printf("%*sBMessage('%s') {\n", indent, "", code(what).c_str());
	for (const Field& field : fFields) {
		for (size_t i = 0; i < field.items.size(); i++) {
			const std::string& item = field.items[i];
			printf("%*s  %s[%zu] '%s' ", indent, "", field.name.c_str(), i, code(field.type).c_str());
			// The argument serves only to name the type. Copying avoids unaligned reads, and the
			// item is long enough because validate_item fixed its size when it was stored.
			auto as = [&item](auto sample) {
				decltype(sample) value;
				memcpy(&value, item.data(), sizeof(value));
				return value;
			};
			switch (field.type) {
				case B_BOOL_TYPE: printf("%s\n", item[0] != 0 ? "true" : "false"); break;
				case B_INT8_TYPE: printf("%d\n", int(as(int8()))); break;
				case B_INT16_TYPE: printf("%d\n", int(as(int16()))); break;
				case B_INT32_TYPE: printf("%" PRId32 "\n", as(int32())); break;
				case B_INT64_TYPE: printf("%" PRId64 "\n", as(int64())); break;
				case B_UINT32_TYPE: printf("%" PRIu32 "\n", as(uint32())); break;
				case B_FLOAT_TYPE: printf("%g\n", double(as(float()))); break;
				case B_DOUBLE_TYPE: printf("%g\n", as(double())); break;
				case B_STRING_TYPE: printf("\"%s\"\n", item.c_str()); break;
				case B_POINTER_TYPE: printf("%p\n", as(static_cast<void*>(nullptr))); break;
				case B_POINT_TYPE: {
					BPoint p = as(BPoint());
					printf("(%g, %g)\n", double(p.x), double(p.y));
					break;
				}
				case B_RECT_TYPE: {
					BRect r = as(BRect());
					printf("(%g, %g, %g, %g)\n", double(r.left), double(r.top), double(r.right),
						double(r.bottom));
					break;
				}
				case B_REF_TYPE: {
					// The name is the first string and the path the second, but the path is
					// printed first. An absent string prints as nothing.
					const char* name = item.data() + kRefHeaderSize;
					const char* path = name + strlen(name) + 1;
					printf("%s/%s\n", path, name);
					break;
				}
				case B_MESSAGE_TYPE: {
					printf("\n");
					BMessage nested;
					// Nested messages are stored flat, so each is unpacked into a temporary and
					// printed four columns deeper.
					if (nested._Unflatten(item.data(), item.size(), 0) == B_OK)
						nested._PrintToStream(indent + 4);
					break;
				}
				// Types without a case above, such as uint8, uint64 and messengers, show their
				// size only.
				default: printf("%zu bytes\n", item.size()); break;
			}
		}
	}
	printf("%*s}\n", indent, "");
}

// #pragma mark - delivery

namespace {

// Where a reply goes that no sender waits for: the reply address the
// sender gave, else the application.
BMessenger
reply_target(const BMessage& message)
{
	BMessenger target = message.ReturnAddress();
	return target.IsValid() ? target : be_app_messenger;
}

// Blocks until the waiter is answered or the time is up. A message deleted without a reply counts
// as an answer, so B_OK may come with a message whose what is B_NO_REPLY; callers have to look at
// it.
status_t
wait_for_reply(BPrivate::ReplyWaiter& waiter, bigtime_t timeout, BMessage* into)
{
	std::unique_ptr<BMessage> answer = waiter.Wait(timeout);
	if (answer == nullptr)
		return B_TIMED_OUT;
	*into = *answer;
	// Assigning a message does not carry delivery state over, so the reply mark is set separately.
	LooperAccess::DeliveryOf(into).isReply = true;
	return B_OK;
}

}  // namespace

bool BMessage::WasDelivered() const { return fDelivery.delivered; }

// Takes the waiter's lock because another thread may be finishing the wait. The answer can be out
// of date as soon as it is returned.
bool
BMessage::IsSourceWaiting() const
{
	if (fDelivery.waiter == nullptr)
		return false;
	std::lock_guard<std::mutex> guard(fDelivery.waiter->lock);
	return !fDelivery.waiter->done;
}

bool BMessage::IsSourceRemote() const { return false; }

BMessenger
BMessage::ReturnAddress() const
{
	// A negative looper token stands for no return address. The default messenger returned then
	// makes reply_target fall back to the application.
	if (fDelivery.replyLooper < 0)
		return BMessenger();
	return BMessenger::_FromTokens(fDelivery.replyTeam, fDelivery.replyLooper,
		fDelivery.replyHandler, fDelivery.replyPreferred);
}

const BMessage* BMessage::Previous() const { return fDelivery.previous; }
bool BMessage::WasDropped() const { return fDelivery.dropped; }

BPoint
BMessage::DropPoint(BPoint* offset) const
{
	if (offset != nullptr)
		*offset = fDelivery.dropOffset;
	return fDelivery.dropPoint;
}

void
BMessage::_SetDropped(BPoint dropPoint, BPoint offset)
{
	fDelivery.dropped = true;
	fDelivery.dropPoint = dropPoint;
	fDelivery.dropOffset = offset;
}

status_t
BMessage::SendReply(uint32 command, BHandler* replyTo)
{
	BMessage reply(command);
	return SendReply(&reply, replyTo);
}

// Turns the handler into a messenger first; when that fails, nothing is sent and the sender, if it
// waits, goes on waiting.
status_t
BMessage::SendReply(BMessage* reply, BHandler* replyTo, bigtime_t timeout)
{
	BMessenger messenger;
	status_t status = BPrivate::reply_messenger(replyTo, &messenger);
	if (status != B_OK)
		return status;
	return SendReply(reply, messenger, timeout);
}

// Replies by one of two routes. A sender blocked on this message gets the reply straight through
// its waiter, past any queue; otherwise it is posted to the return address or the application.
status_t
BMessage::SendReply(BMessage* reply, BMessenger replyTo, bigtime_t timeout)
{
	if (reply == nullptr)
		return B_BAD_VALUE;
	// A message that was never delivered has no sender to answer.
	if (!fDelivery.delivered)
		return B_BAD_REPLY;

	if (fDelivery.waiter != nullptr) {
		// The waiter takes ownership of what it is given, so it gets a copy and the caller keeps
		// its own reply.
		auto copy = std::make_unique<BMessage>(*reply);
		BMessage::Delivery& delivery = copy->fDelivery;
		// Delivered like any reply, so that it can be answered in turn.
		delivery.delivered = true;
		delivery.isReply = true;
		replyTo._GetTokens(&delivery.replyTeam, &delivery.replyLooper, &delivery.replyHandler,
			&delivery.replyPreferred);
		// A waiter takes one answer. Later replies to the same message are refused here.
		if (!fDelivery.waiter->Deliver(std::move(copy)))
			return B_DUPLICATE_REPLY;
		return B_OK;
	}

	BMessenger target = reply_target(*this);
	if (!target.IsValid())
		return B_BAD_REPLY;
	(void)timeout;  // queues never fill, so sending never waits
	return target._Post(reply, replyTo, true, nullptr);
}

status_t
BMessage::SendReply(uint32 command, BMessage* replyToReply)
{
	BMessage reply(command);
	return SendReply(&reply, replyToReply);
}

// Sends a reply and blocks the calling thread until that reply is answered in turn or replyTimeout
// runs out. The answer ends up in replyToReply, whose former fields are replaced.
status_t
BMessage::SendReply(BMessage* reply, BMessage* replyToReply, bigtime_t sendTimeout,
	bigtime_t replyTimeout)
{
	if (reply == nullptr || replyToReply == nullptr)
		return B_BAD_VALUE;
	if (!fDelivery.delivered)
		return B_BAD_REPLY;

	if (fDelivery.waiter != nullptr) {
		// The synchronous sender gets a reply that itself waits for one.
		auto waiter = std::make_shared<BPrivate::ReplyWaiter>();
		auto copy = std::make_unique<BMessage>(*reply);
		copy->fDelivery.isReply = true;
		copy->fDelivery.delivered = true;
		// A second waiter, apart from the one the sender blocks on: it belongs to the reply and is
		// what this thread waits on below.
		copy->fDelivery.waiter = waiter;
		if (!fDelivery.waiter->Deliver(std::move(copy)))
			return B_DUPLICATE_REPLY;
		return wait_for_reply(*waiter, replyTimeout, replyToReply);
	}

	BMessenger target = reply_target(*this);
	if (!target.IsValid())
		return B_BAD_REPLY;
	(void)sendTimeout;
	auto waiter = std::make_shared<BPrivate::ReplyWaiter>();
	// The reply address is left empty because the answer comes back through the waiter.
	status_t status = target._Post(reply, BMessenger(), true, waiter);
	if (status != B_OK)
		return status;
	return wait_for_reply(*waiter, replyTimeout, replyToReply);
}

// #pragma mark - flattening

void
BMessage::_WriteFlat(std::string& out) const
{
	// The total and its position count from here and not from the start of out, which may already
	// hold other bytes.
	size_t start = out.size();
	out.append(kMagic, 4);
	append_u32(out, 0);  // the total size, filled in below
	append_u32(out, what);
	append_u32(out, uint32(fFields.size()));
	for (const Field& field : fFields) {
		append_u32(out, field.type);
		out.push_back(char(field.fixedSize ? 1 : 0));
		// Fits in one byte because _AddItem and Rename limit the length of names.
		out.push_back(char(uint8(field.name.size())));
		out.append(field.name);
		append_u32(out, uint32(field.items.size()));
		if (field.fixedSize) {
			// One size stands for all items. front() exists because a field never stays without
			// items: RemoveData drops an emptied field and the reader refuses a count of 0.
			append_u32(out, uint32(field.items.front().size()));
			for (const std::string& item : field.items)
				out.append(item);
		} else {
			for (const std::string& item : field.items) {
				append_u32(out, uint32(item.size()));
				out.append(item);
			}
		}
	}
	uint32 total = uint32(out.size() - start);
	memcpy(&out[start + 4], &total, 4);
}

// Adds up what _WriteFlat will write, without writing it. One int32 under the name "id" gives 16 +
// (4 + 1 + 1 + 2 + 4) + 4 + 4 = 36 bytes. An answer that is too small would make callers allocate
// buffers that Flatten then refuses.
ssize_t
BMessage::FlattenedSize() const
{
	size_t size = kHeaderSize;
	for (const Field& field : fFields) {
		size += 4 + 1 + 1 + field.name.size() + 4;
		if (field.fixedSize)
			size += 4;
		for (const std::string& item : field.items)
			size += item.size() + (field.fixedSize ? 0 : 4);
	}
	return ssize_t(size);
}

// Flattens into a string first and copies at the end, so a buffer that is too small is left
// untouched.
status_t
BMessage::Flatten(char* buffer, ssize_t size) const
{
	if (buffer == nullptr || size < 0)
		return B_BAD_VALUE;
	std::string flat;
	flat.reserve(size_t(FlattenedSize()));
	_WriteFlat(flat);
	// The header's total has 32 bits and cannot describe more than that.
	if (flat.size() > UINT32_MAX)
		return B_NO_MEMORY;
	if (size_t(size) < flat.size())
		return B_BUFFER_OVERFLOW;
	memcpy(buffer, flat.data(), flat.size());
	return B_OK;
}

// A buffer longer than the message is fine: the header's total decides where reading stops, and
// bytes after it are ignored.
status_t
BMessage::Unflatten(const char* buffer, ssize_t size)
{
	if (buffer == nullptr || size < 0) {
		MakeEmpty();
		return B_BAD_VALUE;
	}
	return _Unflatten(buffer, size_t(size), 0);
}

// Takes the length from the header itself, so the caller must guarantee that the buffer really
// holds as many bytes as it claims. Use the form with a size when that is not certain.
status_t
BMessage::Unflatten(const char* flatMessage)
{
	if (flatMessage == nullptr) {
		MakeEmpty();
		return B_BAD_VALUE;
	}
	if (memcmp(flatMessage, kMagic, 4) != 0) {
		MakeEmpty();
		return B_NOT_A_MESSAGE;
	}
	return _Unflatten(flatMessage, read_u32(flatMessage + 4), 0);
}

// Writes everything in one call and treats a short write as an error; the stream may then hold
// part of a message. The size is reported on success only.
status_t
BMessage::Flatten(BDataIO* stream, ssize_t* size) const
{
	if (stream == nullptr)
		return B_BAD_VALUE;
	std::string flat;
	_WriteFlat(flat);
	ssize_t written = stream->Write(flat.data(), flat.size());
	if (written < 0)
		return status_t(written);
	if (size_t(written) != flat.size())
		return B_IO_ERROR;
	if (size != nullptr)
		*size = written;
	return B_OK;
}

// Reads one message and no further, so several can follow each other in a stream. The header has
// to arrive in a single read, while the body may come in pieces.
status_t
BMessage::Unflatten(BDataIO* stream)
{
	MakeEmpty();
	if (stream == nullptr)
		return B_BAD_VALUE;
	char header[kHeaderSize];
	ssize_t got = stream->Read(header, sizeof(header));
	if (got < 0)
		return status_t(got);
	if (size_t(got) != sizeof(header) || memcmp(header, kMagic, 4) != 0)
		return B_BAD_DATA;
	uint32 total = read_u32(header + 4);
	if (total < kHeaderSize)
		return B_BAD_DATA;
	// Grow the buffer with what actually arrives, so that a header that
	// claims gigabytes costs nothing until the bytes are there.
	std::string flat(header, sizeof(header));
	while (flat.size() < total) {
		// At most 64 KiB is added per round. A total of 150000 leaves 149984 bytes after the
		// header, read as 65536, 65536 and 18912 when each read is filled.
		size_t chunk = std::min<size_t>(total - flat.size(), 64 * 1024);
		size_t at = flat.size();
		flat.resize(at + chunk);
		got = stream->Read(&flat[at], chunk);
		// The end of the stream before the promised total means a truncated message, not a shorter
		// one.
		if (got <= 0)
			return got < 0 ? status_t(got) : status_t(B_BAD_DATA);
		// Cuts off the part of the chunk that was not filled, so the next read continues right
		// behind the bytes received.
		flat.resize(at + size_t(got));
	}
	return _Unflatten(flat.data(), flat.size(), 0);
}

// Parses into locals and takes them over at the very end, so a failure anywhere leaves no fields
// behind; what then keeps its old value. The buffer must not belong to one of this message's own
// items, because the fields are cleared first.
status_t
BMessage::_Unflatten(const char* buffer, size_t size, int depth)
{
	MakeEmpty();
	if (size < kHeaderSize || memcmp(buffer, kMagic, 4) != 0)
		return B_BAD_DATA;
	uint32 total = read_u32(buffer + 4);
	// From here on the total is the limit, not size, so nothing in the message can reach beyond
	// its own stated end.
	if (total < kHeaderSize || total > size)
		return B_BAD_DATA;

	const char* at = buffer + kHeaderSize;
	const char* end = buffer + total;
	auto left = [&]() { return size_t(end - at); };
	uint32 newWhat = read_u32(buffer + 8);
	uint32 fieldCount = read_u32(buffer + 12);
	// The smallest field takes 14 bytes; more fields than that cannot be.
	if (fieldCount > (total - kHeaderSize) / 14)
		return B_BAD_DATA;

	std::vector<Field> fields;
	fields.reserve(fieldCount);
	std::unordered_set<std::string_view> names;
	for (uint32 i = 0; i < fieldCount; i++) {
		// Type code, flags and name length take 6 bytes together and are read as one block.
		if (left() < 6)
			return B_BAD_DATA;
		Field field;
		field.type = read_u32(at);
		uint8 flags = uint8(at[4]);
		size_t nameLength = uint8(at[5]);
		at += 6;
		// The extra 4 bytes cover the item count after the name, which is read without a check of
		// its own.
		if ((flags & ~1u) != 0 || left() < nameLength + 4)
			return B_BAD_DATA;
		field.fixedSize = (flags & 1) != 0;
		field.name.assign(at, nameLength);
		// Seen by views into the buffer, which stay put while the fields
		// move: a linear search per field took a minute for a megabyte.
		if (field.name.find('\0') != std::string::npos
			|| !names.emplace(at, nameLength).second)
			return B_BAD_DATA;
		at += nameLength;
		uint32 count = read_u32(at);
		at += 4;
		// Other code calls items.front() without looking, so a field without items must not get
		// in.
		if (count == 0)
			return B_BAD_DATA;

		if (field.fixedSize) {
			if (left() < 4)
				return B_BAD_DATA;
			uint32 itemSize = read_u32(at);
			at += 4;
			// Dividing avoids an overflow that multiplying could bring: 1073741824 items of 4
			// bytes come to 0 in 32 bits and would pass. Testing for 0 first keeps the division
			// valid.
			if (itemSize == 0 || count > left() / itemSize)
				return B_BAD_DATA;
			field.items.reserve(count);
			for (uint32 j = 0; j < count; j++) {
				if (validate_item(field.type, at, itemSize, depth) != B_OK)
					return B_BAD_DATA;
				field.items.emplace_back(at, itemSize);
				at += itemSize;
			}
		} else {
			// Each item needs at least its 4-byte size, so this bounds the reserve. The sizes
			// themselves are checked one by one below.
			if (count > left() / 4)
				return B_BAD_DATA;
			field.items.reserve(count);
			for (uint32 j = 0; j < count; j++) {
				if (left() < 4)
					return B_BAD_DATA;
				uint32 itemSize = read_u32(at);
				at += 4;
				// The size test has to come first, since validate_item reads that many bytes.
				if (itemSize > left() || validate_item(field.type, at, itemSize, depth) != B_OK)
					return B_BAD_DATA;
				field.items.emplace_back(at, itemSize);
				at += itemSize;
			}
		}
		fields.push_back(std::move(field));
	}
	// Bytes left over mean that the header and the fields disagree, so the whole message is
	// refused.
	if (at != end)
		return B_BAD_DATA;

	// Nothing can fail after this point; what and the fields change together.
	what = newWhat;
	fFields = std::move(fields);
	return B_OK;
}

// #pragma mark - adding

status_t BMessage::AddRect(const char* name, BRect rect) { return _AddItem(name, B_RECT_TYPE, &rect, sizeof(rect), true); }
status_t BMessage::AddPoint(const char* name, BPoint point) { return _AddItem(name, B_POINT_TYPE, &point, sizeof(point), true); }

// The NUL is stored too, so "abc" takes 4 bytes and the empty string 1. The field is variable-size
// so that strings of different lengths can share a name.
status_t
BMessage::AddString(const char* name, const char* string)
{
	if (string == nullptr)
		return B_BAD_VALUE;
	return _AddItem(name, B_STRING_TYPE, string, strlen(string) + 1, false);
}

status_t BMessage::AddString(const char* name, const BString& string) { return AddString(name, string.String()); }
// The size given in each of these lines has to equal fixed_size_of for the type; otherwise
// validate_item would refuse every call.
status_t BMessage::AddInt8(const char* name, int8 value) { return _AddItem(name, B_INT8_TYPE, &value, 1, true); }
status_t BMessage::AddUInt8(const char* name, uint8 value) { return _AddItem(name, B_UINT8_TYPE, &value, 1, true); }
status_t BMessage::AddInt16(const char* name, int16 value) { return _AddItem(name, B_INT16_TYPE, &value, 2, true); }
status_t BMessage::AddUInt16(const char* name, uint16 value) { return _AddItem(name, B_UINT16_TYPE, &value, 2, true); }
status_t BMessage::AddInt32(const char* name, int32 value) { return _AddItem(name, B_INT32_TYPE, &value, 4, true); }
status_t BMessage::AddUInt32(const char* name, uint32 value) { return _AddItem(name, B_UINT32_TYPE, &value, 4, true); }
status_t BMessage::AddInt64(const char* name, int64 value) { return _AddItem(name, B_INT64_TYPE, &value, 8, true); }
status_t BMessage::AddUInt64(const char* name, uint64 value) { return _AddItem(name, B_UINT64_TYPE, &value, 8, true); }

// Stores exactly 0 or 1 in one byte, whatever the compiler makes of a bool.
status_t
BMessage::AddBool(const char* name, bool value)
{
	uint8 byte = value ? 1 : 0;
	return _AddItem(name, B_BOOL_TYPE, &byte, 1, true);
}

status_t BMessage::AddFloat(const char* name, float value) { return _AddItem(name, B_FLOAT_TYPE, &value, 4, true); }
status_t BMessage::AddDouble(const char* name, double value) { return _AddItem(name, B_DOUBLE_TYPE, &value, 8, true); }

// Widened to 64 bits so the item has 8 bytes on any machine. Just the address is stored: the
// message neither copies nor owns what it points to.
status_t
BMessage::AddPointer(const char* name, const void* pointer)
{
	uint64 value = uint64(reinterpret_cast<uintptr_t>(pointer));
	return _AddItem(name, B_POINTER_TYPE, &value, 8, true);
}

status_t
BMessage::AddMessenger(const char* name, BMessenger messenger)
{
	char bytes[kMessengerSize];
	messenger._ToBytes(bytes);
	return _AddItem(name, B_MESSENGER_TYPE, bytes, sizeof(bytes), true);
}

// Copies the ref's strings into the item. The field is variable-size because their lengths differ
// from ref to ref.
status_t
BMessage::AddRef(const char* name, const entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	std::string bytes = ref_to_bytes(*ref);
	return _AddItem(name, B_REF_TYPE, bytes.data(), bytes.size(), false);
}

// Stores a flattened snapshot, so later changes to the original do not show. Flattening is
// finished before the field is added, which lets a message be added even to itself. Delivery state
// does not travel along.
status_t
BMessage::AddMessage(const char* name, const BMessage* message)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	std::string flat;
	message->_WriteFlat(flat);
	return _AddItem(name, B_MESSAGE_TYPE, flat.data(), flat.size(), false);
}

// The count is ignored, as the item list grows by itself. Null data is refused even for 0 bytes,
// and isFixedSize matters just for the call that creates the field.
status_t
BMessage::AddData(const char* name, type_code type, const void* data, ssize_t numBytes,
	bool isFixedSize, int32 /*count*/)
{
	if (data == nullptr || numBytes < 0)
		return B_BAD_VALUE;
	return _AddItem(name, type, data, size_t(numBytes), isFixedSize);
}

// Items after the removed one move down by one index, so a loop that removes several should run
// from the last to the first.
status_t
BMessage::RemoveData(const char* name, int32 index)
{
	status_t error;
	Field* field = _FindField(name, B_ANY_TYPE, &error);
	if (field == nullptr)
		return error;
	if (index < 0 || size_t(index) >= field->items.size())
		return B_BAD_INDEX;
	field->items.erase(field->items.begin() + index);
	// Removing the last item removes the name as well, which keeps the rule that every field has
	// at least one item.
	if (field->items.empty())
		return RemoveName(name);
	return B_OK;
}

status_t
BMessage::RemoveName(const char* name)
{
	status_t error;
	Field* field = _FindField(name, B_ANY_TYPE, &error);
	if (field == nullptr)
		return error;
	// The lookup gives a pointer into the vector; its distance from the start is the index to
	// erase. The other fields keep their order.
	fFields.erase(fFields.begin() + (field - fFields.data()));
	return B_OK;
}

// Clears the fields alone: what and the delivery state stay, so a sender waiting on this message
// goes on waiting.
status_t
BMessage::MakeEmpty()
{
	fFields.clear();
	return B_OK;
}

// #pragma mark - finding

status_t BMessage::FindRect(const char* name, BRect* rect) const { return FindRect(name, 0, rect); }
status_t BMessage::FindRect(const char* name, int32 index, BRect* rect) const { return _FindValue(name, B_RECT_TYPE, index, rect); }
// In this section the forms without an index ask for item 0.
status_t BMessage::FindPoint(const char* name, BPoint* point) const { return FindPoint(name, 0, point); }
status_t BMessage::FindPoint(const char* name, int32 index, BPoint* point) const { return _FindValue(name, B_POINT_TYPE, index, point); }
status_t BMessage::FindString(const char* name, const char** string) const { return FindString(name, 0, string); }

// Hands out a pointer into the message, not a copy. It ends with a NUL because validate_item
// demands one, and it is good until the message is changed or deleted. The BString form below sets
// the caller's string from it.
status_t
BMessage::FindString(const char* name, int32 index, const char** string) const
{
	if (string == nullptr)
		return B_BAD_VALUE;
	const std::string* item = nullptr;
	status_t status = _FindItem(name, B_STRING_TYPE, index, &item);
	if (status != B_OK)
		return status;
	*string = item->data();
	return B_OK;
}

status_t BMessage::FindString(const char* name, BString* string) const { return FindString(name, 0, string); }

status_t
BMessage::FindString(const char* name, int32 index, BString* string) const
{
	if (string == nullptr)
		return B_BAD_VALUE;
	const char* value;
	status_t status = FindString(name, index, &value);
	if (status == B_OK)
		string->SetTo(value);
	return status;
}

status_t BMessage::FindInt8(const char* name, int8* value) const { return FindInt8(name, 0, value); }
status_t BMessage::FindInt8(const char* name, int32 index, int8* value) const { return _FindValue(name, B_INT8_TYPE, index, value); }
status_t BMessage::FindUInt8(const char* name, uint8* value) const { return FindUInt8(name, 0, value); }
status_t BMessage::FindUInt8(const char* name, int32 index, uint8* value) const { return _FindValue(name, B_UINT8_TYPE, index, value); }
status_t BMessage::FindInt16(const char* name, int16* value) const { return FindInt16(name, 0, value); }
status_t BMessage::FindInt16(const char* name, int32 index, int16* value) const { return _FindValue(name, B_INT16_TYPE, index, value); }
status_t BMessage::FindUInt16(const char* name, uint16* value) const { return FindUInt16(name, 0, value); }
status_t BMessage::FindUInt16(const char* name, int32 index, uint16* value) const { return _FindValue(name, B_UINT16_TYPE, index, value); }
status_t BMessage::FindInt32(const char* name, int32* value) const { return FindInt32(name, 0, value); }
status_t BMessage::FindInt32(const char* name, int32 index, int32* value) const { return _FindValue(name, B_INT32_TYPE, index, value); }
status_t BMessage::FindUInt32(const char* name, uint32* value) const { return FindUInt32(name, 0, value); }
status_t BMessage::FindUInt32(const char* name, int32 index, uint32* value) const { return _FindValue(name, B_UINT32_TYPE, index, value); }
status_t BMessage::FindInt64(const char* name, int64* value) const { return FindInt64(name, 0, value); }
status_t BMessage::FindInt64(const char* name, int32 index, int64* value) const { return _FindValue(name, B_INT64_TYPE, index, value); }
status_t BMessage::FindUInt64(const char* name, uint64* value) const { return FindUInt64(name, 0, value); }
status_t BMessage::FindUInt64(const char* name, int32 index, uint64* value) const { return _FindValue(name, B_UINT64_TYPE, index, value); }
status_t BMessage::FindBool(const char* name, bool* value) const { return FindBool(name, 0, value); }

// Goes through a byte because items may come from outside and hold values other than 0 and 1,
// which must not be copied into a bool directly. Any nonzero byte reads as true.
status_t
BMessage::FindBool(const char* name, int32 index, bool* value) const
{
	uint8 byte;
	if (value == nullptr)
		return B_BAD_VALUE;
	status_t status = _FindValue(name, B_BOOL_TYPE, index, &byte);
	if (status == B_OK)
		*value = byte != 0;
	return status;
}

status_t BMessage::FindFloat(const char* name, float* value) const { return FindFloat(name, 0, value); }
status_t BMessage::FindFloat(const char* name, int32 index, float* value) const { return _FindValue(name, B_FLOAT_TYPE, index, value); }
status_t BMessage::FindDouble(const char* name, double* value) const { return FindDouble(name, 0, value); }
status_t BMessage::FindDouble(const char* name, int32 index, double* value) const { return _FindValue(name, B_DOUBLE_TYPE, index, value); }
status_t BMessage::FindPointer(const char* name, void** pointer) const { return FindPointer(name, 0, pointer); }

// Narrows the stored 64 bits back to the machine's pointer size. The address means something only
// in the address space it was taken from.
status_t
BMessage::FindPointer(const char* name, int32 index, void** pointer) const
{
	uint64 value;
	if (pointer == nullptr)
		return B_BAD_VALUE;
	status_t status = _FindValue(name, B_POINTER_TYPE, index, &value);
	if (status == B_OK)
		*pointer = reinterpret_cast<void*>(uintptr_t(value));
	return status;
}

status_t BMessage::FindMessenger(const char* name, BMessenger* messenger) const { return FindMessenger(name, 0, messenger); }

status_t
BMessage::FindMessenger(const char* name, int32 index, BMessenger* messenger) const
{
	if (messenger == nullptr)
		return B_BAD_VALUE;
	const std::string* item = nullptr;
	status_t status = _FindItem(name, B_MESSENGER_TYPE, index, &item);
	if (status != B_OK)
		return status;
	*messenger = BMessenger::_FromBytes(item->data());
	return B_OK;
}

status_t BMessage::FindRef(const char* name, entry_ref* ref) const { return FindRef(name, 0, ref); }

status_t
BMessage::FindRef(const char* name, int32 index, entry_ref* ref) const
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	const std::string* item = nullptr;
	status_t status = _FindItem(name, B_REF_TYPE, index, &item);
	if (status != B_OK)
		return status;
	return ref_from_bytes(*item, ref);
}

status_t BMessage::FindMessage(const char* name, BMessage* message) const { return FindMessage(name, 0, message); }

// Unpacks the stored flat bytes into the caller's message, replacing its what and fields. When the
// item is not found, that message is left alone.
status_t
BMessage::FindMessage(const char* name, int32 index, BMessage* message) const
{
	if (message == nullptr)
		return B_BAD_VALUE;
	const std::string* item = nullptr;
	status_t status = _FindItem(name, B_MESSAGE_TYPE, index, &item);
	if (status != B_OK)
		return status;
	if (message == this) {
		// Unflattening empties the message first, item included.
		std::string flat = *item;
		return message->_Unflatten(flat.data(), flat.size(), 0);
	}
	return message->_Unflatten(item->data(), item->size(), 0);
}

status_t
BMessage::FindData(const char* name, type_code type, const void** data, ssize_t* numBytes) const
{
	return FindData(name, type, 0, data, numBytes);
}

// The data stays the message's own and is valid until the message is changed. The size is the
// stored one, so a string's NUL is counted; B_ANY_TYPE finds a field of any type.
status_t
BMessage::FindData(const char* name, type_code type, int32 index, const void** data,
	ssize_t* numBytes) const
{
	if (data == nullptr || numBytes == nullptr)
		return B_BAD_VALUE;
	const std::string* item = nullptr;
	status_t status = _FindItem(name, type, index, &item);
	if (status != B_OK)
		return status;
	*data = item->data();
	*numBytes = ssize_t(item->size());
	return B_OK;
}

// #pragma mark - finding by value

namespace {

// Serves the finders that return their value. A missing name, wrong type or bad index gives a
// default-constructed T, which for numbers is 0 and for a string pointer null, so callers cannot
// tell a missing item from a stored zero.
template<typename T>
T
found_or_zero(const BMessage& message, status_t (BMessage::*find)(const char*, int32, T*) const,
	const char* name, int32 index)
{
	T value = T();
	return (message.*find)(name, index, &value) == B_OK ? value : T();
}

}  // namespace

BRect BMessage::FindRect(const char* name, int32 index) const { return found_or_zero(*this, &BMessage::FindRect, name, index); }
BPoint BMessage::FindPoint(const char* name, int32 index) const { return found_or_zero(*this, &BMessage::FindPoint, name, index); }
// The type has to be spelled out: FindString has indexed forms for const char** and for BString*,
// and both fit the parameter, so T cannot be deduced.
const char* BMessage::FindString(const char* name, int32 index) const { return found_or_zero<const char*>(*this, &BMessage::FindString, name, index); }
int8 BMessage::FindInt8(const char* name, int32 index) const { return found_or_zero(*this, &BMessage::FindInt8, name, index); }
uint8 BMessage::FindUInt8(const char* name, int32 index) const { return found_or_zero(*this, &BMessage::FindUInt8, name, index); }
int16 BMessage::FindInt16(const char* name, int32 index) const { return found_or_zero(*this, &BMessage::FindInt16, name, index); }
uint16 BMessage::FindUInt16(const char* name, int32 index) const { return found_or_zero(*this, &BMessage::FindUInt16, name, index); }
int32 BMessage::FindInt32(const char* name, int32 index) const { return found_or_zero(*this, &BMessage::FindInt32, name, index); }
uint32 BMessage::FindUInt32(const char* name, int32 index) const { return found_or_zero(*this, &BMessage::FindUInt32, name, index); }
int64 BMessage::FindInt64(const char* name, int32 index) const { return found_or_zero(*this, &BMessage::FindInt64, name, index); }
uint64 BMessage::FindUInt64(const char* name, int32 index) const { return found_or_zero(*this, &BMessage::FindUInt64, name, index); }
bool BMessage::FindBool(const char* name, int32 index) const { return found_or_zero(*this, &BMessage::FindBool, name, index); }
float BMessage::FindFloat(const char* name, int32 index) const { return found_or_zero(*this, &BMessage::FindFloat, name, index); }
double BMessage::FindDouble(const char* name, int32 index) const { return found_or_zero(*this, &BMessage::FindDouble, name, index); }

// #pragma mark - replacing

status_t BMessage::ReplaceRect(const char* name, BRect rect) { return ReplaceRect(name, 0, rect); }
// The Replace methods work on items that exist and do not create a field, unlike the Add ones.
status_t BMessage::ReplaceRect(const char* name, int32 index, BRect rect) { return _ReplaceItem(name, B_RECT_TYPE, index, &rect, sizeof(rect)); }
status_t BMessage::ReplacePoint(const char* name, BPoint point) { return ReplacePoint(name, 0, point); }
status_t BMessage::ReplacePoint(const char* name, int32 index, BPoint point) { return _ReplaceItem(name, B_POINT_TYPE, index, &point, sizeof(point)); }
status_t BMessage::ReplaceString(const char* name, const char* string) { return ReplaceString(name, 0, string); }

// The new string may be longer or shorter than the old one, since AddString creates variable-size
// fields.
status_t
BMessage::ReplaceString(const char* name, int32 index, const char* string)
{
	if (string == nullptr)
		return B_BAD_VALUE;
	return _ReplaceItem(name, B_STRING_TYPE, index, string, strlen(string) + 1);
}

status_t BMessage::ReplaceString(const char* name, const BString& string) { return ReplaceString(name, 0, string.String()); }
status_t BMessage::ReplaceString(const char* name, int32 index, const BString& string) { return ReplaceString(name, index, string.String()); }
status_t BMessage::ReplaceInt8(const char* name, int8 value) { return ReplaceInt8(name, 0, value); }
status_t BMessage::ReplaceInt8(const char* name, int32 index, int8 value) { return _ReplaceItem(name, B_INT8_TYPE, index, &value, 1); }
status_t BMessage::ReplaceInt16(const char* name, int16 value) { return ReplaceInt16(name, 0, value); }
status_t BMessage::ReplaceInt16(const char* name, int32 index, int16 value) { return _ReplaceItem(name, B_INT16_TYPE, index, &value, 2); }
status_t BMessage::ReplaceInt32(const char* name, int32 value) { return ReplaceInt32(name, 0, value); }
status_t BMessage::ReplaceInt32(const char* name, int32 index, int32 value) { return _ReplaceItem(name, B_INT32_TYPE, index, &value, 4); }
status_t BMessage::ReplaceInt64(const char* name, int64 value) { return ReplaceInt64(name, 0, value); }
status_t BMessage::ReplaceInt64(const char* name, int32 index, int64 value) { return _ReplaceItem(name, B_INT64_TYPE, index, &value, 8); }
status_t BMessage::ReplaceBool(const char* name, bool value) { return ReplaceBool(name, 0, value); }

status_t
BMessage::ReplaceBool(const char* name, int32 index, bool value)
{
	uint8 byte = value ? 1 : 0;
	return _ReplaceItem(name, B_BOOL_TYPE, index, &byte, 1);
}

status_t BMessage::ReplaceFloat(const char* name, float value) { return ReplaceFloat(name, 0, value); }
status_t BMessage::ReplaceFloat(const char* name, int32 index, float value) { return _ReplaceItem(name, B_FLOAT_TYPE, index, &value, 4); }
status_t BMessage::ReplaceDouble(const char* name, double value) { return ReplaceDouble(name, 0, value); }
status_t BMessage::ReplaceDouble(const char* name, int32 index, double value) { return _ReplaceItem(name, B_DOUBLE_TYPE, index, &value, 8); }
status_t BMessage::ReplacePointer(const char* name, const void* pointer) { return ReplacePointer(name, 0, pointer); }

// Uses the same 8-byte form as AddPointer. The old address is just overwritten; nothing is freed.
status_t
BMessage::ReplacePointer(const char* name, int32 index, const void* pointer)
{
	uint64 value = uint64(reinterpret_cast<uintptr_t>(pointer));
	return _ReplaceItem(name, B_POINTER_TYPE, index, &value, 8);
}

status_t BMessage::ReplaceMessenger(const char* name, BMessenger messenger) { return ReplaceMessenger(name, 0, messenger); }

status_t
BMessage::ReplaceMessenger(const char* name, int32 index, BMessenger messenger)
{
	char bytes[kMessengerSize];
	messenger._ToBytes(bytes);
	return _ReplaceItem(name, B_MESSENGER_TYPE, index, bytes, sizeof(bytes));
}

status_t BMessage::ReplaceRef(const char* name, const entry_ref* ref) { return ReplaceRef(name, 0, ref); }

status_t
BMessage::ReplaceRef(const char* name, int32 index, const entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	std::string bytes = ref_to_bytes(*ref);
	return _ReplaceItem(name, B_REF_TYPE, index, bytes.data(), bytes.size());
}

status_t BMessage::ReplaceMessage(const char* name, const BMessage* message) { return ReplaceMessage(name, 0, message); }

// The message is flattened before the item is touched, so a message can replace an item of its own
// with itself.
status_t
BMessage::ReplaceMessage(const char* name, int32 index, const BMessage* message)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	std::string flat;
	message->_WriteFlat(flat);
	return _ReplaceItem(name, B_MESSAGE_TYPE, index, flat.data(), flat.size());
}

status_t
BMessage::ReplaceData(const char* name, type_code type, const void* data, ssize_t numBytes)
{
	return ReplaceData(name, type, 0, data, numBytes);
}

// With B_ANY_TYPE the field keeps its type and the new bytes are checked against that. A
// fixed-size field also insists on the old item size.
status_t
BMessage::ReplaceData(const char* name, type_code type, int32 index, const void* data,
	ssize_t numBytes)
{
	if (data == nullptr || numBytes < 0)
		return B_BAD_VALUE;
	return _ReplaceItem(name, type, index, data, size_t(numBytes));
}

// #pragma mark - testing

bool BMessage::HasRect(const char* name, int32 index) const { return HasData(name, B_RECT_TYPE, index); }
bool BMessage::HasPoint(const char* name, int32 index) const { return HasData(name, B_POINT_TYPE, index); }
bool BMessage::HasString(const char* name, int32 index) const { return HasData(name, B_STRING_TYPE, index); }
bool BMessage::HasInt8(const char* name, int32 index) const { return HasData(name, B_INT8_TYPE, index); }
bool BMessage::HasInt16(const char* name, int32 index) const { return HasData(name, B_INT16_TYPE, index); }
bool BMessage::HasInt32(const char* name, int32 index) const { return HasData(name, B_INT32_TYPE, index); }
bool BMessage::HasInt64(const char* name, int32 index) const { return HasData(name, B_INT64_TYPE, index); }
bool BMessage::HasBool(const char* name, int32 index) const { return HasData(name, B_BOOL_TYPE, index); }
bool BMessage::HasFloat(const char* name, int32 index) const { return HasData(name, B_FLOAT_TYPE, index); }
bool BMessage::HasDouble(const char* name, int32 index) const { return HasData(name, B_DOUBLE_TYPE, index); }
bool BMessage::HasPointer(const char* name, int32 index) const { return HasData(name, B_POINTER_TYPE, index); }
bool BMessage::HasMessenger(const char* name, int32 index) const { return HasData(name, B_MESSENGER_TYPE, index); }
bool BMessage::HasRef(const char* name, int32 index) const { return HasData(name, B_REF_TYPE, index); }
bool BMessage::HasMessage(const char* name, int32 index) const { return HasData(name, B_MESSAGE_TYPE, index); }

// True only when name, type and index all fit, so it also serves to ask for an item beyond the
// first. A null name gives false.
bool
BMessage::HasData(const char* name, type_code type, int32 index) const
{
	const std::string* item = nullptr;
	return _FindItem(name, type, index, &item) == B_OK;
}
