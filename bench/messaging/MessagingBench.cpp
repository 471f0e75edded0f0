// How fast messages travel between loopers, set beside the floor: two
// threads handing a turn back and forth with a mutex and a condition
// variable, which is the least a hand-over between two threads costs.
//
// Each iteration is a rally of kRally messages: the ping-pong benchmarks
// bounce one message between two loopers (or two threads) so every hop
// waits for the one before; the stream benchmark posts them all from one
// thread to one looper. Items per second counts messages.

#include <AppDefs.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

constexpr int kRally = 1000;

// Signals the benchmark thread when a rally is over.
struct Finish {
	std::mutex lock;
	std::condition_variable done;
	bool over = false;

	void Signal()
	{
		std::lock_guard<std::mutex> guard(lock);
		over = true;
		done.notify_one();
	}
	void Wait()
	{
		std::unique_lock<std::mutex> guard(lock);
		done.wait(guard, [&] { return over; });
		over = false;
	}
};

class Player : public BLooper {
public:
	explicit Player(Finish* finish) : BLooper("player"), fFinish(finish) {}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != 'BALL') {
			BLooper::MessageReceived(message);
			return;
		}
		int32 left = 0;
		message->FindInt32("left", &left);
		if (left <= 0) {
			fFinish->Signal();
			return;
		}
		message->ReplaceInt32("left", left - 1);
		fPeer.SendMessage(message);
	}

	BMessenger fPeer;

private:
	Finish* fFinish;
};

void
BM_LooperPingPong(benchmark::State& state)
{
	Finish finish;
	Player* a = new Player(&finish);
	Player* b = new Player(&finish);
	a->fPeer = BMessenger(b);
	b->fPeer = BMessenger(a);
	a->Run();
	b->Run();
	BMessenger first(a);
	for (auto _ : state) {
		BMessage ball('BALL');
		ball.AddInt32("left", kRally - 1);
		first.SendMessage(&ball);
		finish.Wait();
	}
	state.SetItemsProcessed(state.iterations() * kRally);
	a->Lock();
	a->Quit();
	b->Lock();
	b->Quit();
}
BENCHMARK(BM_LooperPingPong)->UseRealTime();

void
BM_ConditionVariablePingPong(benchmark::State& state)
{
	std::mutex lock;
	std::condition_variable turnChanged;
	int turn = 0;  // 0: the benchmark thread's, 1: the partner's, 2: stop
	int left = 0;
	std::thread partner([&] {
		std::unique_lock<std::mutex> guard(lock);
		for (;;) {
			turnChanged.wait(guard, [&] { return turn != 0; });
			if (turn == 2)
				return;
			left--;
			turn = 0;
			turnChanged.notify_all();
		}
	});
	for (auto _ : state) {
		std::unique_lock<std::mutex> guard(lock);
		// Two hand-overs per round, as two loopers pass the ball both ways.
		for (left = kRally; left > 0;) {
			turn = 1;
			turnChanged.notify_all();
			turnChanged.wait(guard, [&] { return turn == 0; });
			left--;
		}
	}
	{
		std::lock_guard<std::mutex> guard(lock);
		turn = 2;
		turnChanged.notify_all();
	}
	partner.join();
	state.SetItemsProcessed(state.iterations() * kRally);
}
BENCHMARK(BM_ConditionVariablePingPong)->UseRealTime();

class Sink : public BLooper {
public:
	explicit Sink(Finish* finish) : BLooper("sink"), fFinish(finish) {}
	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'LAST')
			fFinish->Signal();
	}

private:
	Finish* fFinish;
};

void
BM_LooperStream(benchmark::State& state)
{
	Finish finish;
	Sink* sink = new Sink(&finish);
	sink->Run();
	BMessenger target(sink);
	BMessage message('ITEM');
	message.AddInt32("index", 0);
	message.AddString("path", "/home/user/music/a song.wav");
	for (auto _ : state) {
		for (int i = 0; i < kRally - 1; i++)
			target.SendMessage(&message);
		target.SendMessage('LAST');
		finish.Wait();
	}
	state.SetItemsProcessed(state.iterations() * kRally);
	sink->Lock();
	sink->Quit();
}
BENCHMARK(BM_LooperStream)->UseRealTime();

}  // namespace
