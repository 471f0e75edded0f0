/*
 * Styles a text with two runs, then checks the run array and the font and colour the view gives
 * back.
 */
#include <TextView.h>

#include "Check.h"

#include <stdlib.h>

/* As R5's samples made a run array: malloc'ed with room for its runs. */
int
TextViewBringsRunArrays()
{
	int failures = 0;
	BTextView view(BRect(0, 0, 199, 99), "testo", BRect(0, 0, 199, 99), B_FOLLOW_ALL,
		B_WILL_DRAW);
	view.SetStylable(true);
	// text_run_array already holds one run, so one more text_run makes room for two.
	text_run_array* runs = (text_run_array*)malloc(sizeof(text_run_array) + sizeof(text_run));
	runs->count = 2;
	runs->runs[0].offset = 0;
	runs->runs[0].font = *be_bold_font;
	runs->runs[0].color.red = 255;
	runs->runs[0].color.green = 0;
	runs->runs[0].color.blue = 0;
	runs->runs[0].color.alpha = 255;
	// The copy carries the red over; only the offset and font change.
	runs->runs[1] = runs->runs[0];
	runs->runs[1].offset = 5;
	runs->runs[1].font = *be_plain_font;
	view.SetText("Ciao mondo", runs);
	free(runs);
	int32 length = 0;
	text_run_array* kept = view.RunArray(0, view.TextLength(), &length);
	R5_CHECK(failures, kept != NULL && kept->count == 2 && kept->runs[1].offset == 5);
	R5_CHECK(failures, length > 0);
	BFont font;
	rgb_color color;
	// Offset 7 lies in the second run, which starts at 5: plain font, still red.
	view.GetFontAndColor(7, &font, &color);
	R5_CHECK(failures, color.red == 255 && font == *be_plain_font);
	free(kept);
	return failures;
}
