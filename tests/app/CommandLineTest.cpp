// The program's options, as a person types them in a terminal: answers in
// Italian, without a window, and a mistake said as such.

#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Checks the command line in two ways: by running the built program and comparing its exit status
// and both output streams, and by calling answer_command_line directly for arguments that it must
// leave alone. run_program starts the program without the display variables, collects its output
// through two pipes with read_all, and then waits for it to end.
extern char** environ;

namespace {

// A status of -1 means that the program was never started; a finished one gives 0 or more.
struct Outcome {
	int status = -1;
	std::string out;
	std::string err;
};

// Reads up to end of file or an error, then closes the descriptor, which the caller must not use
// again.
std::string
read_all(int fd)
{
	std::string all;
	char buffer[4096];
	ssize_t count;
	while ((count = read(fd, buffer, sizeof(buffer))) > 0)
		all.append(buffer, size_t(count));
	close(fd);
	return all;
}

// The real program, with no display to open: had it tried to show a
// window, it would say so and fail.
Outcome
run_program(const std::vector<std::string>& arguments)
{
	std::vector<const char*> argv{PENDREL_EXECUTABLE};
	for (const std::string& argument : arguments)
		argv.push_back(argument.c_str());
	argv.push_back(nullptr);
	std::vector<std::string> environment;
	for (char** variable = environ; *variable != nullptr; variable++) {
		// The lengths take in the "=", so only these exact names are dropped.
		if (strncmp(*variable, "DISPLAY=", 8) != 0 && strncmp(*variable, "WAYLAND_DISPLAY=", 16) != 0)
			environment.push_back(*variable);
	}
	// Pointers are taken only once the list is complete: a later push_back could move the strings
	// and leave them dangling.
	std::vector<char*> envp;
	for (std::string& variable : environment)
		envp.push_back(variable.data());
	envp.push_back(nullptr);

	int out[2], err[2];
	Outcome outcome;
	if (pipe(out) != 0 || pipe(err) != 0)
		return outcome;
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, out[1], 1);
	posix_spawn_file_actions_adddup2(&actions, err[1], 2);
	pid_t pid;
	int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv.data()),
		envp.data());
	posix_spawn_file_actions_destroy(&actions);
	// The parent must close its own write ends, or read_all would wait forever for an end of file.
	close(out[1]);
	close(err[1]);
	if (spawned != 0)
		return outcome;
	outcome.out = read_all(out[0]);
	outcome.err = read_all(err[0]);
	int status;
	waitpid(pid, &status, 0);
	// A death by signal becomes 128 plus its number, as in shells: an abort (6) gives 134, not to
	// be mistaken for an exit with 0 or 2.
	outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
	return outcome;
}

TEST(CommandLine, HelpAndVersionAnswerInItalianWithoutAWindow)
{
	Outcome help = run_program({"--help"});
	EXPECT_EQ(help.status, 0) << help.err;
	// rfind with position 0 can match only at the start, so this tests a prefix.
	EXPECT_EQ(help.out.rfind("Uso: Pendrel [--help] [--version] [--] [FILE...]\n", 0), 0u)
		<< help.out;
	EXPECT_NE(help.out.find("mostra questo aiuto ed esce"), std::string::npos);
	EXPECT_EQ(help.err, "");

	Outcome version = run_program({"a.wav", "--version"});
	EXPECT_EQ(version.status, 0) << version.err;
	EXPECT_EQ(version.out, "Pendrel 1.2 (Italiano)\n");
	EXPECT_EQ(version.err, "");
}

TEST(CommandLine, AnUnknownOptionIsAMistakeSaidWithTheUsage)
{
	Outcome wrong = run_program({"--verbose"});
	EXPECT_EQ(wrong.status, 2);
	EXPECT_EQ(wrong.out, "");
	EXPECT_EQ(wrong.err, "Pendrel: opzione sconosciuta: --verbose\n"
		"Uso: Pendrel [--help] [--version] [--] [FILE...]\n"
		"Per saperne di più: Pendrel --help\n");
}

TEST(CommandLine, FilesAndEverythingAfterTheDashesAreLeftToTheList)
{
	struct Case {
		std::vector<const char*> argv;
		bool answered;
	};
	// After "--" even "--help" is a file name, while before it the option is answered although a
	// file precedes it.
	const std::vector<Case> cases = {
		{{"Pendrel"}, false},
		{{"Pendrel", "a.wav", "-b.wav"}, false},
		{{"Pendrel", "--", "--help"}, false},
		{{"Pendrel", "--", "--whatever.wav"}, false},
		{{"Pendrel", "a.wav", "--help"}, true},
	};
	for (const Case& c : cases) {
		int status = -1;
		EXPECT_EQ(answer_command_line(int(c.argv.size()), c.argv.data(), &status), c.answered)
			<< c.argv.back();
	}
}

}  // namespace
