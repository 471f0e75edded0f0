#pragma once

// BPrintJob: printing views, page by page.
//
// A Linux desktop gives a program no printer of BeOS's kind, so the kit's
// printer is a PDF file: a program configures the page and the job, draws
// views onto the page (DrawView(), which calls the view's Draw() and its
// children's on the page), spools each page, and commits the job. The
// file appears only at CommitJob(), whole, with one page for each
// SpoolPage(); drawing after the last SpoolPage() is dropped, as a
// printer would never see it. It goes into the folder named by the
// environment variable PENDREL_PRINT_FOLDER, else into the home folder,
// named after the job ("Lettera.pdf", then "Lettera (2).pdf", ...): a
// job never writes over a file that is there.
//
// ConfigPage() and ConfigJob() show no dialog: they take the paper of the
// user's locale (LC_PAPER: Letter in the United States and Canada, A4
// elsewhere), in portrait, at 72 dots an inch, with margins of half an
// inch, and every page, and return B_OK. Coordinates on the page are
// points, 1/72 inch, as the kit's views draw in: PaperRect() is the sheet,
// PrintableRect() the part within the margins in the same coordinates,
// and the where of DrawView() is measured from PrintableRect()'s
// left-top.
//
// BeginJob() and CommitJob() tell of failure through CanContinue(): a
// folder that takes no file, a disk that fills, a job with no page. A
// cancelled or failed job, or one deleted before CommitJob(), leaves
// nothing behind.
//
// Threads: a job belongs to one thread; DrawView() wants the view's window
// locked, as drawing does.

#include <Rect.h>
#include <SupportDefs.h>

#include <string>

class BMessage;
class BView;
struct _cairo;
struct _cairo_surface;

class BPrintJob {
public:
	enum {
		B_BW_PRINTER = 0,
		B_COLOR_PRINTER
	};

	explicit BPrintJob(const char* jobName);
	virtual ~BPrintJob();

	BPrintJob(const BPrintJob&) = delete;
	BPrintJob& operator=(const BPrintJob&) = delete;

	status_t ConfigPage();
	status_t ConfigJob();

	void BeginJob();
	void CommitJob();
	void CancelJob();
	bool CanContinue();

	void SpoolPage();
	// Draws the rect of the view (in the view's coordinates) with its
	// left-top at where on the page.
	virtual void DrawView(BView* view, BRect rect, BPoint where);

	// The job's settings, as ConfigPage() and ConfigJob() made them; the
	// caller owns the copy Settings() returns. SetSettings() takes
	// ownership of the message and keeps it when it is valid (it has a
	// paper_rect and a printable_rect within it).
	BMessage* Settings();
	void SetSettings(BMessage* message);
	bool IsSettingsMessageValid(BMessage* message) const;

	BRect PaperRect();
	BRect PrintableRect();
	void GetResolution(int32* xdpi, int32* ydpi);
	int32 FirstPage();
	int32 LastPage();
	int32 PrinterType(void* = nullptr) const;

private:
	void _EnsureSettings();
	void _Discard();
	_cairo* _Page();

	std::string fName;
	BMessage* fSettings;
	bool fStarted;
	bool fFailed;
	int32 fPages;
	std::string fFolder;
	std::string fTempPath;
	void* fFile;              // the FILE of fTempPath
	_cairo_surface* fPdf;
	_cairo* fPdfContext;
	bool fPageOpen;           // the page drawn since the last spool, as a group
};
