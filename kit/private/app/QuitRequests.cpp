#include <private/app/QuitRequests.h>

#include <AppDefs.h>
#include <Looper.h>
#include <Message.h>
#include <private/app/MessagingPrivate.h>
#include <private/app/QuitSignalRelay.h>

#include <mutex>
#include <vector>

namespace {

struct Waiting {
	uint64 id;
	BMessenger alert;
};

// Never destroyed: an alert may still stop waiting while the process
// exits.
std::mutex& sLock = *new std::mutex;
std::vector<Waiting>& sWaiting = *new std::vector<Waiting>;
uint64 sNextId = 1;
// How many quit requests the application's thread has in hand (nested
// only when a QuitRequested() asks the application again).
int32 sInHand = 0;

// How deep this thread is in QuitRequested() calls.
thread_local int32 tAsking = 0;
// Since the display went away no alert can be seen, nor answered.
bool sDisplayLost = false;

// Where a lost display's quit request goes: the application while it
// exists. The display server's thread reads it while the application may
// be going; never destroyed, as the waiting alerts.
std::mutex& sLostDisplayLock = *new std::mutex;
BMessenger& sLostDisplayTarget = *new BMessenger;

void
answer_waiting_alerts()
{
	std::vector<BMessenger> alerts;
	{
		std::lock_guard<std::mutex> guard(sLock);
		for (const Waiting& waiting : sWaiting)
			alerts.push_back(waiting.alert);
	}
	// An alert answered meanwhile is gone, and the post fails.
	for (const BMessenger& alert : alerts)
		alert.SendMessage(BPrivate::kAnswerAlertForQuit);
}

}  // namespace

BPrivate::WaitingAlert::WaitingAlert(const BMessenger& alert)
	:
	fId(0)
{
	std::lock_guard<std::mutex> guard(sLock);
	if (sDisplayLost || (sInHand > 0 && tAsking == 0))
		return;
	fId = sNextId++;
	sWaiting.push_back({fId, alert});
}

BPrivate::WaitingAlert::~WaitingAlert()
{
	if (fId == 0)
		return;
	std::lock_guard<std::mutex> guard(sLock);
	std::erase_if(sWaiting, [this](const Waiting& waiting) { return waiting.id == fId; });
}

bool
BPrivate::is_quit_request(const BMessage* message, int32 looperToken)
{
	if (message->what != B_QUIT_REQUESTED && message->what != kQuitRequestedBySignal)
		return false;
	const auto& delivery = LooperAccess::DeliveryOf(message);
	return !delivery.isReply
		&& (delivery.target == looperToken || delivery.target == kPreferredToken);
}

void
BPrivate::quit_request_queued()
{
	answer_waiting_alerts();
}

BPrivate::AskingToQuit::AskingToQuit(const BLooper* looper)
	:
	fApplication(looper != nullptr && is_application(LooperAccess::TokenOf(looper)))
{
	tAsking++;
	if (!fApplication)
		return;
	{
		std::lock_guard<std::mutex> guard(sLock);
		sInHand++;
	}
	// What was raised since the request was queued.
	answer_waiting_alerts();
}

BPrivate::AskingToQuit::~AskingToQuit()
{
	tAsking--;
	if (!fApplication)
		return;
	std::lock_guard<std::mutex> guard(sLock);
	sInHand--;
}

void
BPrivate::set_lost_display_target(const BMessenger& application)
{
	{
		std::lock_guard<std::mutex> guard(sLostDisplayLock);
		sLostDisplayTarget = application;
	}
	if (!application.IsValid())
		return;
	std::lock_guard<std::mutex> guard(sLock);
	sDisplayLost = false;
}

void
BPrivate::quit_for_lost_display()
{
	BMessenger target;
	{
		std::lock_guard<std::mutex> guard(sLostDisplayLock);
		target = sLostDisplayTarget;
	}
	{
		std::lock_guard<std::mutex> guard(sLock);
		sDisplayLost = true;
	}
	BMessage request(B_QUIT_REQUESTED);
	request.AddBool(B_KIT_DISPLAY_LOST_FIELD, true);
	target.SendMessage(&request);
}
