// The about box: the program's name and version, where to write and to
// look, and when it was built; it can open the program's web page.

#include "app/PendrelApp.h"

#include <Alert.h>
#include <InterfaceDefs.h>
#include <Roster.h>

#include <string>

namespace {

const char kEmailAddress[] = "pendrel@c-seed-d9c46709.example";
const char kWebAddress[] = "https://c-seed-d9c46709.example/pendrel";

// The moment of the build, as "Dec 22 2026 09:30:00". The compiler takes
// it from SOURCE_DATE_EPOCH when that is set, so that a build can be
// repeated byte for byte. A day below 10 comes padded with a blank; one
// blank between the parts reads better.
std::string
build_moment()
{
	std::string date = __DATE__;
	if (date.size() > 4 && date[4] == ' ')
		date.erase(4, 1);
	return date + " " + __TIME__;
}

} // namespace

void
PendrelApp::AboutRequested()
{
	std::string text = "Pendrel 1.2 (Italiano)\n"
					   "Per le istruzioni e la licenza vedi il file leggimi.\n\n";
	text += std::string("E-Mail: ") + kEmailAddress + "\n";
	text += std::string("Web: ") + kWebAddress + "\n\n";
	text += "Compilato il " + build_moment();

	BAlert* about = new BAlert("AboutDialog", text.c_str(), "Apri sito", "Chiudi", nullptr,
		B_WIDTH_AS_USUAL, B_INFO_ALERT);
	// Escape closes the box, as "Chiudi" does.
	about->SetShortcut(1, B_ESCAPE);
	if (about->Go() == 0) {
		// The user's browser opens the page; a failure to start it is not
		// reported.
		const char* arguments[] = {kWebAddress};
		be_roster->Launch("text/html", 1, arguments);
	}
}
