#include <PrintJob.h>

#include <Message.h>
#include <View.h>

#include <cairo-pdf.h>
#include <cairo.h>

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

// The PDF is written as the job goes, to a hidden file of its own in the
// folder it will end in; CommitJob() links it to its name (link() never
// replaces a file, so a name taken meanwhile moves on to the next) and
// removes the hidden one. Each page is drawn into a cairo group of its
// own, painted onto the PDF's page at SpoolPage(); a group never spooled
// is dropped, so that only spooled pages reach the file.

namespace {

constexpr uint32 kSettingsWhat = 'pjob';
constexpr float kMargin = 36; // half an inch, in points
constexpr float kPointsPerMillimetre = 72 / 25.4f;

// The paper of the user's locale, in points.
BRect
LocalePaper()
{
	float width = 595.276f, height = 841.89f; // A4
	locale_t paper = newlocale(LC_PAPER_MASK, "", static_cast<locale_t>(0));
	if (paper == static_cast<locale_t>(0))
		paper = newlocale(LC_PAPER_MASK, "C", static_cast<locale_t>(0));
	if (paper != static_cast<locale_t>(0)) {
		// glibc gives the sizes in millimetres as the value of the pointer.
		union {
			char* string;
			unsigned int word;
		} w, h;
		w.string = nl_langinfo_l(_NL_PAPER_WIDTH, paper);
		h.string = nl_langinfo_l(_NL_PAPER_HEIGHT, paper);
		if (w.word == 216 && h.word == 279) {
			width = 612;
			height = 792;
		} else if (w.word >= 50 && h.word >= 50 && w.word <= 2000 && h.word <= 2000
			&& !(w.word == 210 && h.word == 297)) {
			width = w.word * kPointsPerMillimetre;
			height = h.word * kPointsPerMillimetre;
		}
		freelocale(paper);
	}
	return BRect(0, 0, width, height);
}

cairo_status_t
WriteToFile(void* closure, const unsigned char* data, unsigned int length)
{
	FILE* file = static_cast<FILE*>(closure);
	if (fwrite(data, 1, length, file) != length)
		return CAIRO_STATUS_WRITE_ERROR;
	return CAIRO_STATUS_SUCCESS;
}

// A job's name as a file's: no slashes, not hidden, not empty.
std::string
FileStem(const std::string& name)
{
	std::string stem;
	for (char c : name)
		stem += c == '/' ? '-' : c;
	while (!stem.empty() && stem.front() == '.')
		stem.erase(stem.begin());
	if (stem.empty())
		stem = "Stampa";
	// Room for the number and the extension within a file name's 255 bytes;
	// cut on a character's first byte.
	size_t limit = 240;
	if (stem.size() > limit) {
		size_t cut = limit;
		while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xc0) == 0x80)
			cut--;
		stem.resize(cut);
	}
	return stem;
}

}  // namespace

BPrintJob::BPrintJob(const char* jobName)
	:
	fName(jobName != nullptr ? jobName : ""),
	fSettings(nullptr),
	fStarted(false),
	fFailed(false),
	fPages(0),
	fFile(nullptr),
	fPdf(nullptr),
	fPdfContext(nullptr),
	fPageOpen(false)
{
}

BPrintJob::~BPrintJob()
{
	_Discard();
	delete fSettings;
}

void
BPrintJob::_EnsureSettings()
{
	if (fSettings != nullptr)
		return;
	BRect paper = LocalePaper();
	BRect printable = paper.InsetByCopy(kMargin, kMargin);
	fSettings = new BMessage(kSettingsWhat);
	fSettings->AddRect("paper_rect", paper);
	fSettings->AddRect("printable_rect", printable);
	fSettings->AddInt32("xres", 72);
	fSettings->AddInt32("yres", 72);
	fSettings->AddInt32("orientation", 0);
	fSettings->AddFloat("scale", 100);
	fSettings->AddInt32("first_page", 1);
	fSettings->AddInt32("last_page", std::numeric_limits<int32>::max());
}

status_t
BPrintJob::ConfigPage()
{
	_EnsureSettings();
	return B_OK;
}

status_t
BPrintJob::ConfigJob()
{
	_EnsureSettings();
	return B_OK;
}

BMessage*
BPrintJob::Settings()
{
	_EnsureSettings();
	return new BMessage(*fSettings);
}

void
BPrintJob::SetSettings(BMessage* message)
{
	if (!IsSettingsMessageValid(message)) {
		delete message;
		return;
	}
	delete fSettings;
	fSettings = message;
}

bool
BPrintJob::IsSettingsMessageValid(BMessage* message) const
{
	if (message == nullptr)
		return false;
	BRect paper, printable;
	if (message->FindRect("paper_rect", &paper) != B_OK
		|| message->FindRect("printable_rect", &printable) != B_OK)
		return false;
	return paper.IsValid() && paper.Width() > 0 && paper.Height() > 0 && printable.IsValid()
		&& paper.Contains(printable);
}

BRect
BPrintJob::PaperRect()
{
	_EnsureSettings();
	BRect rect;
	fSettings->FindRect("paper_rect", &rect);
	return rect;
}

BRect
BPrintJob::PrintableRect()
{
	_EnsureSettings();
	BRect rect;
	fSettings->FindRect("printable_rect", &rect);
	return rect;
}

void
BPrintJob::GetResolution(int32* xdpi, int32* ydpi)
{
	_EnsureSettings();
	int32 x = 72, y = 72;
	fSettings->FindInt32("xres", &x);
	fSettings->FindInt32("yres", &y);
	if (xdpi != nullptr)
		*xdpi = x;
	if (ydpi != nullptr)
		*ydpi = y;
}

int32
BPrintJob::FirstPage()
{
	_EnsureSettings();
	int32 page = 1;
	fSettings->FindInt32("first_page", &page);
	return page;
}

int32
BPrintJob::LastPage()
{
	_EnsureSettings();
	int32 page = std::numeric_limits<int32>::max();
	fSettings->FindInt32("last_page", &page);
	return page;
}

int32
BPrintJob::PrinterType(void*) const
{
	return B_COLOR_PRINTER;
}

void
BPrintJob::BeginJob()
{
	if (fStarted)
		return;
	_EnsureSettings();
	fFailed = false;
	fPages = 0;
	const char* folder = getenv("PENDREL_PRINT_FOLDER");
	if (folder == nullptr || *folder == '\0')
		folder = getenv("HOME");
	if (folder == nullptr || *folder == '\0') {
		fFailed = true;
		return;
	}
	fFolder = folder;
	// Made with the mode the user's umask gives new files (mkstemp's
	// would keep the finished PDF from everyone but its owner).
	int fd = -1;
	std::string path;
	for (int attempt = 0; attempt < 100 && fd < 0; attempt++) {
		path = fFolder + "/." + FileStem(fName) + ".pdf-" + std::to_string(getpid()) + "-"
			+ std::to_string(random() % 1000000);
		fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
		if (fd < 0 && errno != EEXIST)
			break;
	}
	if (fd < 0) {
		fFailed = true;
		return;
	}
	fTempPath = path;
	FILE* file = fdopen(fd, "wb");
	if (file == nullptr) {
		close(fd);
		unlink(fTempPath.c_str());
		fTempPath.clear();
		fFailed = true;
		return;
	}
	fFile = file;
	BRect paper = PaperRect();
	fPdf = cairo_pdf_surface_create_for_stream(WriteToFile, file, paper.Width(), paper.Height());
	cairo_pdf_surface_set_metadata(fPdf, CAIRO_PDF_METADATA_TITLE, fName.c_str());
	cairo_pdf_surface_set_metadata(fPdf, CAIRO_PDF_METADATA_CREATOR, "Pendrel");
	fPdfContext = cairo_create(fPdf);
	if (cairo_status(fPdfContext) != CAIRO_STATUS_SUCCESS) {
		_Discard();
		fFailed = true;
		return;
	}
	fStarted = true;
}

bool
BPrintJob::CanContinue()
{
	return !fFailed && (!fStarted || cairo_status(fPdfContext) == CAIRO_STATUS_SUCCESS);
}

cairo_t*
BPrintJob::_Page()
{
	if (!fPageOpen) {
		cairo_push_group(fPdfContext);
		fPageOpen = true;
	}
	return fPdfContext;
}

void
BPrintJob::DrawView(BView* view, BRect rect, BPoint where)
{
	if (view == nullptr || !rect.IsValid() || !fStarted || !CanContinue())
		return;
	cairo_t* cr = _Page();
	BRect printable = PrintableRect();
	cairo_save(cr);
	cairo_translate(cr, printable.left + where.x - rect.left, printable.top + where.y - rect.top);
	cairo_rectangle(cr, rect.left, rect.top, rect.Width() + 1, rect.Height() + 1);
	cairo_clip(cr);
	view->_DrawInto(cr, rect);
	cairo_restore(cr);
}

void
BPrintJob::SpoolPage()
{
	if (!fStarted || !CanContinue())
		return;
	if (fPageOpen) {
		cairo_pop_group_to_source(fPdfContext);
		cairo_paint(fPdfContext);
		fPageOpen = false;
	}
	cairo_show_page(fPdfContext);
	fPages++;
}

void
BPrintJob::CommitJob()
{
	if (!fStarted)
		return;
	if (fPages == 0 || !CanContinue()) {
		_Discard();
		fFailed = true;
		return;
	}
	cairo_surface_finish(fPdf);
	bool written = cairo_surface_status(fPdf) == CAIRO_STATUS_SUCCESS;
	FILE* file = static_cast<FILE*>(fFile);
	fFile = nullptr;
	written = fflush(file) == 0 && fsync(fileno(file)) == 0 && written;
	written = fclose(file) == 0 && written;
	bool linked = false;
	if (written) {
		std::string stem = fFolder + "/" + FileStem(fName);
		for (int n = 1; n < 10000 && !linked; n++) {
			std::string path = n == 1 ? stem + ".pdf" : stem + " (" + std::to_string(n) + ").pdf";
			if (link(fTempPath.c_str(), path.c_str()) == 0)
				linked = true;
			else if (errno != EEXIST)
				break;
		}
	}
	_Discard();
	fFailed = !linked;
}

void
BPrintJob::CancelJob()
{
	_Discard();
	fFailed = true;
}

void
BPrintJob::_Discard()
{
	if (fPageOpen)
		cairo_pattern_destroy(cairo_pop_group(fPdfContext));
	fPageOpen = false;
	if (fPdfContext != nullptr)
		cairo_destroy(fPdfContext);
	fPdfContext = nullptr;
	if (fPdf != nullptr) {
		// Finishing writes the rest to the file that is about to go.
		cairo_surface_finish(fPdf);
		cairo_surface_destroy(fPdf);
	}
	fPdf = nullptr;
	if (fFile != nullptr)
		fclose(static_cast<FILE*>(fFile));
	fFile = nullptr;
	if (!fTempPath.empty())
		unlink(fTempPath.c_str());
	fTempPath.clear();
	fStarted = false;
}
