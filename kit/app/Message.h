#pragma once

// BMessage: a command code ("what") with named, typed fields, the unit of
// everything loopers exchange.
//
// Each field has a name, a type code and one or more items of that type,
// kept in the order they were added; Find* by name reads item 0, by name
// and index any item. Errors follow BeOS: B_NAME_NOT_FOUND for a name the
// message does not hold, B_BAD_TYPE when the name holds another type,
// B_BAD_INDEX past the last item, B_BAD_VALUE for a null argument.
//
// Flatten() turns a message into bytes of the kit's own format (described
// in Message.cpp); Unflatten() reads them back and refuses anything it
// cannot read whole, leaving the message empty. Pointers survive a flatten
// only within the process that made them.
//
// A message that a looper delivers also knows where it came from: whether
// the sender waits for a reply (IsSourceWaiting), where replies go
// (ReturnAddress, SendReply), and whether it was dropped on a window.
//
// Not thread-safe: one thread at a time, which is how loopers hand them
// over (the poster gives a message away; the looper owns it while it
// dispatches).

#include <AppDefs.h>
#include <OS.h>
#include <Rect.h>
#include <SupportDefs.h>
#include <TypeConstants.h>

#include <memory>
#include <string>
#include <vector>

class BDataIO;
class BHandler;
class BLooper;
class BMessenger;
class BString;
class BWindow;
struct entry_ref;

// The longest field name, in bytes.
#define B_FIELD_NAME_LENGTH 255

namespace BPrivate {
struct ReplyWaiter;
class LooperAccess;
}

class BMessage {
public:
	BMessage();
	explicit BMessage(uint32 what);
	BMessage(const BMessage& other);
	virtual ~BMessage();

	// Copies what and the fields, not the delivery state: a copy is a new
	// message that nobody waits on.
	BMessage& operator=(const BMessage& other);

	// Field information. By type and index: the index-th field of that type
	// (B_ANY_TYPE counts every field), its name (owned by the message, valid
	// until the field changes), type and item count.
	status_t GetInfo(type_code typeRequested, int32 index, char** nameFound,
		type_code* typeFound, int32* countFound = NULL) const;
	status_t GetInfo(type_code typeRequested, int32 index, const char** nameFound,
		type_code* typeFound, int32* countFound = NULL) const;
	status_t GetInfo(const char* name, type_code* typeFound, int32* countFound = NULL) const;
	status_t GetInfo(const char* name, type_code* typeFound, bool* fixedSize) const;
	int32 CountNames(type_code type) const;
	bool IsEmpty() const;
	bool IsSystem() const;
	bool IsReply() const;
	void PrintToStream() const;
	status_t Rename(const char* oldName, const char* newName);

	// Delivery.
	bool WasDelivered() const;
	bool IsSourceWaiting() const;
	bool IsSourceRemote() const;
	BMessenger ReturnAddress() const;
	const BMessage* Previous() const;
	bool WasDropped() const;
	BPoint DropPoint(BPoint* offset = NULL) const;

	// Replies to a delivered message: to the thread waiting in a synchronous
	// send, else to the reply address the sender gave, else to be_app.
	// B_BAD_REPLY for a message that was not delivered or has nowhere to
	// reply to, B_DUPLICATE_REPLY for a second reply to a waiting sender.
	// The reply is copied. Any thread, while the message exists.
	status_t SendReply(uint32 command, BHandler* replyTo = NULL);
	status_t SendReply(BMessage* reply, BHandler* replyTo = NULL,
		bigtime_t timeout = B_INFINITE_TIMEOUT);
	status_t SendReply(BMessage* reply, BMessenger replyTo,
		bigtime_t timeout = B_INFINITE_TIMEOUT);
	status_t SendReply(uint32 command, BMessage* replyToReply);
	status_t SendReply(BMessage* reply, BMessage* replyToReply,
		bigtime_t sendTimeout = B_INFINITE_TIMEOUT,
		bigtime_t replyTimeout = B_INFINITE_TIMEOUT);

	// Flattening. Flatten() fails with B_BUFFER_OVERFLOW (writing nothing
	// useful) when size is less than FlattenedSize().
	ssize_t FlattenedSize() const;
	status_t Flatten(char* buffer, ssize_t size) const;
	status_t Flatten(BDataIO* stream, ssize_t* size = NULL) const;
	// Reads at most size bytes; B_BAD_DATA (or B_BAD_VALUE for a null
	// buffer) for anything that is not one whole message.
	status_t Unflatten(const char* buffer, ssize_t size);
	// For bytes the process made itself: trusts the length they carry.
	status_t Unflatten(const char* flatMessage);
	status_t Unflatten(BDataIO* stream);

	// Adding. A name holds items of one type only: adding another type
	// under it fails with B_BAD_TYPE.
	status_t AddRect(const char* name, BRect rect);
	status_t AddPoint(const char* name, BPoint point);
	status_t AddString(const char* name, const char* string);
	status_t AddString(const char* name, const BString& string);
	status_t AddInt8(const char* name, int8 value);
	status_t AddUInt8(const char* name, uint8 value);
	status_t AddInt16(const char* name, int16 value);
	status_t AddUInt16(const char* name, uint16 value);
	status_t AddInt32(const char* name, int32 value);
	status_t AddUInt32(const char* name, uint32 value);
	status_t AddInt64(const char* name, int64 value);
	status_t AddUInt64(const char* name, uint64 value);
	status_t AddBool(const char* name, bool value);
	status_t AddFloat(const char* name, float value);
	status_t AddDouble(const char* name, double value);
	status_t AddPointer(const char* name, const void* pointer);
	status_t AddMessenger(const char* name, BMessenger messenger);
	status_t AddRef(const char* name, const entry_ref* ref);
	status_t AddMessage(const char* name, const BMessage* message);
	// Raw or typed bytes. A fixed-size field takes items of one size only.
	status_t AddData(const char* name, type_code type, const void* data,
		ssize_t numBytes, bool isFixedSize = true, int32 count = 1);

	status_t RemoveData(const char* name, int32 index = 0);
	status_t RemoveName(const char* name);
	status_t MakeEmpty();

	// Finding.
	status_t FindRect(const char* name, BRect* rect) const;
	status_t FindRect(const char* name, int32 index, BRect* rect) const;
	status_t FindPoint(const char* name, BPoint* point) const;
	status_t FindPoint(const char* name, int32 index, BPoint* point) const;
	status_t FindString(const char* name, const char** string) const;
	status_t FindString(const char* name, int32 index, const char** string) const;
	status_t FindString(const char* name, BString* string) const;
	status_t FindString(const char* name, int32 index, BString* string) const;
	status_t FindInt8(const char* name, int8* value) const;
	status_t FindInt8(const char* name, int32 index, int8* value) const;
	status_t FindUInt8(const char* name, uint8* value) const;
	status_t FindUInt8(const char* name, int32 index, uint8* value) const;
	status_t FindInt16(const char* name, int16* value) const;
	status_t FindInt16(const char* name, int32 index, int16* value) const;
	status_t FindUInt16(const char* name, uint16* value) const;
	status_t FindUInt16(const char* name, int32 index, uint16* value) const;
	status_t FindInt32(const char* name, int32* value) const;
	status_t FindInt32(const char* name, int32 index, int32* value) const;
	status_t FindUInt32(const char* name, uint32* value) const;
	status_t FindUInt32(const char* name, int32 index, uint32* value) const;
	status_t FindInt64(const char* name, int64* value) const;
	status_t FindInt64(const char* name, int32 index, int64* value) const;
	status_t FindUInt64(const char* name, uint64* value) const;
	status_t FindUInt64(const char* name, int32 index, uint64* value) const;
	status_t FindBool(const char* name, bool* value) const;
	status_t FindBool(const char* name, int32 index, bool* value) const;
	status_t FindFloat(const char* name, float* value) const;
	status_t FindFloat(const char* name, int32 index, float* value) const;
	status_t FindDouble(const char* name, double* value) const;
	status_t FindDouble(const char* name, int32 index, double* value) const;
	status_t FindPointer(const char* name, void** pointer) const;
	status_t FindPointer(const char* name, int32 index, void** pointer) const;
	status_t FindMessenger(const char* name, BMessenger* messenger) const;
	status_t FindMessenger(const char* name, int32 index, BMessenger* messenger) const;
	status_t FindRef(const char* name, entry_ref* ref) const;
	status_t FindRef(const char* name, int32 index, entry_ref* ref) const;
	status_t FindMessage(const char* name, BMessage* message) const;
	status_t FindMessage(const char* name, int32 index, BMessage* message) const;
	// The bytes stay owned by the message, valid until the field changes.
	status_t FindData(const char* name, type_code type, const void** data,
		ssize_t* numBytes) const;
	status_t FindData(const char* name, type_code type, int32 index,
		const void** data, ssize_t* numBytes) const;

	// Finding by value, as older BeOS code does: the item, or zero (false,
	// NULL, BPoint(), BRect()) when there is none of that name, type and
	// index, which the caller cannot tell from a stored zero.
	BRect FindRect(const char* name, int32 index = 0) const;
	BPoint FindPoint(const char* name, int32 index = 0) const;
	const char* FindString(const char* name, int32 index = 0) const;
	int8 FindInt8(const char* name, int32 index = 0) const;
	uint8 FindUInt8(const char* name, int32 index = 0) const;
	int16 FindInt16(const char* name, int32 index = 0) const;
	uint16 FindUInt16(const char* name, int32 index = 0) const;
	int32 FindInt32(const char* name, int32 index = 0) const;
	uint32 FindUInt32(const char* name, int32 index = 0) const;
	int64 FindInt64(const char* name, int32 index = 0) const;
	uint64 FindUInt64(const char* name, int32 index = 0) const;
	bool FindBool(const char* name, int32 index = 0) const;
	float FindFloat(const char* name, int32 index = 0) const;
	double FindDouble(const char* name, int32 index = 0) const;

	// Replacing an item that exists; the same errors as Find*.
	status_t ReplaceRect(const char* name, BRect rect);
	status_t ReplaceRect(const char* name, int32 index, BRect rect);
	status_t ReplacePoint(const char* name, BPoint point);
	status_t ReplacePoint(const char* name, int32 index, BPoint point);
	status_t ReplaceString(const char* name, const char* string);
	status_t ReplaceString(const char* name, int32 index, const char* string);
	status_t ReplaceString(const char* name, const BString& string);
	status_t ReplaceString(const char* name, int32 index, const BString& string);
	status_t ReplaceInt8(const char* name, int8 value);
	status_t ReplaceInt8(const char* name, int32 index, int8 value);
	status_t ReplaceInt16(const char* name, int16 value);
	status_t ReplaceInt16(const char* name, int32 index, int16 value);
	status_t ReplaceInt32(const char* name, int32 value);
	status_t ReplaceInt32(const char* name, int32 index, int32 value);
	status_t ReplaceInt64(const char* name, int64 value);
	status_t ReplaceInt64(const char* name, int32 index, int64 value);
	status_t ReplaceBool(const char* name, bool value);
	status_t ReplaceBool(const char* name, int32 index, bool value);
	status_t ReplaceFloat(const char* name, float value);
	status_t ReplaceFloat(const char* name, int32 index, float value);
	status_t ReplaceDouble(const char* name, double value);
	status_t ReplaceDouble(const char* name, int32 index, double value);
	status_t ReplacePointer(const char* name, const void* pointer);
	status_t ReplacePointer(const char* name, int32 index, const void* pointer);
	status_t ReplaceMessenger(const char* name, BMessenger messenger);
	status_t ReplaceMessenger(const char* name, int32 index, BMessenger messenger);
	status_t ReplaceRef(const char* name, const entry_ref* ref);
	status_t ReplaceRef(const char* name, int32 index, const entry_ref* ref);
	status_t ReplaceMessage(const char* name, const BMessage* message);
	status_t ReplaceMessage(const char* name, int32 index, const BMessage* message);
	status_t ReplaceData(const char* name, type_code type, const void* data, ssize_t numBytes);
	status_t ReplaceData(const char* name, type_code type, int32 index,
		const void* data, ssize_t numBytes);

	bool HasRect(const char* name, int32 index = 0) const;
	bool HasPoint(const char* name, int32 index = 0) const;
	bool HasString(const char* name, int32 index = 0) const;
	bool HasInt8(const char* name, int32 index = 0) const;
	bool HasInt16(const char* name, int32 index = 0) const;
	bool HasInt32(const char* name, int32 index = 0) const;
	bool HasInt64(const char* name, int32 index = 0) const;
	bool HasBool(const char* name, int32 index = 0) const;
	bool HasFloat(const char* name, int32 index = 0) const;
	bool HasDouble(const char* name, int32 index = 0) const;
	bool HasPointer(const char* name, int32 index = 0) const;
	bool HasMessenger(const char* name, int32 index = 0) const;
	bool HasRef(const char* name, int32 index = 0) const;
	bool HasMessage(const char* name, int32 index = 0) const;
	bool HasData(const char* name, type_code type, int32 index = 0) const;

	uint32 what;

private:
	friend class BPrivate::LooperAccess;
	friend class BWindow;

	// A window marks a message dropped on it with the point (screen
	// coordinates) and the offset of the grab within what was dragged.
	void _SetDropped(BPoint dropPoint, BPoint offset = B_ORIGIN);

	struct Field {
		std::string name;
		type_code type;
		bool fixedSize;
		std::vector<std::string> items;
	};

	// Where replies to a delivered message go.
	struct Delivery {
		bool delivered = false;
		bool isReply = false;
		bool dropped = false;
		BPoint dropPoint;
		BPoint dropOffset;
		team_id replyTeam = -1;
		int32 replyLooper = -1;
		int32 replyHandler = -1;
		bool replyPreferred = false;
		int32 target = -1;  // handler token, or the preferred-handler token
		std::shared_ptr<BPrivate::ReplyWaiter> waiter;
		BMessage* previous = nullptr;
	};

	const Field* _FindField(const char* name, type_code type, status_t* error) const;
	Field* _FindField(const char* name, type_code type, status_t* error);
	status_t _FindItem(const char* name, type_code type, int32 index,
		const std::string** item) const;
	status_t _AddItem(const char* name, type_code type, const void* data,
		size_t size, bool fixedSize);
	status_t _ReplaceItem(const char* name, type_code type, int32 index,
		const void* data, size_t size);
	template<typename T>
	status_t _FindValue(const char* name, type_code type, int32 index, T* value) const;
	status_t _Unflatten(const char* buffer, size_t size, int depth);
	void _WriteFlat(std::string& out) const;
	void _PrintToStream(int indent) const;
	void _AbandonWaiter();

	std::vector<Field> fFields;
	Delivery fDelivery;
};
