#pragma once

// A session bus and a notification service of the test's own.
//
// PrivateBus runs dbus-daemon on a socket in a temporary folder, with no
// service files (nothing is started on demand) and a policy that lets
// anyone own any name. FakeNotificationService owns
// org.freedesktop.Notifications on it from a thread of its own and records
// every Notify call it gets, answering with an id as a desktop's service
// does; it can say that it takes markup, or never answer Notify at all.

#include <gio/gio.h>
#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class PrivateBus {
public:
	// Starts the daemon in the folder; Address() is empty when it failed.
	explicit PrivateBus(const std::string& folder);
	~PrivateBus();

	PrivateBus(const PrivateBus&) = delete;
	PrivateBus& operator=(const PrivateBus&) = delete;

	const std::string& Address() const { return fAddress; }
	// The socket's path, for XDG_RUNTIME_DIR's "bus".
	const std::string& SocketPath() const { return fSocket; }

private:
	pid_t fDaemon = -1;
	std::string fAddress;
	std::string fSocket;
};

// One Notify call as the service read it.
struct NotifyCall {
	std::string appName;
	uint32_t replacesId = 0;
	std::string appIcon;
	std::string summary;
	std::string body;
	int32_t actions = 0;
	int32_t expireTimeout = 0;
	std::vector<std::string> hintNames;
	// "image-data", when there.
	bool hasImage = false;
	int32_t width = 0, height = 0, rowStride = 0, bitsPerSample = 0, channels = 0;
	bool hasAlpha = false;
	std::vector<uint8_t> pixels;
};

class FakeNotificationService {
public:
	enum class Markup { kPlain, kMarkup };
	enum class Answer { kAnswer, kNever };

	FakeNotificationService(const std::string& busAddress, Markup markup = Markup::kPlain,
		Answer answer = Answer::kAnswer);
	~FakeNotificationService();

	FakeNotificationService(const FakeNotificationService&) = delete;
	FakeNotificationService& operator=(const FakeNotificationService&) = delete;

	// True once the service owns its name on the bus.
	bool IsReady() const { return fReady; }
	std::vector<NotifyCall> Calls() const;

private:
	void _Run(const std::string& busAddress);
	static void _MethodCall(GDBusConnection* connection, const gchar* sender,
		const gchar* path, const gchar* interface, const gchar* method, GVariant* parameters,
		GDBusMethodInvocation* invocation, gpointer data);

	Markup fMarkup;
	Answer fAnswer;
	GMainContext* fContext = nullptr;
	GMainLoop* fLoop = nullptr;
	std::thread fThread;
	bool fReady = false;
	mutable std::mutex fLock;
	std::condition_variable fStarted;
	bool fStartDone = false;
	std::vector<NotifyCall> fCalls;
	std::vector<GDBusMethodInvocation*> fHeld;
	uint32_t fNextId = 1;
};
