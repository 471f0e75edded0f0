#pragma once

// The MIME kit's shared definitions: icon sizes, the longest type string,
// and BMimeType (MimeType.h).

#include <StorageDefs.h>
#include <SupportDefs.h>

enum icon_size {
	B_LARGE_ICON = 32,
	B_MINI_ICON = 16
};

#include <MimeType.h>
