/*
 * Spawns a message bus and serves the notification interface on it from a second thread. The
 * service connects to the address read from the daemon's output, so the bus has to be up first.
 * The service's constructor waits until _Run has claimed the name or given up. From then on GDBus
 * hands calls to _MethodCall on that thread, which records each Notify under fLock, where Calls()
 * copies the list out. Destruction quits the loop, after which _Run fails the held calls and
 * closes the connection.
 */
#include "FakeNotificationService.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

extern char** environ;

namespace {

const char* const kIntrospection =
	"<node>"
	"  <interface name='org.freedesktop.Notifications'>"
	"    <method name='GetCapabilities'>"
	"      <arg type='as' name='capabilities' direction='out'/>"
	"    </method>"
	"    <method name='Notify'>"
	"      <arg type='s' direction='in'/><arg type='u' direction='in'/>"
	"      <arg type='s' direction='in'/><arg type='s' direction='in'/>"
	"      <arg type='s' direction='in'/><arg type='as' direction='in'/>"
	"      <arg type='a{sv}' direction='in'/><arg type='i' direction='in'/>"
	"      <arg type='u' direction='out'/>"
	"    </method>"
	"  </interface>"
	"</node>";

}  // namespace

PrivateBus::PrivateBus(const std::string& folder)
{
	fSocket = folder + "/bus";
	std::string config = folder + "/bus.conf";
	// The stream is a temporary, so the file is flushed and closed at the end of this statement,
	// before the daemon is started to read it.
	std::ofstream(config)
		<< "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
		   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
		   "<busconfig>\n"
		   "  <type>session</type>\n"
		   "  <listen>unix:path=" << fSocket << "</listen>\n"
		   "  <auth>EXTERNAL</auth>\n"
		   "  <policy context=\"default\">\n"
		   "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
		   "    <allow eavesdrop=\"true\"/>\n"
		   "    <allow own=\"*\"/>\n"
		   "  </policy>\n"
		   "</busconfig>\n";

	int out[2];
	if (pipe2(out, O_CLOEXEC) != 0)
		return;
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	// The copy on descriptor 1 survives the exec, while both original ends are closed by
	// O_CLOEXEC.
	posix_spawn_file_actions_adddup2(&actions, out[1], 1);
	// What the daemon has to say (it cannot raise its file limit without
	// privileges, for one) goes to a file beside its socket.
	std::string log = folder + "/bus.log";
	posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
	std::string configArgument = "--config-file=" + config;
	// With --nofork the spawned process stays the daemon itself, so fDaemon is the process the
	// destructor has to stop.
	const char* argv[] = {"dbus-daemon", configArgument.c_str(), "--print-address", "--nofork",
		nullptr};
	int spawned = posix_spawnp(&fDaemon, "dbus-daemon", &actions, nullptr,
		const_cast<char* const*>(argv), environ);
	posix_spawn_file_actions_destroy(&actions);
	// The daemon must hold the only write end; otherwise read() would not report the end of the
	// output if it exited early.
	close(out[1]);
	if (spawned != 0) {
		// A failed spawn leaves the pid unspecified, and the destructor signals any positive one.
		fDaemon = -1;
		close(out[0]);
		return;
	}
	// The daemon prints its address once it listens.
	std::string line;
	pollfd wait = {out[0], POLLIN, 0};
	// The ten seconds apply to each wait, not to the whole loop. A daemon that exits also wakes
	// poll(), and read() then returns 0.
	while (line.find('\n') == std::string::npos && poll(&wait, 1, 10000) == 1) {
		char buffer[256];
		ssize_t got = read(out[0], buffer, sizeof buffer);
		if (got <= 0)
			break;
		line.append(buffer, size_t(got));
	}
	close(out[0]);
	// Only a complete line counts; after a timeout or an early exit the address stays empty.
	if (line.find('\n') != std::string::npos)
		fAddress = line.substr(0, line.find('\n'));
}

PrivateBus::~PrivateBus()
{
	if (fDaemon > 0) {
		kill(fDaemon, SIGTERM);
		// Reaps the daemon, so that it is gone when the destructor returns and leaves no zombie.
		waitpid(fDaemon, nullptr, 0);
	}
}

FakeNotificationService::FakeNotificationService(const std::string& busAddress, Markup markup,
	Answer answer)
	:
	fMarkup(markup),
	fAnswer(answer)
{
	fContext = g_main_context_new();
	fLoop = g_main_loop_new(fContext, FALSE);
	fThread = std::thread([this, busAddress] { _Run(busAddress); });
	std::unique_lock<std::mutex> guard(fLock);
	// _Run sets fReady before fStartDone and does not change it later, so IsReady() needs no lock
	// after this wait.
	fStarted.wait(guard, [this] { return fStartDone; });
}

FakeNotificationService::~FakeNotificationService()
{
	// The thread owns the context from its push onwards, so this is queued and runs inside the
	// loop. Quitting directly could come before g_main_loop_run(), which would then run on
	// regardless.
	g_main_context_invoke(fContext,
		[](gpointer loop) {
			g_main_loop_quit(static_cast<GMainLoop*>(loop));
			return G_SOURCE_REMOVE;
		},
		fLoop);
	fThread.join();
	g_main_loop_unref(fLoop);
	g_main_context_unref(fContext);
}

std::vector<NotifyCall>
FakeNotificationService::Calls() const
{
	std::lock_guard<std::mutex> guard(fLock);
	return fCalls;
}

void
FakeNotificationService::_Run(const std::string& busAddress)
{
	// GDBus delivers an object's calls to the context that is the thread's default at
	// registration, so this has to precede it.
	g_main_context_push_thread_default(fContext);
	GDBusConnection* connection = g_dbus_connection_new_for_address_sync(busAddress.c_str(),
		GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
			| G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
		nullptr, nullptr, nullptr);
	GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
	bool ready = false;
	guint registration = 0;
	if (connection != nullptr && node != nullptr) {
		static const GDBusInterfaceVTable vtable = {&FakeNotificationService::_MethodCall,
			nullptr, nullptr, {nullptr}};
		// Registered before the name is requested, so that a client which finds the name also
		// finds the object.
		registration = g_dbus_connection_register_object(connection,
			"/org/freedesktop/Notifications", node->interfaces[0], &vtable, this, nullptr,
			nullptr);
		// 4: do not queue; 1 in the reply: the name is ours.
		GVariant* reply = g_dbus_connection_call_sync(connection, "org.freedesktop.DBus",
			"/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
			g_variant_new("(su)", "org.freedesktop.Notifications", 4u), G_VARIANT_TYPE("(u)"),
			G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
		if (reply != nullptr) {
			guint32 result = 0;
			g_variant_get(reply, "(u)", &result);
			ready = registration != 0 && result == 1;
			g_variant_unref(reply);
		}
	}
	{
		std::lock_guard<std::mutex> guard(fLock);
		fReady = ready;
		fStartDone = true;
	}
	fStarted.notify_all();

	if (ready)
		g_main_loop_run(fLoop);

	// Returning an error answers the waiting client and gives up the invocation, so each held one
	// is used exactly once.
	for (GDBusMethodInvocation* held : fHeld)
		g_dbus_method_invocation_return_dbus_error(held, "org.freedesktop.DBus.Error.Failed", "");
	fHeld.clear();
	if (connection != nullptr) {
		if (registration != 0)
			g_dbus_connection_unregister_object(connection, registration);
		g_dbus_connection_close_sync(connection, nullptr, nullptr);
		g_object_unref(connection);
	}
	if (node != nullptr)
		g_dbus_node_info_unref(node);
	// Runs what is still queued on this context without waiting for more.
	while (g_main_context_iteration(fContext, FALSE)) {
	}
	g_main_context_pop_thread_default(fContext);
}

void
FakeNotificationService::_MethodCall(GDBusConnection*, const gchar*, const gchar*,
	const gchar*, const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
	gpointer data)
{
	FakeNotificationService* self = static_cast<FakeNotificationService*>(data);
	if (g_strcmp0(method, "GetCapabilities") == 0) {
		GVariantBuilder capabilities;
		g_variant_builder_init(&capabilities, G_VARIANT_TYPE("as"));
		g_variant_builder_add(&capabilities, "s", "body");
		if (self->fMarkup == Markup::kMarkup)
			g_variant_builder_add(&capabilities, "s", "body-markup");
		g_dbus_method_invocation_return_value(invocation,
			g_variant_new("(as)", &capabilities));
		return;
	}

	// GDBus has already checked the method and its argument types against kIntrospection, so this
	// can only be Notify.
	NotifyCall call;
	const gchar *appName, *appIcon, *summary, *body;
	GVariant* actions;
	GVariant* hints;
	// The & strings point into parameters and are copied below; the @ values are new references,
	// released further down.
	g_variant_get(parameters, "(&su&s&s&s@as@a{sv}i)", &appName, &call.replacesId, &appIcon,
		&summary, &body, &actions, &hints, &call.expireTimeout);
	call.appName = appName;
	call.appIcon = appIcon;
	call.summary = summary;
	call.body = body;
	// Counts strings, not buttons: an action's key and its label make 2.
	call.actions = int32_t(g_variant_n_children(actions));
	GVariantIter iter;
	g_variant_iter_init(&iter, hints);
	const gchar* key;
	GVariant* value;
	while (g_variant_iter_next(&iter, "{&sv}", &key, &value)) {
		call.hintNames.push_back(key);
		g_variant_unref(value);
	}
	// Null when the hint is missing or has another type; hasImage then stays false.
	GVariant* image = g_variant_lookup_value(hints, "image-data", G_VARIANT_TYPE("(iiibiiay)"));
	if (image != nullptr) {
		call.hasImage = true;
		// GVariant writes a gboolean, which is as wide as an int, so a bool would be too small
		// here.
		gboolean alpha;
		GVariant* bytes;
		g_variant_get(image, "(iiibii@ay)", &call.width, &call.height, &call.rowStride, &alpha,
			&call.bitsPerSample, &call.channels, &bytes);
		call.hasAlpha = alpha;
		gsize length = 0;
		const uint8_t* pixels = static_cast<const uint8_t*>(
			g_variant_get_fixed_array(bytes, &length, 1));
		// The array belongs to bytes, so it is copied before the release.
		call.pixels.assign(pixels, pixels + length);
		g_variant_unref(bytes);
		g_variant_unref(image);
	}
	g_variant_unref(actions);
	g_variant_unref(hints);

	uint32_t id;
	{
		std::lock_guard<std::mutex> guard(self->fLock);
		// A replacement keeps its id: calls replacing 0, 0 and 1 are answered 1, 2 and 1.
		id = call.replacesId != 0 ? call.replacesId : self->fNextId++;
		self->fCalls.push_back(call);
	}
	if (self->fAnswer == Answer::kNever) {
		// Recorded above all the same. fHeld needs no lock, since only the service's thread uses
		// it.
		self->fHeld.push_back(invocation);
		return;
	}
	g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
}
