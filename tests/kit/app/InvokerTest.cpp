/*
 * Checks that an invoker delivers its message to a target looper and reports failure when it
 * cannot. Collector loopers gather what arrives on their own threads, and the test thread polls
 * them through Wait. The counts add up over the test, because received messages are never removed.
 */
#include <Handler.h>
#include <Invoker.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

class Collector : public BLooper {
public:
	void MessageReceived(BMessage* message) override
	{
		// The reply leaves before the message is stored, and goes to the handler set for replies.
		if (message->what == 'ASK?')
			message->SendReply('ANSR');
		std::lock_guard<std::mutex> guard(fLock);
		fReceived.push_back(*message);
	}
	// Returns a copy of everything so far once count is reached, or after 20 seconds with fewer,
	// so callers check the size before indexing.
	std::vector<BMessage> Wait(size_t count)
	{
		auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
		for (;;) {
			{
				std::lock_guard<std::mutex> guard(fLock);
				if (fReceived.size() >= count || std::chrono::steady_clock::now() > deadline)
					return fReceived;
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
	}

private:
	std::mutex fLock;
	std::vector<BMessage> fReceived;
};

}  // namespace

TEST(BInvoker, InvokeSendsACopyToTheTarget)
{
	Collector* target = new Collector;
	Collector* replies = new Collector;
	target->Run();
	replies->Run();

	// The invoker owns this message, so the test changes it but never deletes it.
	BMessage* message = new BMessage('ENCD');
	message->AddInt32("n", 1);
	BInvoker invoker(message, target);
	EXPECT_EQ(invoker.Command(), uint32('ENCD'));
	EXPECT_TRUE(invoker.IsTargetLocal());
	BLooper* looper = nullptr;
	EXPECT_EQ(invoker.Target(&looper), target);
	EXPECT_EQ(looper, target);

	ASSERT_EQ(invoker.Invoke(), B_OK);
	// The invoker's own message is untouched and can be sent again.
	message->ReplaceInt32("n", 2);
	ASSERT_EQ(invoker.Invoke(), B_OK);
	BMessage other('ASK?');
	invoker.SetHandlerForReply(replies);
	ASSERT_EQ(invoker.Invoke(&other), B_OK);

	std::vector<BMessage> got = target->Wait(3);
	ASSERT_EQ(got.size(), 3u);
	int32 n = 0;
	got[0].FindInt32("n", &n);
	EXPECT_EQ(n, 1);
	got[1].FindInt32("n", &n);
	EXPECT_EQ(n, 2);
	EXPECT_EQ(got[2].what, uint32('ASK?'));
	std::vector<BMessage> answers = replies->Wait(1);
	ASSERT_EQ(answers.size(), 1u);
	EXPECT_EQ(answers[0].what, uint32('ANSR'));

	BInvoker empty;
	EXPECT_EQ(empty.Command(), 0u);
	EXPECT_EQ(empty.Invoke(), B_BAD_VALUE);
	BHandler loose("loose");
	// A handler that belongs to no looper cannot be a target; a looper without a handler can.
	EXPECT_EQ(empty.SetTarget(&loose), B_BAD_HANDLER);
	EXPECT_EQ(empty.SetTarget(nullptr, target), B_OK);
	empty.SetMessage(new BMessage('PREF'));
	EXPECT_EQ(empty.Invoke(), B_OK);
	EXPECT_EQ(target->Wait(4).size(), 4u);

	// A target that is gone fails cleanly.
	target->Lock();
	// Quit needs the looper locked, and deletes it.
	target->Quit();
	EXPECT_EQ(invoker.Invoke(), B_BAD_PORT_ID);
	replies->Lock();
	replies->Quit();
}
