#include <private/interface/TextBuffer.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace BPrivate {

namespace {

bool
IsContinuation(uint8 byte)
{
	return (byte & 0xc0) == 0x80;
}

}  // namespace

TextBuffer::TextBuffer()
	:
	fMaxBytes(INT32_MAX),
	fCaret(0),
	fAnchor(0)
{
}

// The length of the well-formed UTF-8 sequence at offset, or 1 when the
// bytes there do not form one (stray continuation bytes, overlong forms,
// surrogates, values past U+10FFFF, a sequence cut short by the end).
int32
TextBuffer::CharacterLength(const char* text, int32 length, int32 offset)
{
	if (offset < 0 || offset >= length)
		return 0;
	const uint8* bytes = reinterpret_cast<const uint8*>(text) + offset;
	int32 left = length - offset;
	uint8 lead = bytes[0];
	if (lead < 0x80)
		return 1;

	int32 needed;
	uint8 low = 0x80;
	uint8 high = 0xbf;
	if (lead >= 0xc2 && lead <= 0xdf) {
		needed = 2;
	} else if (lead >= 0xe0 && lead <= 0xef) {
		needed = 3;
		if (lead == 0xe0)
			low = 0xa0;
		else if (lead == 0xed)
			high = 0x9f;
	} else if (lead >= 0xf0 && lead <= 0xf4) {
		needed = 4;
		if (lead == 0xf0)
			low = 0x90;
		else if (lead == 0xf4)
			high = 0x8f;
	} else {
		return 1;
	}
	if (left < needed)
		return 1;
	if (bytes[1] < low || bytes[1] > high)
		return 1;
	for (int32 i = 2; i < needed; i++) {
		if (!IsContinuation(bytes[i]))
			return 1;
	}
	return needed;
}

int32
TextBuffer::NextBoundary(const char* text, int32 length, int32 offset)
{
	if (offset >= length)
		return length;
	if (offset < 0)
		return 0;
	return offset + CharacterLength(text, length, offset);
}

// Walks back from a boundary. A well-formed sequence ending exactly at
// offset wins over a shorter reading, which is what a forward parse from
// the start would find too: its lead byte cannot be inside anything that
// began earlier.
int32
TextBuffer::PreviousBoundary(const char* text, int32 length, int32 offset)
{
	offset = std::min(offset, length);
	if (offset <= 0)
		return 0;
	for (int32 back = 4; back > 1; back--) {
		int32 start = offset - back;
		if (start >= 0 && CharacterLength(text, length, start) == back)
			return start;
	}
	return offset - 1;
}

int32
TextBuffer::BoundaryAtOrBefore(const char* text, int32 length, int32 offset)
{
	if (offset <= 0)
		return 0;
	if (offset >= length)
		return length;
	for (int32 back = 1; back <= 3; back++) {
		int32 start = offset - back;
		if (start < 0)
			break;
		if (CharacterLength(text, length, start) > back)
			return start;
	}
	return offset;
}

int32
TextBuffer::WholePrefix(const char* text, int32 length, int32 limit)
{
	if (limit >= length)
		return length;
	if (limit <= 0)
		return 0;
	return BoundaryAtOrBefore(text, length, limit);
}

std::string
TextBuffer::DisplayText(const char* text, int32 length)
{
	std::string shown;
	shown.reserve(size_t(length));
	int32 offset = 0;
	while (offset < length) {
		int32 size = CharacterLength(text, length, offset);
		if (size == 1 && uint8(text[offset]) >= 0x80)
			shown += "\xef\xbf\xbd";
		else
			shown.append(text + offset, size_t(size));
		offset += size;
	}
	return shown;
}

int32
TextBuffer::DisplayOffset(const char* text, int32 length, int32 offset)
{
	int32 shown = 0;
	int32 at = 0;
	offset = std::min(offset, length);
	while (at < offset) {
		int32 size = CharacterLength(text, length, at);
		shown += (size == 1 && uint8(text[at]) >= 0x80) ? 3 : size;
		at += size;
	}
	return shown;
}

bool
TextBuffer::SetMaxBytes(int32 maxBytes)
{
	fMaxBytes = std::max<int32>(0, maxBytes);
	if (Length() <= fMaxBytes)
		return false;
	fText.resize(size_t(WholePrefix(fText.data(), Length(), fMaxBytes)));
	Settle();
	return true;
}

bool
TextBuffer::SetText(const char* text, int32 length)
{
	std::string old;
	old.swap(fText);
	if (text != nullptr && length > 0) {
		const char* nul = static_cast<const char*>(memchr(text, '\0', size_t(length)));
		if (nul != nullptr)
			length = int32(nul - text);
		length = WholePrefix(text, length, fMaxBytes);
		fText.assign(text, size_t(length));
	}
	fCaret = fAnchor = Length();
	return fText != old;
}

// Bytes that are not UTF-8 can pair up with their new neighbours after an
// edit (a lone lead byte typed before a stray continuation byte makes a
// character of the two), so caret and anchor are put back on boundaries
// after every change of the text.
void
TextBuffer::Settle()
{
	fCaret = ClampToBoundary(fCaret);
	fAnchor = ClampToBoundary(fAnchor);
}

int32
TextBuffer::ClampToBoundary(int32 offset) const
{
	return BoundaryAtOrBefore(fText.data(), Length(), std::clamp<int32>(offset, 0, Length()));
}

void
TextBuffer::Select(int32 start, int32 end)
{
	fAnchor = ClampToBoundary(start);
	fCaret = ClampToBoundary(end);
}

void
TextBuffer::GetSelection(int32* start, int32* end) const
{
	if (start != nullptr)
		*start = std::min(fCaret, fAnchor);
	if (end != nullptr)
		*end = std::max(fCaret, fAnchor);
}

std::string
TextBuffer::SelectedText() const
{
	int32 start, end;
	GetSelection(&start, &end);
	return fText.substr(size_t(start), size_t(end - start));
}

bool
TextBuffer::Insert(const char* text, int32 length)
{
	int32 start, end;
	GetSelection(&start, &end);
	if (text != nullptr && length > 0) {
		const char* nul = static_cast<const char*>(memchr(text, '\0', size_t(length)));
		if (nul != nullptr)
			length = int32(nul - text);
	} else {
		length = 0;
	}
	// Text of which not one whole character fits changes nothing: it must
	// not eat the selection it was meant to replace.
	int32 room = fMaxBytes - (Length() - (end - start));
	int32 fitting = WholePrefix(text, length, room);
	if (fitting == 0 && (length > 0 || start == end))
		return false;
	length = fitting;

	fText.replace(size_t(start), size_t(end - start), text != nullptr ? text : "", size_t(length));
	fCaret = fAnchor = start + length;
	Settle();
	return length > 0 || end > start;
}

bool
TextBuffer::DeleteSelection()
{
	if (!HasSelection())
		return false;
	int32 start, end;
	GetSelection(&start, &end);
	fText.erase(size_t(start), size_t(end - start));
	fCaret = fAnchor = start;
	Settle();
	return true;
}

bool
TextBuffer::Backspace()
{
	if (HasSelection())
		return DeleteSelection();
	if (fCaret == 0)
		return false;
	fAnchor = PreviousBoundary(fText.data(), Length(), fCaret);
	return DeleteSelection();
}

bool
TextBuffer::DeleteForward()
{
	if (HasSelection())
		return DeleteSelection();
	if (fCaret == Length())
		return false;
	fAnchor = NextBoundary(fText.data(), Length(), fCaret);
	return DeleteSelection();
}

// Letters and digits make words; every character beyond ASCII counts as a
// letter, so accented Italian words ("più", "città") move as one.
bool
TextBuffer::IsWordCharacterAt(int32 offset) const
{
	uint8 byte = uint8(fText[size_t(offset)]);
	if (byte >= 0x80)
		return true;
	return (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}

int32
TextBuffer::WordLeftOf(int32 offset) const
{
	const char* text = fText.data();
	while (offset > 0) {
		int32 previous = PreviousBoundary(text, Length(), offset);
		if (IsWordCharacterAt(previous))
			break;
		offset = previous;
	}
	while (offset > 0) {
		int32 previous = PreviousBoundary(text, Length(), offset);
		if (!IsWordCharacterAt(previous))
			break;
		offset = previous;
	}
	return offset;
}

int32
TextBuffer::WordRightOf(int32 offset) const
{
	const char* text = fText.data();
	while (offset < Length() && !IsWordCharacterAt(offset))
		offset = NextBoundary(text, Length(), offset);
	while (offset < Length() && IsWordCharacterAt(offset))
		offset = NextBoundary(text, Length(), offset);
	return offset;
}

void
TextBuffer::Move(Motion motion, Selecting selecting)
{
	int32 start, end;
	GetSelection(&start, &end);
	int32 target = fCaret;
	switch (motion) {
		case kCharacterLeft:
			// An arrow without Shift first collapses a selection to its
			// near edge, as every editor does.
			if (selecting == kMoveCaret && start != end)
				target = start;
			else
				target = PreviousBoundary(fText.data(), Length(), fCaret);
			break;
		case kCharacterRight:
			if (selecting == kMoveCaret && start != end)
				target = end;
			else
				target = NextBoundary(fText.data(), Length(), fCaret);
			break;
		case kWordLeft:
			target = WordLeftOf(fCaret);
			break;
		case kWordRight:
			target = WordRightOf(fCaret);
			break;
		case kLineStart:
			target = 0;
			break;
		case kLineEnd:
			target = Length();
			break;
	}
	fCaret = target;
	if (selecting == kMoveCaret)
		fAnchor = target;
}

// Greedy filling, paragraph by paragraph. A line's width is measured
// without its trailing blanks, which may hang past the edge, as they do in
// every text layout.
std::vector<TextBuffer::Line>
TextBuffer::WrapLines(const char* text, int32 length, float width, const Measure& measure)
{
	std::vector<Line> lines;
	if (text == nullptr || length <= 0)
		return lines;

	int32 paragraph = 0;
	while (paragraph <= length) {
		const char* feed = static_cast<const char*>(
			memchr(text + paragraph, '\n', size_t(length - paragraph)));
		int32 paragraphEnd = feed != nullptr ? int32(feed - text) : length;

		int32 start = paragraph;
		do {
			int32 lastBreak = -1;
			int32 lastFit = -1;
			int32 at = start;
			while (at < paragraphEnd) {
				// The end of the next word, and the end of the blanks after it.
				int32 wordEnd = at;
				while (wordEnd < paragraphEnd && text[wordEnd] != ' ')
					wordEnd = NextBoundary(text, length, wordEnd);
				int32 blanksEnd = wordEnd;
				while (blanksEnd < paragraphEnd && text[blanksEnd] == ' ')
					blanksEnd++;
				if (measure(text + start, wordEnd - start) > width)
					break;
				lastFit = wordEnd;
				lastBreak = blanksEnd;
				at = blanksEnd;
			}
			int32 end;
			if (at >= paragraphEnd) {
				end = paragraphEnd;
				lines.push_back({start, end});
				start = end;
				break;
			}
			if (lastFit > start) {
				lines.push_back({start, lastFit});
				start = lastBreak;
				continue;
			}
			if (lastBreak > start) {
				// Only blanks fitted before a long word: let them go.
				start = lastBreak;
				continue;
			}
			// One word wider than the line: as many of its characters as
			// fit, but always at least one, so that the loop moves on.
			end = NextBoundary(text, length, start);
			while (end < paragraphEnd && text[end] != ' ') {
				int32 next = NextBoundary(text, length, end);
				if (measure(text + start, next - start) > width)
					break;
				end = next;
			}
			lines.push_back({start, end});
			start = end;
		} while (start < paragraphEnd);

		if (feed == nullptr)
			break;
		paragraph = paragraphEnd + 1;
	}
	return lines;
}

}  // namespace BPrivate
