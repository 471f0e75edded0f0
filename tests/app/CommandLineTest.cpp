// The program's options, as a person types them in a terminal: answers in
// Italian, without a window, and a mistake said as such.

#include "app/CommandLine.h"

#include "SoundFiles.h"

#include <File.h>
#include <TempDir.h>
#include <TypeConstants.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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

namespace fs = std::filesystem;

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
// window, it would say so and fail. extra: variables of the test's own.
Outcome
run_program(const std::vector<std::string>& arguments,
	const std::vector<std::string>& extra = {}, const char* program = PENDREL_EXECUTABLE)
{
	std::vector<const char*> argv{program};
	for (const std::string& argument : arguments)
		argv.push_back(argument.c_str());
	argv.push_back(nullptr);
	std::vector<std::string> environment;
	for (char** variable = environ; *variable != nullptr; variable++) {
		std::string name(*variable, strcspn(*variable, "="));
		bool replaced = std::any_of(extra.begin(), extra.end(),
			[&name](const std::string& own) { return own.compare(0, name.size() + 1, name + "=") == 0; });
		if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && !replaced)
			environment.push_back(*variable);
	}
	environment.insert(environment.end(), extra.begin(), extra.end());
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
	int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr,
		const_cast<char**>(argv.data()), envp.data());
	posix_spawn_file_actions_destroy(&actions);
	close(out[1]);
	close(err[1]);
	if (spawned != 0)
		return outcome;
	outcome.out = read_all(out[0]);
	outcome.err = read_all(err[0]);
	int status;
	waitpid(pid, &status, 0);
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

// A list run from a terminal, with no window, by the run the window uses:
// the fake encoder records each start, the settings of a user's own file
// name it.
class TerminalRunTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		fRuns = fTemp / "runs";
		fs::create_directories(fRuns);
		fs::create_directories(fTemp / "config/pendrel");
		fs::create_directories(fTemp / "musica");
		std::string settings = fTemp / "config/pendrel/impostazioni";
		WriteFile(settings, "");
		BFile file(settings.c_str(), B_WRITE_ONLY);
		const std::string fake = FAKE_GOGO;
		ASSERT_EQ(file.WriteAttr("gogo_location", B_STRING_TYPE, 0, fake.c_str(),
					  fake.size() + 1),
			ssize_t(fake.size() + 1));
		fEnvironment = {"XDG_CONFIG_HOME=" + (fTemp / "config"),
			"XDG_STATE_HOME=" + (fTemp / "state"), "PENDREL_FAKE_GOGO_DIR=" + fRuns,
			"PENDREL_FAKE_GOGO_MODE=exit"};
	}

	std::string MakeList(const std::string& name, const std::vector<std::string>& entries)
	{
		std::string content = "# Generated by Pendrel 1.2\n";
		for (const std::string& entry : entries)
			content += "0;" + entry + "\n";
		std::string path = fTemp / name;
		WriteFile(path, content);
		return path;
	}

	// Each start of the encoder's arguments, in the order they started.
	std::vector<std::vector<std::string>> Starts()
	{
		std::vector<std::vector<std::string>> starts;
		for (int n = 1; fs::exists(fRuns + "/run-" + std::to_string(n)); n++) {
			std::string record = ReadFile(fRuns + "/run-" + std::to_string(n));
			std::vector<std::string> fields;
			size_t start = 0;
			for (size_t end; (end = record.find('\0', start)) != std::string::npos;
				 start = end + 1)
				fields.push_back(record.substr(start, end - start));
			// The first field is the process's number.
			fields.erase(fields.begin());
			starts.push_back(fields);
		}
		return starts;
	}

	std::string Log() { return ReadFile(fTemp / "state/pendrel/codifiche.log"); }

	TempDir fTemp;
	std::string fRuns;
	std::vector<std::string> fEnvironment;
};

TEST_F(TerminalRunTest, ItRunsTheListInOrderTellsEachFileAndTheFailuresAndSaysSoByItsStatus)
{
	const std::string music = fTemp / "musica";
	std::string list = MakeList("lista.prl",
		{"musica/uno.wav", music + "/due.wav", "musica/rotto.wav", music + "/tre.wav"});
	std::vector<std::string> environment = fEnvironment;
	environment.push_back("PENDREL_FAKE_GOGO_FAIL=rotto.wav");
	environment.push_back("PENDREL_FAKE_GOGO_REASON=file danneggiato");
	Outcome outcome = run_program({"--codifica", list, "-b", "128", "-m", "j", "-nopsy"},
		environment);
	EXPECT_EQ(outcome.status, 1) << outcome.err;
	EXPECT_EQ(outcome.out, "");

	const std::vector<std::string> files = {music + "/uno.wav", music + "/due.wav",
		music + "/rotto.wav", music + "/tre.wav"};
	std::vector<std::vector<std::string>> starts = Starts();
	ASSERT_EQ(starts.size(), files.size());
	for (size_t i = 0; i < files.size(); i++) {
		EXPECT_EQ(starts[i], (std::vector<std::string>{"-b", "128", "-m", "j", "-nopsy", files[i]}));
	}
	// Not on a terminal: one line a file as it ends, then the failures.
	EXPECT_EQ(outcome.err, "[1/4] codificato: " + files[0] + "\n"
		"[2/4] codificato: " + files[1] + "\n"
		"[3/4] non riuscito: " + files[2] + " (file danneggiato)\n"
		"[4/4] codificato: " + files[3] + "\n"
		"\n1 file su 4 non è stato codificato:\n\n" + files[2] + ": file danneggiato\n");
	// The same lines in the log as the window's runs leave.
	std::string log = Log();
	for (const std::string& file : files) {
		EXPECT_NE(log.find("\t" + file + "\t"), std::string::npos) << log;
	}
	EXPECT_NE(log.find("\tnon riuscito\t" + files[2]), std::string::npos) << log;

	// Every file encoded: status 0; several encoders at once with -j.
	fs::remove_all(fRuns);
	fs::create_directories(fRuns);
	Outcome good = run_program({"--codifica", list, "-j", "2"}, fEnvironment);
	EXPECT_EQ(good.status, 0) << good.err;
	EXPECT_EQ(Starts().size(), files.size());
}

TEST_F(TerminalRunTest, AWrongCommandLineEndsWithTwoAndTheUsage)
{
	std::string list = MakeList("lista.prl", {"a.wav"});
	const std::vector<std::vector<std::string>> wrong = {
		{"--codifica"},
		{"--codifica", list, "-b", "100"},
		{"--codifica", list, "-m", "x"},
		{"--codifica", list, "-j", "0"},
		{"--codifica", list, "-o"},
		{"--codifica", list, "-q"},
		{"--codifica", list, list},
	};
	for (const std::vector<std::string>& arguments : wrong) {
		Outcome outcome = run_program(arguments, fEnvironment);
		EXPECT_EQ(outcome.status, 2) << arguments.back();
		EXPECT_NE(outcome.err.find("Uso: Pendrel --codifica LISTA"), std::string::npos)
			<< outcome.err;
	}
	EXPECT_TRUE(Starts().empty());
	// A list that cannot be read is no mistake of the command line.
	EXPECT_EQ(run_program({"--codifica", fTemp / "nessuna.prl"}, fEnvironment).status, 1);
}

// The recipe of the manual page for a collection bigger than one machine:
// the list split in parts, each part run by GNU parallel on the machines
// it is told (here only this one, ":").
TEST_F(TerminalRunTest, GnuParallelRunsTheSplitListAsTheManualPageShows)
{
	std::vector<std::string> entries;
	for (int i = 1; i <= 9; i++)
		entries.push_back(fTemp / ("musica/" + std::to_string(i) + ".wav"));
	std::string list = MakeList("grande.prl", entries);
	const std::string split = "cd " + fTemp.Path() + " && grep -v '^#' grande.prl | split -d "
		"-n r/3 --additional-suffix=.prl - parte-";
	ASSERT_EQ(system(split.c_str()), 0);
	std::vector<std::string> parts;
	for (const char* name : {"parte-00.prl", "parte-01.prl", "parte-02.prl"}) {
		ASSERT_TRUE(fs::exists(fTemp / name)) << name;
		parts.push_back(fTemp / name);
	}
	std::vector<std::string> arguments = {"--will-cite", "--sshlogin", ":", PENDREL_EXECUTABLE,
		"--codifica", "{}", ":::"};
	arguments.insert(arguments.end(), parts.begin(), parts.end());
	Outcome outcome = run_program(arguments, fEnvironment, "parallel");
	EXPECT_EQ(outcome.status, 0) << outcome.err;
	std::vector<std::string> encoded;
	for (const std::vector<std::string>& start : Starts())
		encoded.push_back(start.back());
	std::sort(encoded.begin(), encoded.end());
	std::sort(entries.begin(), entries.end());
	EXPECT_EQ(encoded, entries);
}

// Instances that write the log at once take turns: the lines before the
// log moved aside are kept whole in the older log, and no line is lost.
TEST_F(TerminalRunTest, TwoInstancesMovingTheLogAsideAtOnceLoseNoLine)
{
	const std::string folder = fTemp / "state/pendrel";
	fs::create_directories(folder);
	// Just under the megabyte the log keeps: each instance's first lines
	// move it aside.
	const std::string old = "vecchia riga\n";
	std::string before;
	while (before.size() + old.size() < (1 << 20) - 16)
		before += old;
	WriteFile(folder + "/codifiche.log", before);

	std::vector<std::string> lists;
	for (const char* name : {"prima", "seconda"}) {
		std::vector<std::string> entries;
		for (int i = 0; i < 200; i++)
			entries.push_back(fTemp / ("musica/" + std::string(name) + std::to_string(i) + ".wav"));
		lists.push_back(MakeList(std::string(name) + ".prl", entries));
	}
	std::vector<std::string> arguments = {"--will-cite", "-j", "2", PENDREL_EXECUTABLE,
		"--codifica", "{}", "-j", "2", ":::"};
	arguments.insert(arguments.end(), lists.begin(), lists.end());
	Outcome outcome = run_program(arguments, fEnvironment, "parallel");
	ASSERT_EQ(outcome.status, 0) << outcome.err;

	const std::string older = ReadFile(folder + "/codifiche.log.1");
	const std::string all = older + ReadFile(folder + "/codifiche.log");
	EXPECT_EQ(older.compare(0, before.size(), before), 0) << "the older lines were lost";
	size_t lines = 0;
	for (size_t at = 0; (at = all.find("\tcodificato\t", at)) != std::string::npos; at++)
		lines++;
	EXPECT_EQ(lines, 400u);
}

}  // namespace
