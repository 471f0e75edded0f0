/*
 * Nests one item under another and collapses the parent, leaving one visible item of two in the
 * full list.
 */
#include <OutlineListView.h>

#include "Check.h"

int
OutlineListViewBringsListAndItems()
{
	int failures = 0;
	BOutlineListView outline(BRect(0, 0, 199, 99), "albero");
	BStringItem* music = new BStringItem("Musica");
	BStringItem* track = new BStringItem("Traccia 1");
	outline.AddItem(music);
	outline.AddUnder(track, music);
	outline.Collapse(music);
	R5_CHECK(failures, outline.CountItems() == 1 && outline.FullListCountItems() == 2);
	R5_CHECK(failures, outline.Superitem(track) == music && track->OutlineLevel() == 1);
	// MakeEmpty() does not delete the items, so they are freed by hand.
	outline.MakeEmpty();
	delete track;
	delete music;
	return failures;
}
