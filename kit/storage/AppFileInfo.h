#pragma once

// BAppFileInfo: an application's identity as its executable's resources
// hold it: the signature, the launch flags, the version records, the types
// it supports and its icons.
//
// The resources it reads (type code, name):
//   'MIMS' "BEOS:APP_SIG"      the signature, with its terminator
//   'APPF' "BEOS:APP_FLAGS"    the flags, a 32-bit little-endian number
//   'APPV' "BEOS:APP_VERSION"  two version_info records: the application's
//                              and the system's, each 340 bytes, numbers
//                              little-endian
//   'MSGG' "BEOS:FILE_TYPES"   a flattened BMessage with the string field
//                              "types"
//   'ICON' "BEOS:L:STD_ICON"   the large icon, 32 by 32 B_CMAP8 pixels
//   'MICN' "BEOS:M:STD_ICON"   the mini icon, 16 by 16 B_CMAP8 pixels
//
// It reads and never writes; the resource compiler (tools/rescomp) writes
// them. The file must outlive the object; one thread at a time.

#include <File.h>
#include <Mime.h>
#include <NodeInfo.h>

class BBitmap;
class BMessage;
class BResources;

enum {
	B_SINGLE_LAUNCH = 0x0,
	B_MULTIPLE_LAUNCH = 0x1,
	B_EXCLUSIVE_LAUNCH = 0x2,
	B_LAUNCH_MASK = 0x3,
	B_BACKGROUND_APP = 0x4,
	B_ARGV_ONLY = 0x8
};

enum version_kind {
	B_APP_VERSION_KIND = 0,
	B_SYSTEM_VERSION_KIND = 1
};

enum {
	B_DEVELOPMENT_VERSION = 0,
	B_ALPHA_VERSION,
	B_BETA_VERSION,
	B_GAMMA_VERSION,
	B_GOLDEN_MASTER_VERSION,
	B_FINAL_VERSION
};

struct version_info {
	uint32 major;
	uint32 middle;
	uint32 minor;
	uint32 variety;
	uint32 internal;
	char short_info[64];
	char long_info[256];
};

class BAppFileInfo : public BNodeInfo {
public:
	BAppFileInfo();
	explicit BAppFileInfo(BFile* file);
	~BAppFileInfo() override;

	status_t SetTo(BFile* file);

	// signature holds B_MIME_TYPE_LENGTH bytes.
	status_t GetSignature(char* signature) const;
	status_t GetAppFlags(uint32* flags) const;
	status_t GetVersionInfo(version_info* info, version_kind kind) const;
	// Fills types from the flattened message; its "types" field lists them.
	status_t GetSupportedTypes(BMessage* types) const;
	// The bitmap must be 32 by 32 for B_LARGE_ICON, 16 by 16 for
	// B_MINI_ICON, in B_CMAP8, B_RGB32 or B_RGBA32.
	status_t GetIcon(BBitmap* icon, icon_size size) const;

private:
	const void* _Find(type_code type, const char* name, size_t* size) const;

	BResources* fResources;
};
