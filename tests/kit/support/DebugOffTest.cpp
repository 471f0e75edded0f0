// <Debug.h> with DEBUG 0, as a release build includes it: every macro is
// nothing, its arguments are never evaluated and nothing is printed.

#define DEBUG 0
#include <Debug.h>

#include <gtest/gtest.h>

#include <string>

TEST(DebugOff, EveryMacroIsNothingAndItsArgumentsAreNotEvaluated)
{
	int evaluated = 0;
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	PRINT(("%d\n", ++evaluated));
	SERIAL_PRINT(("%d\n", ++evaluated));
	PRINT_OBJECT(evaluated);
	TRACE();
	SERIAL_TRACE();
	ASSERT(++evaluated == 100);
	ASSERT_WITH_MESSAGE(++evaluated == 100, "mai");
	DEBUGGER("mai");
	TRESPASS();
	SET_DEBUG_ENABLED(false);
	DEBUG_ONLY(++evaluated);
	std::string error = testing::internal::GetCapturedStderr();
	std::string output = testing::internal::GetCapturedStdout();

	EXPECT_EQ(evaluated, 0);
	EXPECT_EQ(output, "");
	EXPECT_EQ(error, "");
	// The switch was not touched, and reads as off where DEBUG is.
	EXPECT_TRUE(_debugFlag());
	EXPECT_FALSE(IS_DEBUG_ENABLED());
}
