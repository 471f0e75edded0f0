#pragma once

// The icons of a file panel's entries (kit-internal), as R5's Tracker drew
// them: an entry's type is the node's own (BNodeInfo, the BEOS:TYPE or
// user.mime_type attribute) or else what BMimeType::GuessMimeType says of
// it, both by GuessMimeType(entry_ref); the type's icon is the one the
// kit installed with it (BMimeType::GetIcon), else the desktop's icon
// for it (DesktopIcons.h), else none, and the panel draws its generic one.
//
// The panel asks only for the entries that it draws, so that a folder of
// ten thousand files opens as fast as it lists; each entry's type is asked
// once (the item keeps what it got), and each type's icon is looked up
// once and kept for the panel's life.
//
// The icons are Pixels() square, 16 points in device pixels, so that a
// dense screen draws them sharp; dimmed ones, for entries that cannot be
// chosen, are made from them when first asked for.
//
// Used on the panel's window's thread, under its lock.

#include <SupportDefs.h>
#include <private/storage/DesktopIcons.h>

#include <map>
#include <memory>
#include <string>
#include <sys/types.h>

class BBitmap;

namespace BPrivate {

class FilePanelIcons {
public:
	struct Icon {
		std::unique_ptr<BBitmap> normal; // null: the generic icon
		std::unique_ptr<BBitmap> dimmed;
	};

	explicit FilePanelIcons(int32 scale);
	~FilePanelIcons();

	FilePanelIcons(const FilePanelIcons&) = delete;
	FilePanelIcons& operator=(const FilePanelIcons&) = delete;

	int32 Pixels() const { return fPixels; }

	// The folder whose entries are asked for from now on.
	void SetFolder(dev_t device, ino_t inode, const std::string& path);
	// The icon of the folder's entry of that name (its type asked now); a
	// link's is that of the file it names.
	Icon* IconOfEntry(const std::string& name, bool link);
	// The icon of the type, looked up at the first call for the type,
	// whatever the case of its letters, and kept.
	Icon* IconOfType(const std::string& type);
	// The icon's bitmap, or its dimmed one; null for the generic icon.
	static const BBitmap* Bitmap(Icon* icon, bool dimmed);

private:
	std::unique_ptr<BBitmap> _Lookup(const std::string& type);
	std::unique_ptr<BBitmap> _InstalledIcon(const std::string& type);

	int32 fPixels;
	dev_t fDevice;
	ino_t fInode;
	std::string fFolder;
	std::map<std::string, Icon> fIcons; // by lower-case type
	desktop_icons::DesktopIcons fDesktop;
};

}
