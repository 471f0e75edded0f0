/*
 * Exercises message loops, messengers, handlers, semaphores and spawned threads with real
 * concurrency. Typically a test sends to a recording looper, whose own thread runs
 * MessageReceived, acts on the message code and files a copy under a mutex, while the test thread
 * polls that record through eventually() before it checks results. Loopers live on the heap and
 * end through Quit(), called with the lock held or on the looper's own thread. From then on the
 * raw pointer is dead, and a messenger taken earlier is what the tests still ask.
 */
#include <AppDefs.h>
#include <Handler.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <OS.h>
#include <private/app/LooperList.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr auto kPatience = std::chrono::seconds(20);

// Waits for a condition that other threads make true; false when it never
// came (the test then fails instead of hanging).
bool
eventually(const std::function<bool()>& condition)
{
	auto deadline = std::chrono::steady_clock::now() + kPatience;
	// The condition runs on the calling thread and is tested before the deadline, so one that
	// already holds passes without sleeping.
	while (!condition()) {
		if (std::chrono::steady_clock::now() > deadline)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return true;
}

// A looper that records what it receives, and answers 'ECHO' and 'WHO?'.
class RecordingLooper : public BLooper {
public:
	// The flag is borrowed: the destructor writes through it, so it must outlive the looper. The
	// second argument is what QuitRequested() will answer.
	explicit RecordingLooper(std::atomic<bool>* deleted = nullptr, bool agree = true)
		: BLooper("recorder"), fDeleted(deleted), fAgree(agree) {}
	~RecordingLooper() override
	{
		if (fDeleted != nullptr)
			*fDeleted = true;
	}

	// Recording comes last, so once Count() has grown, the branch for that message has finished
	// and its side effects can be checked. Unknown codes are not passed to BLooper, which is why a
	// waiting sender gets B_NO_REPLY here and not B_MESSAGE_NOT_UNDERSTOOD.
	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'ECHO') {
			BMessage reply('RPLY');
			// Stays 0 when the field is missing, so a bare 'ECHO' is answered with 1, and one
			// carrying 41 with 42.
			int32 value = 0;
			message->FindInt32("value", &value);
			reply.AddInt32("value", value + 1);
			// The second argument is the address to which an answer to this reply will go.
			message->SendReply(&reply, fAnswerTo);
		} else if (message->what == 'WHO?') {
			BMessage reply('ME  ');
			reply.AddInt32("thread", find_thread(nullptr));
			reply.AddBool("locked", IsLocked());
			message->SendReply(&reply);
		} else if (message->what == 'SELF') {
			BMessage reply;
			// Asking for a reply here would block the one thread able to give it, so the call must
			// be refused, and the status is kept for the test.
			fSelfSend = BMessenger(this).SendMessage('ECHO', &reply);
		} else if (message->what == 'QUIT') {
			// The lines below still use members if this returns, so the deletion has to wait until
			// the dispatch is over.
			Quit();
		} else if (message->what == 'KEEP') {
			// Detaching hands ownership to fKept. The message stays valid for the lines below, and
			// its sender goes on waiting because the message has not been deleted.
			fKept.reset(DetachCurrentMessage());
		} else if (message->what == 'FREE') {
			// Deletes the message kept earlier, not the current one, which releases the sender
			// still waiting on it.
			fKept.reset();
		}
		if (message->IsReply())
			fReplies++;
		// This mutex is separate from the looper's lock, so a test can read the record even while
		// it holds the looper and stops dispatching.
		std::lock_guard<std::mutex> guard(fLock);
		fReceived.push_back(*message);
	}

	bool QuitRequested() override { return fAgree; }

	size_t Count()
	{
		std::lock_guard<std::mutex> guard(fLock);
		return fReceived.size();
	}
	// Returns a copy, so the caller can walk it without the mutex while more messages arrive.
	std::vector<BMessage> Received()
	{
		std::lock_guard<std::mutex> guard(fLock);
		return fReceived;
	}

	// Where answers to this looper's 'ECHO' replies go; lock holder.
	BMessenger fAnswerTo;
	// Starts as B_OK, which differs from the refusal the test expects, so a 'SELF' that never ran
	// cannot pass.
	std::atomic<status_t> fSelfSend{B_OK};
	std::atomic<int> fReplies{0};

private:
	std::atomic<bool>* fDeleted;
	bool fAgree;
	std::mutex fLock;
	std::vector<BMessage> fReceived;
	std::unique_ptr<BMessage> fKept;
};

// Counts one code and hands the others to BHandler, which moves them on to the next handler or, at
// the end of the chain, tells a waiting sender that they were not understood.
class CountingHandler : public BHandler {
public:
	CountingHandler() : BHandler("counter") {}
	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'CNT ')
			fCount++;
		else
			BHandler::MessageReceived(message);
	}
	std::atomic<int> fCount{0};
};

}  // namespace

TEST(LooperLock, NestsForItsOwnerAndBlocksAnotherThread)
{
	BLooper* looper = new BLooper("lock");
	// A new looper belongs to the thread that made it until Run().
	EXPECT_TRUE(looper->IsLocked());
	// Run() gives up the lock held since construction; otherwise the new thread could not dispatch
	// anything.
	looper->Run();
	EXPECT_FALSE(looper->IsLocked());

	ASSERT_TRUE(looper->Lock());
	ASSERT_TRUE(looper->Lock());
	EXPECT_EQ(looper->CountLocks(), 2);
	EXPECT_EQ(looper->LockingThread(), find_thread(nullptr));

	std::atomic<bool> otherHasIt{false};
	std::atomic<bool> otherSawLocked{true};
	// 1 marks "not tried yet": it is neither B_OK nor one of the negative error codes.
	std::atomic<status_t> tryResult{1};
	std::thread other([&] {
		tryResult = looper->LockWithTimeout(1000);
		otherSawLocked = looper->IsLocked();
		looper->Lock();
		otherHasIt = true;
		EXPECT_EQ(looper->LockingThread(), find_thread(nullptr));
		looper->Unlock();
	});
	// The owner has locked twice yet counts as one request, so 2 means the owner plus one waiter.
	// The tryResult check makes sure that waiter is in the plain Lock() and no longer in the timed
	// attempt.
	ASSERT_TRUE(eventually([&] { return tryResult != 1 && looper->CountLockRequests() == 2; }));
	EXPECT_EQ(tryResult.load(), B_TIMED_OUT);
	// IsLocked() answers for the calling thread: the other thread saw false although this one held
	// the lock.
	EXPECT_FALSE(otherSawLocked.load());

	looper->Unlock();
	// One level is still held: the other thread must still be waiting.
	EXPECT_EQ(looper->CountLocks(), 1);
	EXPECT_TRUE(looper->IsLocked());
	EXPECT_FALSE(otherHasIt.load());
	looper->Unlock();
	other.join();
	EXPECT_TRUE(otherHasIt.load());

	// Quit() must be called with the lock held. It also deletes the looper, so nothing may use the
	// pointer afterwards.
	looper->Lock();
	looper->Quit();
}

TEST(Looper, MessagesFromSeveralThreadsAllArriveInOrderPerSender)
{
	RecordingLooper* looper = new RecordingLooper;
	looper->Run();
	BMessenger target(looper);

	constexpr int kSenders = 4;
	constexpr int kEach = 1500;
	std::vector<std::thread> senders;
	for (int s = 0; s < kSenders; s++) {
		// s is captured by value because the loop changes it while earlier threads are still
		// starting.
		senders.emplace_back([&, s] {
			for (int i = 0; i < kEach; i++) {
				BMessage message('SEQ ');
				message.AddInt32("sender", s);
				message.AddInt32("seq", i);
				// Half through the messenger, half straight to the looper.
				status_t status = (i % 2 == 0) ? target.SendMessage(&message)
					: looper->PostMessage(&message);
				// A failed assertion here leaves the lambda only; that sender stops short, and the
				// wait for all 6000 messages then times out.
				ASSERT_EQ(status, B_OK);
			}
		});
	}
	for (std::thread& sender : senders)
		sender.join();
	ASSERT_TRUE(eventually([&] { return looper->Count() == size_t(kSenders * kEach); }));

	// Missing keys start at 0, the first number from each sender. Senders may interleave freely,
	// but each one's numbers must rise by one. Because the expectation restarts from the number
	// seen, 0, 1, 3, 4 is reported once, at 3.
	std::map<int32, int32> next;
	for (const BMessage& message : looper->Received()) {
		int32 sender, seq;
		ASSERT_EQ(message.FindInt32("sender", &sender), B_OK);
		ASSERT_EQ(message.FindInt32("seq", &seq), B_OK);
		EXPECT_EQ(seq, next[sender]) << "sender " << sender;
		next[sender] = seq + 1;
	}
	looper->Lock();
	looper->Quit();
}

TEST(Looper, PostingNeverWaitsForTheLock)
{
	RecordingLooper* looper = new RecordingLooper;
	looper->Run();
	ASSERT_TRUE(looper->Lock());
	std::thread poster([&] {
		for (int i = 0; i < 100; i++)
			EXPECT_EQ(looper->PostMessage('POST'), B_OK);
	});
	// The poster finishes while this thread holds the lock.
	poster.join();
	// Dispatching needs the lock, so all 100 messages are still queued at this point.
	EXPECT_EQ(looper->Count(), 0u);
	looper->Unlock();
	ASSERT_TRUE(eventually([&] { return looper->Count() == 100; }));
	looper->Lock();
	looper->Quit();
}

TEST(Looper, QuitFromAnotherThreadEndsTheThreadAndDeletesTheLooper)
{
	std::atomic<bool> deleted{false};
	RecordingLooper* looper = new RecordingLooper(&deleted);
	thread_id thread = looper->Run();
	EXPECT_GT(thread, 0);
	EXPECT_EQ(looper->Thread(), thread);
	BMessenger messenger(looper);
	BMessage reply;
	// The looper reports its thread and lock state from inside a dispatch; the synchronous send
	// makes both available before the checks.
	ASSERT_EQ(messenger.SendMessage('WHO?', &reply), B_OK);
	int32 dispatchThread;
	ASSERT_EQ(reply.FindInt32("thread", &dispatchThread), B_OK);
	EXPECT_EQ(dispatchThread, thread);
	bool locked = false;
	reply.FindBool("locked", &locked);
	EXPECT_TRUE(locked);
	EXPECT_EQ(BLooper::LooperForThread(thread), looper);

	// Some of these may still be queued when Quit() runs, so it has to cope with undelivered
	// messages. Their delivery is not checked.
	for (int i = 0; i < 50; i++)
		looper->PostMessage('LATE');
	ASSERT_TRUE(looper->Lock());
	looper->Quit();
	// Quit returned: the looper is gone, and everything that names it fails
	// cleanly.
	EXPECT_TRUE(deleted.load());
	EXPECT_FALSE(messenger.IsValid());
	EXPECT_EQ(messenger.SendMessage('LATE'), B_BAD_PORT_ID);
	EXPECT_FALSE(messenger.LockTarget());
	EXPECT_EQ(BLooper::LooperForThread(thread), nullptr);
	// A non-null marker that is never dereferenced; it shows that Target() writes null rather than
	// leaving the variable alone.
	BLooper* targetLooper = reinterpret_cast<BLooper*>(1);
	EXPECT_EQ(messenger.Target(&targetLooper), nullptr);
	EXPECT_EQ(targetLooper, nullptr);
}

TEST(Looper, QuitOnItsOwnThreadDeletesItAfterTheDispatch)
{
	std::atomic<bool> deleted{false};
	RecordingLooper* looper = new RecordingLooper(&deleted);
	looper->Run();
	// Taken before 'QUIT' is sent, since the raw pointer may die at any moment after that.
	BMessenger messenger(looper);
	ASSERT_EQ(messenger.SendMessage('QUIT'), B_OK);
	ASSERT_TRUE(eventually([&] { return deleted.load(); }));
	EXPECT_TRUE(eventually([&] { return !messenger.IsValid(); }));
}

TEST(Looper, QuitRequestedDecidesAndAnswersAWaitingSender)
{
	struct Case { bool agree; };
	for (Case c : {Case{true}, Case{false}}) {
		std::atomic<bool> deleted{false};
		RecordingLooper* looper = new RecordingLooper(&deleted, c.agree);
		looper->Run();
		BMessenger messenger(looper);
		BMessage reply;
		ASSERT_EQ(messenger.SendMessage(B_QUIT_REQUESTED, &reply), B_OK);
		EXPECT_EQ(reply.what, uint32(B_REPLY));
		// Begins as the opposite of the expected answer, so a value left unwritten would show.
		bool result = !c.agree;
		ASSERT_EQ(reply.FindBool("result", &result), B_OK);
		EXPECT_EQ(result, c.agree);
		if (c.agree) {
			EXPECT_TRUE(eventually([&] { return deleted.load(); }));
		} else {
			EXPECT_TRUE(messenger.IsValid());
			// A looper that refused to quit is still running, and LockTarget() takes the lock that
			// Quit() needs.
			ASSERT_TRUE(messenger.LockTarget());
			looper->Quit();
			EXPECT_TRUE(deleted.load());
		}
	}
}

TEST(Messenger, SynchronousRepliesAndTheirFailures)
{
	RecordingLooper* looper = new RecordingLooper;
	looper->Run();
	BMessenger messenger(looper);

	BMessage echo('ECHO');
	echo.AddInt32("value", 41);
	BMessage reply;
	ASSERT_EQ(messenger.SendMessage(&echo, &reply), B_OK);
	EXPECT_EQ(reply.what, uint32('RPLY'));
	EXPECT_TRUE(reply.IsReply());
	int32 value = 0;
	reply.FindInt32("value", &value);
	EXPECT_EQ(value, 42);

	// Handled without a reply: the sender is told so rather than left.
	ASSERT_EQ(messenger.SendMessage('NONE', &reply), B_OK);
	EXPECT_EQ(reply.what, uint32(B_NO_REPLY));

	// A detached message answers when it is deleted, not before.
	std::atomic<bool> answered{false};
	std::thread waiter([&] {
		BMessage keptReply;
		EXPECT_EQ(messenger.SendMessage('KEEP', &keptReply), B_OK);
		EXPECT_EQ(keptReply.what, uint32(B_NO_REPLY));
		answered = true;
	});
	// The three are 'ECHO', 'NONE' and 'KEEP'. As recording comes last, the third entry means the
	// message is already detached and the waiter must still be blocked.
	ASSERT_TRUE(eventually([&] { return looper->Count() == 3; }));
	EXPECT_FALSE(answered.load());
	messenger.SendMessage('FREE');
	waiter.join();
	EXPECT_TRUE(answered.load());

	// From the looper's own thread a synchronous send could never be
	// answered; while holding the target's lock, neither.
	messenger.SendMessage('SELF');
	// 'FREE' and 'SELF' make five; the refused 'ECHO' that the looper sent to itself adds nothing.
	ASSERT_TRUE(eventually([&] { return looper->Count() == 5; }));
	EXPECT_EQ(looper->fSelfSend.load(), B_MESSAGE_TO_SELF);
	ASSERT_TRUE(looper->Lock());
	EXPECT_EQ(messenger.SendMessage('ECHO', &reply), B_WOULD_BLOCK);
	looper->Unlock();

	// Replies to a message posted with a reply-to handler reach it.
	RecordingLooper* other = new RecordingLooper;
	other->Run();
	ASSERT_EQ(looper->PostMessage(&echo, looper, other), B_OK);
	ASSERT_TRUE(eventually([&] { return other->Count() == 1; }));
	EXPECT_EQ(other->Received()[0].what, uint32('RPLY'));
	EXPECT_EQ(other->fReplies, 1);

	// The reply to a synchronous send can be answered in turn, at the
	// address that the replier gave.
	ASSERT_TRUE(looper->Lock());
	looper->fAnswerTo = BMessenger(other);
	looper->Unlock();
	ASSERT_EQ(messenger.SendMessage(&echo, &reply), B_OK);
	EXPECT_EQ(reply.SendReply('THNX'), B_OK);
	ASSERT_TRUE(eventually([&] { return other->Count() == 2; }));
	EXPECT_EQ(other->Received()[1].what, uint32('THNX'));

	looper->Lock();
	looper->Quit();
	// The messenger outlives its target and must report the missing port, not wait for a reply.
	EXPECT_EQ(messenger.SendMessage(&echo, &reply), B_BAD_PORT_ID);
	other->Lock();
	other->Quit();
}

TEST(Messenger, ALooperThatQuitsWhileOthersSendFailsThemCleanly)
{
	std::atomic<bool> deleted{false};
	RecordingLooper* looper = new RecordingLooper(&deleted);
	looper->Run();
	BMessenger messenger(looper);

	std::atomic<bool> stop{false};
	std::atomic<int> failures{0};
	std::vector<std::thread> senders;
	for (int s = 0; s < 3; s++) {
		senders.emplace_back([&, s] {
			while (!stop) {
				status_t status;
				// One sender waits for replies and the other two flood the queue, so the quit
				// meets both kinds of send in progress.
				if (s == 0) {
					BMessage reply;
					status = messenger.SendMessage('ECHO', &reply);
					if (status == B_OK) {
						// A request caught in the queue by the quit is released with B_NO_REPLY
						// instead of an echo.
						EXPECT_TRUE(reply.what == 'RPLY' || reply.what == B_NO_REPLY);
					}
				} else {
					status = messenger.SendMessage('SPAM');
				}
				if (status != B_OK) {
					EXPECT_EQ(status, B_BAD_PORT_ID);
					failures++;
				}
			}
		});
	}
	// Last use of the raw pointer; after the quit request, only the messenger and the flag are
	// consulted.
	ASSERT_TRUE(eventually([&] { return looper->Count() > 500; }));
	messenger.SendMessage(B_QUIT_REQUESTED);
	ASSERT_TRUE(eventually([&] { return deleted.load(); }));
	// The total is shared by the senders, so a single one may supply all three failures.
	ASSERT_TRUE(eventually([&] { return failures.load() >= 3; }));
	stop = true;
	for (std::thread& sender : senders)
		sender.join();
	// The derived destructor runs first; the looper's own part follows.
	EXPECT_TRUE(eventually([&] { return !messenger.IsValid(); }));
}

TEST(Messenger, AWaiterForTheLockOfALooperThatQuitsGivesUp)
{
	std::atomic<bool> deleted{false};
	RecordingLooper* looper = new RecordingLooper(&deleted);
	looper->Run();
	BMessenger messenger(looper);
	ASSERT_TRUE(looper->Lock());
	// -1 means the waiter has stored nothing, 1 that it got the lock, 0 that it was turned away.
	std::atomic<int> result{-1};
	std::thread waiter([&] { result = messenger.LockTarget() ? 1 : 0; });
	// Checked without returning: the looper must be let go either way.
	EXPECT_TRUE(eventually([&] { return looper->CountLockRequests() == 2; }));
	looper->Quit();
	waiter.join();
	EXPECT_TRUE(deleted.load());
	EXPECT_EQ(result.load(), 0);
}

TEST(Handler, MessagesToAHandlerThatLeftItsLooperAreDropped)
{
	RecordingLooper* looper = new RecordingLooper;
	CountingHandler* handler = new CountingHandler;
	looper->AddHandler(handler);
	EXPECT_EQ(handler->Looper(), looper);
	EXPECT_EQ(handler->NextHandler(), looper);
	// The looper is a handler in its own list, hence 2 with a single handler added.
	EXPECT_EQ(looper->CountHandlers(), 2);
	looper->Run();

	BMessenger messenger(handler);
	ASSERT_TRUE(messenger.IsValid());
	BLooper* targetLooper = nullptr;
	EXPECT_EQ(messenger.Target(&targetLooper), handler);
	EXPECT_EQ(targetLooper, looper);
	ASSERT_EQ(messenger.SendMessage('CNT '), B_OK);
	ASSERT_TRUE(eventually([&] { return handler->fCount == 1; }));

	// Not understood by the handler: it goes up to the looper.
	ASSERT_EQ(messenger.SendMessage('UPUP'), B_OK);
	ASSERT_TRUE(eventually([&] { return looper->Count() == 1; }));

	// Queued while the handler leaves: dropped, never dispatched to it.
	ASSERT_TRUE(looper->Lock());
	// Both results are stored and asserted after Unlock(), because an assertion that returned here
	// would leave the looper locked. Holding the lock until the handler is removed also guarantees
	// that neither message was dispatched first.
	status_t sent = messenger.SendMessage('CNT ');
	status_t posted = looper->PostMessage('CNT ', handler);
	EXPECT_TRUE(looper->RemoveHandler(handler));
	looper->Unlock();
	ASSERT_EQ(sent, B_OK);
	ASSERT_EQ(posted, B_OK);
	BMessage reply;
	// This request queues behind the two 'CNT ' messages, so its reply proves that they have been
	// dealt with and the count can be checked without polling.
	ASSERT_EQ(BMessenger(looper).SendMessage('WHO?', &reply), B_OK);
	EXPECT_EQ(handler->fCount, 1);
	EXPECT_FALSE(messenger.IsValid());
	EXPECT_EQ(looper->PostMessage('CNT ', handler), B_MISMATCHED_VALUES);

	status_t status;
	BMessenger orphan(handler, nullptr, &status);
	EXPECT_EQ(status, B_BAD_HANDLER);
	BMessenger(static_cast<BHandler*>(nullptr), nullptr, &status);
	EXPECT_EQ(status, B_BAD_VALUE);
	// Removal gave the handler back to the test, so the looper's Quit() will not delete it.
	delete handler;

	looper->Lock();
	looper->Quit();
}

TEST(Handler, NotUnderstoodWhenTheSenderWaits)
{
	BLooper* looper = new BLooper("plain");
	CountingHandler* handler = new CountingHandler;
	looper->AddHandler(handler);
	looper->SetPreferredHandler(handler);
	looper->Run();
	BMessage reply;
	ASSERT_EQ(BMessenger(handler).SendMessage('WHAT', &reply), B_OK);
	EXPECT_EQ(reply.what, uint32(B_MESSAGE_NOT_UNDERSTOOD));
	// A messenger to the looper alone reaches its preferred handler.
	ASSERT_EQ(BMessenger(nullptr, looper).SendMessage('CNT '), B_OK);
	ASSERT_EQ(looper->PostMessage('CNT ', nullptr), B_OK);
	// Counts the two 'CNT ' messages; 'WHAT' went to BHandler and left the counter alone.
	ASSERT_TRUE(eventually([&] { return handler->fCount == 2; }));
	looper->Lock();
	looper->RemoveHandler(handler);
	delete handler;
	looper->Quit();
}

TEST(LooperList, WaitForIdleCoversQueuedAndRunningWork)
{
	// Each 'SLOW' is passed to fPeer after the work is done. The second looper has no valid peer,
	// so the chain ends there: 20 posts cause 20 runs in each looper.
	class SlowLooper : public BLooper {
	public:
		void MessageReceived(BMessage* message) override
		{
			if (message->what == 'SLOW') {
				snooze(2000);
				fDone++;
				if (fPeer.IsValid())
					fPeer.SendMessage('SLOW');
			}
		}
		std::atomic<int> fDone{0};
		BMessenger fPeer;
	};
	SlowLooper* first = new SlowLooper;
	SlowLooper* second = new SlowLooper;
	first->fPeer = BMessenger(second);
	first->Run();
	second->Run();
	for (int i = 0; i < 20; i++)
		first->PostMessage('SLOW');
	// Idle only once the first looper and the posts it made are all done.
	ASSERT_TRUE(BPrivate::LooperList::WaitForIdle(20000000));
	// Checked without polling on purpose: if WaitForIdle() returned too early, a count would still
	// be below 20.
	EXPECT_EQ(first->fDone, 20);
	EXPECT_EQ(second->fDone, 20);
	EXPECT_TRUE(BPrivate::LooperList::IsIdle());
	EXPECT_GE(BPrivate::LooperList::CountLoopers(), 2);
	first->Lock();
	first->Quit();
	second->Lock();
	second->Quit();
}

TEST(Semaphores, CountTimeOutAndDeletion)
{
	sem_id sem = create_sem(0, "test");
	ASSERT_GT(sem, 0);
	// A zero timeout means "do not wait" and has its own status, distinct from a wait that ran
	// out.
	EXPECT_EQ(acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 0), B_WOULD_BLOCK);
	EXPECT_EQ(acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 1000), B_TIMED_OUT);
	std::thread releaser([&] { EXPECT_EQ(release_sem_etc(sem, 2, 0), B_OK); });
	EXPECT_EQ(acquire_sem(sem), B_OK);
	releaser.join();
	int32 count = -1;
	EXPECT_EQ(get_sem_count(sem, &count), B_OK);
	// Two were released and one acquired. The next acquire brings the count to 0, so the waiter
	// below has to block.
	EXPECT_EQ(count, 1);
	EXPECT_EQ(acquire_sem(sem), B_OK);

	std::atomic<status_t> waited{B_OK};
	std::thread waiter([&] { waited = acquire_sem(sem); });
	// Give the waiter a chance to block; deletion must wake it either way.
	std::this_thread::sleep_for(std::chrono::milliseconds(10));
	EXPECT_EQ(delete_sem(sem), B_OK);
	waiter.join();
	EXPECT_EQ(waited.load(), B_BAD_SEM_ID);
	EXPECT_EQ(release_sem(sem), B_BAD_SEM_ID);
	EXPECT_EQ(delete_sem(sem), B_BAD_SEM_ID);
}

TEST(Threads, SpawnResumeAndWaitGiveTheResult)
{
	std::atomic<int> ran{0};
	thread_id thread = spawn_thread([](void* data) -> status_t {
		static_cast<std::atomic<int>*>(data)->fetch_add(1);
		return 42;
	}, "worker", B_NORMAL_PRIORITY, &ran);
	ASSERT_GT(thread, 0);
	EXPECT_NE(thread, find_thread(nullptr));
	EXPECT_EQ(find_thread("worker"), thread);
	// A spawned thread stays suspended until resume_thread(), so reading 0 here is no race.
	EXPECT_EQ(ran, 0);
	EXPECT_EQ(resume_thread(thread), B_OK);
	status_t result = 0;
	EXPECT_EQ(wait_for_thread(thread, &result), B_OK);
	EXPECT_EQ(result, 42);
	EXPECT_EQ(ran, 1);
	// The result can be collected once; afterwards the id is no longer known.
	EXPECT_EQ(wait_for_thread(thread, &result), B_BAD_THREAD_ID);
	// POSIX kill() takes 0 as the caller's process group and -1 as every process it may signal, so
	// these ids must be refused.
	EXPECT_EQ(kill_team(0), B_BAD_TEAM_ID);
	EXPECT_EQ(kill_team(-1), B_BAD_TEAM_ID);
}
