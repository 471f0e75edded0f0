#include <private/storage/MimeGuess.h>

#include <private/storage/MimeDatabase.h>

#include <algorithm>
#include <atomic>
#include <bitset>
#include <cstring>
#include <ctime>
#include <fnmatch.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unordered_map>
#include <unordered_set>

namespace mime_guess {

namespace {

constexpr char kMagicHeader[] = "MIME-Magic\0\n";
constexpr size_t kMagicHeaderLength = sizeof(kMagicHeader) - 1;
// Deeper nesting than any rule needs; a file that claims more is damaged,
// and the matcher recurses once per level.
constexpr int32 kMaxIndent = 64;
// What the freedesktop rules look at to tell text from binary data.
constexpr size_t kTextCheckLength = 128;

struct Glob {
	std::string type;
	std::string pattern;	// in lower case unless caseSensitive
	int32 weight = 50;
	bool caseSensitive = false;
	uint64 order = 0;		// the folder's precedence, then the line
};

struct Matchlet {
	int32 indent = 0;
	uint64 start = 0;
	uint64 range = 1;
	std::string value;
	std::string mask;		// empty when every bit counts
};

struct MagicRule {
	int32 priority = 0;
	std::string type;
	std::vector<Matchlet> matchlets;	// in file order, nesting by indent
	uint64 order = 0;
	// Most rules look only at the start of a file: then the first bytes
	// they can match, by which most rules are passed over at once.
	bool atStartOnly = false;
	std::bitset<256> firstBytes;
};

struct Database {
	std::vector<Glob> globs;
	// Indexes into globs: whole names, "*" followed by a plain suffix
	// (most patterns are "*.ext"), and every other pattern.
	std::unordered_map<std::string, std::vector<size_t>> literals;
	std::unordered_map<std::string, std::vector<size_t>> suffixes;
	std::vector<size_t> suffixLengths;
	std::vector<size_t> others;

	std::vector<MagicRule> magic;	// highest priority first
	size_t extent = 0;

	std::unordered_map<std::string, std::string> aliases;
	std::unordered_map<std::string, std::vector<std::string>> parents;
};

std::string
ascii_lower(std::string text)
{
	for (char& c : text) {
		if (c >= 'A' && c <= 'Z')
			c = char(c - 'A' + 'a');
	}
	return text;
}

bool
has_wildcard(const std::string& text)
{
	return text.find_first_of("*?[") != std::string::npos;
}

uint64
order_of(size_t folderRank, size_t line)
{
	return (uint64(folderRank) << 32) | uint64(line & 0xffffffff);
}

// Calls `visit` with each line of the text, without its line end, and the
// line's number, from 1.
template<typename Visit>
void
for_each_line(const std::string& text, Visit visit)
{
	size_t number = 0;
	for (size_t start = 0; start < text.size();) {
		size_t end = text.find('\n', start);
		if (end == std::string::npos)
			end = text.size();
		visit(text.substr(start, end - start), ++number);
		start = end + 1;
	}
}

// The lines of globs2, each "weight:type:pattern[:flags]". What a folder
// of higher precedence says with "__NOGLOBS__" removes the patterns of the
// folders below it; so folders are read from the lowest precedence up.
void
read_globs(const std::string& text, size_t folderRank, std::vector<Glob>& globs)
{
	for_each_line(text, [&](const std::string& line, size_t lineNumber) {
		if (line.empty() || line[0] == '#')
			return;
		size_t first = line.find(':');
		size_t second = first == std::string::npos ? first : line.find(':', first + 1);
		if (second == std::string::npos || first == 0)
			return;
		Glob glob;
		char* numberEnd = nullptr;
		long weight = strtol(line.c_str(), &numberEnd, 10);
		if (numberEnd != line.c_str() + first || weight < 0 || weight > 100)
			return;
		glob.weight = int32(weight);
		glob.type = line.substr(first + 1, second - first - 1);
		size_t third = line.find(':', second + 1);
		glob.pattern = line.substr(second + 1,
			third == std::string::npos ? std::string::npos : third - second - 1);
		if (third != std::string::npos) {
			std::string flags = line.substr(third + 1);
			for (size_t at = 0; at <= flags.size();) {
				size_t comma = flags.find(',', at);
				if (comma == std::string::npos)
					comma = flags.size();
				if (flags.compare(at, comma - at, "cs") == 0)
					glob.caseSensitive = true;
				at = comma + 1;
			}
		}
		if (glob.type.empty() || glob.pattern.empty())
			return;
		if (glob.pattern == "__NOGLOBS__") {
			globs.erase(std::remove_if(globs.begin(), globs.end(), [&](const Glob& g) {
				return g.type == glob.type && (g.order >> 32) > folderRank;
			}), globs.end());
			return;
		}
		if (!glob.caseSensitive)
			glob.pattern = ascii_lower(glob.pattern);
		glob.order = order_of(folderRank, lineNumber);
		globs.push_back(glob);
	});
}

bool
read_number(const std::string& text, size_t& at, uint64& value)
{
	size_t begin = at;
	value = 0;
	while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
		value = value * 10 + uint64(text[at] - '0');
		// Offsets and ranges past this are damage; no file is sniffed so far.
		if (value > 0xffffffffu)
			return false;
		at++;
	}
	return at > begin;
}

// One line of a magic section:
//   [indent]">"offset"="length(2 bytes, big-endian)value["&"mask]["~"word]["+"range]"\n"
bool
read_matchlet(const std::string& text, size_t& at, Matchlet& matchlet)
{
	uint64 number = 0;
	if (at < text.size() && text[at] != '>') {
		if (!read_number(text, at, number) || number > uint64(kMaxIndent))
			return false;
		matchlet.indent = int32(number);
	}
	if (at >= text.size() || text[at++] != '>')
		return false;
	if (!read_number(text, at, matchlet.start))
		return false;
	if (at + 3 > text.size() || text[at++] != '=')
		return false;
	size_t length = (size_t(uint8(text[at])) << 8) | uint8(text[at + 1]);
	at += 2;
	if (length == 0 || at + length > text.size())
		return false;
	matchlet.value = text.substr(at, length);
	at += length;
	if (at < text.size() && text[at] == '&') {
		at++;
		if (at + length > text.size())
			return false;
		matchlet.mask = text.substr(at, length);
		at += length;
	}
	uint64 wordSize = 1;
	if (at < text.size() && text[at] == '~') {
		at++;
		if (!read_number(text, at, wordSize))
			return false;
	}
	if (at < text.size() && text[at] == '+') {
		at++;
		if (!read_number(text, at, matchlet.range) || matchlet.range == 0)
			return false;
	}
	if (at >= text.size() || text[at++] != '\n')
		return false;
	// A value of a wider word is written most significant byte first and
	// compared with the file's bytes in this machine's order.
	if (wordSize != 1 && wordSize != 2 && wordSize != 4)
		return false;
	if (wordSize > 1 && length % wordSize != 0)
		return false;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
	if (wordSize > 1) {
		for (size_t i = 0; i < length; i += wordSize) {
			std::reverse(matchlet.value.begin() + long(i), matchlet.value.begin() + long(i + wordSize));
			if (!matchlet.mask.empty())
				std::reverse(matchlet.mask.begin() + long(i), matchlet.mask.begin() + long(i + wordSize));
		}
	}
#endif
	return true;
}

// The next section header at or after from, which starts a line.
size_t
next_section(const std::string& text, size_t from)
{
	if (from < text.size() && text[from] == '[' && (from == 0 || text[from - 1] == '\n'))
		return from;
	size_t found = text.find("\n[", from);
	return found == std::string::npos ? text.size() : found + 1;
}

void
read_magic(const std::string& text, size_t folderRank, std::vector<MagicRule>& rules)
{
	if (text.size() < kMagicHeaderLength || text.compare(0, kMagicHeaderLength,
			std::string(kMagicHeader, kMagicHeaderLength)) != 0)
		return;
	size_t sectionNumber = 0;
	for (size_t at = next_section(text, kMagicHeaderLength); at < text.size();
			at = next_section(text, at)) {
		// "[priority:type]\n"
		size_t close = text.find("]\n", at);
		size_t colon = text.find(':', at);
		if (close == std::string::npos || colon == std::string::npos || colon > close) {
			at++;
			continue;
		}
		uint64 priority = 0;
		size_t numberAt = at + 1;
		if (!read_number(text, numberAt, priority) || numberAt != colon || priority > 100) {
			at++;
			continue;
		}
		MagicRule rule;
		rule.priority = int32(priority);
		rule.type = text.substr(colon + 1, close - colon - 1);
		rule.order = order_of(folderRank, ++sectionNumber);
		at = close + 2;
		bool damaged = false;
		while (at < text.size() && text[at] != '[') {
			static const std::string kNoMagic = "__NOMAGIC__\n";
			if (text.compare(at, kNoMagic.size(), kNoMagic) == 0) {
				rules.erase(std::remove_if(rules.begin(), rules.end(), [&](const MagicRule& r) {
					return r.type == rule.type && (r.order >> 32) > folderRank;
				}), rules.end());
				at += kNoMagic.size();
				continue;
			}
			Matchlet matchlet;
			// A line nested deeper than the one before it by more than a
			// level has no parent.
			int32 deepest = rule.matchlets.empty() ? 0 : rule.matchlets.back().indent + 1;
			if (!read_matchlet(text, at, matchlet) || matchlet.indent > deepest) {
				// What follows a line that cannot be read cannot be trusted
				// up to the next section.
				damaged = true;
				break;
			}
			rule.matchlets.push_back(std::move(matchlet));
		}
		if (damaged) {
			// A rule that lost some of its lines would match too much.
			rule.matchlets.clear();
			at = next_section(text, at);
		}
		if (!rule.type.empty() && !rule.matchlets.empty())
			rules.push_back(std::move(rule));
	}
}

// Lines of two words: "alias type" in aliases, "type parent" in subclasses.
template<typename Take>
void
read_pairs(const std::string& text, Take take)
{
	for_each_line(text, [&](const std::string& line, size_t) {
		size_t space = line.find(' ');
		if (line.empty() || line[0] == '#' || space == std::string::npos || space == 0
			|| space + 1 >= line.size())
			return;
		take(line.substr(0, space), line.substr(space + 1));
	});
}

std::vector<std::string>
mime_folders()
{
	std::vector<std::string> folders;
	folders.push_back(mime_database::data_home() + "/mime");
	for (const std::string& dir : mime_database::data_dirs())
		folders.push_back(dir + "/mime");
	return folders;
}

std::unique_ptr<Database>
load(const std::vector<std::string>& folders)
{
	auto database = std::make_unique<Database>();
	for (size_t rank = folders.size(); rank-- > 0;) {
		const std::string& folder = folders[rank];
		std::string text;
		if (mime_database::read_file(folder + "/globs2", text) == B_OK)
			read_globs(text, rank, database->globs);
		if (mime_database::read_file(folder + "/magic", text) == B_OK)
			read_magic(text, rank, database->magic);
		if (mime_database::read_file(folder + "/aliases", text) == B_OK) {
			read_pairs(text, [&](const std::string& alias, const std::string& type) {
				database->aliases[alias] = type;
			});
		}
		if (mime_database::read_file(folder + "/subclasses", text) == B_OK) {
			read_pairs(text, [&](const std::string& type, const std::string& parent) {
				std::vector<std::string>& list = database->parents[type];
				if (std::find(list.begin(), list.end(), parent) == list.end())
					list.push_back(parent);
			});
		}
	}

	std::vector<Glob>& globs = database->globs;
	std::sort(globs.begin(), globs.end(),
		[](const Glob& a, const Glob& b) { return a.order < b.order; });
	for (size_t i = 0; i < globs.size(); i++) {
		const std::string& pattern = globs[i].pattern;
		// Case-sensitive and insensitive patterns share the tables: the
		// insensitive ones are kept in lower case and looked up so.
		if (!has_wildcard(pattern))
			database->literals[pattern].push_back(i);
		else if (pattern[0] == '*' && !has_wildcard(pattern.substr(1))) {
			std::string suffix = pattern.substr(1);
			database->suffixes[suffix].push_back(i);
			auto& lengths = database->suffixLengths;
			if (std::find(lengths.begin(), lengths.end(), suffix.size()) == lengths.end())
				lengths.push_back(suffix.size());
		} else
			database->others.push_back(i);
	}

	std::vector<MagicRule>& magic = database->magic;
	std::stable_sort(magic.begin(), magic.end(), [](const MagicRule& a, const MagicRule& b) {
		return a.priority != b.priority ? a.priority > b.priority : a.order < b.order;
	});
	for (MagicRule& rule : magic) {
		rule.atStartOnly = true;
		for (const Matchlet& m : rule.matchlets) {
			if (m.indent != 0)
				continue;
			if (m.start != 0 || m.range != 1) {
				rule.atStartOnly = false;
				break;
			}
			uint8 value = uint8(m.value[0]);
			uint8 mask = m.mask.empty() ? 0xff : uint8(m.mask[0]);
			for (int32 b = 0; b < 256; b++) {
				if ((uint8(b) & mask) == (value & mask))
					rule.firstBytes.set(size_t(b));
			}
		}
		for (const Matchlet& m : rule.matchlets) {
			uint64 end = m.start + m.range - 1 + m.value.size();
			database->extent = std::max(database->extent, size_t(std::min<uint64>(end,
				kMaxSniffLength)));
		}
	}
	return database;
}

// What tells that a folder's files have been replaced: update-mime-database
// writes each file anew and renames it into place, so a new file has
// another inode than the one that it replaced.
struct Stamp {
	bool exists = false;
	dev_t device = 0;
	ino_t inode = 0;
	off_t size = 0;
	struct timespec modified = {};

	bool operator==(const Stamp& other) const
	{
		return exists == other.exists && device == other.device && inode == other.inode
			&& size == other.size && modified.tv_sec == other.modified.tv_sec
			&& modified.tv_nsec == other.modified.tv_nsec;
	}
};

Stamp
stamp_of(const std::string& path)
{
	Stamp stamp;
	struct stat st;
	if (stat(path.c_str(), &st) == 0) {
		stamp.exists = true;
		stamp.device = st.st_dev;
		stamp.inode = st.st_ino;
		stamp.size = st.st_size;
		stamp.modified = st.st_mtim;
	}
	return stamp;
}

// How often the folders' files are looked at for a change made by another
// process; a change made by this one is known at once (forget()).
constexpr int64 kCheckInterval = 1000000000;	// ns

int64
monotonic_now()
{
	struct timespec now;
	clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
	return int64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

struct Cache {
	std::mutex lock;
	std::vector<std::string> folders;
	std::vector<Stamp> stamps;
	std::shared_ptr<const Database> database;
	int64 checked = 0;			// when the stamps were taken
	uint64 generation = 0;		// of forget() when the files were read
};

std::atomic<uint64> sGeneration{0};

Cache&
cache()
{
	// Never destroyed, so that a thread that asks while the process exits
	// finds it still there.
	static Cache* theCache = new Cache;
	return *theCache;
}

std::shared_ptr<const Database>
current_database()
{
	std::vector<std::string> folders = mime_folders();
	uint64 generation = sGeneration.load();
	int64 now = monotonic_now();
	Cache& c = cache();
	std::lock_guard<std::mutex> guard(c.lock);
	if (c.database != nullptr && c.folders == folders && c.generation == generation
		&& now - c.checked < kCheckInterval)
		return c.database;

	std::vector<Stamp> stamps;
	stamps.reserve(folders.size() * 2);
	for (const std::string& folder : folders) {
		stamps.push_back(stamp_of(folder + "/globs2"));
		stamps.push_back(stamp_of(folder + "/magic"));
	}
	if (c.database == nullptr || c.folders != folders || c.generation != generation
		|| !(c.stamps == stamps)) {
		c.database = load(folders);
		c.folders = std::move(folders);
		c.stamps = std::move(stamps);
		c.generation = generation;
	}
	c.checked = now;
	return c.database;
}

}	// namespace

void
forget()
{
	sGeneration++;
}

namespace {

bool
matchlet_matches(const Matchlet& m, const uint8* data, size_t length)
{
	size_t size = m.value.size();
	if (m.start >= length || size > length)
		return false;
	uint64 last = std::min<uint64>(m.start + m.range - 1, length - size);
	const uint8* value = reinterpret_cast<const uint8*>(m.value.data());
	const uint8* mask = reinterpret_cast<const uint8*>(m.mask.data());
	if (m.mask.empty()) {
		// Most values are looked for at one offset, and most of them differ
		// from the file's bytes at the first byte; a range is searched as a
		// whole, which is what most of the time of a guess goes to.
		if (m.start == last)
			return data[m.start] == value[0] && memcmp(data + m.start, value, size) == 0;
		const uint8* at = data + m.start;
		const uint8* end = data + last + 1;	// past the last place it may start
		while (at < end) {
			at = static_cast<const uint8*>(memchr(at, value[0], size_t(end - at)));
			if (at == nullptr)
				return false;
			if (memcmp(at, value, size) == 0)
				return true;
			at++;
		}
		return false;
	}
	for (uint64 offset = m.start; offset <= last; offset++) {
		const uint8* at = data + offset;
		size_t i = 0;
		while (i < size && (at[i] & mask[i]) == (value[i] & mask[i]))
			i++;
		if (i == size)
			return true;
	}
	return false;
}

// The matchlet at index matches, and so does one of its children when it
// has any.
bool
tree_matches(const std::vector<Matchlet>& matchlets, size_t index, const uint8* data,
	size_t length)
{
	const Matchlet& m = matchlets[index];
	if (!matchlet_matches(m, data, length))
		return false;
	bool hasChildren = false;
	for (size_t i = index + 1; i < matchlets.size() && matchlets[i].indent > m.indent; i++) {
		if (matchlets[i].indent != m.indent + 1)
			continue;
		hasChildren = true;
		if (tree_matches(matchlets, i, data, length))
			return true;
	}
	return !hasChildren;
}

bool
rule_matches(const MagicRule& rule, const uint8* data, size_t length)
{
	if (rule.atStartOnly && !rule.firstBytes.test(data[0]))
		return false;
	for (size_t i = 0; i < rule.matchlets.size(); i++) {
		if (rule.matchlets[i].indent == 0 && tree_matches(rule.matchlets, i, data, length))
			return true;
	}
	return false;
}

std::string
canonical_in(const Database& database, const std::string& type)
{
	auto found = database.aliases.find(type);
	return found != database.aliases.end() ? found->second : type;
}

bool
is_a_in(const Database& database, const std::string& type, const std::string& parent)
{
	std::string child = canonical_in(database, type);
	std::string ancestor = canonical_in(database, parent);
	if (child == ancestor)
		return true;
	if (ancestor == "text/plain" && child.compare(0, 5, "text/") == 0)
		return true;
	if (ancestor == "application/octet-stream" && child.compare(0, 6, "inode/") != 0)
		return true;
	// Breadth first, each type once: a database may hold a cycle.
	std::vector<std::string> queue{child};
	std::unordered_set<std::string> seen{child};
	for (size_t i = 0; i < queue.size(); i++) {
		auto found = database.parents.find(queue[i]);
		if (found == database.parents.end())
			continue;
		for (const std::string& p : found->second) {
			std::string next = canonical_in(database, p);
			if (next == ancestor)
				return true;
			if (seen.insert(next).second)
				queue.push_back(next);
		}
	}
	return false;
}

}	// namespace

std::vector<std::string>
types_for_name(const char* name)
{
	std::vector<std::string> types;
	if (name == nullptr)
		return types;
	const char* slash = strrchr(name, '/');
	std::string leaf = slash != nullptr ? slash + 1 : name;
	if (leaf.empty())
		return types;
	std::string lowered = ascii_lower(leaf);
	std::shared_ptr<const Database> database = current_database();
	const std::vector<Glob>& globs = database->globs;

	std::vector<size_t> matches;
	// Insensitive patterns are kept in lower case and found by the name in
	// lower case; a case-sensitive one counts only when it is the name's
	// own spelling. Found twice, a pattern counts once.
	auto lookUp = [&](const std::unordered_map<std::string, std::vector<size_t>>& table,
			const std::string& lowerKey, const std::string& exactKey) {
		auto found = table.find(lowerKey);
		if (found != table.end()) {
			for (size_t index : found->second) {
				if (!globs[index].caseSensitive || lowerKey == exactKey)
					matches.push_back(index);
			}
		}
		if (exactKey == lowerKey)
			return;
		found = table.find(exactKey);
		if (found != table.end()) {
			for (size_t index : found->second) {
				if (globs[index].caseSensitive)
					matches.push_back(index);
			}
		}
	};
	lookUp(database->literals, lowered, leaf);
	for (size_t length : database->suffixLengths) {
		if (length <= leaf.size()) {
			size_t from = leaf.size() - length;
			lookUp(database->suffixes, lowered.substr(from), leaf.substr(from));
		}
	}
	for (size_t index : database->others) {
		const Glob& glob = globs[index];
		const std::string& subject = glob.caseSensitive ? leaf : lowered;
		if (fnmatch(glob.pattern.c_str(), subject.c_str(), 0) == 0)
			matches.push_back(index);
	}
	if (matches.empty())
		return types;

	int32 weight = -1;
	size_t longest = 0;
	for (size_t index : matches)
		weight = std::max(weight, globs[index].weight);
	for (size_t index : matches) {
		if (globs[index].weight == weight)
			longest = std::max(longest, globs[index].pattern.size());
	}
	// Of patterns alike in weight and length, one that says the case is
	// the more specific: "*.C" marked so makes "main.C" C++, where "*.c"
	// in any case would also make it C.
	bool caseSensitive = false;
	for (size_t index : matches) {
		if (globs[index].weight == weight && globs[index].pattern.size() == longest)
			caseSensitive |= globs[index].caseSensitive;
	}
	std::sort(matches.begin(), matches.end());
	matches.erase(std::unique(matches.begin(), matches.end()), matches.end());
	for (size_t index : matches) {
		const Glob& glob = globs[index];
		if (glob.weight != weight || glob.pattern.size() != longest
			|| (caseSensitive && !glob.caseSensitive))
			continue;
		if (std::find(types.begin(), types.end(), glob.type) == types.end())
			types.push_back(glob.type);
	}
	return types;
}

std::string
type_for_data(const void* data, size_t length, const std::vector<std::string>& candidates)
{
	if (data == nullptr || length == 0)
		return std::string();
	std::shared_ptr<const Database> database = current_database();
	const uint8* bytes = static_cast<const uint8*>(data);
	const MagicRule* first = nullptr;
	std::vector<const MagicRule*> best;
	for (const MagicRule& rule : database->magic) {
		if (first != nullptr && rule.priority < first->priority)
			break;
		if (!rule_matches(rule, bytes, length))
			continue;
		if (first == nullptr)
			first = &rule;
		best.push_back(&rule);
	}
	if (first == nullptr)
		return std::string();
	for (const std::string& candidate : candidates) {
		for (const MagicRule* rule : best) {
			if (is_a_in(*database, candidate, rule->type))
				return candidate;
		}
	}
	return first->type;
}

std::string
canonical_type(const std::string& type)
{
	return canonical_in(*current_database(), type);
}

bool
is_a(const std::string& type, const std::string& parent)
{
	return is_a_in(*current_database(), type, parent);
}

size_t
sniff_length()
{
	return current_database()->extent;
}

std::string
text_fallback(const void* data, size_t length)
{
	if (data == nullptr || length == 0)
		return std::string();
	const uint8* bytes = static_cast<const uint8*>(data);
	for (size_t i = 0; i < std::min(length, kTextCheckLength); i++) {
		uint8 c = bytes[i];
		bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
		if ((c < 0x20 && !space && c != '\b' && c != 0x1b) || c == 0x7f)
			return std::string();
	}
	return "text/plain";
}

}	// namespace mime_guess
