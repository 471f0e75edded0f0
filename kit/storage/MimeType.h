#pragma once

// BMimeType: a MIME type string and the type's entry in the user's MIME
// database, which is the freedesktop shared-mime-info database that every
// desktop reads.
//
// A BMimeType keeps the properties set on it until Install() writes them
// all; on a type that this kit has installed, a setter writes through at
// once. Install() writes:
//   - the package file $XDG_DATA_HOME/mime/packages/be-<media>-<subtype>.xml
//     with the short description as the type's comment, a glob "*.<ext>"
//     per file extension, the icon name <media>-<subtype>, and the long
//     description and preferred application in elements of the kit's own
//     namespace, so that the getters can read them back;
//   - the icons as PNG files $XDG_DATA_HOME/icons/hicolor/32x32/mimetypes/
//     <media>-<subtype>.png and 16x16/mimetypes/... ;
//   - the preferred application as the type's default in
//     $XDG_CONFIG_HOME/mimeapps.list, group [Default Applications], naming
//     the desktop file of the application's signature (GetDesktopFileId);
// and then runs update-mime-database on $XDG_DATA_HOME/mime when it is on
// PATH; should that fail, Install() returns B_ERROR with the files written. XDG_DATA_HOME defaults to $HOME/.local/share, XDG_CONFIG_HOME to
// $HOME/.config. Every file is written whole to a temporary file and
// renamed into place.
//
// Delete() removes only what Install() wrote: the package file (recognised
// by the kit's namespace in it), the icons it names, and the type's line in
// mimeapps.list while it still names the desktop file that Install() put
// there; every other line of that file, comments included, stays as it is.
//
// The getters answer what was set on this object and not yet installed,
// and otherwise what the database holds.
//
// Any thread may use a BMimeType; one object must not be used by two
// threads at once, and two processes installing the same type at the same
// moment may each win some of the files.

#include <Mime.h>

#include <string>

class BBitmap;
class BMessage;

enum app_verb {
	B_OPEN = 0
};

class BMimeType {
public:
	BMimeType();
	explicit BMimeType(const char* type);
	virtual ~BMimeType();

	BMimeType(const BMimeType&) = delete;
	BMimeType& operator=(const BMimeType&) = delete;

	status_t SetTo(const char* type);
	void Unset();
	status_t InitCheck() const;

	const char* Type() const;
	bool IsValid() const;
	bool IsSupertypeOnly() const;
	status_t GetSupertype(BMimeType* supertype) const;

	// Types compare without regard to case, as MIME types do.
	bool operator==(const BMimeType& type) const;
	bool operator==(const char* type) const;

	// True when the type is in the user's database or in one of the
	// system's ($XDG_DATA_DIRS).
	bool IsInstalled() const;
	// B_NOT_ALLOWED when the type's package file, or an icon file that it
	// would write, exists and the kit did not write it for this type; then
	// nothing is written.
	status_t Install();
	// B_ENTRY_NOT_FOUND when the type is not installed, B_NOT_ALLOWED when
	// only the system's database defines it.
	status_t Delete();

	// Descriptions fit B_MIME_TYPE_LENGTH bytes with their terminator and
	// are UTF-8 without control characters other than tab and line ends;
	// anything else gives B_BAD_VALUE, as does such an extension.
	status_t GetShortDescription(char* description) const;
	status_t SetShortDescription(const char* description);
	status_t GetLongDescription(char* description) const;
	status_t SetLongDescription(const char* description);

	// signature holds B_MIME_TYPE_LENGTH bytes. Only B_OPEN is known.
	status_t GetPreferredApp(char* signature, app_verb verb = B_OPEN) const;
	status_t SetPreferredApp(const char* signature, app_verb verb = B_OPEN);

	// A message with one string per extension in the field "extensions",
	// without the leading dot.
	status_t GetFileExtensions(BMessage* extensions) const;
	status_t SetFileExtensions(const BMessage* extensions);

	// A B_CMAP8 bitmap of 32 by 32 (B_LARGE_ICON) or 16 by 16 (B_MINI_ICON)
	// pixels; GetIcon also fills a B_RGB32 or B_RGBA32 one of that size.
	// SetIcon(NULL, size) removes the icon at the next Install().
	status_t GetIcon(BBitmap* icon, icon_size size) const;
	status_t SetIcon(const BBitmap* icon, icon_size size);

	static bool IsValid(const char* type);

	// The desktop file id that belongs to an application signature: the
	// signature without its "application/" supertype, with ".desktop"
	// appended, and every character other than letters, digits, '.', '-'
	// and '_' turned into '_': "application/x-vnd.Pendrel" gives
	// "x-vnd.Pendrel.desktop". The application installs its desktop file
	// under that name in $XDG_DATA_HOME/applications.
	static status_t GetDesktopFileId(const char* signature, char* id, size_t idSize);

private:
	struct Pending;

	status_t _WriteThrough();

	std::string fType;
	status_t fStatus;
	Pending* fPending;
};
