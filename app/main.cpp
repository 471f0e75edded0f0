#include "app/CommandLine.h"
#include "app/PendrelApp.h"

int
main(int argc, char** argv)
{
	// --help and --version answer without a window; the files handed are
	// taken by the application from the process's arguments.
	int status;
	if (answer_command_line(argc, argv, &status))
		return status;
	PendrelApp app;
	app.Run();
	return app.Finish();
}
