#include <PopUpMenu.h>

#include <Looper.h>
#include <private/interface/MenuTracker.h>

#include <condition_variable>
#include <memory>
#include <mutex>

BPopUpMenu::BPopUpMenu(const char* title, bool radioMode, bool labelFromMarked,
	menu_layout layout)
	:
	BMenu(title, layout),
	fAutoDestruct(false)
{
	SetRadioMode(radioMode);
	if (labelFromMarked)
		SetLabelFromMarked(true);
}

BPopUpMenu::~BPopUpMenu() = default;

BMenuItem*
BPopUpMenu::Go(BPoint where, bool deliversMessage, bool openAnyway, bool async)
{
	return Go(where, deliversMessage, openAnyway, BRect(), async);
}

BMenuItem*
BPopUpMenu::Go(BPoint where, bool deliversMessage, bool, BRect, bool async)
{
	if (Window() != nullptr || CountItems() == 0)
		return nullptr;

	// The menu follows the user from a small looper of its own, so that
	// the caller's thread (a window's, often) can wait without stopping
	// the tracking.
	struct Outcome {
		std::mutex lock;
		std::condition_variable changed;
		bool done = false;
		BMenuItem* chosen = nullptr;
	};
	auto outcome = std::make_shared<Outcome>();

	BLooper* home = new BLooper("pop-up menu");
	fTracker.reset(new BPrivate::MenuTracker(this, home, true));
	fTracker->SetDeliversMessage(deliversMessage);
	fTracker->SetDoneHook([outcome, home, async](BMenuItem* chosen) {
		{
			std::lock_guard<std::mutex> guard(outcome->lock);
			outcome->done = true;
			outcome->chosen = chosen;
		}
		outcome->changed.notify_all();
		if (async)
			home->PostMessage(B_QUIT_REQUESTED);
	});
	// A new looper is locked by its maker: the tracking starts under that
	// lock, and Run() hands it over to the looper's thread.
	fTracker->Start(-1, where, true, false);
	home->Run();
	if (async)
		return nullptr;

	std::unique_lock<std::mutex> guard(outcome->lock);
	outcome->changed.wait(guard, [&] { return outcome->done; });
	BMenuItem* chosen = outcome->chosen;
	guard.unlock();
	if (home->Lock())
		home->Quit();
	return chosen;
}

void
BPopUpMenu::SetAsyncAutoDestruct(bool on)
{
	fAutoDestruct = on;
}

bool
BPopUpMenu::AsyncAutoDestruct() const
{
	return fAutoDestruct;
}
