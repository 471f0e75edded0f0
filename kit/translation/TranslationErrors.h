#pragma once

// The translation kit's own error codes, after the kit's base in Errors.h.

#include <Errors.h>

enum {
	// No translator takes the data, or none makes the type asked for.
	B_NO_TRANSLATOR = B_TRANSLATION_ERROR_BASE,
	// The data claims a format but is broken or truncated.
	B_ILLEGAL_DATA,
	B_NOT_INITIALIZED
};
