// BString's capitalizers.

#include <String.h>

#include <gtest/gtest.h>

// Capitalizing also lowers the other letters, as "CODIFICA" shows. A blank, hyphen, apostrophe or
// underscore starts a new word; leading blanks leave Capitalize nothing to raise.
TEST(StringCapitalize, FirstLetterOfTheStringOrOfEachWord)
{
	struct Case {
		const char* text;
		const char* capitalized;
		const char* eachWord;
	};
	const Case cases[] = {
		{"", "", ""},
		{"gogo", "Gogo", "Gogo"},
		{"CODIFICA IL FILE", "Codifica il file", "Codifica Il File"},
		{"mp3-encoder v1.2", "Mp3-encoder v1.2", "Mp3-Encoder V1.2"},
		{"  two spaces", "  two spaces", "  Two Spaces"},
		{"o'neil_x", "O'neil_x", "O'Neil_X"},
		// The bytes of UTF-8 characters are letters of their word, kept.
		{"perché sì città", "Perché sì città", "Perché Sì Città"},
		{"élan", "élan", "élan"},
	};
	for (const Case& c : cases) {
		BString text(c.text);
		// Both methods change the string in place and return it, hence the comparison of
		// addresses.
		EXPECT_EQ(&text.Capitalize(), &text);
		EXPECT_EQ(text, c.capitalized) << c.text;
		BString words(c.text);
		EXPECT_EQ(&words.CapitalizeEachWord(), &words);
		EXPECT_EQ(words, c.eachWord) << c.text;
	}
}
