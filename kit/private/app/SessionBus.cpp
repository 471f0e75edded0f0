/*
 * Turns GIO's asynchronous D-Bus operations into blocking ones. The constructor and Call() each
 * start an operation with an Outcome on their own stack, then iterate the private main context
 * until the operation's callback fills it in. The timer lives in that same context, so it can only
 * fire during such an iteration; it cancels the one cancellable that connecting and calling share.
 * GError values are reduced to status codes by StatusFor().
 */
#include <private/app/SessionBus.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace BPrivate {

namespace {

// The session bus's address, or an empty string when there is none.
std::string
SessionBusAddress()
{
	const char* address = getenv("DBUS_SESSION_BUS_ADDRESS");
	// A variable that is set but empty counts as unset, so the lookup goes on to the runtime
	// directory.
	if (address != nullptr && address[0] != '\0')
		return address;
	const char* runtime = getenv("XDG_RUNTIME_DIR");
	if (runtime == nullptr || runtime[0] == '\0')
		return std::string();
	std::string socket = std::string(runtime) + "/bus";
	struct stat info;
	if (stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode))
		return std::string();
	// Commas and semicolons separate parts of a D-Bus address, so a path holding one must be
	// escaped to stay a single value.
	gchar* escaped = g_dbus_address_escape_value(socket.c_str());
	std::string result = std::string("unix:path=") + escaped;
	g_free(escaped);
	return result;
}

// The timer cancels what runs when the deadline passes, and only then.
status_t
StatusFor(const GError* error, status_t otherwise)
{
	// g_error_matches() is false for a null error, which therefore yields `otherwise`.
	if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)
		|| g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)
		|| g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_TIMEOUT)
		|| g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_TIMED_OUT)
		|| g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY))
		return B_TIMED_OUT;
	if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN)
		|| g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER))
		return B_NAME_NOT_FOUND;
	return otherwise;
}

// What an asynchronous step hands back to the waiting thread.
struct Outcome {
	bool done = false;
	GObject* object = nullptr;    // the connection, once made
	GVariant* reply = nullptr;
	GError* error = nullptr;
};

}  // namespace

SessionBus::SessionBus(bigtime_t timeout)
	:
	fContext(g_main_context_new()),
	fCancellable(g_cancellable_new()),
	fTimer(nullptr),
	fConnection(nullptr),
	fDeadline(g_get_monotonic_time() + std::max<bigtime_t>(0, timeout)),
	fStatus(B_NO_INIT)
{
	// GIO delivers a callback to the context that was the thread's default when the operation
	// began, so this must precede the connect.
	g_main_context_push_thread_default(fContext);
	// Microseconds become whole milliseconds: 2500 gives 2, and 999 gives 0, which expires on the
	// first iteration.
	fTimer = g_timeout_source_new(guint(std::max<bigtime_t>(0, timeout) / 1000));
	g_source_set_callback(fTimer, &SessionBus::_Expired, fCancellable, nullptr);
	g_source_attach(fTimer, fContext);

	std::string address = SessionBusAddress();
	// Returning only after the timer exists lets the destructor release it unconditionally;
	// fStatus stays B_NO_INIT.
	if (address.empty())
		return;

	Outcome outcome;
	g_dbus_connection_new_for_address(address.c_str(),
		GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
			| G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
		nullptr, fCancellable,
		[](GObject*, GAsyncResult* result, gpointer data) {
			Outcome* outcome = static_cast<Outcome*>(data);
			outcome->object = G_OBJECT(g_dbus_connection_new_for_address_finish(result,
				&outcome->error));
			outcome->done = true;
		},
		&outcome);
	_WaitFor(outcome.done);
	if (outcome.object == nullptr) {
		fStatus = StatusFor(outcome.error, B_ERROR);
		g_clear_error(&outcome.error);
		return;
	}
	fConnection = G_DBUS_CONNECTION(outcome.object);
	fStatus = B_OK;
}

SessionBus::~SessionBus()
{
	if (fConnection != nullptr) {
		// Closing a connection only shuts its socket: it ends at once,
		// whatever the other side does.
		bool closed = false;
		// No cancellable here: fCancellable may have been cancelled already, and the close must
		// not be cut short by that.
		g_dbus_connection_close(fConnection, nullptr,
			[](GObject* source, GAsyncResult* result, gpointer data) {
				g_dbus_connection_close_finish(G_DBUS_CONNECTION(source), result, nullptr);
				*static_cast<bool*>(data) = true;
			},
			&closed);
		while (!closed)
			g_main_context_iteration(fContext, TRUE);
		g_object_unref(fConnection);
	}
	// The timer holds fCancellable without a reference, so it goes first.
	g_source_destroy(fTimer);
	g_source_unref(fTimer);
	// What the connection left to dispatch (its "closed" signal) runs now,
	// so it lets go of what it holds before the context goes.
	while (g_main_context_iteration(fContext, FALSE)) {
	}
	// Contexts nest per thread, so objects alive together on one thread must be destroyed in
	// reverse order.
	g_main_context_pop_thread_default(fContext);
	g_main_context_unref(fContext);
	g_object_unref(fCancellable);
}

status_t
SessionBus::InitCheck() const
{
	return fStatus;
}

gboolean
SessionBus::_Expired(gpointer data)
{
	// Nothing resets the cancellable, so later calls return B_TIMED_OUT at once.
	g_cancellable_cancel(static_cast<GCancellable*>(data));
	return G_SOURCE_REMOVE;
}

void
SessionBus::_WaitFor(const bool& done)
{
	// Each step ends, one way or another, once the timer has cancelled it.
	while (!done)
		g_main_context_iteration(fContext, TRUE);
}

int
SessionBus::_RemainingMilliseconds() const
{
	gint64 remaining = (fDeadline - g_get_monotonic_time()) / 1000;
	// At least 1, because GIO reads -1 as its default timeout: 400 microseconds left divides to 0
	// and becomes 1.
	return int(std::clamp<gint64>(remaining, 1, G_MAXINT));
}

status_t
SessionBus::Call(const char* destination, const char* path, const char* interface,
	const char* method, GVariant* parameters, const GVariantType* replyType, GVariant** reply)
{
	if (reply != nullptr)
		*reply = nullptr;
	if (fConnection == nullptr || g_cancellable_is_cancelled(fCancellable)) {
		// Sinking and then dropping a reference frees floating parameters, as a real call would,
		// and leaves the caller's own reference to others intact.
		if (parameters != nullptr)
			g_variant_unref(g_variant_ref_sink(parameters));
		return fConnection == nullptr ? fStatus : B_TIMED_OUT;
	}

	Outcome outcome;
	g_dbus_connection_call(fConnection, destination, path, interface, method, parameters,
		replyType, G_DBUS_CALL_FLAGS_NONE, _RemainingMilliseconds(), fCancellable,
		[](GObject* source, GAsyncResult* result, gpointer data) {
			Outcome* outcome = static_cast<Outcome*>(data);
			outcome->reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result,
				&outcome->error);
			outcome->done = true;
		},
		&outcome);
	_WaitFor(outcome.done);
	if (outcome.reply == nullptr) {
		// A reply that does not match replyType also arrives as an error, and ends up as
		// B_BAD_REPLY.
		status_t status = StatusFor(outcome.error, B_BAD_REPLY);
		g_clear_error(&outcome.error);
		return status;
	}
	if (reply != nullptr)
		*reply = outcome.reply;
	else
		g_variant_unref(outcome.reply);
	return B_OK;
}

}  // namespace BPrivate
