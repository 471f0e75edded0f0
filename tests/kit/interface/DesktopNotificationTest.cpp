// The desktop notification, sent as a program sends it, to a notification
// service of the test's own on a session bus of the test's own: what the
// service reads, and what Send() answers, quickly and without a word on
// the terminal, when there is no bus, no service, or no answer.

#include "FakeNotificationService.h"

#include <Bitmap.h>
#include <DesktopNotification.h>
#include <OS.h>

#include <TempDir.h>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

namespace {

// Longer than any Send() may take, to tell a hang from a slow machine.
const bigtime_t kHang = 5000000;

// Sets or clears an environment variable for the life of the object.
class ScopedVariable {
public:
	ScopedVariable(const char* name, const char* value)
		:
		fName(name)
	{
		const char* old = getenv(name);
		fHad = old != nullptr;
		if (fHad)
			fOld = old;
		if (value != nullptr)
			setenv(name, value, 1);
		else
			unsetenv(name);
	}

	~ScopedVariable()
	{
		if (fHad)
			setenv(fName.c_str(), fOld.c_str(), 1);
		else
			unsetenv(fName.c_str());
	}

private:
	std::string fName;
	std::string fOld;
	bool fHad = false;
};

// Runs the function with the process's standard output and error going to
// a file, and returns what was written there.
std::string
Captured(const std::string& file, const std::function<void()>& function)
{
	fflush(stdout);
	fflush(stderr);
	int saved[2] = {dup(1), dup(2)};
	int sink = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
	dup2(sink, 1);
	dup2(sink, 2);
	close(sink);
	function();
	fflush(stdout);
	fflush(stderr);
	dup2(saved[0], 1);
	dup2(saved[1], 2);
	close(saved[0]);
	close(saved[1]);
	std::ifstream in(file);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A bitmap of the space given, its bytes set one by one.
BBitmap*
MakeBitmap(int32 width, int32 height, color_space space, const std::vector<uint8>& bytes)
{
	BBitmap* bitmap = new BBitmap(BRect(0, 0, width - 1, height - 1), space);
	bitmap->SetBits(bytes.data(), int32(bytes.size()), 0, space);
	return bitmap;
}

}  // namespace

TEST(DesktopNotification, TheServiceReadsTheNameTitleBodyAndIcon)
{
	TempDir temp;
	PrivateBus bus(temp.Path());
	ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon did not start (tools/setup.sh installs it)";
	ScopedVariable address("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str());
	FakeNotificationService service(bus.Address());
	ASSERT_TRUE(service.IsReady());

	BDesktopNotification notification("Pendrel", "Codifica terminata",
		"Rock & Roll <dal vivo>.wav è pronto");
	notification.SetIconName("audio-x-generic");
	// Two by one, B G R A in memory: a half-transparent red, an opaque blue.
	BBitmap* icon = MakeBitmap(2, 1, B_RGBA32, {0, 0, 255, 128, 255, 0, 0, 255});
	ASSERT_EQ(notification.SetIcon(icon), B_OK);
	delete icon;  // the notification keeps a copy

	// From a thread of its own, as a window's or the encoder's would be.
	status_t sent = B_ERROR;
	std::thread([&] { sent = notification.Send(); }).join();
	ASSERT_EQ(sent, B_OK);

	std::vector<NotifyCall> calls = service.Calls();
	ASSERT_EQ(calls.size(), 1u);
	const NotifyCall& call = calls[0];
	EXPECT_EQ(call.appName, "Pendrel");
	EXPECT_EQ(call.replacesId, 0u);
	EXPECT_EQ(call.appIcon, "audio-x-generic");
	EXPECT_EQ(call.summary, "Codifica terminata");
	EXPECT_EQ(call.body, "Rock & Roll <dal vivo>.wav è pronto") << "a plain service reads it as it is";
	EXPECT_EQ(call.actions, 0);
	EXPECT_EQ(call.expireTimeout, -1);
	ASSERT_TRUE(call.hasImage);
	EXPECT_EQ(call.width, 2);
	EXPECT_EQ(call.height, 1);
	EXPECT_EQ(call.rowStride, 8);
	EXPECT_TRUE(call.hasAlpha);
	EXPECT_EQ(call.bitsPerSample, 8);
	EXPECT_EQ(call.channels, 4);
	EXPECT_EQ(call.pixels, (std::vector<uint8_t>{255, 0, 0, 128, 0, 0, 255, 255}));
	EXPECT_NE(notification.ID(), 0u);

	// Again, without the picture: it replaces the one it sent.
	uint32 first = notification.ID();
	notification.SetIcon(nullptr);
	notification.SetBody("Tutti i file sono pronti");
	ASSERT_EQ(notification.Send(), B_OK);
	calls = service.Calls();
	ASSERT_EQ(calls.size(), 2u);
	EXPECT_EQ(calls[1].replacesId, first);
	EXPECT_EQ(calls[1].body, "Tutti i file sono pronti");
	EXPECT_FALSE(calls[1].hasImage);
	EXPECT_EQ(notification.ID(), first);

	// Without an address, the bus is found where systemd's user bus
	// listens: "bus" in XDG_RUNTIME_DIR.
	TempDir runtime;
	ASSERT_EQ(symlink(bus.SocketPath().c_str(), (runtime / "bus").c_str()), 0);
	ScopedVariable noAddress("DBUS_SESSION_BUS_ADDRESS", nullptr);
	ScopedVariable runtimeDir("XDG_RUNTIME_DIR", runtime.Path().c_str());
	ASSERT_EQ(BDesktopNotification("Pendrel", "Di nuovo").Send(), B_OK);
	EXPECT_EQ(service.Calls().size(), 3u);
}

TEST(DesktopNotification, AServiceThatTakesMarkupGetsTheBodyEscaped)
{
	TempDir temp;
	PrivateBus bus(temp.Path());
	ASSERT_FALSE(bus.Address().empty());
	ScopedVariable address("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str());
	FakeNotificationService service(bus.Address(), FakeNotificationService::Markup::kMarkup);
	ASSERT_TRUE(service.IsReady());

	ASSERT_EQ(BDesktopNotification("Pendrel", "A & B", "Rock & Roll <dal vivo> \"1\".wav").Send(),
		B_OK);
	std::vector<NotifyCall> calls = service.Calls();
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(calls[0].body, "Rock &amp; Roll &lt;dal vivo&gt; \"1\".wav");
	EXPECT_EQ(calls[0].summary, "A & B") << "the title is never markup";
}

TEST(DesktopNotification, BadTextAndEachKindOfIconAreSentSafely)
{
	TempDir temp;
	PrivateBus bus(temp.Path());
	ASSERT_FALSE(bus.Address().empty());
	ScopedVariable address("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str());
	FakeNotificationService service(bus.Address());
	ASSERT_TRUE(service.IsReady());

	// Bytes that are not UTF-8 (a Latin-1 file name) and null texts.
	BDesktopNotification notification(nullptr, "Caff\xe8 \xff", nullptr);
	notification.SetIconName(nullptr);

	struct Case {
		const char* what;
		color_space space;
		std::vector<uint8> bytes;  // a two by one bitmap's, rows padded to four
		std::vector<uint8_t> rgba;
	};
	const Case cases[] = {
		{"RGB32 is opaque", B_RGB32, {10, 20, 30, 0, 40, 50, 60, 7}, {30, 20, 10, 255, 60, 50, 40, 255}},
		{"GRAY8", B_GRAY8, {0, 200, 0, 0}, {0, 0, 0, 255, 200, 200, 200, 255}},
		{"CMAP8's transparent index", B_CMAP8, {0, B_TRANSPARENT_MAGIC_CMAP8, 0, 0}, {}},
	};
	for (const Case& c : cases) {
		BBitmap* icon = MakeBitmap(2, 1, c.space, c.bytes);
		ASSERT_EQ(notification.SetIcon(icon), B_OK) << c.what;
		delete icon;
		ASSERT_EQ(notification.Send(), B_OK) << c.what;
		NotifyCall call = service.Calls().back();
		ASSERT_TRUE(call.hasImage) << c.what;
		ASSERT_EQ(call.pixels.size(), 8u) << c.what;
		if (!c.rgba.empty())
			EXPECT_EQ(call.pixels, c.rgba) << c.what;
		else
			EXPECT_EQ(call.pixels[7], 0) << c.what;
		EXPECT_EQ(call.summary, "Caff\xef\xbf\xbd \xef\xbf\xbd") << c.what;
		EXPECT_EQ(call.appName, "");
		EXPECT_EQ(call.appIcon, "");
	}

	// A bitmap the kit could not make is refused and changes nothing.
	BBitmap bad(BRect(0, 0, 1, 1), B_RGB16);
	EXPECT_EQ(notification.SetIcon(&bad), B_BAD_VALUE);
	ASSERT_EQ(notification.Send(), B_OK);
	EXPECT_TRUE(service.Calls().back().hasImage);
}

TEST(DesktopNotification, WithoutABusOrAServiceSendAnswersAnErrorSoonAndSaysNothing)
{
	TempDir temp;
	PrivateBus bus(temp.Path());
	ASSERT_FALSE(bus.Address().empty());
	TempDir emptyRuntime;

	// A socket that takes connections and never says a word.
	std::string silentPath = temp / "silent";
	int silent = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	sockaddr_un where = {};
	where.sun_family = AF_UNIX;
	snprintf(where.sun_path, sizeof where.sun_path, "%s", silentPath.c_str());
	ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&where), sizeof where), 0);
	ASSERT_EQ(listen(silent, 4), 0);

	enum class Service { kNone, kSilent };
	struct Case {
		const char* what;
		const char* address;  // null: unset
		Service service;
		status_t expected;
	};
	const std::string dead = "unix:path=" + (temp / "nobody-here");
	const std::string silentAddress = "unix:path=" + silentPath;
	const Case cases[] = {
		{"no address, no runtime bus", nullptr, Service::kNone, B_NO_INIT},
		{"an empty address", "", Service::kNone, B_NO_INIT},
		{"a socket that is not there", dead.c_str(), Service::kNone, B_ERROR},
		{"an address that means nothing", "nonsense", Service::kNone, B_ERROR},
		{"a socket that never answers", silentAddress.c_str(), Service::kNone, B_TIMED_OUT},
		{"a bus without the service", bus.Address().c_str(), Service::kNone, B_NAME_NOT_FOUND},
		{"a service that never answers", bus.Address().c_str(), Service::kSilent, B_TIMED_OUT},
	};
	ScopedVariable runtime("XDG_RUNTIME_DIR", emptyRuntime.Path().c_str());
	for (const Case& c : cases) {
		ScopedVariable address("DBUS_SESSION_BUS_ADDRESS", c.address);
		std::unique_ptr<FakeNotificationService> service;
		if (c.service == Service::kSilent) {
			service = std::make_unique<FakeNotificationService>(bus.Address(),
				FakeNotificationService::Markup::kPlain, FakeNotificationService::Answer::kNever);
			ASSERT_TRUE(service->IsReady()) << c.what;
		}
		BDesktopNotification notification("Pendrel", "Codifica terminata", "Fatto");
		status_t status = B_OK;
		bigtime_t start = system_time();
		std::string said = Captured(temp / "output", [&] { status = notification.Send(); });
		bigtime_t took = system_time() - start;
		EXPECT_EQ(status, c.expected) << c.what;
		EXPECT_LT(took, kHang) << c.what;
		EXPECT_EQ(said, "") << c.what;
		EXPECT_EQ(notification.ID(), 0u) << c.what;
	}
	close(silent);
}
