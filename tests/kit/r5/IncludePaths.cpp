// An R5 program's headers: each kit header by its folder and under be/,
// the umbrella headers each in a file of its own (Uses*.cpp), and the
// three headers that BeOS kept in another kit's folder than this kit does.

#include <app/Clipboard.h>
#include <app/Message.h>
#include <be/app/Application.h>
#include <be/interface/Window.h>
#include <be/storage/Path.h>
#include <kernel/OS.h>
#include <storage/FilePanel.h>
#include <support/DataIO.h>
#include <support/SupportDefs.h>

#include "Check.h"

int UsesAppKit();
int UsesInterfaceKit();
int UsesKernelKit();
int UsesStorageKit();
int UsesSupportKit();
int UsesBe();

int
main()
{
	int failures = 0;
	BMessage message('TEST');
	message.AddInt32("count", 3);
	R5_CHECK(failures, message.FindInt32("count") == 3);
	BPath path("/tmp");
	R5_CHECK(failures, path.InitCheck() == B_OK);
	R5_CHECK(failures, current_team() > 0);
	R5_CHECK(failures, sizeof(BClipboard) > 0 && sizeof(BFilePanel) > 0 && sizeof(BWindow) > 0);
	char bytes[4] = {'a', 'b', 'c', 'd'};
	BMemoryIO memory(bytes, sizeof(bytes));
	char read[2];
	R5_CHECK(failures, memory.ReadAt(1, read, 2) == 2 && read[0] == 'b');

	failures += UsesAppKit() + UsesInterfaceKit() + UsesKernelKit() + UsesStorageKit()
		+ UsesSupportKit() + UsesBe();
	return failures == 0 ? 0 : 1;
}
