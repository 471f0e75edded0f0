/*
 * Wraps a std::string in an interface of int32 offsets and lengths. Small helpers turn null
 * pointers, negative numbers and npos into values that each side accepts, and the editing methods
 * return *this so that calls can be chained. Lengths and offsets count bytes, with CountChars as
 * the UTF-8 aware exception. Text taken from a char pointer ends at its first NUL, while text
 * copied from another BString keeps embedded NULs.
 */
#include <String.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

// A null pointer reads as the empty string everywhere, as BeOS code
// expects; a negative length or offset never reaches the std::string.

namespace {

// Gives the shorter of maxLength and the distance to the NUL: "hi" with 10 gives 2, "hello" with 3
// gives 3. The text needs no terminator within maxLength bytes.
size_t
bounded_length(const char* string, int32 maxLength)
{
	if (string == nullptr || maxLength <= 0)
		return 0;
	const void* end = memchr(string, '\0', size_t(maxLength));
	return end != nullptr ? size_t(static_cast<const char*>(end) - string) : size_t(maxLength);
}

const char*
safe(const char* string)
{
	return string != nullptr ? string : "";
}

// Maps npos to B_ERROR, which is -1, so a search result of 0 or more is a valid offset.
int32
found(size_t position)
{
	return position == std::string::npos ? B_ERROR : int32(position);
}

}  // namespace

BString::BString() = default;

BString::BString(const char* string)
	: fData(safe(string))
{
}

BString::BString(const char* string, int32 maxLength)
	: fData(safe(string), bounded_length(string, maxLength))
{
}

BString::BString(const BString& other) = default;

BString::BString(BString&& other) noexcept = default;

BString::~BString() = default;

int32
BString::CountChars() const
{
	int32 count = 0;
	for (unsigned char c : fData) {
		// UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so the two bytes C3 A9
		// count as one character. The encoding is not validated.
		if ((c & 0xC0) != 0x80)
			count++;
	}
	return count;
}

BString& BString::operator=(const BString& other) = default;

BString& BString::operator=(BString&& other) noexcept = default;

BString&
BString::operator=(const char* string)
{
	return SetTo(string);
}

BString&
BString::operator=(char c)
{
	fData.assign(1, c);
	return *this;
}

BString&
BString::SetTo(const char* string)
{
	fData.assign(safe(string));
	return *this;
}

BString&
BString::SetTo(const char* string, int32 maxLength)
{
	fData.assign(safe(string), bounded_length(string, maxLength));
	return *this;
}

BString&
BString::SetTo(const BString& other)
{
	if (&other != this)
		fData = other.fData;
	return *this;
}

BString&
BString::SetTo(const BString& other, int32 maxLength)
{
	// Building a separate string first lets other be this very string. The clamp matters because
	// -1 cast to size_t is npos, which would copy everything.
	std::string copy(other.fData, 0, size_t(std::max<int32>(maxLength, 0)));
	fData.swap(copy);
	return *this;
}

BString&
BString::SetTo(char c, int32 count)
{
	fData.assign(size_t(std::max<int32>(count, 0)), c);
	return *this;
}

BString& BString::operator+=(const BString& other) { return Append(other); }
BString& BString::operator+=(const char* string) { return Append(string); }

BString&
BString::operator+=(char c)
{
	fData.push_back(c);
	return *this;
}

BString&
BString::Append(const BString& other)
{
	fData.append(other.fData);
	return *this;
}

BString&
BString::Append(const char* string)
{
	fData.append(safe(string));
	return *this;
}

BString&
BString::Append(const BString& other, int32 maxLength)
{
	// A negative maxLength appends nothing; unclamped, -1 would append all of other.
	fData.append(other.fData, 0, size_t(std::max<int32>(maxLength, 0)));
	return *this;
}

BString&
BString::Append(const char* string, int32 maxLength)
{
	fData.append(safe(string), bounded_length(string, maxLength));
	return *this;
}

BString&
BString::Append(char c, int32 count)
{
	fData.append(size_t(std::max<int32>(count, 0)), c);
	return *this;
}

BString&
BString::Prepend(const char* string)
{
	fData.insert(0, safe(string));
	return *this;
}

BString&
BString::Prepend(const BString& other)
{
	fData.insert(0, other.fData);
	return *this;
}

BString&
BString::Prepend(char c, int32 count)
{
	fData.insert(size_t(0), size_t(std::max<int32>(count, 0)), c);
	return *this;
}

BString&
BString::Insert(const char* string, int32 position)
{
	// A position equal to the size appends. Anything outside the range leaves the string
	// unchanged, where std::string would throw.
	if (position >= 0 && size_t(position) <= fData.size())
		fData.insert(size_t(position), safe(string));
	return *this;
}

BString&
BString::Insert(const BString& other, int32 position)
{
	if (position >= 0 && size_t(position) <= fData.size())
		fData.insert(size_t(position), other.fData);
	return *this;
}

BString&
BString::Insert(char c, int32 count, int32 position)
{
	if (position >= 0 && size_t(position) <= fData.size())
		fData.insert(size_t(position), size_t(std::max<int32>(count, 0)), c);
	return *this;
}

// Only ever shortens; a newLength beyond the current size does not pad.
BString&
BString::Truncate(int32 newLength, bool /*lazy*/)
{
	if (newLength < 0)
		newLength = 0;
	if (size_t(newLength) < fData.size())
		fData.resize(size_t(newLength));
	return *this;
}

BString&
BString::Remove(int32 from, int32 length)
{
	// erase() stops at the end by itself: removing 10 bytes from offset 3 of "hello" leaves "hel".
	if (from >= 0 && length > 0 && size_t(from) < fData.size())
		fData.erase(size_t(from), size_t(length));
	return *this;
}

BString&
BString::RemoveFirst(const char* string)
{
	return ReplaceFirst(string, "");
}

BString&
BString::RemoveLast(const char* string)
{
	return ReplaceLast(string, "");
}

BString&
BString::RemoveAll(const char* string)
{
	return ReplaceAll(string, "");
}

BString&
BString::RemoveSet(const char* setOfCharsToRemove)
{
	const char* set = safe(setOfCharsToRemove);
	// strchr() also finds the set's own terminator, so without the '\0' test embedded NULs would
	// be removed whatever the set. Matching is by byte, so a multi-byte character in the set acts
	// as separate bytes.
	fData.erase(std::remove_if(fData.begin(), fData.end(),
		[set](char c) { return c != '\0' && strchr(set, c) != nullptr; }), fData.end());
	return *this;
}

BString&
BString::ReplaceFirst(char replaceThis, char withThis)
{
	size_t at = fData.find(replaceThis);
	if (at != std::string::npos)
		fData[at] = withThis;
	return *this;
}

BString&
BString::ReplaceLast(char replaceThis, char withThis)
{
	size_t at = fData.rfind(replaceThis);
	if (at != std::string::npos)
		fData[at] = withThis;
	return *this;
}

BString&
BString::ReplaceAll(char replaceThis, char withThis, int32 fromOffset)
{
	// The offset is inclusive, a negative one starts at 0, and one past the end changes nothing.
	for (size_t i = size_t(std::max<int32>(fromOffset, 0)); i < fData.size(); i++) {
		if (fData[i] == replaceThis)
			fData[i] = withThis;
	}
	return *this;
}

BString&
BString::ReplaceFirst(const char* replaceThis, const char* withThis)
{
	// An empty pattern would match at offset 0 and insert text there, so it counts as nothing to
	// replace. A null withThis deletes the match.
	if (replaceThis == nullptr || *replaceThis == '\0')
		return *this;
	size_t at = fData.find(replaceThis);
	if (at != std::string::npos)
		fData.replace(at, strlen(replaceThis), safe(withThis));
	return *this;
}

BString&
BString::ReplaceLast(const char* replaceThis, const char* withThis)
{
	// Here an empty pattern would match at the end and append the replacement.
	if (replaceThis == nullptr || *replaceThis == '\0')
		return *this;
	size_t at = fData.rfind(replaceThis);
	if (at != std::string::npos)
		fData.replace(at, strlen(replaceThis), safe(withThis));
	return *this;
}

BString&
BString::ReplaceAll(const char* replaceThis, const char* withThis, int32 fromOffset)
{
	// An empty pattern would match everywhere and never advance.
	if (replaceThis == nullptr || *replaceThis == '\0')
		return *this;
	const size_t patternLength = strlen(replaceThis);
	const char* replacement = safe(withThis);
	const size_t replacementLength = strlen(replacement);
	size_t at = fData.find(replaceThis, size_t(std::max<int32>(fromOffset, 0)));
	while (at != std::string::npos) {
		fData.replace(at, patternLength, replacement);
		// Searching resumes after the inserted text, so a replacement that contains the pattern
		// can't loop. Replacing "a" with "aa" in "aba" gives "aaba", continues at offset 2, finds
		// the "a" at 3 and ends with "aabaa".
		at = fData.find(replaceThis, at + replacementLength);
	}
	return *this;
}

BString&
BString::ToLower()
{
	// Works on single bytes under the current C locale. The cast is needed because tolower() is
	// undefined for negative char values other than EOF.
	for (char& c : fData)
		c = char(tolower((unsigned char)c));
	return *this;
}

BString&
BString::ToUpper()
{
	for (char& c : fData)
		c = char(toupper((unsigned char)c));
	return *this;
}

BString&
BString::Capitalize()
{
	// Everything is lowered first, then the first byte raised: "hELLO wORLD" becomes "Hello
	// world".
	ToLower();
	if (!fData.empty())
		fData[0] = char(toupper((unsigned char)fData[0]));
	return *this;
}

BString&
BString::CapitalizeEachWord()
{
	bool inWord = false;
	for (char& c : fData) {
		unsigned char byte = (unsigned char)c;
		// Bytes from 0x80 up count as letters so that a UTF-8 character doesn't split a word and
		// capitalize the letter after it. Digits and punctuation do end a word: "o'neil" becomes
		// "O'Neil".
		bool letter = isalpha(byte) || byte >= 0x80;
		if (letter)
			c = char(inWord ? tolower(byte) : toupper(byte));
		inWord = letter;
	}
	return *this;
}

BString&
BString::CopyInto(BString& into, int32 fromOffset, int32 length) const
{
	// An invalid range empties the target instead of leaving its old text. An offset equal to the
	// size is valid and gives an empty result.
	if (fromOffset < 0 || length < 0 || size_t(fromOffset) > fData.size()) {
		into.fData.clear();
		return into;
	}
	// The copy is complete before into changes, so into may be this string.
	std::string copy(fData, size_t(fromOffset), size_t(length));
	into.fData.swap(copy);
	return into;
}

// Writes no terminating NUL and doesn't report the count; the caller has to provide both. Asking
// for 10 bytes from offset 3 of "hello" copies just "lo".
void
BString::CopyInto(char* into, int32 fromOffset, int32 length) const
{
	if (into == nullptr || fromOffset < 0 || length <= 0 || size_t(fromOffset) >= fData.size())
		return;
	size_t count = std::min(size_t(length), fData.size() - size_t(fromOffset));
	memcpy(into, fData.data() + fromOffset, count);
}

int32 BString::FindFirst(const BString& string) const { return found(fData.find(string.fData)); }
// A null pattern gives B_BAD_VALUE, not B_ERROR, so testing for a negative result catches both
// failures.
int32 BString::FindFirst(const char* string) const { return string ? found(fData.find(string)) : B_BAD_VALUE; }

int32
BString::FindFirst(const BString& string, int32 fromOffset) const
{
	// The match may start at fromOffset itself: "abc" in "abcabc" from 1 is found at 3.
	return fromOffset < 0 ? B_ERROR : found(fData.find(string.fData, size_t(fromOffset)));
}

int32
BString::FindFirst(const char* string, int32 fromOffset) const
{
	if (string == nullptr)
		return B_BAD_VALUE;
	return fromOffset < 0 ? B_ERROR : found(fData.find(string, size_t(fromOffset)));
}

int32 BString::FindFirst(char c) const { return found(fData.find(c)); }

int32
BString::FindFirst(char c, int32 fromOffset) const
{
	return fromOffset < 0 ? B_ERROR : found(fData.find(c, size_t(fromOffset)));
}

int32 BString::FindLast(const BString& string) const { return found(fData.rfind(string.fData)); }
int32 BString::FindLast(const char* string) const { return string ? found(fData.rfind(string)) : B_BAD_VALUE; }

// "before" means the match has to start before the offset.
int32
BString::FindLast(const BString& string, int32 beforeOffset) const
{
	// rfind() takes the last allowed start, hence the minus one: for "abc" in "abcabc", before 3
	// finds 0 and before 4 finds 3. An offset of 0 must be refused first, as -1 would become npos
	// and search the whole string.
	return beforeOffset <= 0 ? B_ERROR : found(fData.rfind(string.fData, size_t(beforeOffset - 1)));
}

int32
BString::FindLast(const char* string, int32 beforeOffset) const
{
	if (string == nullptr)
		return B_BAD_VALUE;
	return beforeOffset <= 0 ? B_ERROR : found(fData.rfind(string, size_t(beforeOffset - 1)));
}

int32 BString::FindLast(char c) const { return found(fData.rfind(c)); }

int32
BString::FindLast(char c, int32 beforeOffset) const
{
	return beforeOffset <= 0 ? B_ERROR : found(fData.rfind(c, size_t(beforeOffset - 1)));
}

int32
BString::IFindFirst(const char* string, int32 fromOffset) const
{
	if (string == nullptr)
		return B_BAD_VALUE;
	const size_t length = strlen(string);
	// Adding length to i, rather than subtracting it from the size, avoids wrapping when the
	// pattern is longer than the string. A negative offset starts at 0 here, where FindFirst gives
	// B_ERROR. An empty pattern matches at the starting offset if that lies within the string.
	for (size_t i = size_t(std::max<int32>(fromOffset, 0)); i + length <= fData.size(); i++) {
		if (strncasecmp(fData.c_str() + i, string, length) == 0)
			return int32(i);
	}
	return B_ERROR;
}

// strcmp() stops at the first NUL, so strings that differ only after an embedded NUL compare
// equal.
int BString::Compare(const BString& other) const { return strcmp(String(), other.String()); }
int BString::Compare(const char* string) const { return strcmp(String(), safe(string)); }

int
BString::Compare(const BString& other, int32 length) const
{
	// Comparing no bytes counts as equal. The test also keeps a negative length from becoming a
	// huge size_t.
	return length <= 0 ? 0 : strncmp(String(), other.String(), size_t(length));
}

int
BString::Compare(const char* string, int32 length) const
{
	return length <= 0 ? 0 : strncmp(String(), safe(string), size_t(length));
}

int BString::ICompare(const BString& other) const { return strcasecmp(String(), other.String()); }
int BString::ICompare(const char* string) const { return strcasecmp(String(), safe(string)); }

char
BString::ByteAt(int32 index) const
{
	// An index out of range reads as NUL, which looks the same as a NUL stored in the string.
	return index >= 0 && size_t(index) < fData.size() ? fData[size_t(index)] : '\0';
}

// Grows the string to maxLength so the caller may write that many bytes directly; it never shrinks
// it. The padding counts as content until UnlockBuffer sets the real length, so the two calls
// belong together.
char*
BString::LockBuffer(int32 maxLength)
{
	if (maxLength > 0 && size_t(maxLength) > fData.size())
		fData.resize(size_t(maxLength), '\0');
	return fData.data();
}

BString&
BString::UnlockBuffer(int32 length)
{
	// A negative length means "up to the first NUL", with the search bounded by the size. After
	// LockBuffer(64) on an empty string and writing "abc", this finds 3 and drops the padding.
	if (length < 0)
		length = int32(strnlen(fData.data(), fData.size()));
	if (size_t(length) <= fData.size())
		fData.resize(size_t(length));
	return *this;
}

BString& BString::operator<<(const char* string) { return Append(string); }
BString& BString::operator<<(const BString& other) { return Append(other); }
BString& BString::operator<<(char c) { return *this += c; }
BString& BString::operator<<(int value) { fData += std::to_string(value); return *this; }
BString& BString::operator<<(unsigned int value) { fData += std::to_string(value); return *this; }
BString& BString::operator<<(long value) { fData += std::to_string(value); return *this; }
BString& BString::operator<<(unsigned long value) { fData += std::to_string(value); return *this; }
BString& BString::operator<<(long long value) { fData += std::to_string(value); return *this; }
BString& BString::operator<<(unsigned long long value) { fData += std::to_string(value); return *this; }

BString&
BString::operator<<(float value)
{
	return *this << double(value);
}

BString&
BString::operator<<(double value)
{
	char buffer[64];
	// Always two decimals: 2.5 is appended as "2.50" and 3.14159 as "3.14".
	snprintf(buffer, sizeof(buffer), "%.2f", value);
	return Append(buffer);
}

int Compare(const BString& a, const BString& b) { return a.Compare(b); }
int ICompare(const BString& a, const BString& b) { return a.ICompare(b); }
