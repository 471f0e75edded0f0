// Compiles or fails the build: a program's own "app/..." beside the kit's
// <app/...>, and one header under each of BeOS's spellings.

#include "app/SealProgram.h"

#include <Message.h>
#include <app/Message.h>
#include <be/app/Message.h>

#include <Be.h>
#include <be/Be.h>

static_assert(SEAL_PROGRAM_HEADER == 1, "the program's own header");

int
seal_spellings_message_size()
{
	return int(sizeof(BMessage));
}
