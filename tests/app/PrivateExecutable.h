#pragma once

// Every test process of the program runs from an executable of its own, in
// a folder of its own, with a MIME database of its own (see
// PrivateExecutable.cpp).

#include <string>

// The folder of this process's own executable; empty when the process
// runs from the shared one.
std::string private_folder();
// Makes this process's executable read-only for this process alone (a
// read-only bind mount in its private mount namespace); false when the
// system allows no such mount (not root, say).
bool make_private_executable_read_only();
