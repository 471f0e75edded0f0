#include <Window.h>

#include <Messenger.h>
#include <OS.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// The pulse: B_PULSE for the windows whose views asked for it
// (B_PULSE_NEEDED), at each window's rate; the window hands it to those
// views in DispatchMessage().

namespace {

// One thread for the whole process posts B_PULSE to the windows that have
// a view with B_PULSE_NEEDED, each at its own rate. It holds messengers
// only, so a window that quits simply stops getting pulses.
class Pulser {
public:
	static Pulser& Default()
	{
		static Pulser* sPulser = new Pulser();
		return *sPulser;
	}

	void Add(const BMessenger& window, bigtime_t rate)
	{
		std::lock_guard<std::mutex> lock(fLock);
		for (Entry& entry : fEntries) {
			if (entry.window == window) {
				entry.rate = rate;
				return;
			}
		}
		fEntries.push_back(Entry{window, rate, system_time() + rate});
		if (!fThread.joinable())
			fThread = std::thread([this] { _Run(); });
		fChanged.notify_all();
	}

	void Remove(const BMessenger& window)
	{
		std::lock_guard<std::mutex> lock(fLock);
		for (auto it = fEntries.begin(); it != fEntries.end(); ++it) {
			if (it->window == window) {
				fEntries.erase(it);
				return;
			}
		}
	}

private:
	struct Entry {
		BMessenger window;
		bigtime_t rate;
		bigtime_t next;
	};

	void _Run()
	{
		std::unique_lock<std::mutex> lock(fLock);
		for (;;) {
			bigtime_t now = system_time();
			bigtime_t next = now + 1000000;
			for (auto it = fEntries.begin(); it != fEntries.end();) {
				if (it->next <= now) {
					if (it->window.SendMessage(B_PULSE) != B_OK) {
						it = fEntries.erase(it);
						continue;
					}
					it->next = now + std::max<bigtime_t>(it->rate, 10000);
				}
				next = std::min(next, it->next);
				++it;
			}
			fChanged.wait_for(lock, std::chrono::microseconds(std::max<bigtime_t>(next - now, 1000)));
		}
	}

	std::mutex fLock;
	std::condition_variable fChanged;
	std::vector<Entry> fEntries;
	std::thread fThread;
};

}

// fPulsing: a view of the window asked for pulses. They come while the
// rate is above 0; a rate of 0 stops them, as on R5, and a negative one
// is refused.
void
BWindow::SetPulseRate(bigtime_t rate)
{
	if (rate < 0)
		return;
	fPulseRate = rate;
	if (!fPulsing)
		return;
	if (rate > 0)
		Pulser::Default().Add(BMessenger(this), rate);
	else
		Pulser::Default().Remove(BMessenger(this));
}

void
BWindow::_PulseNeeded()
{
	if (fPulsing)
		return;
	fPulsing = true;
	if (fPulseRate > 0)
		Pulser::Default().Add(BMessenger(this), fPulseRate);
}

bigtime_t
BWindow::PulseRate() const
{
	return fPulseRate;
}
