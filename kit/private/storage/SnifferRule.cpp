/*
 * Turns the text of a sniffer rule, a priority followed by groups of patterns in parentheses, into
 * a Rule, and writes a Rule as a <magic> element for the MIME database. Parsing goes down from
 * rule to group to pattern to bytes, with all steps sharing one position in the text; the first
 * failure stores its message and returns false up through every caller. Writing nests each group's
 * matches inside each pattern of the group before it, so a file must match one pattern from every
 * group. A pattern's mask, given in the text or made by -i, is kept in the Rule and applied to the
 * value only when it is written.
 */
#include <private/storage/SnifferRule.h>

#include <cctype>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace sniffer_rule {

namespace {

// How many <match> elements a rule may become: every pattern of a group
// stands under every pattern of the group before it.
constexpr size_t kMatchLimit = 256;

// Gives 0 to 15, or -1 for a character that is no hex digit, which ParseHex uses to find the end
// of its digits.
int
hex_value(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	c = char(tolower(uint8(c)));
	return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Serves one parse. fAt never passes the end of the text, which the compare() calls need, as they
// throw for a position beyond the size.
class Parser {
public:
	explicit Parser(const std::string& text) : fText(text) {}

	// The rule is cleared first and filled in place, so after a failure it may hold the groups
	// read up to then. The error string is written only on failure.
	bool Parse(Rule& rule, std::string* error)
	{
		rule = Rule();
		bool parsed = ParseRule(rule);
		if (!parsed && error != nullptr)
			*error = fError;
		return parsed;
	}

private:
	bool ParseRule(Rule& rule)
	{
		SkipBlanks();
		if (!ParsePriority(rule.priority))
			return false;
		size_t matches = 1;
		for (SkipBlanks(); fAt < fText.size(); SkipBlanks()) {
			std::vector<Pattern> group;
			if (!ParseGroup(group))
				return false;
			// The product counts the innermost matches: groups of 2, 3 and 4 patterns give 24.
			matches *= group.size();
			if (matches > kMatchLimit)
				return Fail("too many patterns to combine");
			rule.groups.push_back(std::move(group));
		}
		if (rule.groups.empty())
			return Fail("a group of patterns in parentheses is expected");
		return true;
	}

	bool ParsePriority(double& priority)
	{
		// Collecting only digits and dots keeps signs, exponents and words such as "inf" away from
		// strtod.
		size_t end = fAt;
		while (end < fText.size() && (isdigit(uint8(fText[end])) || fText[end] == '.'))
			end++;
		std::string digits = fText.substr(fAt, end - fAt);
		char* rest = nullptr;
		priority = strtod(digits.c_str(), &rest);
		// For "0.5.1" strtod stops at the second dot, so the rest is not empty and the priority is
		// refused. fAt has not moved yet, so the message points at the number's start.
		if (digits.empty() || *rest != '\0' || priority < 0 || priority > 1)
			return Fail("a priority from 0.0 to 1.0 is expected");
		fAt = end;
		return true;
	}

	// [Range] [-i] ( Pattern | ... ), each pattern with a range of its own
	// when the group has none.
	bool ParseGroup(std::vector<Pattern>& group)
	{
		bool groupRange = false;
		int32 start = 0;
		int32 end = 0;
		if (Peek('[')) {
			if (!ParseRange(start, end))
				return false;
			groupRange = true;
			SkipBlanks();
		}
		bool anyCase = false;
		if (fText.compare(fAt, 2, "-i") == 0) {
			anyCase = true;
			fAt += 2;
			SkipBlanks();
		}
		if (!Take('('))
			return Fail("'(' is expected");
		for (;;) {
			SkipBlanks();
			Pattern pattern;
			// Without any range both ends stay 0, and the pattern is looked for only at the file's
			// first byte.
			pattern.start = start;
			pattern.end = end;
			if (Peek('[')) {
				if (groupRange)
					return Fail("a pattern of a group with a range has none of its own");
				if (!ParseRange(pattern.start, pattern.end))
					return false;
				SkipBlanks();
			}
			if (!ParsePattern(pattern))
				return false;
			// This has to follow ParsePattern, since it narrows the mask that the pattern may have
			// brought along.
			if (anyCase)
				IgnoreCase(pattern);
			group.push_back(std::move(pattern));
			SkipBlanks();
			if (Take(')'))
				return true;
			if (!Take('|'))
				return Fail("'|' or ')' is expected");
		}
	}

	bool ParseRange(int32& start, int32& end)
	{
		Take('[');
		SkipBlanks();
		if (!ParseOffset(start))
			return false;
		// A single offset is a range of one: "[4]" gives 4 to 4, while "[0:32]" gives 0 to 32,
		// both included.
		end = start;
		SkipBlanks();
		if (Take(':')) {
			SkipBlanks();
			if (!ParseOffset(end))
				return false;
			if (end < start)
				return Fail("a range ends before it starts");
			SkipBlanks();
		}
		if (!Take(']'))
			return Fail("']' is expected");
		return true;
	}

	bool ParseOffset(int32& offset)
	{
		if (fAt >= fText.size() || !isdigit(uint8(fText[fAt])))
			return Fail("an offset is expected");
		int64 value = 0;
		while (fAt < fText.size() && isdigit(uint8(fText[fAt]))) {
			value = value * 10 + (fText[fAt++] - '0');
			// Checked after each digit, so value is at most INT32_MAX before the next
			// multiplication and cannot overflow 64 bits.
			if (value > INT32_MAX)
				return Fail("an offset is too large");
		}
		offset = int32(value);
		return true;
	}

	bool ParsePattern(Pattern& pattern)
	{
		if (!ParseBytes(pattern.bytes))
			return false;
		if (pattern.bytes.empty())
			return Fail("a pattern is empty");
		SkipBlanks();
		if (Take('&')) {
			SkipBlanks();
			if (!ParseBytes(pattern.mask))
				return false;
			// IgnoreCase and format_matches index bytes and mask together and rely on equal
			// lengths; an empty mask means that there is none.
			if (pattern.mask.size() != pattern.bytes.size())
				return Fail("a mask is not as long as its pattern");
		}
		return true;
	}

	bool ParseBytes(std::string& bytes)
	{
		if (fText.compare(fAt, 2, "0x") == 0 || fText.compare(fAt, 2, "0X") == 0)
			return ParseHex(bytes);
		if (Peek('"') || Peek('\''))
			return ParseQuoted(bytes);
		return Fail("a string in quotes or hex digits after 0x is expected");
	}

	bool ParseHex(std::string& bytes)
	{
		fAt += 2;
		size_t digits = 0;
		int high = -1;
		for (; fAt < fText.size() && hex_value(fText[fAt]) >= 0; fAt++, digits++) {
			int value = hex_value(fText[fAt]);
			if (high < 0) {
				high = value;
			} else {
				bytes += char(high * 16 + value);
				high = -1;
			}
		}
		// A high digit still waiting means an odd count, as in "0x123".
		if (digits == 0 || high >= 0)
			return Fail("hex digits come in pairs");
		return true;
	}

	bool ParseQuoted(std::string& bytes)
	{
		const char quote = fText[fAt++];
		while (fAt < fText.size() && fText[fAt] != quote) {
			char c = fText[fAt++];
			if (c != '\\') {
				bytes += c;
				continue;
			}
			// A backslash that ends the text leaves the loop, and the missing quote is then
			// reported below.
			if (fAt >= fText.size())
				break;
			c = fText[fAt++];
			switch (c) {
				case 'n': bytes += '\n'; break;
				case 'r': bytes += '\r'; break;
				case 't': bytes += '\t'; break;
				case 'x': {
					int high = fAt < fText.size() ? hex_value(fText[fAt]) : -1;
					int low = fAt + 1 < fText.size() ? hex_value(fText[fAt + 1]) : -1;
					if (high < 0 || low < 0)
						return Fail("\\x takes two hex digits");
					bytes += char(high * 16 + low);
					fAt += 2;
					break;
				}
				default:
					// Takes one to three octal digits: "\101" is 65, or 'A', and "\1018" is 'A'
					// followed by '8'. "\400" would be 256, which no byte holds.
					if (c >= '0' && c <= '7') {
						int value = c - '0';
						for (int i = 0; i < 2 && fAt < fText.size() && fText[fAt] >= '0'
								&& fText[fAt] <= '7'; i++)
							value = value * 8 + (fText[fAt++] - '0');
						if (value > 0xff)
							return Fail("an octal escape is past 377");
						bytes += char(value);
					} else {
						bytes += c;
					}
					break;
			}
		}
		if (!Take(quote))
			return Fail("a string is not closed");
		return true;
	}

	// ASCII letters differ from their other case in one bit only.
	static void IgnoreCase(Pattern& pattern)
	{
		if (pattern.mask.empty())
			pattern.mask.assign(pattern.bytes.size(), char(0xff));
		for (size_t i = 0; i < pattern.bytes.size(); i++) {
			const char c = pattern.bytes[i];
			// Clearing bit 0x20 makes 'a' (0x61) and 'A' (0x41) both compare as 0x41. Other bits
			// that the rule's own mask cleared stay cleared.
			if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
				pattern.mask[i] = char(uint8(pattern.mask[i]) & 0xdf);
		}
	}

	void SkipBlanks()
	{
		while (fAt < fText.size() && isspace(uint8(fText[fAt])))
			fAt++;
	}

	bool Peek(char c) const { return fAt < fText.size() && fText[fAt] == c; }

	// Moves on only when c is next, so a caller can try another character after a false.
	bool Take(char c)
	{
		if (!Peek(c))
			return false;
		fAt++;
		return true;
	}

	// Returns false so that callers can report and leave in one statement; the offset is where
	// parsing stood.
	bool Fail(const std::string& what)
	{
		fError = what + " at offset " + std::to_string(fAt);
		return false;
	}

	// A reference, so the text must outlive the parser.
	const std::string& fText;
	size_t fAt = 0;
	std::string fError;
};

// The bytes as a string value that update-mime-database reads back the
// same: printable ASCII as it is, but for what XML or the value's own
// escapes would take, and everything else as three octal digits, which
// cannot run into a digit after them as hex escapes would.
std::string
value_text(const std::string& bytes)
{
	std::string text;
	for (char c : bytes) {
		uint8 byte = uint8(c);
		if (byte >= 0x20 && byte < 0x7f && c != '\\' && c != '&' && c != '<' && c != '>'
			&& c != '"' && c != '\'') {
			text += c;
		} else {
			// Room for the backslash, three digits and the NUL; a double quote (0x22) becomes
			// \042.
			char escaped[5];
			snprintf(escaped, sizeof(escaped), "\\%03o", byte);
			text += escaped;
		}
	}
	return text;
}

std::string
hex_text(const std::string& bytes)
{
	static const char kDigits[] = "0123456789abcdef";
	std::string text = "0x";
	for (char c : bytes) {
		text += kDigits[uint8(c) >> 4];
		text += kDigits[uint8(c) & 0xf];
	}
	return text;
}

// Calls itself for the next group under every pattern; group must be a valid index, which
// format_magic ensures by returning early for a rule without groups.
void
format_matches(const Rule& rule, size_t group, const std::string& indent, std::string& text)
{
	for (const Pattern& pattern : rule.groups[group]) {
		// The database compares the file's bytes, masked, with the value
		// as it stands: the value is masked here.
		std::string value = pattern.bytes;
		for (size_t i = 0; i < pattern.mask.size(); i++)
			value[i] = char(uint8(value[i]) & uint8(pattern.mask[i]));
		text += indent + "<match type=\"string\" value=\"" + value_text(value)
			+ "\" offset=\"" + std::to_string(pattern.start);
		if (pattern.end != pattern.start)
			text += ":" + std::to_string(pattern.end);
		text += "\"";
		if (!pattern.mask.empty())
			text += " mask=\"" + hex_text(pattern.mask) + "\"";
		// The last group has nothing to nest, so its elements close themselves and the recursion
		// ends.
		if (group + 1 == rule.groups.size()) {
			text += "/>\n";
			continue;
		}
		text += ">\n";
		format_matches(rule, group + 1, indent + "  ", text);
		text += indent + "</match>\n";
	}
}

}	// namespace

bool
parse(const std::string& text, Rule& rule, std::string* error)
{
	return Parser(text).Parse(rule, error);
}

std::string
format_magic(const Rule& rule, const std::string& indent)
{
	if (rule.groups.empty())
		return std::string();
	// Scales 0.0 to 1.0 up to 0 to 100. Rounding matters: 0.29 * 100 falls just below 29 in
	// floating point, and truncation would give 28.
	std::string text = indent + "<magic priority=\""
		+ std::to_string(int(std::lround(rule.priority * 100))) + "\">\n";
	format_matches(rule, 0, indent + "  ", text);
	text += indent + "</magic>\n";
	return text;
}

}	// namespace sniffer_rule
