#pragma once

// BPrivate::SessionBus: a connection of its own to the desktop's session
// bus, for a few method calls that must all end before a deadline.
//
// It never uses GIO's shared bus connection: that one lives as long as the
// process, outlives a change of DBUS_SESSION_BUS_ADDRESS, and by default
// ends the process when the bus goes away. Nor does it start a bus when
// there is none (GIO's autolaunch would spawn dbus-launch and may print).
// The bus is the one that DBUS_SESSION_BUS_ADDRESS names or, without it,
// the socket "bus" in XDG_RUNTIME_DIR, where systemd's user bus listens.
//
// Everything runs in a main context of the object's own, pushed as the
// calling thread's default while the object lives, so calls on different
// threads never meet; a timer in that context cancels whatever is still
// running when the deadline comes. Nothing is printed: failures come back
// as status codes.
//
// Threads: one object belongs to the thread that made it, and must be
// destroyed there (it pops that thread's default context); any thread may
// make one.

#include <OS.h>
#include <SupportDefs.h>

#include <gio/gio.h>

namespace BPrivate {

class SessionBus {
public:
	// Connects, spending at most `timeout` microseconds, which also bound
	// every later call together.
	explicit SessionBus(bigtime_t timeout);
	~SessionBus();

	SessionBus(const SessionBus&) = delete;
	SessionBus& operator=(const SessionBus&) = delete;

	// B_OK once connected; B_NO_INIT without a session bus, B_ERROR when it
	// cannot be reached, B_TIMED_OUT when it did not answer in time.
	status_t InitCheck() const;

	// Calls a method and waits for its reply, until the deadline at most.
	// The parameters are consumed when floating, as GIO does; the reply,
	// when asked for and B_OK, is the caller's to unref. B_NAME_NOT_FOUND
	// when no one owns the destination, B_TIMED_OUT at the deadline,
	// B_BAD_REPLY for an error reply or one of another type.
	status_t Call(const char* destination, const char* path, const char* interface,
		const char* method, GVariant* parameters, const GVariantType* replyType,
		GVariant** reply);

private:
	static gboolean _Expired(gpointer data);
	void _WaitFor(const bool& done);
	int _RemainingMilliseconds() const;

	GMainContext* fContext;
	GCancellable* fCancellable;
	GSource* fTimer;
	GDBusConnection* fConnection;
	gint64 fDeadline;  // monotonic, microseconds
	status_t fStatus;
};

}  // namespace BPrivate
