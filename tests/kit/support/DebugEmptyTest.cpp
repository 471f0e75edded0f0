// <Debug.h> after a bare `#define DEBUG`, which R5 programs wrote too:
// that counts as DEBUG set.

#define DEBUG
#include <Debug.h>

#include <gtest/gtest.h>

#include <string>

TEST(DebugDefinedEmpty, CountsAsSet)
{
	testing::internal::CaptureStdout();
	PRINT(("acceso\n"));
	std::string output = testing::internal::GetCapturedStdout();
	EXPECT_NE(output.find("] acceso\n"), std::string::npos) << output;
	EXPECT_TRUE(IS_DEBUG_ENABLED());
}
