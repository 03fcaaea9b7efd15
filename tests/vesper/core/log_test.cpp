// The runtime log: threshold, callback and standard-error sinks, fatal.
#include "vesper/log.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vesper {
namespace {

// Holds copies of the text, so a test can look at a line after the callback has returned.
struct Captured {
  int32_t level;
  std::string module;
  std::string message;
  uint32_t length;
  bool terminated;
};
// The callback has no argument for user data, so it finds the current test's list through this
// pointer.
std::vector<Captured>* g_captured = nullptr;

// Reads one byte past the given length to see the terminator, and builds a string from module, so
// module must not be null here.
void capture(int32_t level, const char* module, const char* message, uint32_t length) {
  g_captured->push_back({level, module, std::string(message, length), length,
                         message[length] == '\0'});
}

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_level_ = log_level();
    g_captured = &lines_;
  }
  void TearDown() override {
    // The callback is removed before g_captured is cleared; a line logged in between would
    // otherwise go through a null pointer.
    set_log_callback(nullptr);
    set_log_level(saved_level_);
    g_captured = nullptr;
  }
  std::vector<Captured> lines_;
  int32_t saved_level_ = 0;
};

constexpr Module kVesper{"vesper"};

// Counts how often it is formatted, to show that dropped lines format nothing.
struct Counted {
  // Points to a counter in the test, since the formatter gets the object as const and could not
  // change a plain member.
  int* count;
};

}  // namespace
}  // namespace vesper

// A specialization of a fmt template cannot stand inside namespace vesper, so both namespaces are
// closed before it and opened again after it.
template <>
struct fmt::formatter<vesper::Counted> : fmt::formatter<int> {
  auto format(const vesper::Counted& c, fmt::format_context& ctx) const {
    ++*c.count;
    return fmt::formatter<int>::format(*c.count, ctx);
  }
};

namespace vesper {
namespace {

TEST_F(LogTest, LinesBelowTheThresholdAreDroppedUnformatted) {
  set_log_callback(capture);
  set_log_level(kVesperLogWarning);
  int formatted = 0;
  // The argument is built either way; what must not happen below the threshold is the call of its
  // formatter.
  kVesper.info("not shown {}", Counted{&formatted});
  kVesper.debug("not shown {}", Counted{&formatted});
  EXPECT_EQ(formatted, 0);
  EXPECT_TRUE(lines_.empty());
  kVesper.warn("shown {}", Counted{&formatted});
  kVesper.error("value {:04X}", 0x2Au);
  // Only the warning carries a Counted, so one shown line means one formatting, and its text is
  // "shown 1".
  EXPECT_EQ(formatted, 1);
  ASSERT_EQ(lines_.size(), 2u);
  EXPECT_EQ(lines_[0].level, kVesperLogWarning);
  EXPECT_EQ(lines_[0].module, "vesper");
  EXPECT_EQ(lines_[0].message, "shown 1");
  EXPECT_EQ(lines_[1].message, "value 002A");
}

TEST_F(LogTest, CallbackGetsLengthWithoutTerminatorAndTerminatedText) {
  set_log_callback(capture);
  set_log_level(kVesperLogDebug);
  // The byte after the third is 'd', so the callback can see a terminator there only if the text
  // was copied first. The null module must arrive as an empty string.
  log_internal(kVesperLogInfo, nullptr, "abcdef", 3);  // not terminated at 3
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(lines_[0].module, "");
  EXPECT_EQ(lines_[0].message, "abc");
  EXPECT_EQ(lines_[0].length, 3u);
  EXPECT_TRUE(lines_[0].terminated);
}

// No callback is set here, so lines go to standard error. Levels outside 0 to 4 must still be
// printed, as "unknown", and a null module leaves its brackets empty.
TEST_F(LogTest, StandardErrorLineFormat) {
  struct Row {
    int32_t level;
    const char* module;
    const char* expected;
  };
  const Row rows[] = {
      {kVesperLogWarning, "vesper", "[warning] [vesper] Surface texture acquisition timed out\n"},
      {kVesperLogDebug, "vesper::vx", "[debug] [vesper::vx] Surface texture acquisition timed out\n"},
      {7, "vesper::gpu", "[unknown] [vesper::gpu] Surface texture acquisition timed out\n"},
      {-1, nullptr, "[unknown] [] Surface texture acquisition timed out\n"},
  };
  const std::string message = "Surface texture acquisition timed out";
  for (const Row& row : rows) {
    ::testing::internal::CaptureStderr();
    log_internal(row.level, row.module, message.data(), message.size());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), row.expected);
  }
}

TEST_F(LogTest, LevelNames) {
  EXPECT_STREQ(log_level_name(0), "debug");
  EXPECT_STREQ(log_level_name(1), "info");
  EXPECT_STREQ(log_level_name(2), "warning");
  EXPECT_STREQ(log_level_name(3), "error");
  EXPECT_STREQ(log_level_name(4), "fatal");
  EXPECT_STREQ(log_level_name(5), "unknown");
}

TEST_F(LogTest, FatalPrintsThenAborts) {
  set_log_level(kVesperLogDebug);
  // The statement runs in a child process, and its standard error is matched against a regular
  // expression, hence the escaped brackets.
  EXPECT_DEATH(kVesper.fatal("fifo::write_data: failed to allocate {} bytes", 65536),
               "\\[fatal\\] \\[vesper\\] fifo::write_data: failed to allocate 65536 bytes");
}

TEST_F(LogTest, FatalAbovePrintingThresholdStillAborts) {
  // 5 lies above fatal, which is 4, so the message is suppressed. The pattern ^$ asks for empty
  // output, while the process must still die.
  set_log_level(5);
  EXPECT_DEATH(
      {
        kVesper.fatal("hidden");
      },
      "^$");
}

}  // namespace
}  // namespace vesper
