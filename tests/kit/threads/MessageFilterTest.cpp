// Message filters as R5 documented them, on a running looper: a filter
// that skips a message keeps it from every handler, one that dispatches
// lets it through; the looper's common filters run before the handler's,
// each list in its order; a filter may send a message to another handler,
// whose filters then run too. Filters belong to the list that holds them,
// which changes only under the looper's lock.

#include <Handler.h>
#include <List.h>
#include <Looper.h>
#include <Message.h>
#include <MessageFilter.h>
#include <Messenger.h>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

// What filters and handlers saw, in order, from the looper's thread.
class Log {
public:
	void Add(const std::string& line)
	{
		std::lock_guard<std::mutex> guard(fLock);
		fLines.push_back(line);
	}
	std::vector<std::string> Take()
	{
		std::lock_guard<std::mutex> guard(fLock);
		std::vector<std::string> lines;
		lines.swap(fLines);
		return lines;
	}

private:
	std::mutex fLock;
	std::vector<std::string> fLines;
};

std::string
Code(uint32 what)
{
	return {char(what >> 24), char(what >> 16), char(what >> 8), char(what)};
}

std::string
NameOf(const BHandler* handler)
{
	return handler != nullptr && handler->Name() != nullptr ? handler->Name() : "NULL";
}

class RecordingHandler : public BHandler {
public:
	RecordingHandler(const char* name, Log* log) : BHandler(name), fLog(log) {}
	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'SYNC') {
			message->SendReply('DONE');
			return;
		}
		fLog->Add(std::string(Name()) + " " + Code(message->what));
	}

private:
	Log* fLog;
};

// Notes each message it is shown with the handler it is going to, then
// gives its answer, sending the message to `redirect` when there is one.
class RecordingFilter : public BMessageFilter {
public:
	RecordingFilter(const char* name, Log* log, uint32 what, filter_result answer,
		BHandler* redirect = nullptr, int* deleted = nullptr)
		:
		BMessageFilter(what),
		fName(name), fLog(log), fAnswer(answer), fRedirect(redirect), fDeleted(deleted)
	{
	}
	RecordingFilter(const char* name, Log* log, message_delivery delivery, message_source source,
		int* deleted = nullptr)
		:
		BMessageFilter(delivery, source),
		fName(name), fLog(log), fAnswer(B_DISPATCH_MESSAGE), fDeleted(deleted)
	{
	}
	~RecordingFilter() override
	{
		if (fDeleted != nullptr)
			(*fDeleted)++;
	}

	filter_result Filter(BMessage* message, BHandler** target) override
	{
		if (message->what == 'SYNC')
			return B_DISPATCH_MESSAGE;
		fLog->Add(fName + " " + Code(message->what) + " for " + NameOf(*target)
			+ (Looper() != nullptr && Looper()->IsLocked() ? " locked" : " unlocked"));
		if (fRedirect != nullptr)
			*target = fRedirect;
		return fAnswer;
	}

private:
	std::string fName;
	Log* fLog;
	filter_result fAnswer;
	BHandler* fRedirect = nullptr;
	int* fDeleted;
};

Log* sHookLog = nullptr;

filter_result
SkipByHook(BMessage* message, BHandler** target, BMessageFilter* filter)
{
	sHookLog->Add("hook " + Code(message->what) + " for " + NameOf(*target)
		+ (filter->Looper() != nullptr ? " in " + NameOf(filter->Looper()) : ""));
	return B_SKIP_MESSAGE;
}

class MessageFilterTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		sHookLog = &fLog;
		fLooper = new BLooper("filtri");
		fFirst = new RecordingHandler("primo", &fLog);
		fSecond = new RecordingHandler("secondo", &fLog);
		fSync = new RecordingHandler("sync", &fLog);
		fLooper->AddHandler(fFirst);
		fLooper->AddHandler(fSecond);
		fLooper->AddHandler(fSync);
	}

	void TearDown() override
	{
		if (fLooper->Lock()) {
			fLooper->RemoveHandler(fFirst);
			fLooper->RemoveHandler(fSecond);
			fLooper->RemoveHandler(fSync);
			fLooper->Quit();
		}
		delete fFirst;
		delete fSecond;
		delete fSync;
		sHookLog = nullptr;
	}

	// Runs the looper, posts each message to the handler and waits until
	// the looper has dispatched them all (a handler without filters
	// answers last).
	void Post(BHandler* handler, const std::vector<uint32>& commands)
	{
		if (fLooper->Thread() < 0)
			fLooper->Run();
		BMessenger messenger(handler);
		for (uint32 what : commands)
			ASSERT_EQ(messenger.SendMessage(what), B_OK);
		BMessage reply;
		ASSERT_EQ(BMessenger(fSync).SendMessage('SYNC', &reply), B_OK);
		ASSERT_EQ(reply.what, uint32('DONE'));
	}

	Log fLog;
	BLooper* fLooper = nullptr;
	RecordingHandler* fFirst = nullptr;
	RecordingHandler* fSecond = nullptr;
	RecordingHandler* fSync = nullptr;
};

}  // namespace

TEST_F(MessageFilterTest, ASkippedMessageReachesNoHandlerAndADispatchedOneDoes)
{
	fFirst->AddFilter(new RecordingFilter("salta", &fLog, 'SKIP', B_SKIP_MESSAGE));
	fFirst->AddFilter(new RecordingFilter("passa", &fLog, 'PASS', B_DISPATCH_MESSAGE));
	fFirst->AddFilter(new BMessageFilter('HOOK', SkipByHook));
	// The hook decides for a filter that has one, not Filter().
	fFirst->AddFilter(new RecordingFilter("mai", &fLog, 'NONE', B_DISPATCH_MESSAGE));
	Post(fFirst, {'SKIP', 'PASS', 'HOOK', 'OTHR'});

	EXPECT_EQ(fLog.Take(), (std::vector<std::string>{
		"salta SKIP for primo locked",
		"passa PASS for primo locked", "primo PASS",
		"hook HOOK for primo in filtri",
		"primo OTHR"}));

	// A sender waiting on a skipped message is answered, not left waiting.
	BMessage reply;
	ASSERT_EQ(BMessenger(fFirst).SendMessage('SKIP', &reply), B_OK);
	EXPECT_EQ(reply.what, uint32(B_NO_REPLY));
	// The other handler's messages pass by the first one's filters.
	fLog.Take();
	Post(fSecond, {'SKIP'});
	EXPECT_EQ(fLog.Take(), (std::vector<std::string>{"secondo SKIP"}));
}

TEST_F(MessageFilterTest, CommonFiltersRunFirstAndARedirectRunsTheNewHandlersFilters)
{
	fLooper->AddCommonFilter(new RecordingFilter("comune 1", &fLog, 'MOVE', B_DISPATCH_MESSAGE));
	fLooper->AddCommonFilter(new RecordingFilter("comune 2", &fLog, 'MOVE', B_DISPATCH_MESSAGE));
	fFirst->AddFilter(new RecordingFilter("del primo", &fLog, 'MOVE', B_DISPATCH_MESSAGE, fSecond));
	fSecond->AddFilter(new RecordingFilter("del secondo", &fLog, 'MOVE', B_DISPATCH_MESSAGE));
	// A common filter that skips keeps a message even from the looper.
	fLooper->AddCommonFilter(new RecordingFilter("blocca", &fLog, 'STOP', B_SKIP_MESSAGE));
	fLooper->AddFilter(new RecordingFilter("del looper", &fLog, 'STOP', B_DISPATCH_MESSAGE));
	Post(fFirst, {'MOVE', 'STOP'});
	Post(fLooper, {'STOP'});

	EXPECT_EQ(fLog.Take(), (std::vector<std::string>{
		"comune 1 MOVE for primo locked", "comune 2 MOVE for primo locked",
		"del primo MOVE for primo locked", "del secondo MOVE for secondo locked",
		"secondo MOVE",
		"blocca STOP for primo locked",
		"blocca STOP for filtri locked"}));
}

TEST_F(MessageFilterTest, ARedirectOutOfTheLooperDropsTheMessageAndTwoThatPingPongEnd)
{
	BLooper* other = new BLooper("altro");
	BHandler* stranger = new RecordingHandler("estraneo", &fLog);
	other->AddHandler(stranger);
	fFirst->AddFilter(new RecordingFilter("fuori", &fLog, 'AWAY', B_DISPATCH_MESSAGE, stranger));
	fFirst->AddFilter(new RecordingFilter("nessuno", &fLog, 'NULL', B_DISPATCH_MESSAGE));
	fFirst->AddFilter(new RecordingFilter("al secondo", &fLog, 'PING', B_DISPATCH_MESSAGE, fSecond));
	fSecond->AddFilter(new RecordingFilter("al primo", &fLog, 'PING', B_DISPATCH_MESSAGE, fFirst));
	Post(fFirst, {'AWAY', 'PING', 'NULL'});

	EXPECT_EQ(fLog.Take(), (std::vector<std::string>{
		"fuori AWAY for primo locked",
		"al secondo PING for primo locked", "al primo PING for secondo locked", "primo PING",
		"nessuno NULL for primo locked", "primo NULL"}));
	other->RemoveHandler(stranger);
	delete stranger;
	other->Quit();
}

TEST_F(MessageFilterTest, AFilterSeesOnlyTheMessagesOfItsCriteria)
{
	struct Case {
		const char* name;
		BMessageFilter* filter;
		uint32 command;
		bool any;
		message_delivery delivery;
		message_source source;
		bool seesA, seesB;
	};
	// Posted messages are programmed deliveries from this team.
	std::vector<Case> cases = {
		{"AAAA", new RecordingFilter("AAAA", &fLog, 'AAAA', B_DISPATCH_MESSAGE), 'AAAA', false,
			B_ANY_DELIVERY, B_ANY_SOURCE, true, false},
		{"tutti", new RecordingFilter("tutti", &fLog, B_ANY_DELIVERY, B_ANY_SOURCE), 0, true,
			B_ANY_DELIVERY, B_ANY_SOURCE, true, true},
		{"locali", new RecordingFilter("locali", &fLog, B_PROGRAMMED_DELIVERY, B_LOCAL_SOURCE),
			0, true, B_PROGRAMMED_DELIVERY, B_LOCAL_SOURCE, true, true},
		{"lasciati", new RecordingFilter("lasciati", &fLog, B_DROPPED_DELIVERY, B_ANY_SOURCE),
			0, true, B_DROPPED_DELIVERY, B_ANY_SOURCE, false, false},
		{"remoti", new RecordingFilter("remoti", &fLog, B_ANY_DELIVERY, B_REMOTE_SOURCE), 0, true,
			B_ANY_DELIVERY, B_REMOTE_SOURCE, false, false},
	};
	for (Case& c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(c.filter->Command(), c.command);
		EXPECT_EQ(c.filter->FiltersAnyCommand(), c.any);
		EXPECT_EQ(c.filter->MessageDelivery(), c.delivery);
		EXPECT_EQ(c.filter->MessageSource(), c.source);
		EXPECT_EQ(c.filter->Looper(), nullptr);
		ASSERT_TRUE(fLooper->Lock());
		fFirst->AddFilter(c.filter);
		fLooper->Unlock();
		EXPECT_EQ(c.filter->Looper(), fLooper);
		Post(fFirst, {'AAAA', 'BBBB'});
		std::vector<std::string> expected;
		if (c.seesA)
			expected.push_back(std::string(c.name) + " AAAA for primo locked");
		expected.push_back("primo AAAA");
		if (c.seesB)
			expected.push_back(std::string(c.name) + " BBBB for primo locked");
		expected.push_back("primo BBBB");
		EXPECT_EQ(fLog.Take(), expected);
		ASSERT_TRUE(fLooper->Lock());
		EXPECT_TRUE(fFirst->RemoveFilter(c.filter));
		fLooper->Unlock();
		EXPECT_EQ(c.filter->Looper(), nullptr);
		delete c.filter;
	}

	// A copy has the criteria and the function, not the list.
	BMessageFilter original(B_DROPPED_DELIVERY, B_REMOTE_SOURCE, 'CCCC', SkipByHook);
	ASSERT_TRUE(fLooper->Lock());
	fLooper->AddCommonFilter(&original);
	BMessageFilter copy(&original);
	EXPECT_TRUE(fLooper->RemoveCommonFilter(&original));
	fLooper->Unlock();
	EXPECT_EQ(copy.Command(), uint32('CCCC'));
	EXPECT_FALSE(copy.FiltersAnyCommand());
	EXPECT_EQ(copy.MessageDelivery(), B_DROPPED_DELIVERY);
	EXPECT_EQ(copy.MessageSource(), B_REMOTE_SOURCE);
	EXPECT_EQ(copy.Looper(), nullptr);
}

TEST_F(MessageFilterTest, TheListsOwnTheirFiltersAndChangeOnlyUnderTheLock)
{
	int deleted = 0;
	auto filter = [&](const char* name) {
		return new RecordingFilter(name, &fLog, 'XXXX', B_DISPATCH_MESSAGE, nullptr, &deleted);
	};
	RecordingFilter* kept = filter("tenuto");
	RecordingFilter* dropped = filter("lasciato");
	fFirst->AddFilter(kept);
	fFirst->AddFilter(dropped);
	// A filter in one list is refused by another, and stays where it is.
	fSecond->AddFilter(kept);
	fLooper->AddCommonFilter(kept);
	EXPECT_EQ(fSecond->FilterList(), nullptr);
	EXPECT_EQ(fLooper->CommonFilterList(), nullptr);
	ASSERT_NE(fFirst->FilterList(), nullptr);
	EXPECT_EQ(fFirst->FilterList()->CountItems(), 2);

	// The new list's filters replace the old ones, which are deleted
	// unless the new list keeps them; the BList stays the caller's.
	RecordingFilter* added = filter("aggiunto");
	BList replacement;
	replacement.AddItem(added);
	replacement.AddItem(kept);
	fFirst->SetFilterList(&replacement);
	EXPECT_EQ(deleted, 1);
	ASSERT_NE(fFirst->FilterList(), &replacement);
	EXPECT_EQ(fFirst->FilterList()->CountItems(), 2);
	EXPECT_EQ(fFirst->FilterList()->ItemAt(0), added);
	EXPECT_EQ(fFirst->FilterList()->ItemAt(1), kept);

	// A filter deleted while in a list takes itself out of it.
	delete added;
	EXPECT_EQ(deleted, 2);
	EXPECT_EQ(fFirst->FilterList()->CountItems(), 1);

	// Once the looper runs, only its lock holder changes the lists.
	Post(fFirst, {});
	RecordingFilter* late = filter("tardi");
	fFirst->AddFilter(late);
	fLooper->AddCommonFilter(late);
	EXPECT_FALSE(fFirst->RemoveFilter(kept));
	EXPECT_EQ(fFirst->FilterList()->CountItems(), 1);
	EXPECT_EQ(late->Looper(), nullptr);
	ASSERT_TRUE(fLooper->Lock());
	fLooper->AddCommonFilter(late);
	fLooper->Unlock();
	EXPECT_EQ(late->Looper(), fLooper);
	ASSERT_NE(fLooper->CommonFilterList(), nullptr);

	// The handler and the looper delete their filters with themselves.
	ASSERT_TRUE(fLooper->Lock());
	fLooper->RemoveHandler(fFirst);
	fLooper->Unlock();
	EXPECT_EQ(kept->Looper(), nullptr);
	delete fFirst;
	fFirst = nullptr;
	EXPECT_EQ(deleted, 3);
	ASSERT_TRUE(fLooper->Lock());
	fLooper->RemoveHandler(fSecond);
	fLooper->RemoveHandler(fSync);
	fLooper->Quit();
	EXPECT_EQ(deleted, 4);
	fLooper = new BLooper("vuoto");
}
