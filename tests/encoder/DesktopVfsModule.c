/* A GIO module that stands for the desktop's file system service (gvfs)
 * where none is installed: a file system of GIO's with a higher priority
 * than the local one, so that it becomes GIO's default. The real one
 * connects to the session bus when it is made; this one writes the file
 * that PENDREL_TEST_VFS_MARK names instead, and passes every file to
 * GIO's local file system. A test loads it into gogo through
 * GIO_EXTRA_MODULES. */

#include <fcntl.h>
#include <gio/gio.h>
#include <stdlib.h>
#include <unistd.h>

typedef struct {
	GVfs parent;
} DesktopVfs;

typedef struct {
	GVfsClass parent;
} DesktopVfsClass;

G_DEFINE_DYNAMIC_TYPE(DesktopVfs, desktop_vfs, G_TYPE_VFS)

static void
desktop_vfs_init(DesktopVfs* self)
{
	(void)self;
	const char* mark = getenv("PENDREL_TEST_VFS_MARK");
	if (mark != NULL) {
		int fd = open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
		if (fd >= 0)
			close(fd);
	}
}

static gboolean
desktop_vfs_is_active(GVfs* vfs)
{
	(void)vfs;
	return TRUE;
}

static GFile*
desktop_vfs_get_file_for_path(GVfs* vfs, const char* path)
{
	(void)vfs;
	return g_vfs_get_file_for_path(g_vfs_get_local(), path);
}

static GFile*
desktop_vfs_get_file_for_uri(GVfs* vfs, const char* uri)
{
	(void)vfs;
	return g_vfs_get_file_for_uri(g_vfs_get_local(), uri);
}

static const gchar* const*
desktop_vfs_get_supported_uri_schemes(GVfs* vfs)
{
	(void)vfs;
	return g_vfs_get_supported_uri_schemes(g_vfs_get_local());
}

static GFile*
desktop_vfs_parse_name(GVfs* vfs, const char* name)
{
	(void)vfs;
	return g_vfs_parse_name(g_vfs_get_local(), name);
}

static void
desktop_vfs_class_init(DesktopVfsClass* klass)
{
	GVfsClass* vfs = G_VFS_CLASS(klass);
	vfs->is_active = desktop_vfs_is_active;
	vfs->get_file_for_path = desktop_vfs_get_file_for_path;
	vfs->get_file_for_uri = desktop_vfs_get_file_for_uri;
	vfs->get_supported_uri_schemes = desktop_vfs_get_supported_uri_schemes;
	vfs->parse_name = desktop_vfs_parse_name;
}

static void
desktop_vfs_class_finalize(DesktopVfsClass* klass)
{
	(void)klass;
}

G_MODULE_EXPORT void
g_io_module_load(GIOModule* module)
{
	desktop_vfs_register_type(G_TYPE_MODULE(module));
	g_io_extension_point_implement(G_VFS_EXTENSION_POINT_NAME, desktop_vfs_get_type(),
		"pendrel-desktop", 1000);
}

G_MODULE_EXPORT void
g_io_module_unload(GIOModule* module)
{
	(void)module;
}
