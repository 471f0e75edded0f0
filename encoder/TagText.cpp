#include "TagText.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>


// The code points of utf8 up to the first sequence that is not valid
// UTF-8 (a stray or missing continuation byte, an overlong form, a
// surrogate, a value past U+10FFFF); false when there is one.
static bool
Decode(const std::string& utf8, std::vector<char32_t>* points)
{
	size_t i = 0;
	while (i < utf8.size()) {
		unsigned char lead = static_cast<unsigned char>(utf8[i]);
		int length;
		char32_t point;
		if (lead < 0x80) {
			length = 1;
			point = lead;
		} else if (lead >= 0xC2 && lead <= 0xDF) {
			length = 2;
			point = lead & 0x1F;
		} else if (lead >= 0xE0 && lead <= 0xEF) {
			length = 3;
			point = lead & 0x0F;
		} else if (lead >= 0xF0 && lead <= 0xF4) {
			length = 4;
			point = lead & 0x07;
		} else {
			return false;
		}
		if (utf8.size() - i < static_cast<size_t>(length))
			return false;
		for (int k = 1; k < length; k++) {
			unsigned char next = static_cast<unsigned char>(utf8[i + k]);
			if ((next & 0xC0) != 0x80)
				return false;
			point = point << 6 | (next & 0x3F);
		}
		static const char32_t kLeast[] = { 0, 0, 0x80, 0x800, 0x10000 };
		if (point < kLeast[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
			return false;
		points->push_back(point);
		i += length;
	}
	return true;
}


std::string
TagUtf8(const std::string& text)
{
	std::vector<char32_t> points;
	if (Decode(text, &points))
		return text;
	std::string utf8;
	for (char c : text) {
		unsigned char byte = static_cast<unsigned char>(c);
		if (byte < 0x80) {
			utf8 += c;
		} else {
			utf8 += static_cast<char>(0xC0 | byte >> 6);
			utf8 += static_cast<char>(0x80 | (byte & 0x3F));
		}
	}
	return utf8;
}


// The C library transliterates by the rules of the thread's character
// type locale: the user's, when it is a UTF-8 one, as the lame program
// would use it; else the neutral C.UTF-8, so that the result does not
// depend on a locale that could not have read the text anyway.
static locale_t
TransliterationLocale()
{
	locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
	if (locale != static_cast<locale_t>(0) && strcmp(nl_langinfo_l(CODESET, locale), "UTF-8") == 0)
		return locale;
	if (locale != static_cast<locale_t>(0))
		freelocale(locale);
	return newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
}


// text converted by the C library's converter to the character set to
// (with //TRANSLIT) in the transliteration locale, the way the lame
// program converts its arguments: up to the first sequence the converter
// does not take for UTF-8, where it stops and keeps what it made. (Its
// UTF-8 is a little wider than the standard's: a value past U+10FFFF
// counts as a character, which it writes as "?".) False when there is
// no such converter.
static bool
Convert(const std::string& text, const char* to, std::string* converted)
{
	converted->clear();
	locale_t locale = TransliterationLocale();
	if (locale == static_cast<locale_t>(0))
		return false;
	iconv_t converter = iconv_open(to, "UTF-8");
	if (converter == reinterpret_cast<iconv_t>(-1)) {
		freelocale(locale);
		return false;
	}
	locale_t previous = uselocale(locale);
	char* in = const_cast<char*>(text.data());
	size_t inLeft = text.size();
	while (inLeft > 0) {
		// Most transliterations are a few characters ("EUR", "OE"),
		// but some are words.
		char out[256];
		char* next = out;
		size_t outLeft = sizeof out;
		size_t result = iconv(converter, &in, &inLeft, &next, &outLeft);
		converted->append(out, sizeof out - outLeft);
		if (result == static_cast<size_t>(-1) && (errno != E2BIG || outLeft == sizeof out))
			break;
	}
	uselocale(previous);
	iconv_close(converter);
	freelocale(locale);
	return true;
}


std::string
TagLatin1(const std::string& utf8)
{
	std::string latin1;
	if (Convert(utf8, "ISO-8859-1//TRANSLIT", &latin1))
		return latin1;

	// Without a converter, the characters Latin-1 has, "?" for the rest.
	std::vector<char32_t> points;
	Decode(utf8, &points);
	for (char32_t point : points)
		latin1 += point <= 0xFF ? static_cast<char>(point) : '?';
	return latin1;
}


std::vector<unsigned short>
TagUtf16(const std::string& utf8)
{
	std::vector<unsigned short> utf16 = { 0xFEFF };
	std::string bytes;
	if (Convert(utf8, "UTF-16LE//TRANSLIT", &bytes)) {
		for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
			utf16.push_back(static_cast<unsigned short>(static_cast<unsigned char>(bytes[i])
				| static_cast<unsigned char>(bytes[i + 1]) << 8));
		}
		utf16.push_back(0);
		return utf16;
	}

	std::vector<char32_t> points;
	Decode(utf8, &points);
	for (char32_t point : points) {
		if (point < 0x10000) {
			utf16.push_back(static_cast<unsigned short>(point));
		} else {
			point -= 0x10000;
			utf16.push_back(static_cast<unsigned short>(0xD800 | point >> 10));
			utf16.push_back(static_cast<unsigned short>(0xDC00 | (point & 0x3FF)));
		}
	}
	utf16.push_back(0);
	return utf16;
}
