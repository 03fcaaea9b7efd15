// Tests of log file names and the pruning of old log files.
#include "log/log_files.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/scratch_dir.h"

namespace skellan::log::detail {
namespace {

namespace fs = std::filesystem;

// Checks how log files are named and how old ones are pruned by those names. A name consists of a
// prefix, the local time and an optional attempt number, and recognition must be exact because
// pruning deletes what it recognises. The prune tests fill a scratch folder, call prune_log_files
// with chosen limits and compare the names left over, while a temporary stream collects its
// warnings.
TEST(LogFileName, IsPrefixLocalTimeAndAttemptNumber) {
  std::tm local{};
  // Year 126 counts from 1900 and month 11 from 0, which gives December 2026. A month written
  // without adding 1 would show up as 11.
  local.tm_year = 126;
  local.tm_mon = 11;
  local.tm_mday = 31;
  local.tm_hour = 23;
  local.tm_min = 59;
  local.tm_sec = 58;
  local.tm_isdst = -1;
  std::time_t moment = std::mktime(&local);
  // Attempt 0 adds no number; later attempts append theirs before the extension.
  EXPECT_EQ(log_file_name("skellan", moment, 0), "skellan-20261231-235958.log");
  EXPECT_EQ(log_file_name("skellan", moment, 3), "skellan-20261231-235958-3.log");
}

// Letter case counts in the prefix and the extension, the digit groups have fixed lengths, and
// only the attempt number may vary in length.
TEST(LogFileName, RecognisesOnlyExactOldLogNames) {
  struct Case {
    const char* name;
    bool counted;
  } cases[] = {
      {"skellan-20260304-050607.log", true},
      {"skellan-20260304-050607-1.log", true},
      {"skellan-20260304-050607-123.log", true},
      {"skellan-20260304-050607-.log", false},      // a dash but no digits
      {"skellan-20260304-050607.log.bak", false},   // something after ".log"
      {"skellan-2026034-050607.log", false},        // seven-digit date
      {"skellan-20260304-05060.log", false},        // five-digit time
      {"Skellan-20260304-050607.log", false},       // prefix in another case
      {"skellan-20260304-050607-1a.log", false},    // not only digits
      {"skellan20260304-050607.log", false},        // no dash after the prefix
      {"other-20260304-050607.log", false},         // another prefix
      {"skellan-20260304-050607.LOG", false},       // case of the extension
  };
  for (const Case& c : cases) EXPECT_EQ(is_log_file_name(c.name, "skellan"), c.counted) << c.name;
}

class PruneTest : public ::testing::Test {
 protected:
  PruneTest() {
    report_ = std::tmpfile();
  }
  ~PruneTest() override {
    std::fclose(report_);
  }

  // With the default size the file is empty, which is enough when only names matter. The size test
  // gives each file real bytes to count.
  void make(const std::string& name, size_t bytes = 0) {
    std::ofstream(folder_ / name, std::ios::binary) << std::string(bytes, 'x');
  }

  // Lists folders as well as files, so a folder that was wrongly removed would be noticed. Sorted
  // because directory order is unspecified.
  std::vector<std::string> names() const {
    std::vector<std::string> result;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      result.push_back(entry.path().filename().string());
    }
    std::sort(result.begin(), result.end());
    return result;
  }

  test_support::ScratchDir scratch_{"skellan-prune"};
  // Refers into scratch_, which therefore has to be declared before it.
  const fs::path& folder_ = scratch_.path();
  std::FILE* report_;
};

TEST_F(PruneTest, KeepsTheNewestWithinCountAndSize) {
  struct Case {
    const char* what;
    // The limit includes the new file about to be opened, so 3 leaves room for two old ones, and
    // both 1 and 0 leave none.
    uint32_t max_files;
    // Each file has 100 bytes. With 150 the newest fits and a second would make 200, so one stays;
    // with 99 not even the newest fits.
    uint64_t max_total_bytes;
    std::vector<std::string> kept;
  } cases[] = {
      // Names sort byte-wise: "...000000.log" comes before "...000000-1.log".
      {"count: room for two old files beside the new one", 3, 1000,
       {"skellan-20260103-000000.log", "skellan-20260102-000000.log"}},
      {"size: the two newest together are too big", 10, 150, {"skellan-20260103-000000.log"}},
      {"max_files 1 keeps no old file", 1, 1000, {}},
      {"max_files 0 keeps no old file", 0, 1000, {}},
      {"the newest alone is larger than the limit", 10, 99, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row needs the full set of four files again, since the row before has deleted some.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    make("skellan-20260101-000000.log", 100);
    make("skellan-20260102-000000.log", 100);
    make("skellan-20260102-000000-1.log", 100);
    make("skellan-20260103-000000.log", 100);
    Options options;
    options.max_files = c.max_files;
    options.max_total_bytes = c.max_total_bytes;
    prune_log_files(folder_, options, report_);
    std::vector<std::string> kept = c.kept;
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(names(), kept);
  }
}

// With max_files at 1 no old log may stay, so whatever survives was not recognised as one.
TEST_F(PruneTest, LeavesOtherFilesAndFoldersAloneAndCountsFurtherPrefixes) {
  make("skellan-20260304-050607-.log");
  make("skellan-20260304-050607.log.old");
  make("skellan-2026030-050607.log");
  make("SKELLAN-20260304-050607.log");
  make("notes.txt");
  // The name is a perfect log name, but it belongs to a folder and must be left alone.
  fs::create_directories(folder_ / "skellan-20260304-050607.log");
  make("skellan-20260101-000000.log");
  make("legacy-20260101-000000.log");
  make("other-20260101-000000.log");

  Options options;
  options.max_files = 1;
  // Adds to the log's own prefix rather than replacing it: both the "skellan" and the "legacy"
  // file are deleted, while "other" stays.
  options.prune_prefixes = {"legacy"};
  prune_log_files(folder_, options, report_);
  EXPECT_EQ(names(), (std::vector<std::string>{
                         "SKELLAN-20260304-050607.log", "notes.txt",
                         "other-20260101-000000.log", "skellan-2026030-050607.log",
                         "skellan-20260304-050607-.log", "skellan-20260304-050607.log",
                         "skellan-20260304-050607.log.old"}));
}

TEST_F(PruneTest, AMissingFolderIsReportedAndNothingHappens) {
  prune_log_files(folder_ / "missing", Options{}, report_);
  std::fflush(report_);
  // The same stream was just written, and C requires a flush or a reposition before reading from
  // it.
  std::rewind(report_);
  char line[512] = {};
  ASSERT_NE(std::fgets(line, sizeof line, report_), nullptr);
  // Only the start is compared, because the system's error text after the colon differs between
  // platforms.
  EXPECT_EQ(std::string(line).rfind("[WARNING | skellan::log] Failed to inspect log directory '" +
                                        (folder_ / "missing").string() + "': ",
                                    0),
            0u);
}

}  // namespace
}  // namespace skellan::log::detail
