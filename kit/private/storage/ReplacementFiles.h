#pragma once

// The kit's tests' hold on BReplacementFile. Private to the kit.

namespace BPrivate {

// False makes every BReplacementFile set afterwards in this process write
// under a hidden name from the start, as it does on a file system that
// makes no unnamed files; true (the default) lets it make unnamed ones
// where the file system can.
void set_replacement_files_unnamed(bool unnamed);

}	// namespace BPrivate
