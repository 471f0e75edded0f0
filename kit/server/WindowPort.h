#pragma once

// A window's registration with the display server, owned by the BWindow:
// made with the window, and when it goes the server forgets the window and
// never calls its sink again. A thin handle; every call goes straight to
// the server. Any thread.

#include <server/DisplayServer.h>

namespace server {

class WindowPort {
public:
	WindowPort(const WindowSpec& spec, InputSink sink)
		:
		fServer(DisplayServer::Get()),
		fId(fServer->CreateWindow(spec, std::move(sink)))
	{
	}

	~WindowPort() { fServer->DestroyWindow(fId); }

	WindowPort(const WindowPort&) = delete;
	WindowPort& operator=(const WindowPort&) = delete;

	int32 Id() const { return fId; }
	DisplayServer* Server() const { return fServer; }

	void Show(bool show) { fServer->ShowWindow(fId, show); }
	void Move(BPoint leftTop) { fServer->MoveWindow(fId, leftTop); }
	void Resize(float width, float height) { fServer->ResizeWindow(fId, width, height); }
	void SetTitle(const std::string& title) { fServer->SetTitle(fId, title); }
	void SetStyle(int32 look, int32 feel, uint32 flags) { fServer->SetStyle(fId, look, feel, flags); }
	void Activate() { fServer->ActivateWindow(fId); }
	uint64 Present(const uint8* pixels, int32 width, int32 height, int32 stride)
	{
		return fServer->Present(fId, pixels, width, height, stride);
	}
	bool WaitPresented(uint64 serial, bigtime_t timeout) { return fServer->WaitPresented(fId, serial, timeout); }

private:
	DisplayServer* fServer;
	int32 fId;
};

}
