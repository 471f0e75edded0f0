#pragma once

// BString: an owned, growable byte string, always NUL-terminated.
//
// Lengths and offsets count bytes, not characters; text is UTF-8 and a
// BString never looks inside a multi-byte character. It is not shared
// between threads: guard it as you would any other value.

#include <SupportDefs.h>

// As on BeOS, the C library's string functions come with BString.
#include <string.h>

#include <string>

class BString {
public:
	BString();
	BString(const char* string);
	BString(const char* string, int32 maxLength);
	BString(const BString& other);
	BString(BString&& other) noexcept;
	~BString();

	const char* String() const { return fData.c_str(); }
	int32 Length() const { return int32(fData.size()); }
	// The number of UTF-8 characters, counting each lead byte once.
	int32 CountChars() const;

	BString& operator=(const BString& other);
	BString& operator=(BString&& other) noexcept;
	BString& operator=(const char* string);
	BString& operator=(char c);

	BString& SetTo(const char* string);
	BString& SetTo(const char* string, int32 maxLength);
	BString& SetTo(const BString& other);
	BString& SetTo(const BString& other, int32 maxLength);
	BString& SetTo(char c, int32 count);

	BString& operator+=(const BString& other);
	BString& operator+=(const char* string);
	BString& operator+=(char c);

	BString& Append(const BString& other);
	BString& Append(const char* string);
	BString& Append(const BString& other, int32 maxLength);
	BString& Append(const char* string, int32 maxLength);
	BString& Append(char c, int32 count);

	BString& Prepend(const char* string);
	BString& Prepend(const BString& other);
	BString& Prepend(char c, int32 count);

	BString& Insert(const char* string, int32 position);
	BString& Insert(const BString& other, int32 position);
	BString& Insert(char c, int32 count, int32 position);

	// Cuts the string to at most newLength bytes; lazy is accepted for
	// source compatibility and means nothing here.
	BString& Truncate(int32 newLength, bool lazy = true);
	BString& Remove(int32 from, int32 length);
	BString& RemoveFirst(const char* string);
	BString& RemoveLast(const char* string);
	BString& RemoveAll(const char* string);
	BString& RemoveSet(const char* setOfCharsToRemove);

	BString& ReplaceFirst(char replaceThis, char withThis);
	BString& ReplaceLast(char replaceThis, char withThis);
	BString& ReplaceAll(char replaceThis, char withThis, int32 fromOffset = 0);
	BString& ReplaceFirst(const char* replaceThis, const char* withThis);
	BString& ReplaceLast(const char* replaceThis, const char* withThis);
	BString& ReplaceAll(const char* replaceThis, const char* withThis, int32 fromOffset = 0);

	BString& ToLower();
	BString& ToUpper();
	// The first byte in upper case, the rest in lower.
	BString& Capitalize();
	// The first letter of each word in upper case, the rest in lower. A
	// word is a run of letters; the bytes of UTF-8 characters count as
	// letters and are left as they are, so "perché sì" stays one word each.
	BString& CapitalizeEachWord();

	BString& CopyInto(BString& into, int32 fromOffset, int32 length) const;
	void CopyInto(char* into, int32 fromOffset, int32 length) const;

	// Byte offsets, or B_ERROR when not found.
	int32 FindFirst(const BString& string) const;
	int32 FindFirst(const char* string) const;
	int32 FindFirst(const BString& string, int32 fromOffset) const;
	int32 FindFirst(const char* string, int32 fromOffset) const;
	int32 FindFirst(char c) const;
	int32 FindFirst(char c, int32 fromOffset) const;
	int32 FindLast(const BString& string) const;
	int32 FindLast(const char* string) const;
	int32 FindLast(const BString& string, int32 beforeOffset) const;
	int32 FindLast(const char* string, int32 beforeOffset) const;
	int32 FindLast(char c) const;
	int32 FindLast(char c, int32 beforeOffset) const;
	int32 IFindFirst(const char* string, int32 fromOffset = 0) const;

	int Compare(const BString& other) const;
	int Compare(const char* string) const;
	int Compare(const BString& other, int32 length) const;
	int Compare(const char* string, int32 length) const;
	int ICompare(const BString& other) const;
	int ICompare(const char* string) const;

	bool operator<(const BString& other) const { return Compare(other) < 0; }
	bool operator<=(const BString& other) const { return Compare(other) <= 0; }
	bool operator==(const BString& other) const { return fData == other.fData; }
	bool operator>=(const BString& other) const { return Compare(other) >= 0; }
	bool operator>(const BString& other) const { return Compare(other) > 0; }
	bool operator!=(const BString& other) const { return !(*this == other); }
	bool operator<(const char* string) const { return Compare(string) < 0; }
	bool operator<=(const char* string) const { return Compare(string) <= 0; }
	bool operator==(const char* string) const { return Compare(string) == 0; }
	bool operator>=(const char* string) const { return Compare(string) >= 0; }
	bool operator>(const char* string) const { return Compare(string) > 0; }
	bool operator!=(const char* string) const { return Compare(string) != 0; }

	// The byte at index, or 0 past the end.
	char operator[](int32 index) const { return ByteAt(index); }
	char ByteAt(int32 index) const;

	// Direct writing into the buffer: LockBuffer makes room for maxLength
	// bytes (and a NUL) and returns the buffer; UnlockBuffer takes the
	// string's new length, or measures it up to the first NUL when given -1.
	char* LockBuffer(int32 maxLength);
	BString& UnlockBuffer(int32 length = -1);

	BString& operator<<(const char* string);
	BString& operator<<(const BString& other);
	BString& operator<<(char c);
	BString& operator<<(int value);
	BString& operator<<(unsigned int value);
	BString& operator<<(long value);
	BString& operator<<(unsigned long value);
	BString& operator<<(long long value);
	BString& operator<<(unsigned long long value);
	BString& operator<<(float value);
	BString& operator<<(double value);

private:
	std::string fData;
};

inline bool operator<(const char* a, const BString& b) { return b > a; }
inline bool operator<=(const char* a, const BString& b) { return b >= a; }
inline bool operator==(const char* a, const BString& b) { return b == a; }
inline bool operator>(const char* a, const BString& b) { return b < a; }
inline bool operator>=(const char* a, const BString& b) { return b <= a; }
inline bool operator!=(const char* a, const BString& b) { return b != a; }

int Compare(const BString& a, const BString& b);
int ICompare(const BString& a, const BString& b);
