#include <server/DisplayScale.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace server {

namespace {

// The whole number the text says (spaces may follow it), at most
// kLargestScale; 0 when it says none, or one below 1.
int32
WholeScale(const char* text)
{
	if (text == nullptr)
		return 0;
	errno = 0;
	char* end = nullptr;
	long value = strtol(text, &end, 10);
	while (end != nullptr && (*end == ' ' || *end == '\t'))
		end++;
	if (errno != 0 || end == text || end == nullptr || *end != 0 || value < 1)
		return 0;
	return int32(std::min<long>(value, kLargestScale));
}

// The value of Xft.dpi in the resource database, or 0.
double
XftDpi(const char* resources)
{
	static const char kName[] = "Xft.dpi:";
	for (const char* line = resources; line != nullptr && *line != 0;) {
		const char* next = strchr(line, '\n');
		if (strncmp(line, kName, sizeof(kName) - 1) == 0) {
			char* end = nullptr;
			double dpi = strtod(line + sizeof(kName) - 1, &end);
			if (end != line + sizeof(kName) - 1)
				return dpi;
		}
		line = next != nullptr ? next + 1 : nullptr;
	}
	return 0;
}

}  // namespace

int32
DisplayScaleFrom(const char* pendrelScale, const char* gdkScale, const char* resources)
{
	if (int32 scale = WholeScale(pendrelScale); scale != 0)
		return scale;
	if (int32 scale = WholeScale(gdkScale); scale != 0)
		return scale;
	double dpi = XftDpi(resources);
	if (dpi >= 288)
		return 3;
	if (dpi >= 192)
		return 2;
	return 1;
}

}
