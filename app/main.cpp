#include "app/CommandLine.h"
#include "app/PendrelApp.h"

#include <string>
#include <vector>

#include <sys/stat.h>

int
main(int argc, char** argv)
{
	// --help and --version answer without a window; the files handed are
	// taken by the application from the process's arguments.
	int status;
	if (answer_command_line(argc, argv, &status))
		return status;
	PendrelApp app;
	// The kit hands over the files that exist; the others are said.
	std::vector<std::string> missing;
	bool names = false;
	for (int i = 1; i < argc; i++) {
		std::string word = argv[i];
		if (!names && word == "--") {
			names = true;
			continue;
		}
		struct stat st;
		if (!word.empty() && lstat(word.c_str(), &st) != 0)
			missing.push_back(word);
	}
	app.NoteMissingAtStart(missing);
	app.Run();
	return app.Finish();
}
