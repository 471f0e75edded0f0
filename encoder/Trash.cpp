#include "Trash.h"

#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <gio/gio.h>

#include "ErrorText.h"

namespace {

// The GIO calls the trash needs. GIO's macros that call into the library
// (G_IO_ERROR, g_error_matches) are not used: only these pointers reach it.
struct Gio {
	decltype(&g_vfs_get_local) vfsGetLocal = nullptr;
	decltype(&g_vfs_get_file_for_path) vfsGetFileForPath = nullptr;
	decltype(&g_file_trash) fileTrash = nullptr;
	decltype(&g_io_error_quark) ioErrorQuark = nullptr;
	decltype(&g_error_free) errorFree = nullptr;
	decltype(&g_object_unref) objectUnref = nullptr;
};


template<typename Function>
bool
Find(void* library, const char* name, Function* function)
{
	*function = reinterpret_cast<Function>(dlsym(library, name));
	return *function != nullptr;
}


bool
LoadGio(Gio* gio)
{
	// The library is never closed: GLib's types cannot be unloaded. Its
	// own dependencies (GLib, GObject) are searched too.
	void* library = dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
	if (library == nullptr)
		return false;
	return Find(library, "g_vfs_get_local", &gio->vfsGetLocal)
		&& Find(library, "g_vfs_get_file_for_path", &gio->vfsGetFileForPath)
		&& Find(library, "g_file_trash", &gio->fileTrash)
		&& Find(library, "g_io_error_quark", &gio->ioErrorQuark)
		&& Find(library, "g_error_free", &gio->errorFree)
		&& Find(library, "g_object_unref", &gio->objectUnref);
}


// GIO tells why a trash failed by a code of its own: the C library's
// error it came from, where there was one, or that no trash is to be had.
std::string
CauseOfTrashError(int code)
{
	switch (code) {
		case G_IO_ERROR_PERMISSION_DENIED:
			return CauseOf(EACCES);
		case G_IO_ERROR_NO_SPACE:
			return CauseOf(ENOSPC);
		case G_IO_ERROR_READ_ONLY:
			return CauseOf(EROFS);
		case G_IO_ERROR_NOT_FOUND:
			return CauseOf(ENOENT);
		case G_IO_ERROR_NOT_DIRECTORY:
			return CauseOf(ENOTDIR);
		case G_IO_ERROR_FILENAME_TOO_LONG:
			return CauseOf(ENAMETOOLONG);
		case G_IO_ERROR_TOO_MANY_LINKS:
			return CauseOf(ELOOP);
		case G_IO_ERROR_TOO_MANY_OPEN_FILES:
			return CauseOf(EMFILE);
		case G_IO_ERROR_BUSY:
			return CauseOf(EBUSY);
		case G_IO_ERROR_EXISTS:
			return CauseOf(EEXIST);
	}
	return "errore del cestino";
}

}	// namespace


bool
MoveToTrash(const std::string& folder, const std::string& leaf, std::string* whyNot)
{
	static const std::string kNoTrash = "nessun cestino lo può accogliere";
	// GIO reads a path as text, "link/.." as the folder the link is in,
	// where the system goes up from the link's target: it is given the
	// folder as the system finds it, so that it moves the very file that
	// the caller checked.
	char* found = realpath(folder.empty() ? "." : folder.c_str(), nullptr);
	if (found == nullptr) {
		*whyNot = kNoTrash + " (" + CauseOf(errno) + ")";
		return false;
	}
	std::string resolved = found;
	free(found);
	std::string path = (resolved == "/" ? "" : resolved) + "/" + leaf;

	Gio gio;
	if (!LoadGio(&gio)) {
		*whyNot = kNoTrash + " (manca la libreria GIO)";
		return false;
	}
	// The trash itself asks for the default file system at its end, to
	// tell it of the move; where the desktop's is installed, that would
	// be gvfs, and its session bus. gogo runs nothing, so the variable
	// concerns GIO in this process only, whatever the user set.
	setenv("GIO_USE_VFS", "local", 1);

	GFile* file = gio.vfsGetFileForPath(gio.vfsGetLocal(), path.c_str());
	GError* error = nullptr;
	bool trashed = gio.fileTrash(file, nullptr, &error);
	gio.objectUnref(file);
	if (trashed)
		return true;
	*whyNot = kNoTrash;
	if (error != nullptr) {
		if (error->domain == gio.ioErrorQuark() && error->code != G_IO_ERROR_NOT_SUPPORTED)
			*whyNot += " (" + CauseOfTrashError(error->code) + ")";
		gio.errorFree(error);
	}
	return false;
}
