// Tests of the log's names and front ends over the process-wide log, which
// these tests never move past its first phase.
#include "skellan/log/log.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "skellan/testing/log_lines.h"

namespace skellan::log {
namespace {

using skellan::testing::logged;

TEST(LogLevel, NamesParseAndFormat) {
  struct Case {
    const char* text;
    std::optional<Level> level;
  } cases[] = {
      {"TRACE", Level::trace}, {"debug", Level::debug},   {"Info", Level::info},
      {"warn", Level::warning}, {"WaRn", Level::warning}, {"WARNING", Level::warning},
      {"error", Level::error}, {"FATAL", Level::fatal},   {"", std::nullopt},
      {"warnings", std::nullopt}, {" info", std::nullopt}, {"??", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_level(c.text), c.level) << c.text;

  EXPECT_EQ(level_name(Level::warning), "WARNING");
  // Values above and below the enumerators both have to be caught before a name is looked up.
  EXPECT_EQ(level_name(static_cast<Level>(9)), "??");
  EXPECT_EQ(level_name(static_cast<Level>(-1)), "??");
  EXPECT_EQ(fmt::format("[{}]", Level::error), "[ERROR]");
}

TEST(LogFrontEnds, CStyleWritersMapLevelsAndNulls) {
  // An unknown number falls back to info and a null tag to "app".
  write_cstr(9, nullptr, "cstr level nine");
  EXPECT_TRUE(logged(Level::info, "app", "cstr level nine"));
  write_cstr(4, "front", nullptr);
  EXPECT_TRUE(logged(Level::error, "front", ""));
  write_printf(1, "front", "printf %d-%s", 42, "x");
  EXPECT_TRUE(logged(Level::debug, "front", "printf 42-x"));
  // A null format is logged as an empty message.
  write_printf(-3, nullptr, nullptr);
  EXPECT_TRUE(logged(Level::info, "app", ""));
}

TEST(LogFrontEnds, VesperCallbackMapsItsLevels) {
  VesperCallback callback = vesper_callback();
  callback(0, "gfx", "vesper debug", 12);
  // The last argument bounds the text: 12 characters of "vesper error and more" leave "vesper
  // error". The null tag becomes "vesper", not the "app" of the C-style writers.
  callback(3, nullptr, "vesper error and more", 12);
  callback(7, "gfx", "vesper odd level", 16);
  // With null text the length of 40 must be ignored.
  callback(2, "gfx", nullptr, 40);
  EXPECT_TRUE(logged(Level::debug, "gfx", "vesper debug"));
  EXPECT_TRUE(logged(Level::error, "vesper", "vesper error"));
  EXPECT_TRUE(logged(Level::info, "gfx", "vesper odd level"));
  EXPECT_TRUE(logged(Level::warning, "gfx", ""));

  // The mapping loses detail: trace and debug share 0, and a value outside the enum becomes 1,
  // like info.
  const std::pair<Level, int32_t> mapping[] = {
      {Level::trace, 0}, {Level::debug, 0}, {Level::info, 1},         {Level::warning, 2},
      {Level::error, 3}, {Level::fatal, 4}, {static_cast<Level>(8), 1},
  };
  for (auto [level, vesper] : mapping) EXPECT_EQ(to_vesper_level(level), vesper);
}

TEST(LogFrontEnds, ModuleLoggerFormatsArguments) {
  constexpr Logger kLog("front::logger");
  kLog.warning("{} of {}", 3, "four");
  EXPECT_TRUE(logged(Level::warning, "front::logger", "3 of four"));
}

TEST(LogFrontEndsDeathTest, FatalEndsTheProcessAfterPrinting) {
  constexpr Logger kLog("front::fatal");
  // The statement runs in a child process and the pattern is matched against its standard error,
  // so the line must be written out before the process ends.
  EXPECT_DEATH(kLog.fatal("gone after {}", 1), "\\[FATAL \\| front::fatal\\] gone after 1");
  EXPECT_DEATH(write_cstr(5, "c", "fatal by number"), "\\[FATAL \\| c\\] fatal by number");
}

}  // namespace
}  // namespace skellan::log
