// <Debug.h> with DEBUG set, as a program that debugs includes it. The
// files beside this one include it with DEBUG 0 and with DEBUG defined
// empty; the three share the run-time switch.

#define DEBUG 1
#include <Debug.h>

#include <Message.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

// What a team's thread puts before each PRINT.
std::string
PrefixOf(const char* thread)
{
	return std::string("[") + program_invocation_short_name + " "
		+ std::to_string(current_team()) + ": " + thread + "] ";
}

std::string
MainThreadName()
{
	thread_info info;
	EXPECT_EQ(get_thread_info(find_thread(nullptr), &info), B_OK);
	return info.name;
}

status_t
PrintFromWorker(void* data)
{
	int* evaluated = static_cast<int*>(data);
	PRINT(("valore %d di %s\n", ++*evaluated, "lettore"));
	return B_OK;
}

// Leaves the switch on for the next test, whatever this one did.
class DebugOn : public ::testing::Test {
protected:
	void TearDown() override { _setDebugFlag(true); }
};

}  // namespace

TEST_F(DebugOn, PrintWritesEachCallAfterTheTeamAndTheCallingThreadsName)
{
	int evaluated = 0;
	testing::internal::CaptureStdout();
	PRINT(("conteggio %d, %s\n", ++evaluated, "fatto"));
	thread_id worker = spawn_thread(PrintFromWorker, "lettore", B_NORMAL_PRIORITY, &evaluated);
	ASSERT_GT(worker, 0);
	ASSERT_EQ(resume_thread(worker), B_OK);
	status_t result;
	ASSERT_EQ(wait_for_thread(worker, &result), B_OK);
	TRACE();
	const int traceLine = __LINE__ - 1;
	std::string output = testing::internal::GetCapturedStdout();

	EXPECT_EQ(evaluated, 2);
	std::string main = PrefixOf(MainThreadName().c_str());
	EXPECT_EQ(output, main + "conteggio 1, fatto\n" + PrefixOf("lettore") + "valore 2 di lettore\n"
		+ main + __FILE__ + ":" + std::to_string(traceLine) + "\n");
}

TEST_F(DebugOn, SerialPrintGoesToStandardErrorAndPrintObjectNamesTheObject)
{
	testing::internal::CaptureStderr();
	SERIAL_PRINT(("porta %s\n", "seriale"));
	std::string error = testing::internal::GetCapturedStderr();
	EXPECT_EQ(error, PrefixOf(MainThreadName().c_str()) + "porta seriale\n");

	BMessage message('ABCD');
	testing::internal::CaptureStdout();
	PRINT_OBJECT(message);
	std::string output = testing::internal::GetCapturedStdout();
	EXPECT_EQ(output.rfind(PrefixOf(MainThreadName().c_str()) + "message\t", 0), 0u) << output;
	EXPECT_NE(output.find("ABCD"), std::string::npos) << output;
}

TEST_F(DebugOn, TheSwitchSilencesPrintAndAssertButNotTheCompiledCode)
{
	EXPECT_TRUE(IS_DEBUG_ENABLED());
	EXPECT_TRUE(SET_DEBUG_ENABLED(false));
	EXPECT_FALSE(IS_DEBUG_ENABLED());

	int evaluated = 0;
	testing::internal::CaptureStdout();
	PRINT(("%d\n", ++evaluated));
	ASSERT(++evaluated == 0);
	DEBUGGER("spento");
	TRESPASS();
	std::string output = testing::internal::GetCapturedStdout();
	EXPECT_EQ(output, "");
	// The arguments still run: only the output and the stop are switched off.
	EXPECT_EQ(evaluated, 2);

	// _xdebugPrintf prints whatever the switch says.
	testing::internal::CaptureStdout();
	_xdebugPrintf("sempre\n");
	EXPECT_EQ(testing::internal::GetCapturedStdout(), PrefixOf(MainThreadName().c_str()) + "sempre\n");

	SET_DEBUG_ENABLED(true);
	EXPECT_TRUE(IS_DEBUG_ENABLED());
}

TEST_F(DebugOn, AFailedAssertStopsInTheDebuggerNamingFileLineAndExpression)
{
	int evaluated = 0;
	ASSERT(++evaluated == 1);
	DEBUG_ONLY(evaluated += 10);
	EXPECT_EQ(evaluated, 11);

	GTEST_FLAG_SET(death_test_style, "threadsafe");
	const int line = __LINE__ + 1;
	EXPECT_DEATH(ASSERT(evaluated == 3), "debugger: ASSERT non verificato: .*DebugTest\\.cpp, riga "
		+ std::to_string(line) + ": evaluated == 3");
	EXPECT_DEATH(ASSERT_WITH_MESSAGE(evaluated < 0, "conto negativo"), "riga [0-9]+: conto negativo");
	EXPECT_DEATH(DEBUGGER("fermo qui"), "debugger: fermo qui");
	EXPECT_DEATH(TRESPASS(), "debugger: non si dovrebbe arrivare qui");
}
