#pragma once

// Filters of the system's calls (seccomp) that a test or a benchmark puts
// on gogo between fork and exec, to run it as it would run on another
// file system or to end it at the worst moment. Each returns false where
// it cannot be had (an unknown processor, or a system without seccomp);
// the two may be put on together.

// Every open with O_TMPFILE fails with EOPNOTSUPP, as on a file system
// that cannot make files without a name.
bool DenyUnnamedFiles();

// The process ends the moment it asks to rename a file, before the
// rename, as SIGKILL would end it: without running a handler.
bool DieAtRename();
