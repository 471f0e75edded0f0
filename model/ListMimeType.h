#pragma once

// The MIME type of saved lists: the one string that marks them, that
// recognises them among the files handed to the program, and that the
// program installs in the MIME database with itself as the preferred
// application.
inline constexpr char kListMimeType[] = "text/x-Pendrel-list";

// The signature the application runs under, recorded as the list type's
// preferred application.
inline constexpr char kPendrelSignature[] = "application/x-vnd.Pendrel";
