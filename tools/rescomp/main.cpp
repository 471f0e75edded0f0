// rescomp: compiles an application's resource description into a resource
// archive (the format is described in kit/storage/ResourceArchive.cpp),
// which the build then stores in the executable's ".be.resources" section
// (cmake/Resources.cmake).
//
//   rescomp [-d DEPFILE] -o ARCHIVE DESCRIPTION
//
// The description is text, one statement after another; blanks and line
// ends only separate words, and "#" starts a comment that runs to the end
// of the line. Strings are in double quotes, in UTF-8, with the escapes
// \" \\ \n \t and \xHH; strings written one after another join into one,
// so a long text can run over several lines. Every statement may appear
// once:
//
//   signature "application/x-vnd.Example"    # 'MIMS' 1 "BEOS:APP_SIG"
//   type "application/x-vnd.Be-elfexecutable" # 'MIMS' 2 "BEOS:TYPE"
//   flags B_MULTIPLE_LAUNCH | B_ARGV_ONLY      # 'APPF' 1 "BEOS:APP_FLAGS"
//       # the names B_SINGLE_LAUNCH, B_MULTIPLE_LAUNCH, B_EXCLUSIVE_LAUNCH,
//       # B_BACKGROUND_APP, B_ARGV_ONLY, or numbers (12, 0x4)
//   version app {                              # 'APPV' 1 "BEOS:APP_VERSION"
//       major 1 middle 2 minor 0 variety final internal 0
//       short "Example"                        # at most 63 bytes
//       long "A longer text, "                 # at most 255 bytes
//            "that may run on."
//   }
//   version system { }                         # the second record; fields
//       # left out are zero, and so is a record left out. variety is one
//       # of development, alpha, beta, gamma, golden_master, final or a
//       # number.
//   supported_types { "text/x-example" }       # 'MSGG' 1 "BEOS:FILE_TYPES":
//       # a flattened message, code 0, with one string per type in "types"
//   large_icon png "icons/large.png"          # 'ICON' 101 "BEOS:L:STD_ICON"
//   mini_icon cmap8 {                          # 'MICN' 101 "BEOS:M:STD_ICON"
//       ff ff 00 3f ...                        # 256 bytes in hexadecimal
//   }
//
// An icon is 32 by 32 pixels (large) or 16 by 16 (mini): a PNG of exactly
// that size, whose path is taken from the description's folder, with each
// pixel mapped to the nearest colour of the system colour map (alpha below
// 128 becomes the transparent index 255); or the B_CMAP8 bytes themselves,
// row after row, in pairs of hexadecimal digits that blanks may separate.
//
// Any mistake stops the compiler with "FILE:LINE: what is wrong" and no
// archive is written. With -d it also writes a make-style list of the files
// the archive was made from, so that the build remakes it when an icon
// changes.

#include <AppFileInfo.h>
#include <Message.h>
#include <MimeType.h>
#include <TypeConstants.h>

#include <private/storage/IconUtils.h>
#include <private/storage/ResourceArchive.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using resource_archive::Resource;

namespace {

struct Token {
	enum Kind { kWord, kString, kOpen, kClose, kBar, kEnd } kind;
	std::string text;
	int line;
};

class Failure {
public:
	Failure(int line, std::string message) : fLine(line), fMessage(std::move(message)) {}
	int Line() const { return fLine; }
	const std::string& Message() const { return fMessage; }

private:
	int fLine;
	std::string fMessage;
};

std::vector<Token>
tokenize(const std::string& text)
{
	std::vector<Token> tokens;
	int line = 1;
	size_t i = 0;
	auto isWordChar = [](char c) {
		return isalnum(uint8(c)) || c == '_' || c == '.' || c == '-' || c == ':' || c == '/';
	};
	while (i < text.size()) {
		char c = text[i];
		if (c == '\n') {
			line++;
			i++;
		} else if (isspace(uint8(c))) {
			i++;
		} else if (c == '#') {
			while (i < text.size() && text[i] != '\n')
				i++;
		} else if (c == '{' || c == '}' || c == '|') {
			tokens.push_back({c == '{' ? Token::kOpen : c == '}' ? Token::kClose : Token::kBar,
				std::string(1, c), line});
			i++;
		} else if (c == '"') {
			int start = line;
			std::string value;
			i++;
			for (;;) {
				if (i >= text.size() || text[i] == '\n')
					throw Failure(start, "a string runs past the end of its line");
				char s = text[i++];
				if (s == '"')
					break;
				if (s != '\\') {
					value += s;
					continue;
				}
				if (i >= text.size())
					throw Failure(line, "a string ends in the middle of an escape");
				char e = text[i++];
				switch (e) {
					case '"': value += '"'; break;
					case '\\': value += '\\'; break;
					case 'n': value += '\n'; break;
					case 't': value += '\t'; break;
					case 'x': {
						if (i + 2 > text.size() || !isxdigit(uint8(text[i]))
							|| !isxdigit(uint8(text[i + 1])))
							throw Failure(line, "\\x needs two hexadecimal digits");
						value += char(strtol(text.substr(i, 2).c_str(), nullptr, 16));
						i += 2;
						break;
					}
					default:
						throw Failure(line, std::string("unknown escape \\") + e);
				}
			}
			tokens.push_back({Token::kString, value, start});
		} else if (isWordChar(c)) {
			size_t start = i;
			while (i < text.size() && isWordChar(text[i]))
				i++;
			tokens.push_back({Token::kWord, text.substr(start, i - start), line});
		} else
			throw Failure(line, std::string("unexpected character '") + c + "'");
	}
	tokens.push_back({Token::kEnd, "", line});
	return tokens;
}

class Compiler {
public:
	Compiler(std::vector<Token> tokens, std::string folder)
		: fTokens(std::move(tokens)), fFolder(std::move(folder)) {}

	std::vector<Resource> Compile();
	const std::vector<std::string>& Inputs() const { return fInputs; }

private:
	const Token& Peek() const { return fTokens[fAt]; }
	const Token& Next() { return fTokens[fAt < fTokens.size() - 1 ? fAt++ : fAt]; }
	Failure Error(const std::string& message) const { return Failure(Peek().line, message); }

	std::string Word(const char* what);
	std::string String(const char* what);
	uint32 Number(const std::string& text, int line);
	void Expect(Token::Kind kind, const char* what);
	void Once(const std::string& statement, int line);

	void Add(type_code type, int32 id, const char* name, std::vector<uint8> data);
	void Signature(type_code type, int32 id, const char* name);
	void Flags();
	void Version();
	void SupportedTypes();
	void Icon(icon_size size);

	std::vector<Token> fTokens;
	size_t fAt = 0;
	std::string fFolder;
	std::vector<Resource> fResources;
	std::set<std::string> fSeen;
	std::vector<std::string> fInputs;
	bool fHasVersion[2] = {false, false};
	std::vector<uint8> fVersions = std::vector<uint8>(2 * 340, 0);
};

std::string
Compiler::Word(const char* what)
{
	if (Peek().kind != Token::kWord)
		throw Error(std::string("expected ") + what);
	return Next().text;
}

std::string
Compiler::String(const char* what)
{
	if (Peek().kind != Token::kString)
		throw Error(std::string("expected ") + what + " in double quotes");
	std::string value;
	while (Peek().kind == Token::kString)
		value += Next().text;
	return value;
}

uint32
Compiler::Number(const std::string& text, int line)
{
	errno = 0;
	char* end = nullptr;
	unsigned long long value = strtoull(text.c_str(), &end, 0);
	if (text.empty() || text[0] == '-' || *end != '\0' || errno != 0 || value > UINT32_MAX)
		throw Failure(line, "'" + text + "' is not a number from 0 to 4294967295");
	return uint32(value);
}

void
Compiler::Expect(Token::Kind kind, const char* what)
{
	if (Peek().kind != kind)
		throw Error(std::string("expected ") + what);
	Next();
}

void
Compiler::Once(const std::string& statement, int line)
{
	if (!fSeen.insert(statement).second)
		throw Failure(line, "'" + statement + "' is given twice");
}

void
Compiler::Add(type_code type, int32 id, const char* name, std::vector<uint8> data)
{
	Resource r;
	r.type = type;
	r.id = id;
	r.name = name;
	r.data = std::move(data);
	fResources.push_back(std::move(r));
}

void
Compiler::Signature(type_code type, int32 id, const char* name)
{
	int line = Peek().line;
	std::string value = String("a MIME type");
	if (!BMimeType::IsValid(value.c_str()))
		throw Failure(line, "'" + value + "' is not a valid MIME type");
	std::vector<uint8> data(value.begin(), value.end());
	data.push_back(0);
	Add(type, id, name, std::move(data));
}

void
Compiler::Flags()
{
	static const std::map<std::string, uint32> kNames = {
		{"B_SINGLE_LAUNCH", B_SINGLE_LAUNCH},
		{"B_MULTIPLE_LAUNCH", B_MULTIPLE_LAUNCH},
		{"B_EXCLUSIVE_LAUNCH", B_EXCLUSIVE_LAUNCH},
		{"B_BACKGROUND_APP", B_BACKGROUND_APP},
		{"B_ARGV_ONLY", B_ARGV_ONLY},
	};
	int line = Peek().line;
	uint32 flags = 0;
	for (;;) {
		int at = Peek().line;
		std::string word = Word("a flag name or number");
		auto known = kNames.find(word);
		flags |= known != kNames.end() ? known->second : Number(word, at);
		if (Peek().kind != Token::kBar)
			break;
		Next();
	}
	if ((flags & B_LAUNCH_MASK) == B_LAUNCH_MASK)
		throw Failure(line, "an application has one launch mode, not two");
	std::vector<uint8> data(4);
	for (int i = 0; i < 4; i++)
		data[size_t(i)] = uint8(flags >> (8 * i));
	Add('APPF', 1, "BEOS:APP_FLAGS", std::move(data));
}

void
Compiler::Version()
{
	int line = Peek().line;
	std::string kind = Word("'app' or 'system'");
	int record;
	if (kind == "app")
		record = 0;
	else if (kind == "system")
		record = 1;
	else
		throw Failure(line, "a version is 'app' or 'system', not '" + kind + "'");
	if (fHasVersion[record])
		throw Failure(line, "'version " + kind + "' is given twice");
	fHasVersion[record] = true;

	static const std::map<std::string, uint32> kVarieties = {
		{"development", B_DEVELOPMENT_VERSION}, {"alpha", B_ALPHA_VERSION},
		{"beta", B_BETA_VERSION}, {"gamma", B_GAMMA_VERSION},
		{"golden_master", B_GOLDEN_MASTER_VERSION}, {"final", B_FINAL_VERSION},
	};
	static const char* kNumbers[] = {"major", "middle", "minor", "variety", "internal"};
	uint8* out = fVersions.data() + record * 340;
	std::set<std::string> fields;
	Expect(Token::kOpen, "'{'");
	while (Peek().kind != Token::kClose) {
		int at = Peek().line;
		std::string field = Word("a version field");
		if (!fields.insert(field).second)
			throw Failure(at, "'" + field + "' is given twice");
		int index = -1;
		for (int i = 0; i < 5; i++) {
			if (field == kNumbers[i])
				index = i;
		}
		if (index >= 0) {
			int valueLine = Peek().line;
			std::string word = Word("a number");
			auto variety = kVarieties.find(word);
			uint32 value = index == 3 && variety != kVarieties.end() ? variety->second
				: Number(word, valueLine);
			for (int i = 0; i < 4; i++)
				out[index * 4 + i] = uint8(value >> (8 * i));
		} else if (field == "short" || field == "long") {
			size_t room = field == "short" ? 64 : 256;
			std::string text = String("the text");
			if (text.size() >= room)
				throw Failure(at, "the " + field + " text has " + std::to_string(text.size())
					+ " bytes; it may have " + std::to_string(room - 1));
			memcpy(out + (field == "short" ? 20 : 84), text.data(), text.size());
		} else
			throw Failure(at, "unknown version field '" + field + "'");
	}
	Next();
}

void
Compiler::SupportedTypes()
{
	BMessage types(uint32(0));
	Expect(Token::kOpen, "'{'");
	while (Peek().kind != Token::kClose) {
		int line = Peek().line;
		std::string type = Next().kind == Token::kString ? fTokens[fAt - 1].text : "";
		if (!BMimeType::IsValid(type.c_str()))
			throw Failure(line, "expected a valid MIME type in double quotes");
		types.AddString("types", type.c_str());
	}
	Next();
	ssize_t size = types.FlattenedSize();
	std::vector<uint8> data(size_t(size > 0 ? size : 0));
	if (size <= 0 || types.Flatten(reinterpret_cast<char*>(data.data()), size) != B_OK)
		throw Error("the list of types could not be flattened");
	Add('MSGG', 1, "BEOS:FILE_TYPES", std::move(data));
}

void
Compiler::Icon(icon_size size)
{
	int line = Peek().line;
	std::string form = Word("'png' or 'cmap8'");
	std::vector<uint8> pixels;
	if (form == "png") {
		std::string path = String("a file name");
		if (path.empty() || path[0] != '/')
			path = fFolder + "/" + path;
		fInputs.push_back(path);
		status_t status = icon_from_png(path, size, pixels);
		if (status == B_MISMATCHED_VALUES)
			throw Failure(line, path + " is not " + std::to_string(size) + " by "
				+ std::to_string(size) + " pixels");
		if (status != B_OK)
			throw Failure(line, path + " cannot be read as a PNG image");
	} else if (form == "cmap8") {
		Expect(Token::kOpen, "'{'");
		std::string digits;
		while (Peek().kind == Token::kWord)
			digits += Next().text;
		Expect(Token::kClose, "hexadecimal digits or '}'");
		for (char c : digits) {
			if (!isxdigit(uint8(c)))
				throw Failure(line, std::string("'") + c + "' is not a hexadecimal digit");
		}
		if (digits.size() != size_t(size) * size * 2)
			throw Failure(line, "the icon needs " + std::to_string(size * size) + " bytes, not "
				+ std::to_string(digits.size() / 2) + (digits.size() % 2 ? " and a half" : ""));
		for (size_t i = 0; i < digits.size(); i += 2)
			pixels.push_back(uint8(strtol(digits.substr(i, 2).c_str(), nullptr, 16)));
	} else
		throw Failure(line, "an icon is given as 'png' or 'cmap8', not '" + form + "'");
	if (size == B_LARGE_ICON)
		Add('ICON', 101, "BEOS:L:STD_ICON", std::move(pixels));
	else
		Add('MICN', 101, "BEOS:M:STD_ICON", std::move(pixels));
}

std::vector<Resource>
Compiler::Compile()
{
	while (Peek().kind != Token::kEnd) {
		int line = Peek().line;
		std::string statement = Word("a statement");
		if (statement != "version")
			Once(statement, line);
		if (statement == "signature")
			Signature('MIMS', 1, "BEOS:APP_SIG");
		else if (statement == "type")
			Signature('MIMS', 2, "BEOS:TYPE");
		else if (statement == "flags")
			Flags();
		else if (statement == "version")
			Version();
		else if (statement == "supported_types")
			SupportedTypes();
		else if (statement == "large_icon")
			Icon(B_LARGE_ICON);
		else if (statement == "mini_icon")
			Icon(B_MINI_ICON);
		else
			throw Failure(line, "unknown statement '" + statement + "'");
	}
	if (fHasVersion[0] || fHasVersion[1])
		Add('APPV', 1, "BEOS:APP_VERSION", fVersions);
	return fResources;
}

// Make's rules for the depfile: blanks in names are escaped.
std::string
escaped(const std::string& path)
{
	std::string out;
	for (char c : path) {
		if (c == ' ' || c == '#' || c == '\\')
			out += '\\';
		if (c == '$')
			out += '$';
		out += c;
	}
	return out;
}

bool
write_whole(const std::string& path, const void* data, size_t size)
{
	std::string temporary = path + ".tmp";
	FILE* file = fopen(temporary.c_str(), "wb");
	if (file == nullptr)
		return false;
	bool ok = fwrite(data, 1, size, file) == size;
	ok = fclose(file) == 0 && ok;
	ok = ok && rename(temporary.c_str(), path.c_str()) == 0;
	if (!ok)
		remove(temporary.c_str());
	return ok;
}

int
usage()
{
	fprintf(stderr, "usage: rescomp [-d DEPFILE] -o ARCHIVE DESCRIPTION\n");
	return 2;
}

}	// namespace

int
main(int argc, char** argv)
{
	std::string output, depfile, input;
	for (int i = 1; i < argc; i++) {
		std::string arg = argv[i];
		if ((arg == "-o" || arg == "-d") && i + 1 < argc)
			(arg == "-o" ? output : depfile) = argv[++i];
		else if (!arg.empty() && arg[0] != '-' && input.empty())
			input = arg;
		else
			return usage();
	}
	if (output.empty() || input.empty())
		return usage();

	std::ifstream in(input, std::ios::binary);
	if (!in) {
		fprintf(stderr, "%s: cannot be read: %s\n", input.c_str(), strerror(errno));
		return 1;
	}
	std::stringstream text;
	text << in.rdbuf();
	size_t slash = input.rfind('/');
	std::string folder = slash == std::string::npos ? "." : input.substr(0, slash);

	std::vector<uint8> archive;
	std::vector<std::string> inputs;
	try {
		Compiler compiler(tokenize(text.str()), folder);
		archive = resource_archive::write_archive(compiler.Compile());
		inputs = compiler.Inputs();
	} catch (const Failure& failure) {
		fprintf(stderr, "%s:%d: %s\n", input.c_str(), failure.Line(), failure.Message().c_str());
		return 1;
	}

	if (!write_whole(output, archive.data(), archive.size())) {
		fprintf(stderr, "%s: cannot be written: %s\n", output.c_str(), strerror(errno));
		return 1;
	}
	if (!depfile.empty()) {
		std::string rules = escaped(output) + ": " + escaped(input);
		for (const std::string& path : inputs)
			rules += " " + escaped(path);
		rules += "\n";
		if (!write_whole(depfile, rules.data(), rules.size())) {
			fprintf(stderr, "%s: cannot be written: %s\n", depfile.c_str(), strerror(errno));
			return 1;
		}
	}
	return 0;
}
