// Reads arbitrary bytes as a sniffer rule. A rule that is accepted keeps
// the shape the package's magic is written from (at least one group, no
// empty group or pattern, masks as long as their patterns, ranges in
// order, the number of matches bounded), and its magic is plain XML: no
// byte of a pattern reaches it unescaped.

#include <private/storage/SnifferRule.h>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	const std::string text(reinterpret_cast<const char*>(data), size);
	sniffer_rule::Rule rule;
	std::string error;
	if (!sniffer_rule::parse(text, rule, &error)) {
		if (error.empty())
			abort();
		return 0;
	}
	if (rule.groups.empty() || rule.priority < 0 || rule.priority > 1)
		abort();
	size_t matches = 1;
	for (const auto& group : rule.groups) {
		if (group.empty())
			abort();
		matches *= group.size();
		for (const sniffer_rule::Pattern& pattern : group) {
			if (pattern.bytes.empty() || pattern.start < 0 || pattern.end < pattern.start
				|| (!pattern.mask.empty() && pattern.mask.size() != pattern.bytes.size()))
				abort();
		}
	}
	if (matches > 256)
		abort();
	const std::string magic = sniffer_rule::format_magic(rule, "");
	for (char c : magic) {
		uint8_t byte = uint8_t(c);
		if ((byte < 0x20 && c != '\n') || byte >= 0x7f || c == '&' || c == '\'')
			abort();
	}
	return 0;
}
