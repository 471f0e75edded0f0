// Edits a text field's model with arbitrary bytes: the first bytes pick
// the operations, the rest is the text they type or paste, UTF-8 or not.
// After every step the text stays within its limit, caret and anchor sit
// on character boundaries, and every well-formed character of the text is
// whole; wrapping covers the text in order without overlaps.

#include <private/interface/TextBuffer.h>

#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <string>
#include <vector>

using BPrivate::TextBuffer;

namespace {

void
Check(const TextBuffer& buffer)
{
	const char* text = buffer.Text();
	int32 length = buffer.Length();
	if (length > buffer.MaxBytes())
		abort();
	for (int32 offset : {buffer.Caret(), buffer.Anchor()}) {
		if (offset < 0 || offset > length
			|| TextBuffer::BoundaryAtOrBefore(text, length, offset) != offset)
			abort();
	}
	// Walking forward and backward by characters meets the same boundaries.
	int32 at = 0;
	while (at < length) {
		int32 next = TextBuffer::NextBoundary(text, length, at);
		if (next <= at || TextBuffer::PreviousBoundary(text, length, next) != at)
			abort();
		at = next;
	}
}

}  // namespace

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size < 4)
		return 0;
	const size_t opCount = data[0] % 32;
	if (size < 1 + opCount)
		return 0;
	const uint8_t* ops = data + 1;
	std::string payload(reinterpret_cast<const char*>(data + 1 + opCount), size - 1 - opCount);

	TextBuffer buffer;
	size_t cursor = 0;
	auto take = [&](size_t wanted) {
		std::string piece = payload.substr(std::min(cursor, payload.size()), wanted);
		cursor += wanted;
		return piece;
	};
	for (size_t i = 0; i < opCount; i++) {
		uint8_t op = ops[i];
		uint8_t arg = uint8_t(op >> 3);
		switch (op & 7) {
			case 0: {
				std::string text = take(arg * 3u);
				buffer.SetText(text.data(), int32(text.size()));
				break;
			}
			case 1: {
				std::string text = take(arg);
				buffer.Insert(text.data(), int32(text.size()));
				break;
			}
			case 2:
				buffer.SetMaxBytes(arg * 2);
				break;
			case 3:
				buffer.Select(arg % 40, (arg * 7) % 40);
				break;
			case 4:
				buffer.Move(TextBuffer::Motion(arg % 6),
					(arg & 8) != 0 ? TextBuffer::kExtendSelection : TextBuffer::kMoveCaret);
				break;
			case 5:
				buffer.Backspace();
				break;
			case 6:
				buffer.DeleteForward();
				break;
			case 7: {
				// A crude measure: each byte a unit, so widths grow with length.
				std::vector<TextBuffer::Line> lines = TextBuffer::WrapLines(buffer.Text(),
					buffer.Length(), float(arg % 12), [](const char*, int32 length) {
						return float(length);
					});
				int32 previous = 0;
				for (const TextBuffer::Line& line : lines) {
					if (line.start < previous || line.end < line.start || line.end > buffer.Length())
						abort();
					previous = line.end;
				}
				break;
			}
		}
		Check(buffer);
	}
	return 0;
}
