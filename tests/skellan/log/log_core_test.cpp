// Tests of the log's state: console lines and streams, the early queue,
// module levels, colour, the file phase, hooks, sinks, history and fatal.
#include "log/log_core.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/scratch_dir.h"

namespace skellan::log::detail {
namespace {

namespace fs = std::filesystem;

// Drives a LogCore through its life before init, after init and after shutdown, and checks what
// reaches the console, the early queue, the file, the sinks and the history. An Environment
// replaces the outside world: temporary files act as the console streams, the clock is fixed, and
// abort throws Aborted so that a fatal call hands control back to the test. Messages written
// before init are printed and queued; init then filters the queue and replays it to the other
// outputs.
struct Aborted {};

// 2026-03-04 05:06:07 local time, the moment every test run starts in.
std::time_t fixed_now() {
  std::tm local{};
  // Years count from 1900 and months from 0, so 126 and 2 mean March 2026.
  local.tm_year = 126;
  local.tm_mon = 2;
  local.tm_mday = 4;
  local.tm_hour = 5;
  local.tm_min = 6;
  local.tm_sec = 7;
  // Lets mktime work out whether daylight saving applies, so the local hour stays 5 in whatever
  // zone the test runs.
  local.tm_isdst = -1;
  return std::mktime(&local);
}

// The streams are temporary files, which a real check would never take for terminals, so the
// answer is supplied to make colour testable.
bool no_terminal(std::FILE*) { return false; }
bool a_terminal(std::FILE*) { return true; }

// Everything written to the stream, read past its stdio buffer from the
// descriptor: what was flushed, and only that.
std::string flushed(std::FILE* stream) {
  std::string text;
  char buffer[4096];
  off_t offset = 0;
  ssize_t got;
  // pread uses its own offset and leaves the descriptor's position alone, so looking at the stream
  // between two writes does not move the place of the next one. End of file and errors both end
  // the loop.
  while ((got = ::pread(fileno(stream), buffer, sizeof buffer, offset)) > 0) {
    text.append(buffer, static_cast<size_t>(got));
    offset += got;
  }
  return text;
}

// Forces held text out, so it suits tests of content. A test of when the log flushes has to use
// flushed() instead.
std::string written(std::FILE* stream) {
  std::fflush(stream);
  return flushed(stream);
}

// Opens the file separately and so sees only what the log has already flushed. A missing file
// reads as empty.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Joins level, module and text into one string of its own, which stays valid after the call
// returns.
class RecordingSink : public Sink {
 public:
  void write(const Message& message) override {
    lines.push_back(std::string(level_name(message.level)) + " " + std::string(message.module) +
                    " " + std::string(message.text));
  }
  void flush() override { ++flushes; }

  std::vector<std::string> lines;
  int flushes = 0;
};

class LogCoreTest : public ::testing::Test {
 protected:
  LogCoreTest() {
    out_ = std::tmpfile();
    err_ = std::tmpfile();
  }
  ~LogCoreTest() override {
    // The core holds the raw stream pointers, so it has to go before they are closed. Left to
    // member destruction, it would go after.
    core_.reset();
    std::fclose(out_);
    std::fclose(err_);
  }

  // Creates the core on the first call and returns the same one later, so the terminal argument
  // has an effect only the first time.
  LogCore& core(bool terminal = false) {
    if (!core_) {
      Environment env;
      env.out = out_;
      env.err = err_;
      env.out_is_terminal = terminal ? &a_terminal : &no_terminal;
      env.now = &fixed_now;
      // Throwing leaves fatal() without ending the test process.
      env.abort = [] { throw Aborted{}; };
      core_ = std::make_unique<LogCore>(env);
    }
    return *core_;
  }

  // Directory order is unspecified, hence the sort. The folder must exist, or the iterator throws.
  std::vector<fs::path> log_files() const {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder_)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
  }

  std::FILE* out_;
  std::FILE* err_;
  test_support::ScratchDir scratch_{"skellan-log"};
  // Not made yet.
  fs::path folder_ = scratch_ / "logs";
  std::unique_ptr<LogCore> core_;
};

// There is no threshold yet, so even trace is printed. Warnings share the output stream with the
// lower levels; errors go to the other one.
TEST_F(LogCoreTest, BeforeInitEveryLevelIsPrintedToItsStreamAndQueued) {
  LogCore& log = core();
  for (int level = 0; level <= 5; ++level) {
    EXPECT_TRUE(log.should_log(static_cast<Level>(level), "any::module")) << level;
  }
  log.write(Level::trace, "vesper::vx", "a trace");
  // The line break is printed as it stands, and the second line gets no prefix of its own.
  log.write(Level::info, "m", "line one\nline two");
  log.write(Level::warning, "m", "careful");
  log.write(Level::error, "m", "broken");

  EXPECT_EQ(written(out_),
            "[TRACE | vesper::vx] a trace\n[INFO | m] line one\nline two\n[WARNING | m] careful\n");
  EXPECT_EQ(written(err_), "[ERROR | m] broken\n");
  // The queue holds level, module and text apart rather than the printed line, so that init can
  // still filter each message.
  std::vector<StoredMessage> queued = log.early_queue();
  ASSERT_EQ(queued.size(), 4u);
  EXPECT_EQ(queued[0].level, Level::trace);
  EXPECT_EQ(queued[0].module, "vesper::vx");
  EXPECT_EQ(queued[3].text, "broken");
}

TEST_F(LogCoreTest, WarningAndErrorFlushTheirStreamInfoDoesNot) {
  LogCore& log = core();
  log.write(Level::info, "m", "held");
  // The line sits in the stdio buffer, which the descriptor does not show.
  EXPECT_EQ(flushed(out_), "");
  log.write(Level::warning, "m", "pushed");
  // A flush covers the whole stream, so the warning also pushes out the info line held before it.
  EXPECT_EQ(flushed(out_), "[INFO | m] held\n[WARNING | m] pushed\n");
  log.write(Level::error, "m", "now");
  EXPECT_EQ(flushed(err_), "[ERROR | m] now\n");
}

TEST_F(LogCoreTest, EarlyQueueKeepsTheLast1024Messages) {
  LogCore& log = core();
  // Writes "0" to "1024", one message more than fits, so only the oldest is dropped and "1"
  // becomes the front.
  for (int i = 0; i < 1025; ++i) log.write(Level::trace, "m", std::to_string(i));
  std::vector<StoredMessage> queued = log.early_queue();
  ASSERT_EQ(queued.size(), 1024u);
  EXPECT_EQ(queued.front().text, "1");
  EXPECT_EQ(queued.back().text, "1024");
}

TEST_F(LogCoreTest, ModuleThresholdIsTheLongestMatchingPrefix) {
  LogCore& log = core();
  log.set_module_level("vesper", Level::error);
  log.set_module_level("vesper::vx", Level::debug);
  // Module levels play no part before the file phase.
  EXPECT_TRUE(log.should_log(Level::trace, "vesper::vd"));
  log.init(Options{});

  // "vesper::vx::fifo" matches both entries and takes DEBUG from the longer one, so debug passes
  // and trace does not. A module that matches no entry uses the default level.
  struct Case {
    Level level;
    const char* module;
    bool wanted;
  } cases[] = {
      {Level::debug, "vesper::vx::fifo", true},
      {Level::trace, "vesper::vx::fifo", false},
      {Level::debug, "vesper::vd", false},   // "vesper" at ERROR decides
      {Level::error, "vesper::vd", true},
      {Level::warning, "vesperine", false},  // bytes, not "::" boundaries
      {Level::info, "port", true},           // default level INFO
      {Level::debug, "port", false},
      {Level::fatal, "vesper", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(log.should_log(c.level, c.module), c.wanted) << c.module << " " << int(c.level);
  }

  // Replacing an entry keeps one per prefix; an empty prefix matches all.
  log.set_module_level("vesper::vx", Level::error);
  // With the old DEBUG entry still in force this warning would have passed.
  EXPECT_FALSE(log.should_log(Level::warning, "vesper::vx::fifo"));
  // As the shortest prefix it decides only where no longer one matches, as for "port".
  log.set_module_level("", Level::trace);
  EXPECT_TRUE(log.should_log(Level::trace, "port"));
  log.clear_module_levels();
  // Without entries the module falls back to the default INFO, which excludes debug.
  EXPECT_TRUE(log.should_log(Level::debug, "vesper::vx") == false);
  log.set_level(Level::trace);
  EXPECT_TRUE(log.should_log(Level::trace, "vesper::vx"));
  EXPECT_EQ(log.level(), Level::trace);
}

// Only the bracketed part is coloured, with the reset code placed before the text. Before init the
// line is plain even on a terminal.
TEST_F(LogCoreTest, ColourIsOnlyUsedOnATerminalAfterInit) {
  LogCore& log = core(/*terminal=*/true);
  log.write(Level::warning, "m", "plain before init");
  log.init(Options{});
  log.write(Level::warning, "m", "coloured");
  log.write(Level::error, "m", "red");
  EXPECT_EQ(written(out_),
            "[WARNING | m] plain before init\n\033[33m[WARNING | m]\033[0m coloured\n");
  EXPECT_EQ(written(err_), "\033[31m[ERROR | m]\033[0m red\n");
}

TEST_F(LogCoreTest, InitReplaysWantedQueuedMessagesIntoTheFileOnly) {
  LogCore& log = core();
  log.write(Level::info, "m", "kept");
  // Printed at once like every early message, but the default threshold INFO keeps it out of the
  // replay.
  log.write(Level::debug, "m", "below the threshold");
  log.write(Level::warning, "m", "swallowed by the hook");
  std::string console_before = written(out_);

  Options options;
  options.directory = folder_;
  // Returning true swallows a message, and this applies to replayed messages as well as live ones.
  options.hook = [](const Message& message) { return message.text == "swallowed by the hook"; };
  log.init(options);

  EXPECT_EQ(written(out_), console_before) << "replay must not print again";
  ASSERT_NE(log.file_path(), nullptr);
  EXPECT_GE(log.file_descriptor(), 0);
  // Replayed messages come first, then the log's own notice that the file is open.
  EXPECT_EQ(read_file(log.file_path()),
            "[INFO | m] kept\n[INFO | skellan::log] File logging initialized\n");
  std::vector<std::string> recent;
  log.for_each_recent([&](const Message& m) { recent.emplace_back(m.text); });
  // The notice goes to the file but not into the history.
  EXPECT_EQ(recent, std::vector<std::string>{"kept"});
  EXPECT_TRUE(log.early_queue().empty());

  // After init the hook sees live messages too.
  log.write(Level::warning, "m", "swallowed by the hook");
  log.write(Level::warning, "m", "after");
  EXPECT_EQ(read_file(log.file_path()),
            "[INFO | m] kept\n[INFO | skellan::log] File logging initialized\n"
            "[WARNING | m] after\n");

  // Copied before shutdown, after which file_path() returns null.
  std::string path = log.file_path();
  log.shutdown();
  EXPECT_EQ(log.file_path(), nullptr);
  EXPECT_EQ(log.file_descriptor(), -1);
  log.write(Level::warning, "m", "console only");
  EXPECT_EQ(read_file(path).find("console only"), std::string::npos);
  EXPECT_NE(written(out_).find("[WARNING | m] console only\n"), std::string::npos);
}

TEST_F(LogCoreTest, RunsInTheSameSecondGetNumberedNames) {
  LogCore& log = core();
  Options options;
  options.directory = folder_;
  log.init(options);
  log.init(options);  // a restart of the file phase: a new file
  std::vector<fs::path> files = log_files();
  ASSERT_EQ(files.size(), 2u);
  // A dash sorts before a dot, so the second run's "-1.log" comes first in the sorted list.
  EXPECT_EQ(files[0].filename(), "skellan-20260304-050607-1.log");
  EXPECT_EQ(files[1].filename(), "skellan-20260304-050607.log");
  EXPECT_EQ(fs::path(log.file_path()).filename(), "skellan-20260304-050607-1.log");
}

TEST_F(LogCoreTest, TenTakenNamesLeaveTheLogWithoutAFile) {
  fs::create_directories(folder_);
  std::ofstream(folder_ / "app-20260304-050607.log");
  // Together with the unnumbered file this takes all ten names that may be tried for one second.
  for (int i = 1; i <= 9; ++i) {
    std::ofstream(folder_ / ("app-20260304-050607-" + std::to_string(i) + ".log"));
  }
  LogCore& log = core();
  Options options;
  options.directory = folder_;
  options.file_prefix = "app";
  // Set high so that pruning cannot delete one of the prepared files and thereby free a name.
  options.max_files = 100;
  log.init(options);
  EXPECT_EQ(log.file_path(), nullptr);
  EXPECT_EQ(written(err_), "[WARNING | skellan::log] Failed to open log file '" +
                               (folder_ / "app-20260304-050607-9.log").string() + "'\n");
}

TEST_F(LogCoreTest, AFolderThatCannotBeCreatedIsReportedAndLoggingGoesOn) {
  fs::create_directories(folder_);
  // A plain file in the middle of the path makes creating the folder fail whatever rights the test
  // runs with.
  std::ofstream(folder_ / "plain-file");
  LogCore& log = core();
  Options options;
  options.directory = folder_ / "plain-file" / "logs";
  log.init(options);
  EXPECT_EQ(log.file_path(), nullptr);
  // Searching backwards from position 0 matches only at the start. The system's reason after the
  // colon varies, so it is not compared.
  EXPECT_EQ(written(err_).rfind("[WARNING | skellan::log] Failed to create log directory '" +
                                    options.directory.string() + "': ",
                                0),
            0u);
  log.write(Level::info, "m", "still printed");
  EXPECT_EQ(written(out_), "[INFO | m] still printed\n");
}

TEST_F(LogCoreTest, SinksSeeMessagesAndAreFlushedFromTheFlushLevel) {
  LogCore& log = core();
  auto sink = std::make_shared<RecordingSink>();
  log.add_sink(sink);
  log.write(Level::info, "m", "before init: console only");
  EXPECT_TRUE(sink->lines.empty());

  Options options;
  // Turns the console off only from init on; the line printed earlier remains.
  options.console = false;
  options.history_size = 2;
  log.init(options);
  // The sink received nothing when the message was written and gets it now from the queue.
  EXPECT_EQ(sink->lines, std::vector<std::string>{"INFO m before init: console only"});
  log.write(Level::info, "m", "one");
  // Info lies below the flush level and warning reaches it, so the count goes from 0 to 1 with the
  // next message.
  EXPECT_EQ(sink->flushes, 0);
  log.write(Level::warning, "m", "two");
  EXPECT_EQ(sink->flushes, 1);
  log.write(Level::info, "m", "three");
  EXPECT_EQ(written(out_), "[INFO | m] before init: console only\n")
      << "console off after init";

  std::vector<std::string> recent;
  log.for_each_recent([&](const Message& m) { recent.emplace_back(m.text); });
  // Four messages passed through a history of two, including the replayed one, so only the last
  // two remain.
  EXPECT_EQ(recent, (std::vector<std::string>{"two", "three"}));
  // An empty callback is called rather than skipped, which needs at least one stored message to
  // show.
  EXPECT_THROW(log.for_each_recent({}), std::bad_function_call);
}

TEST_F(LogCoreTest, FatalWritesEverywhereCallsTheHandlerAndAborts) {
  LogCore& log = core();
  auto sink = std::make_shared<RecordingSink>();
  log.add_sink(sink);
  std::string handled;
  Options options;
  options.directory = folder_;
  options.hook = [](const Message&) { return true; };  // never asked for FATAL
  options.fatal_handler = [&](std::string_view text) { handled = text; };
  log.init(options);
  std::string path = log.file_path();

  // Control leaves through the replaced abort, so all the effects checked below must have happened
  // before it.
  EXPECT_THROW(log.fatal("m", "the end"), Aborted);
  EXPECT_EQ(handled, "the end");
  // Read without forcing a flush, because a real abort need not write out buffered text; fatal has
  // to do that itself.
  EXPECT_EQ(flushed(err_), "[FATAL | m] the end\n");
  EXPECT_NE(read_file(path).find("[FATAL | m] the end\n"), std::string::npos);
  EXPECT_EQ(sink->lines, std::vector<std::string>{"FATAL m the end"});
  EXPECT_GE(sink->flushes, 1);
}

TEST_F(LogCoreTest, FatalBeforeInitIsPrintedAndQueued) {
  LogCore& log = core();
  EXPECT_THROW(log.fatal("m", "early end"), Aborted);
  EXPECT_EQ(flushed(err_), "[FATAL | m] early end\n");
  // The message is queued although the process is about to end, just as other early messages are.
  ASSERT_EQ(log.early_queue().size(), 1u);
  EXPECT_EQ(log.early_queue()[0].level, Level::fatal);
}

}  // namespace
}  // namespace skellan::log::detail
