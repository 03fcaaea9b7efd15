// The fatal-error paths end the process with their fixed texts.
#include "qstl/fatal.h"

#include <gtest/gtest.h>

namespace {

// Runs each fatal call in a death-test child process and matches what it writes to stderr. Panics
// and assertions are checked by their text, while net failures must also exit with code 2.
TEST(FatalDeathTest, PanicPrintsFileLineAndMessageThenAborts) {
  EXPECT_DEATH(OSPanic("card.cpp", 42, "bad block %d", 7), "^OSPanic: card\\.cpp:42: bad block 7\n");
}

TEST(FatalDeathTest, AssertionPrintsTheExpressionThenAborts) {
  EXPECT_DEATH(qstl::assertion_failed("heap.cpp", 9, "size > 0"),
               "^heap\\.cpp:9: assertion failed: size > 0$");
  int zero = 0;
  // The macro reports the condition as it is written in the source.
  EXPECT_DEATH(QSTL_ASSERT(zero == 1), "assertion failed: zero == 1");
}

TEST(FatalDeathTest, NetFailuresExitWithCodeTwo) {
  EXPECT_EXIT(qstl::net::fail("bad replay header"), testing::ExitedWithCode(2),
              "^qstl: net: bad replay header; exiting 2\n$");
  EXPECT_EXIT(qstl::net::fail_with("--join", "code missing"), testing::ExitedWithCode(2),
              "^qstl: net: --join: code missing\n$");
}

}  // namespace
