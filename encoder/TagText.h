#pragma once

// Turns a tag's text into the two forms the MP3 library takes: Latin-1
// for the ID3 version 1 tag, which knows no other character set, and
// UTF-16 for version 2. Both are made as the lame program makes them from
// its command line in a UTF-8 locale, so that a tag gogo writes is the
// one that program writes for the same text.

#include <string>
#include <vector>

// text as valid UTF-8: as it is when it is, else read as Latin-1 (each
// byte one character), which is what a WAV or AIFF that is not UTF-8
// most likely holds. (FLAC and Ogg comments are UTF-8 by definition,
// and not for this to read otherwise.)
std::string TagUtf8(const std::string& text);

// utf8 in Latin-1, what Latin-1 lacks transliterated as the C library
// does it ("€" becomes "EUR", "ł" becomes "l") and "?" where it knows no
// likeness. Where utf8 holds bytes that are not UTF-8, both this and
// TagUtf16() end the text there, as the lame program does with such an
// argument: "ab\xffcd" is "ab", and a text that starts with one is empty.
std::string TagLatin1(const std::string& utf8);

// utf8 in UTF-16, in this machine's byte order with a byte order mark
// first and a zero last, as the library's *_utf16 calls want it.
std::vector<unsigned short> TagUtf16(const std::string& utf8);
