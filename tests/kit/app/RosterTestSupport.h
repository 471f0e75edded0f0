#pragma once

// What the roster's tests share: the report of the child program, and a
// look at this process's children in /proc.

#include <SupportDefs.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <unistd.h>

namespace rostertest {

// The arguments the child wrote, argv[0] first; empty when there is no
// report.
inline std::vector<std::string>
ReadArguments(const std::string& path)
{
	std::ifstream file(path, std::ios::binary);
	std::string contents((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	std::vector<std::string> arguments;
	size_t start = 0;
	while (start < contents.size()) {
		size_t end = contents.find('\0', start);
		if (end == std::string::npos)
			break;
		arguments.push_back(contents.substr(start, end - start));
		start = end + 1;
	}
	return arguments;
}

// One line of the child's ".info" report, without its key.
inline std::string
ReadInfo(const std::string& path, const std::string& key)
{
	std::ifstream file(path + ".info");
	std::string line;
	while (std::getline(file, line)) {
		if (line.compare(0, key.size() + 1, key + " ") == 0)
			return line.substr(key.size() + 1);
	}
	return "<missing>";
}

// The state letter of a process whose parent is this process ('Z' for a
// zombie), or 0 when there is no such child.
inline char
ChildState(pid_t pid)
{
	std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
	std::string line;
	if (!std::getline(file, line))
		return 0;
	// "pid (name) S ppid ...": the name may hold anything, so read from
	// its closing parenthesis.
	size_t close = line.rfind(')');
	if (close == std::string::npos)
		return 0;
	std::istringstream rest(line.substr(close + 1));
	char state;
	pid_t parent;
	rest >> state >> parent;
	return parent == getpid() ? state : 0;
}

// Every child of this process that is a zombie.
inline std::vector<pid_t>
ZombieChildren()
{
	std::vector<pid_t> zombies;
	DIR* folder = opendir("/proc");
	if (folder == nullptr)
		return zombies;
	while (dirent* entry = readdir(folder)) {
		pid_t pid = atoi(entry->d_name);
		if (pid > 0 && ChildState(pid) == 'Z')
			zombies.push_back(pid);
	}
	closedir(folder);
	return zombies;
}

// Generous: the machine may be loaded. Waits end as soon as the condition
// holds.
constexpr std::chrono::seconds kPatience(20);

} // namespace rostertest
