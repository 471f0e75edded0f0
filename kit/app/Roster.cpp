// The roster's table of running children and its watchers.
//
// Starting and reaping is TeamSupervisor's; this file keeps, under one
// lock, the programs launched and not yet ended (team to executable ref)
// and the watchers. The lock is held while a notice is sent, so that a
// watcher that StopWatching() has removed can get nothing afterwards, and
// so that a launch's B_SOME_APP_LAUNCHED goes out before the quit of the
// same team: the launch holds the lock from handing the child to the
// supervisor until its notice is sent, and the supervisor's hook, which
// sends the quit, has to take the same lock. Sending only queues the
// message (BMessenger never blocks on a target's lock), so the lock is
// held briefly.

#include <Roster.h>

#include <AppDefs.h>
#include <AppFileInfo.h>
#include <Application.h>
#include <File.h>
#include <List.h>
#include <Message.h>
#include <MimeType.h>
#include <NodeInfo.h>
#include <Path.h>
#include <private/app/DesktopRegistration.h>
#include <private/app/TeamSupervisor.h>

#include <cerrno>
#include <cstdio>
#include <strings.h>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using BPrivate::TeamSupervisor;

namespace {

const char* const kOpenerName = "xdg-open";
const char* const kDefaultSearchPath = "/usr/local/bin:/usr/bin:/bin";

struct Watcher {
	BMessenger target;
	uint32 mask;
};

struct RosterState {
	std::mutex lock;
	std::vector<Watcher> watchers;
	std::map<team_id, entry_ref> running;
};

// Never destroyed, like the supervisor whose hooks reach it: a child may
// end while the process is tearing down its static objects.
RosterState&
State()
{
	static RosterState* sState = new RosterState;
	return *sState;
}

BMessage
Notice(uint32 what, team_id team, const entry_ref& ref)
{
	BMessage notice(what);
	notice.AddRef("be:ref", &ref);
	notice.AddInt32("be:team", team);
	notice.AddString("be:signature", "");
	return notice;
}

// With the state's lock held.
void
Broadcast(RosterState& state, uint32 mask, BMessage& notice)
{
	for (const Watcher& watcher : state.watchers) {
		if ((watcher.mask & mask) != 0)
			watcher.target.SendMessage(&notice);
	}
}

void
ChildEnded(team_id team, int waitStatus)
{
	RosterState& state = State();
	std::lock_guard<std::mutex> guard(state.lock);
	auto found = state.running.find(team);
	if (found == state.running.end())
		return;
	BMessage notice = Notice(B_SOME_APP_QUIT, team, found->second);
	state.running.erase(found);
	// -1 is the supervisor's word for a child that someone else reaped;
	// how that one ended is not known here.
	if (waitStatus != -1 && WIFEXITED(waitStatus))
		notice.AddInt32(B_KIT_EXIT_STATUS_FIELD, WEXITSTATUS(waitStatus));
	else if (waitStatus != -1 && WIFSIGNALED(waitStatus))
		notice.AddInt32(B_KIT_SIGNAL_FIELD, WTERMSIG(waitStatus));
	Broadcast(state, B_REQUEST_QUIT, notice);
}

status_t
OwnExecutable(entry_ref* ref)
{
	char path[PATH_MAX];
	ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
	if (length < 0)
		return status_from_errno(errno);
	path[length] = '\0';
	return get_ref_for_path(path, ref);
}

// This process, then every launched program that still runs.
std::vector<team_id>
RunningTeams()
{
	std::vector<team_id> teams{getpid()};
	RosterState& state = State();
	std::lock_guard<std::mutex> guard(state.lock);
	for (const auto& [team, ref] : state.running)
		teams.push_back(team);
	return teams;
}

// This application's signature for this process; for another, what the
// resources of its executable say.
std::string
SignatureOf(team_id team, const entry_ref& executable)
{
	if (team == getpid() && be_app != nullptr && be_app->Signature()[0] != '\0')
		return be_app->Signature();
	BFile file(&executable, B_READ_ONLY);
	BAppFileInfo info(&file);
	char signature[B_MIME_TYPE_LENGTH];
	if (info.InitCheck() != B_OK || info.GetSignature(signature) != B_OK)
		return std::string();
	return signature;
}

// The executable of the application of that signature: this program when
// it is its own, else its desktop entry's program.
bool
ApplicationRef(const char* signature, entry_ref* app)
{
	entry_ref own;
	if (OwnExecutable(&own) == B_OK
		&& strcasecmp(SignatureOf(getpid(), own).c_str(), signature) == 0) {
		*app = own;
		return true;
	}
	std::string path;
	if (!BPrivate::application_executable(signature, &path))
		return false;
	BEntry entry(path.c_str(), true);
	return entry.GetRef(app) == B_OK;
}

bool
ValidArguments(int argc, const char* const* args)
{
	if (argc < 0 || (argc > 0 && args == nullptr))
		return false;
	for (int i = 0; i < argc; i++) {
		if (args[i] == nullptr)
			return false;
	}
	return true;
}

status_t
LaunchExecutable(const entry_ref* ref, int argc, const char* const* args,
	const launch_descriptor* descriptors, int32 descriptorCount, team_id* team,
	entry_ref* launched = nullptr)
{
	if (ref == nullptr || !ValidArguments(argc, args))
		return B_BAD_VALUE;
	if (descriptorCount < 0 || (descriptorCount > 0 && descriptors == nullptr))
		return B_BAD_VALUE;
	std::vector<TeamSupervisor::Descriptor> handed;
	handed.reserve(descriptorCount);
	for (int32 i = 0; i < descriptorCount; i++)
		handed.push_back({descriptors[i].parent, descriptors[i].child});
	if (!TeamSupervisor::ValidDescriptors(handed.data(), descriptorCount))
		return B_BAD_VALUE;

	BEntry entry(ref, true);
	status_t status = entry.InitCheck();
	if (status != B_OK)
		return status;
	struct stat info;
	if (entry.GetStat(&info) != B_OK)
		return B_ENTRY_NOT_FOUND;
	if (S_ISDIR(info.st_mode))
		return B_IS_A_DIRECTORY;
	if (!S_ISREG(info.st_mode))
		return B_LAUNCH_FAILED_EXECUTABLE;

	BPath path;
	entry_ref executable;
	if ((status = entry.GetPath(&path)) != B_OK || (status = entry.GetRef(&executable)) != B_OK)
		return status;

	std::vector<const char*> argv;
	argv.reserve(argc + 2);
	argv.push_back(path.Path());
	argv.insert(argv.end(), args, args + argc);
	argv.push_back(nullptr);

	TeamSupervisor& supervisor = TeamSupervisor::Default();
	team_id child;
	status = supervisor.Spawn(path.Path(), argv.data(), handed.data(), descriptorCount, &child);
	if (status != B_OK)
		return status;

	RosterState& state = State();
	{
		std::lock_guard<std::mutex> guard(state.lock);
		status = supervisor.Supervise(child, ChildEnded);
		if (status == B_OK) {
			state.running[child] = executable;
			BMessage notice = Notice(B_SOME_APP_LAUNCHED, child, executable);
			Broadcast(state, B_REQUEST_LAUNCHED, notice);
		}
	}
	if (status != B_OK) {
		// A child nobody could reap or report would be worse than a
		// failed launch: take it back.
		kill(child, SIGKILL);
		while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
		}
		return status;
	}
	if (team != nullptr)
		*team = child;
	if (launched != nullptr)
		*launched = executable;
	return B_OK;
}

// The opener's executable: the first xdg-open on PATH. Relative folders
// on PATH are skipped, so that the working folder never decides what runs.
status_t
FindOpener(entry_ref* ref)
{
	const char* searchPath = getenv("PATH");
	if (searchPath == nullptr)
		searchPath = kDefaultSearchPath;
	std::string folders = searchPath;
	size_t start = 0;
	while (start <= folders.size()) {
		size_t end = folders.find(':', start);
		if (end == std::string::npos)
			end = folders.size();
		std::string folder = folders.substr(start, end - start);
		start = end + 1;
		if (folder.empty() || folder[0] != '/')
			continue;
		std::string candidate = folder + "/" + kOpenerName;
		struct stat info;
		if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode)
			&& access(candidate.c_str(), X_OK) == 0
			&& get_ref_for_path(candidate.c_str(), ref) == B_OK)
			return B_OK;
	}
	return B_LAUNCH_FAILED_APP_NOT_FOUND;
}

status_t
Open(const std::vector<std::string>& items, team_id* team)
{
	if (items.empty())
		return B_NOT_SUPPORTED;
	for (const std::string& item : items) {
		// The opener takes anything that starts with '-' for an option.
		if (item.empty() || item[0] == '-')
			return B_BAD_VALUE;
	}
	entry_ref opener;
	status_t status = FindOpener(&opener);
	if (status != B_OK)
		return status;
	bool first = true;
	for (const std::string& item : items) {
		const char* argument = item.c_str();
		team_id started;
		status = LaunchExecutable(&opener, 1, &argument, nullptr, 0, &started);
		if (status != B_OK)
			return status;
		if (first && team != nullptr)
			*team = started;
		first = false;
	}
	return B_OK;
}

std::vector<std::string>
PathsOfRefs(const BMessage* message)
{
	std::vector<std::string> paths;
	if (message == nullptr || message->what != B_REFS_RECEIVED)
		return paths;
	entry_ref ref;
	for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++) {
		BPath path(&ref);
		if (path.InitCheck() == B_OK)
			paths.push_back(path.Path());
	}
	return paths;
}

const BRoster sRoster;

} // namespace


const BRoster* be_roster = &sRoster;


app_info::app_info()
	:
	thread(-1),
	team(-1),
	port(-1),
	flags(0)
{
	signature[0] = '\0';
}


app_info::~app_info()
{
}


status_t
BRoster::Launch(const entry_ref* ref, int argc, const char* const* args, team_id* team) const
{
	return LaunchExecutable(ref, argc, args, nullptr, 0, team);
}


status_t
BRoster::Launch(const entry_ref* ref, int argc, const char* const* args,
	const launch_descriptor* descriptors, int32 descriptorCount, team_id* team,
	entry_ref* executable) const
{
	return LaunchExecutable(ref, argc, args, descriptors, descriptorCount, team, executable);
}


status_t
BRoster::Launch(const entry_ref* document, const BMessage* initialMessage, team_id* team) const
{
	if (document == nullptr)
		return B_BAD_VALUE;
	BEntry entry(document, true);
	BPath path;
	if (entry.InitCheck() != B_OK || !entry.Exists() || entry.GetPath(&path) != B_OK)
		return B_ENTRY_NOT_FOUND;

	if (entry.IsFile() && access(path.Path(), X_OK) == 0) {
		std::vector<std::string> paths = PathsOfRefs(initialMessage);
		std::vector<const char*> args;
		for (const std::string& item : paths)
			args.push_back(item.c_str());
		return LaunchExecutable(document, int(args.size()), args.data(), nullptr, 0, team);
	}
	return Open({path.Path()}, team);
}


status_t
BRoster::Launch(const char* mimeType, int argc, const char* const* args, team_id* team) const
{
	if (mimeType == nullptr || !ValidArguments(argc, args))
		return B_BAD_VALUE;
	return Open(std::vector<std::string>(args, args + argc), team);
}


status_t
BRoster::Launch(const char* mimeType, BMessage* initialMessage, team_id* team) const
{
	if (mimeType == nullptr)
		return B_BAD_VALUE;
	return Open(PathsOfRefs(initialMessage), team);
}


status_t
BRoster::StartWatching(BMessenger target, uint32 eventMask) const
{
	if (!target.IsValid())
		return B_BAD_VALUE;
	RosterState& state = State();
	std::lock_guard<std::mutex> guard(state.lock);
	for (Watcher& watcher : state.watchers) {
		if (watcher.target == target) {
			watcher.mask = eventMask;
			return B_OK;
		}
	}
	state.watchers.push_back({target, eventMask});
	return B_OK;
}


status_t
BRoster::StopWatching(BMessenger target) const
{
	RosterState& state = State();
	std::lock_guard<std::mutex> guard(state.lock);
	for (auto it = state.watchers.begin(); it != state.watchers.end(); ++it) {
		if (it->target == target) {
			state.watchers.erase(it);
			return B_OK;
		}
	}
	return B_BAD_VALUE;
}


status_t
BRoster::GetRunningAppInfo(team_id team, app_info* info) const
{
	if (info == nullptr)
		return B_BAD_VALUE;
	entry_ref ref;
	if (team == getpid()) {
		status_t status = OwnExecutable(&ref);
		if (status != B_OK)
			return status;
	} else {
		RosterState& state = State();
		std::lock_guard<std::mutex> guard(state.lock);
		auto found = state.running.find(team);
		if (found == state.running.end())
			return B_BAD_TEAM_ID;
		ref = found->second;
	}
	// A team's first thread has the team's id.
	info->thread = team;
	info->team = team;
	info->port = -1;
	info->flags = 0;
	info->ref = ref;
	std::string signature = SignatureOf(team, ref);
	snprintf(info->signature, sizeof(info->signature), "%s", signature.c_str());
	return B_OK;
}


status_t
BRoster::GetAppInfo(const char* signature, app_info* info) const
{
	if (signature == nullptr || info == nullptr)
		return B_BAD_VALUE;
	BList teams;
	GetAppList(signature, &teams);
	for (int32 i = 0; i < teams.CountItems(); i++) {
		if (GetRunningAppInfo(team_id(intptr_t(teams.ItemAt(i))), info) == B_OK)
			return B_OK;
	}
	return B_ERROR;
}


status_t
BRoster::GetAppInfo(entry_ref* ref, app_info* info) const
{
	if (ref == nullptr || info == nullptr)
		return B_BAD_VALUE;
	team_id team = TeamFor(ref);
	if (team < 0 || GetRunningAppInfo(team, info) != B_OK)
		return B_ERROR;
	return B_OK;
}


void
BRoster::GetAppList(BList* teams) const
{
	if (teams == nullptr)
		return;
	for (team_id team : RunningTeams())
		teams->AddItem(reinterpret_cast<void*>(intptr_t(team)));
}


void
BRoster::GetAppList(const char* signature, BList* teams) const
{
	if (signature == nullptr || teams == nullptr)
		return;
	for (team_id team : RunningTeams()) {
		app_info info;
		if (GetRunningAppInfo(team, &info) == B_OK && info.signature[0] != '\0'
			&& strcasecmp(info.signature, signature) == 0)
			teams->AddItem(reinterpret_cast<void*>(intptr_t(team)));
	}
}


status_t
BRoster::FindApp(const char* mimeType, entry_ref* app) const
{
	if (mimeType == nullptr || app == nullptr || !BMimeType::IsValid(mimeType))
		return B_BAD_VALUE;
	// An application's signature names the application.
	if (strncasecmp(mimeType, "application/", 12) == 0 && ApplicationRef(mimeType, app))
		return B_OK;
	BMimeType type(mimeType);
	char preferred[B_MIME_TYPE_LENGTH];
	status_t status = type.GetPreferredApp(preferred);
	BMimeType super;
	if (status != B_OK && type.GetSupertype(&super) == B_OK)
		status = super.GetPreferredApp(preferred);
	if (status != B_OK)
		return B_LAUNCH_FAILED_NO_PREFERRED_APP;
	return ApplicationRef(preferred, app) ? status_t(B_OK)
		: status_t(B_LAUNCH_FAILED_APP_NOT_FOUND);
}


status_t
BRoster::FindApp(entry_ref* file, entry_ref* app) const
{
	if (file == nullptr || app == nullptr)
		return B_BAD_VALUE;
	BEntry entry(file, true);
	struct stat st;
	status_t status = entry.GetStat(&st);
	if (status != B_OK)
		return status;
	if (S_ISREG(st.st_mode) && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0)
		return entry.GetRef(app);
	char type[B_MIME_TYPE_LENGTH] = "";
	BNode node(&entry);
	BNodeInfo nodeInfo(&node);
	if (node.InitCheck() != B_OK || nodeInfo.GetType(type) != B_OK || type[0] == '\0') {
		entry_ref resolved;
		BMimeType guessed;
		if (entry.GetRef(&resolved) != B_OK
			|| BMimeType::GuessMimeType(&resolved, &guessed) != B_OK
			|| guessed.Type() == nullptr)
			return B_LAUNCH_FAILED_NO_PREFERRED_APP;
		snprintf(type, sizeof(type), "%s", guessed.Type());
	}
	return FindApp(type, app);
}


team_id
BRoster::TeamFor(const entry_ref* ref) const
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	entry_ref executable;
	BEntry entry(ref, true);
	if (entry.GetRef(&executable) != B_OK)
		return B_ERROR;

	entry_ref own;
	if (OwnExecutable(&own) == B_OK && own == executable)
		return getpid();
	RosterState& state = State();
	std::lock_guard<std::mutex> guard(state.lock);
	for (const auto& [team, running] : state.running) {
		if (running == executable)
			return team;
	}
	return B_ERROR;
}


bool
BRoster::IsRunning(const entry_ref* ref) const
{
	return TeamFor(ref) >= 0;
}
