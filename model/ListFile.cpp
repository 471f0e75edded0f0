#include "model/ListFile.h"

#include "model/ListMimeType.h"

#include <File.h>
#include <Mime.h>
#include <Node.h>
#include <NodeInfo.h>
#include <Path.h>

#include <cstring>
#include <strings.h>

namespace {

// A line of a list holds a path up to its line feed, and the reader cuts
// one carriage return before it: a name with a line feed, or ending in a
// carriage return, would come back as another path, or as two. A carriage
// return inside a name reads back whole.
bool
fits_a_line(const std::string& path)
{
	return path.find('\n') == std::string::npos && (path.empty() || path.back() != '\r');
}

// Reads a list file line by line, in blocks, keeping no more of a line
// than a path can be: a longer line is skipped without being held, and
// counted.
class LineReader {
public:
	explicit LineReader(BFile* file) : fFile(file) {}

	// The next line that fits, without its line feed; false at the end.
	bool Next(std::string* line)
	{
		line->clear();
		bool started = false;
		bool overlong = false;
		for (;;) {
			if (fStart == fEnd && !_Fill()) {
				// A last line without its line feed counts too.
				if (started && overlong)
					fOverlong++;
				return started && !overlong;
			}
			started = true;
			const char* begin = fBuffer + fStart;
			const char* end = fBuffer + fEnd;
			const char* feed = static_cast<const char*>(memchr(begin, '\n', end - begin));
			const char* stop = feed != nullptr ? feed : end;
			if (!overlong) {
				line->append(begin, stop);
				if (line->size() > kMaxLine) {
					overlong = true;
					line->clear();
				}
			}
			fStart = feed != nullptr ? feed - fBuffer + 1 : fEnd;
			if (feed == nullptr)
				continue;
			if (!overlong)
				return true;
			fOverlong++;
			started = overlong = false;
		}
	}

	// How many lines were too long to hold a path.
	int32 Overlong() const { return fOverlong; }

	// The longest line kept: "0;" and the longest path, with room for a
	// carriage return and a longer number before the semicolon.
	static constexpr size_t kMaxLine = kMaxListPath + 32;

private:
	bool _Fill()
	{
		ssize_t count = fFile->Read(fBuffer, sizeof(fBuffer));
		fStart = 0;
		fEnd = count > 0 ? size_t(count) : 0;
		return fEnd > 0;
	}

	BFile* fFile;
	char fBuffer[65536];
	size_t fStart = 0;
	size_t fEnd = 0;
	int32 fOverlong = 0;
};

// Why a line that held a path was left out of the list.
enum line_fault { LINE_OK, LINE_NONE, LINE_NUL, LINE_TOO_LONG };

// The path a line holds, made absolute: a path that does not begin with
// "/" is taken from the list's own folder, as players take the entries of
// a playlist, so that no entry is looked up in the program's working
// folder or reaches the encoder as an option. *found is the path, in the
// line itself when it stood there whole (the line is cut after it), else
// in *made.
line_fault
path_of_line(std::string& line, const std::string& listFolder, std::string* made,
	const char** found)
{
	if (line.empty() || line[0] == '\r' || line[0] == '#')
		return LINE_NONE;
	// No file's path holds a NUL: what stands before one names another.
	if (line.find('\0') != std::string::npos)
		return LINE_NUL;
	size_t semicolon = line.find(';');
	if (semicolon == std::string::npos)
		return LINE_NONE;
	size_t end = line.size();
	if (line[end - 1] == '\r')
		end--;
	if (end <= semicolon + 1)
		return LINE_NONE;
	if (line[semicolon + 1] == '/') {
		line.resize(end);
		*found = line.c_str() + semicolon + 1;
		return end - semicolon - 1 > kMaxListPath ? LINE_TOO_LONG : LINE_OK;
	}
	const char* start = line.data() + semicolon + 1;
	size_t length = end - semicolon - 1;
	while (length > 2 && start[0] == '.' && start[1] == '/') {
		start += 2;
		length -= 2;
		while (length > 1 && *start == '/') {
			start++;
			length--;
		}
	}
	made->assign(listFolder);
	if (made->empty() || made->back() != '/')
		*made += '/';
	made->append(start, length);
	*found = made->c_str();
	return made->size() > kMaxListPath ? LINE_TOO_LONG : LINE_OK;
}

}  // namespace

bool
append_list_line(std::string* bytes, const std::string& path)
{
	if (!fits_a_line(path))
		return false;
	*bytes += "0;";
	*bytes += path;
	*bytes += '\n';
	return true;
}

bool
read_list_file(const char* path, ListContents* contents)
{
	return read_list_file(path, [contents](const char* entry) {
		contents->paths.emplace_back(entry);
	}, contents);
}

bool
read_list_file(const char* path, const std::function<void(const char* path)>& take,
	ListContents* contents)
{
	BFile file(path, B_READ_ONLY);
	if (file.InitCheck() != B_OK || !file.IsFile())
		return false;
	BPath listPath(path);
	BPath listFolder;
	if (listPath.InitCheck() != B_OK || listPath.GetParent(&listFolder) != B_OK)
		listFolder.SetTo("/");
	LineReader reader(&file);
	std::string line;
	std::string made;
	const char* entry = nullptr;
	while (reader.Next(&line)) {
		switch (path_of_line(line, listFolder.Path(), &made, &entry)) {
			case LINE_OK:
				take(entry);
				break;
			case LINE_NUL:
				contents->withNul++;
				break;
			case LINE_TOO_LONG:
				contents->tooLong++;
				break;
			case LINE_NONE:
				break;
		}
	}
	contents->tooLong += reader.Overlong();
	return true;
}

bool
is_list_file(const entry_ref* ref)
{
	BEntry entry(ref, true);
	BPath path;
	if (entry.InitCheck() != B_OK || entry.GetPath(&path) != B_OK)
		return false;
	BNode node(&entry);
	char type[B_MIME_TYPE_LENGTH] = "";
	if (BNodeInfo(&node).GetType(type) == B_OK && strcmp(type, kListMimeType) == 0)
		return true;
	const char* leaf = path.Leaf();
	size_t length = strlen(leaf);
	if (length > 4 && strcasecmp(leaf + length - 4, ".prl") == 0)
		return true;
	// What every list's first line says, but not its version.
	const char kHeaderStart[] = "# Generated by Pendrel";
	const size_t headerLength = sizeof(kHeaderStart) - 1;
	BFile file(&entry, B_READ_ONLY);
	char start[sizeof(kHeaderStart)];
	return file.InitCheck() == B_OK && file.IsFile()
		&& file.Read(start, headerLength) == ssize_t(headerLength)
		&& memcmp(start, kHeaderStart, headerLength) == 0;
}

