// Printing to PDF files: one page for each spooled page, the views' own
// drawing on them, and nothing left behind by a job that does not end in
// a file.

#include "InterfaceTestSupport.h"

#include <Message.h>
#include <Picture.h>
#include <PrintJob.h>

#include <zlib.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A view that fills what it is asked to draw, and counts its calls.
class Sheet : public BView {
public:
	explicit Sheet(BRect frame)
		:
		BView(frame, "Sheet", B_FOLLOW_NONE, B_WILL_DRAW)
	{
	}
	// Draws the same marks whatever updateRect is. The red square starts at y 0 and the blue one
	// at y 100, so the areas 0 to 99 and 100 to 199 each have one in their top left corner.
	void Draw(BRect updateRect) override
	{
		// Kept so that tests can tell how often a job asked for drawing and for which area, or
		// that it never asked.
		fUpdates.push_back(updateRect);
		SetHighColor(255, 0, 0);
		FillRect(BRect(0, 0, 9, 9));
		SetHighColor(0, 0, 255);
		FillRect(BRect(0, 100, 9, 109));
		SetHighColor(0, 0, 0);
		DrawString("Pendrel", BPoint(20, 30));
		// A picture, recorded and drawn on the page.
		BPicture mark;
		BeginPicture(&mark);
		SetHighColor(0, 255, 0);
		FillRect(BRect(0, 0, 4, 4));
		EndPicture();
		DrawPicture(&mark, BPoint(50, 50));
		// Both pictures are locals that end with this call, so the job must have taken what it
		// needs from them by then.
		BPicture copy(mark);
		DrawPicture(&copy, BPoint(60, 50));
	}
	std::vector<BRect> fUpdates;
};

class PrintJobTest : public ::testing::Test {
protected:
	// Gives each test a new folder and names it in the environment, so one test's files cannot
	// show up in another's listing.
	void SetUp() override
	{
		// mkdtemp() replaces the X's in place, so this has to be a writable array, and the name is
		// copied only after the call.
		char pattern[] = "/tmp/pendrel-print-XXXXXX";
		ASSERT_NE(mkdtemp(pattern), nullptr);
		fFolder = pattern;
		setenv("PENDREL_PRINT_FOLDER", fFolder.c_str(), 1);
	}
	void TearDown() override
	{
		// rmdir() removes only an empty folder, so the files go first. Files() returns a finished
		// set, so nothing is unlinked while the folder is being read.
		for (const std::string& name : Files())
			unlink((fFolder + "/" + name).c_str());
		rmdir(fFolder.c_str());
		unsetenv("PENDREL_PRINT_FOLDER");
	}

	// Every file in the folder, hidden ones too.
	std::set<std::string> Files() const
	{
		std::set<std::string> names;
		DIR* dir = opendir(fFolder.c_str());
		if (dir == nullptr)
			return names;
		while (dirent* entry = readdir(dir)) {
			std::string name = entry->d_name;
			// readdir() also reports the folder itself and its parent; without them an empty
			// folder gives an empty set, as does one that cannot be opened.
			if (name != "." && name != "..")
				names.insert(name);
		}
		closedir(dir);
		return names;
	}

	// A file that cannot be opened reads as an empty string, so the caller's comparison fails
	// instead of the read.
	std::string Read(const std::string& name) const
	{
		std::ifstream in(fFolder + "/" + name, std::ios::binary);
		std::stringstream bytes;
		bytes << in.rdbuf();
		return bytes.str();
	}

	std::string fFolder;
};

// How many page objects the PDF has (not the page tree's /Pages).
int
CountPages(const std::string& pdf)
{
	// One character other than s must follow, so "/Type /Page" before a line break counts and
	// "/Type /Pages" does not.
	std::regex page("/Type\\s*/Page[^s]");
	return int(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page),
		std::sregex_iterator()));
}

// The PDF's streams, inflated where they are compressed.
std::string
InflatedStreams(const std::string& pdf)
{
	std::string all;
	size_t at = 0;
	while ((at = pdf.find("stream\n", at)) != std::string::npos) {
		// "stream\n" is also the tail of "endstream\n". The three characters before the match tell
		// them apart, and a closing word is stepped over by its own 7 characters.
		if (at >= 3 && pdf.compare(at - 3, 3, "end") == 0) {
			at += 7;
			continue;
		}
		size_t start = at + 7;
		size_t end = pdf.find("endstream", start);
		if (end == std::string::npos)
			break;
		std::string raw = pdf.substr(start, end - start);
		// The inflated size is not known beforehand, so room is guessed from the raw size: 1000
		// bytes get 24096. length goes in as that room and comes back as the bytes written. A
		// stream that is not zlib data, or needs more room, is left out of the result.
		std::string out(raw.size() * 20 + 4096, '\0');
		uLongf length = out.size();
		if (uncompress(reinterpret_cast<Bytef*>(&out[0]), &length,
			reinterpret_cast<const Bytef*>(raw.data()), raw.size()) == Z_OK)
			all += out.substr(0, length) + "\n";
		// Goes on at the closing word, which the check at the top of the loop then skips.
		at = end;
	}
	return all;
}

}  // namespace

TEST_F(PrintJobTest, EachSpooledPageIsAPageOfTheFileWithTheViewsDrawingOnIt)
{
	Sheet sheet(BRect(0, 0, 199, 299));
	BPrintJob job("Elenco dei brani");
	ASSERT_EQ(job.ConfigPage(), B_OK);
	ASSERT_EQ(job.ConfigJob(), B_OK);
	BRect paper = job.PaperRect();
	BRect printable = job.PrintableRect();
	// No locale of the machine's asks for Letter: A4 in points.
	EXPECT_NEAR(paper.Width(), 595.3, 0.1);
	EXPECT_NEAR(paper.Height(), 841.9, 0.1);
	EXPECT_TRUE(paper.Contains(printable));
	int32 x = 0, y = 0;
	job.GetResolution(&x, &y);
	EXPECT_EQ(x, 72);
	EXPECT_EQ(y, 72);

	job.BeginJob();
	ASSERT_TRUE(job.CanContinue());
	job.DrawView(&sheet, BRect(0, 0, 99, 99), BPoint(0, 0));
	job.SpoolPage();
	// The area's corner (0, 100) is placed at (50, 0) of the printable part, which puts the blue
	// square 50 points from its left edge and at its top.
	job.DrawView(&sheet, BRect(0, 100, 99, 199), BPoint(50, 0));
	job.SpoolPage();
	job.SpoolPage(); // a blank page
	job.DrawView(&sheet, BRect(0, 0, 99, 99), BPoint(0, 0)); // never spooled
	// Before the commit, nothing is there under the job's name.
	EXPECT_EQ(Files().count("Elenco dei brani.pdf"), 0u);
	job.CommitJob();
	EXPECT_TRUE(job.CanContinue());

	// Comparing the whole set, hidden names included, also shows that no working file stays
	// behind.
	ASSERT_EQ(Files(), std::set<std::string>{"Elenco dei brani.pdf"});
	std::string pdf = Read("Elenco dei brani.pdf");
	EXPECT_EQ(pdf.compare(0, 5, "%PDF-"), 0);
	EXPECT_EQ(CountPages(pdf), 3);
	std::smatch box;
	ASSERT_TRUE(std::regex_search(pdf, box,
		std::regex("/MediaBox \\[ 0 0 ([0-9.]+) ([0-9.]+) \\]")));
	EXPECT_NEAR(std::stod(box[1]), 595.28, 0.01);
	EXPECT_NEAR(std::stod(box[2]), 841.89, 0.01);

	// The text went in as text, in a font of its own.
	EXPECT_NE(pdf.find("/FontFile"), std::string::npos);
	EXPECT_NE(pdf.find("Liberation"), std::string::npos);

	// Two spooled drawings and the unspooled one make three calls; the blank page makes none.
	ASSERT_EQ(sheet.fUpdates.size(), 3u);
	EXPECT_EQ(sheet.fUpdates[0], BRect(0, 0, 99, 99));
	EXPECT_EQ(sheet.fUpdates[1], BRect(0, 100, 99, 199));

	// The red square in the first page's printable corner, the blue one
	// on the second page 50 points further right and at its top.
	std::string streams = InflatedStreams(pdf);
	// "rg" sets the fill colour in a PDF. Red and blue are the sheet's squares, green comes from
	// its pictures.
	EXPECT_NE(streams.find("1 0 0 rg"), std::string::npos) << streams;
	EXPECT_NE(streams.find("0 0 1 rg"), std::string::npos) << streams;
	EXPECT_NE(streams.find("0 1 0 rg"), std::string::npos) << streams;
	char red[64], blue[64];
	// The edges of a BRect are inclusive, so the fill from 0 to 9 becomes a rectangle of 10 by 10
	// points.
	snprintf(red, sizeof red, "%g %g 10 10 re", printable.left, printable.top);
	snprintf(blue, sizeof blue, "%g %g 10 10 re", printable.left + 50, printable.top);
	EXPECT_NE(streams.find(red), std::string::npos) << red << "\n" << streams;
	EXPECT_NE(streams.find(blue), std::string::npos) << blue << "\n" << streams;
}

TEST_F(PrintJobTest, AJobNeverWritesOverAFileAndOnlyACommittedJobLeavesOne)
{
	{
		// The block closes the stream, so "mine" is on disk before the job looks for a free name.
		std::ofstream there(fFolder + "/Lettera.pdf");
		there << "mine";
	}
	Sheet sheet(BRect(0, 0, 99, 99));
	BPrintJob job("Lettera");
	job.ConfigPage();
	job.BeginJob();
	job.DrawView(&sheet, sheet.Bounds(), BPoint(0, 0));
	job.SpoolPage();
	job.CommitJob();
	EXPECT_TRUE(job.CanContinue());
	// The taken name is left alone and the job moves on to "Lettera (2).pdf".
	EXPECT_EQ(Read("Lettera.pdf"), "mine");
	EXPECT_EQ(CountPages(Read("Lettera (2).pdf")), 1);

	struct Ending {
		const char* what;
		// A plain function pointer, which only lambdas without captures convert to; the job and
		// the view are therefore passed in.
		void (*end)(BPrintJob&, BView&);
	};
	const Ending endings[] = {
		{"cancelled",
			[](BPrintJob& j, BView& v) {
				j.DrawView(&v, v.Bounds(), BPoint(0, 0));
				j.SpoolPage();
				j.CancelJob();
			}},
		{"committed without a page", [](BPrintJob& j, BView&) { j.CommitJob(); }},
		{"deleted before the commit",
			[](BPrintJob& j, BView& v) {
				j.DrawView(&v, v.Bounds(), BPoint(0, 0));
				j.SpoolPage();
			}},
	};
	for (const Ending& ending : endings) {
		{
			// Destroyed at the end of the inner block, before the folder is compared, so what the
			// destructor clears away counts too. For the third ending the destructor is the only
			// end the job gets.
			BPrintJob other("Bozza");
			other.BeginJob();
			ASSERT_TRUE(other.CanContinue()) << ending.what;
			ending.end(other, sheet);
			// That ending neither cancels nor commits, so nothing is claimed about CanContinue()
			// for it.
			if (std::string(ending.what) != "deleted before the commit") {
				EXPECT_FALSE(other.CanContinue()) << ending.what;
			}
		}
		EXPECT_EQ(Files(), (std::set<std::string>{"Lettera.pdf", "Lettera (2).pdf"})) << ending.what;
	}
}

TEST_F(PrintJobTest, AFolderThatTakesNoFileStopsTheJobAndBadSettingsAreRefused)
{
	// Names a folder that does not exist. fFolder itself is unchanged, so Files() and TearDown()
	// still work on the real one.
	setenv("PENDREL_PRINT_FOLDER", (fFolder + "/missing").c_str(), 1);
	Sheet sheet(BRect(0, 0, 99, 99));
	BPrintJob job("Perso");
	job.BeginJob();
	EXPECT_FALSE(job.CanContinue());
	// After a failed start the usual calls must pass without effect: the view is not even asked to
	// draw.
	job.DrawView(&sheet, sheet.Bounds(), BPoint(0, 0));
	job.SpoolPage();
	job.CommitJob();
	EXPECT_FALSE(job.CanContinue());
	EXPECT_TRUE(sheet.fUpdates.empty());
	EXPECT_TRUE(Files().empty());

	// Settings can be had from a stopped job too. The message belongs to the caller, who deletes
	// it below.
	BMessage* settings = job.Settings();
	ASSERT_NE(settings, nullptr);
	EXPECT_TRUE(job.IsSettingsMessageValid(settings));
	BRect paper;
	ASSERT_EQ(settings->FindRect("paper_rect", &paper), B_OK);
	delete settings;

	BMessage* wide = new BMessage('pjob');
	wide->AddRect("paper_rect", BRect(0, 0, 100, 100));
	wide->AddRect("printable_rect", BRect(10, 10, 200, 90)); // past the paper
	EXPECT_FALSE(job.IsSettingsMessageValid(wide));
	// Refused settings must leave the job as it was, so the paper read earlier is still expected.
	job.SetSettings(wide);
	EXPECT_EQ(job.PaperRect(), paper);

	BMessage* small = new BMessage('pjob');
	small->AddRect("paper_rect", BRect(0, 0, 300, 400));
	// Lies within the paper on all sides, 290 against 300 and 390 against 400, so both rectangles
	// are taken over.
	small->AddRect("printable_rect", BRect(10, 10, 290, 390));
	job.SetSettings(small);
	EXPECT_EQ(job.PaperRect(), BRect(0, 0, 300, 400));
	EXPECT_EQ(job.PrintableRect(), BRect(10, 10, 290, 390));
	EXPECT_FALSE(job.IsSettingsMessageValid(nullptr));
}
