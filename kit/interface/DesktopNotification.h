#pragma once

// BDesktopNotification: one message for the desktop's notification area,
// such as "Codifica terminata", sent to the freedesktop notification
// service (org.freedesktop.Notifications on the session bus), which shows
// it beside the other programs' notifications. R5 had nothing like it;
// the name is the kit's own.
//
// The object gathers what the notification says and Send() hands it over.
// Sending the same object again replaces the notification it sent last
// (the service's id is kept), so a program can say how far it has gone
// without piling notifications up.
//
// Send() waits for the service at most about a second and never prints:
// without a session bus, or without a notification service on it, it
// answers an error and the program carries on as if nothing had been
// asked. Texts are UTF-8; a byte that is not is shown as a replacement
// character. The body is plain text: characters that the service would
// take for markup are escaped when it understands markup.
//
// Threads: an object belongs to one thread at a time; any thread may send
// (each Send() talks to the bus on a connection of its own).

#include <SupportDefs.h>

#include <string>
#include <vector>

class BBitmap;

class BDesktopNotification {
public:
	// appName names the program as the desktop lists it ("Pendrel").
	BDesktopNotification(const char* appName, const char* title, const char* body = nullptr);
	~BDesktopNotification();

	void SetTitle(const char* title);
	void SetBody(const char* body);
	// An icon of the desktop's theme ("audio-x-generic"), or a path to an
	// image file; null or empty for none.
	void SetIconName(const char* name);
	// A picture of the kit's own, sent with the notification (its pixels
	// are copied now); the service prefers it to the icon name. B_RGB32,
	// B_RGBA32, B_CMAP8 and B_GRAY8 bitmaps are taken; B_BAD_VALUE for any
	// other or an invalid one, which leaves the icon as it was. Null
	// removes it.
	status_t SetIcon(const BBitmap* icon);

	// B_OK once the service has taken the notification. Otherwise B_NO_INIT
	// (no session bus), B_ERROR (the bus cannot be reached),
	// B_NAME_NOT_FOUND (no notification service), B_TIMED_OUT (no answer
	// within the time-out), B_BAD_REPLY (the service refused it).
	status_t Send();

	// The service's id for the notification last sent, 0 before.
	uint32 ID() const;

	// How long Send() waits at most, in microseconds.
	static constexpr bigtime_t kSendTimeout = 1000000;

private:
	std::string fAppName;
	std::string fTitle;
	std::string fBody;
	std::string fIconName;
	// The icon as the service takes it: rows of RGBA bytes.
	int32 fIconWidth;
	int32 fIconHeight;
	std::vector<uint8> fIconPixels;
	uint32 fID;
};
