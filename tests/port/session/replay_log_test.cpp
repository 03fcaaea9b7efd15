// Replay logs: the header the harness writes, every refusal of the reader
// with its message and status 2, the record count rules, the content check,
// the input-log reader, the build hash and the online log folder.
#include "qstl/session/replay_log.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "port/session/harness_fixture.h"
#include "port/session/harness_run_support.h"
#include "qstl/data_folder.h"
#include "qstl/harness.h"
#include "session/run_state.h"
#include "support/replay_log_builder.h"
#include "support/scratch_dir.h"

namespace {

using harness_test::FakeSession;
using harness_test::HarnessTest;
using harness_test::le32;
using qstl::harness::Config;
using test_support::ReplayLogBuilder;

// Gives each replay log test a scratch folder, a way to write a built log into it, and a way to
// get back the bytes of a header the harness writes. Logs go in either as a path handed to the
// harness, through a config or the command line, or straight into parse_replay or InputLog. The
// harness keeps its state in one run state shared by the whole process, so a test that applies
// several configs calls clean() between them, and a refusal that ends the process is run in a
// child.
class ReplayLog : public HarnessTest {
 protected:
  std::string path(const char* name) { return (dir_ / name).string(); }
  std::string write(const ReplayLogBuilder& b, const char* name = "in.qsnl") {
    harness_test::write_bytes(path(name), b.build());
    return path(name);
  }
  // The header the harness writes for a configuration and a mods text.
  std::vector<std::uint8_t> header_for(Config c, const std::string& mods_text = {}) {
    // One test calls this several times, so each call clears what the last config left in the
    // shared run state.
    clean();
    c.seed_given = true;
    c.seed = 0xA1B2C3D4u;
    // Only one stderr capture can be open at a time, so a caller must not hold its own while
    // calling this.
    testing::internal::CaptureStderr();
    qstl::harness::apply_config(c);
    // With an empty text set_content is not called at all, and the header then shows no mods: zero
    // at bytes 64 and 128. The digest's 0xAB is a marker to look for at byte 64.
    if (!mods_text.empty()) {
      std::array<std::uint8_t, 32> digest{};
      digest[0] = 0xAB;
      qstl::harness::set_content(&digest, &mods_text);
    }
    qstl::harness::run_state().session_seed = c.seed;
    std::FILE* f = std::fopen(path("h.qsnl").c_str(), "wb");
    EXPECT_TRUE(qstl::harness::write_replay_header(f));
    // Closing flushes the header to disk; read before this, the file could come back short.
    std::fclose(f);
    testing::internal::GetCapturedStderr();
    return harness_test::read_bytes(path("h.qsnl"));
  }
  test_support::ScratchDir dir_{"replay-log"};
};

TEST(ReplayHeaderSize, TextRoomRule) {
  // The size is 128 plus the text and its NUL, rounded up to 16 and held to 1024. So 15 characters
  // need 16 bytes and give 144, 16 need 17, which rounds to 32 and gives 160, and 2000 stops at
  // 1152.
  const std::pair<std::size_t, std::size_t> cases[] = {{0, 144},     {1, 144},     {15, 144},   {16, 160},
                                                       {1008, 1152}, {1023, 1152}, {2000, 1152}};
  for (const auto& [n, want] : cases) EXPECT_EQ(qstl::harness::replay_header_size(n), want) << n;
}

TEST_F(ReplayLog, WrittenHeadersByVersion) {
  Config c;
  c.record_path = path("r.qsnl");
  auto h = header_for(c);
  ASSERT_EQ(h.size(), 144u);
  EXPECT_EQ(std::memcmp(h.data(), "QSNL", 4), 0);
  // The version follows from the config: 3 without a stage, 4 with a versus stage, 5 with a
  // Challenge stage.
  EXPECT_EQ(h[4], 3);
  EXPECT_EQ(le32(h, 8), 0xA1B2C3D4u);
  // TickCountRules shows the reader taking this same value as "use the records that are there",
  // without a warning.
  EXPECT_EQ(le32(h, 12), 0xFFFFFFFFu);
  EXPECT_EQ(h[24], 4);
  EXPECT_EQ(h[25], 48);
  EXPECT_EQ(h[26], 0);    // boot
  EXPECT_EQ(h[27], 255);  // no stage
  EXPECT_EQ(h[32], 1);
  EXPECT_EQ(h[33], 0);  // version 3 has no captains byte
  // These are the bits of the float 3.6, the upper end of the range the reader accepts for sim k.
  EXPECT_EQ(le32(h, 36), 0x40666666u);
  EXPECT_EQ(h[64], 0);  // no mods
  EXPECT_EQ(h[128], 0);

  c.vs_stage = 7;
  c.vs_players = 4;
  h = header_for(c, std::string(20, 'm'));
  // 20 characters and the NUL make 21 bytes, rounded up to 32: 128 + 32 = 160.
  ASSERT_EQ(h.size(), 160u);
  EXPECT_EQ(h[4], 4);
  EXPECT_EQ(h[26], 1);
  EXPECT_EQ(h[27], 7);
  EXPECT_EQ(h[33], 4);
  EXPECT_EQ(h[64], 0xAB);
  EXPECT_EQ(h[128], 'm');
  // The text starts at 128, so its NUL is at 128 + 20 = 148.
  EXPECT_EQ(h[148], 0);

  // The same config is used again, so the versus stage is taken back to -1 before the Challenge
  // stage is set.
  c.vs_stage = -1;
  c.ch_stage = 12;
  h = header_for(c, std::string(2000, 'z'));
  ASSERT_EQ(h.size(), 1152u);
  EXPECT_EQ(h[4], 5);
  EXPECT_EQ(h[26], 2);
  EXPECT_EQ(h[27], 12);
  // vs_players is still 4 from the step above, yet a version 5 header gets 2 here.
  EXPECT_EQ(h[33], 2);
  EXPECT_EQ(h[128 + 1022], 'z');
  EXPECT_EQ(h[128 + 1023], 0);  // the text is cut to 1023 bytes and ends with a NUL
}

// Puts a backslash before each character that has a meaning in a regular expression, since
// EXPECT_EXIT matches stderr against a pattern. "(M5.1a)" becomes "\(M5\.1a\)"; unescaped, the
// brackets would form a group and not match themselves.
std::string escape_re(const std::string& text) {
  std::string escaped;
  for (const char ch : text) {
    if (std::strchr("()[].*+?^$\\|{}", ch) != nullptr) escaped += '\\';
    escaped += ch;
  }
  return escaped;
}

// One way to spoil a valid log. The edit runs on the builder before the bytes are made; a null
// message means the test damages the finished bytes too and fills in the text itself. The test
// looks up "short", "magic" and "header past the file" by their why text, so renaming one of these
// rows here alone breaks it.
struct Refusal {
  const char* why;
  void (*edit)(ReplayLogBuilder&);
  const char* message;
};

const Refusal kRefusals[] = {
    {"short",
     [](ReplayLogBuilder& b) {
       // Version 2 has the smallest header, 64 bytes; the test then cuts the file to 63.
       b.version = 2;
       b.header_size = 64;
       b.trailing = {};
     },
     nullptr},
    {"magic",
     [](ReplayLogBuilder& b) {
       b.mods_text = "x";
       b.seats = 4;
       // This version would be refused as well, so the row also shows that the magic is judged
       // before the version.
       b.version = 0x4C53;
     },
     nullptr},
    {"version 1", [](ReplayLogBuilder& b) { b.version = 1; },
     "replay log is version 1 (M5.1a): its ticks include loading passes; make a new one with netlog.py "
     "synth"},
    {"version 6", [](ReplayLogBuilder& b) { b.version = 6; }, "replay log has an unsupported version"},
    {"header below 64",
     [](ReplayLogBuilder& b) {
       b.version = 2;
       b.header_size = 40;
     },
     "replay log has a bad header size"},
    {"header past the file",
     [](ReplayLogBuilder& b) {
       b.version = 2;
       b.header_size = 4000;
     },
     "replay log has a bad header size"},
    {"v3 header of 128",
     [](ReplayLogBuilder& b) {
       b.header_size = 128;
       // The extra bytes keep the file well longer than the header it claims, so the size 128,
       // below the minimum of 144, is what gets refused.
       b.trailing.assign(100, 0);
     },
     "replay log has a bad header size (versions 3 to 5: 144 to 1152)"},
    {"no NUL", [](ReplayLogBuilder& b) { b.mods_nul = false; },
     "replay log has a bad header (mod list without a NUL)"},
    {"v4 captains 3",
     [](ReplayLogBuilder& b) {
       // The captains byte counts only from version 4 on; in version 3 any value there passes, as
       // AcceptedOddities shows with 7.
       b.version = 4;
       b.captains = 3;
     },
     "replay log has a bad header (version 4: captains byte not 2 or 4)"},
    {"v5 handicap 11",
     [](ReplayLogBuilder& b) {
       b.version = 5;
       b.handicap_blue = 11;
     },
     "replay log has a bad header (version 5: handicap above 10)"},
    {"v5 red handicap 11",
     [](ReplayLogBuilder& b) {
       b.version = 5;
       b.handicap_red = 11;
     },
     "replay log has a bad header (version 5: handicap above 10)"},
    {"v5 course 30",
     [](ReplayLogBuilder& b) {
       b.version = 5;
       // The course limit belongs to start mode 2, so the mode is set along with stage 30, one
       // past the last course.
       b.start_mode = 2;
       b.stage = 30;
     },
     "replay log has a bad header (version 5: Challenge course above 29)"},
    {"v4 start mode 2",
     [](ReplayLogBuilder& b) {
       b.version = 4;
       // Start mode 2 is valid in version 5 only. Stage 3 would be a good course, which leaves the
       // mode as the reason.
       b.start_mode = 2;
       b.stage = 3;
     },
     "replay log has a bad header (start mode)"},
    {"start mode 3", [](ReplayLogBuilder& b) { b.start_mode = 3; },
     "replay log has a bad header (start mode)"},
    {"seats 2", [](ReplayLogBuilder& b) { b.seats = 2; }, "replay log has an unsupported record layout"},
    {"record 12", [](ReplayLogBuilder& b) { b.record_size = 12; },
     "replay log has an unsupported record layout"},
    {"tick order 2", [](ReplayLogBuilder& b) { b.tick_order = 2; },
     "replay log has a bad header (tick order byte)"},
    {"sim k 4", [](ReplayLogBuilder& b) { b.sim_k_bits = 0x40800000u; },
     "replay log has a bad header (sim k not 1.0 to 3.6)"},
    {"sim k NaN", [](ReplayLogBuilder& b) { b.sim_k_bits = 0x7FC00000u; },
     "replay log has a bad header (sim k not 1.0 to 3.6)"},
};

// Each row is checked twice: parse_replay must return the bare message, and read_options must end
// a child with status 2 after printing the message with its prefix and the file's path.
TEST_F(ReplayLog, EveryRefusalHasItsMessageAndExitsTwoBeforeTheGame) {
  for (const Refusal& r : kRefusals) {
    ReplayLogBuilder b;
    b.add_record(test_support::sample_record(0));
    r.edit(b);
    std::vector<std::uint8_t> bytes = b.build();
    std::string message = r.message != nullptr ? r.message : "";
    if (std::strcmp(r.why, "short") == 0) {
      bytes.resize(63);
      message = "replay log too short";
    } else if (std::strcmp(r.why, "header past the file") == 0) {
      // Fixes the file at 300 bytes, so the claimed 4000 ends past it whatever length the builder
      // produced.
      bytes.resize(300);
    } else if (std::strcmp(r.why, "magic") == 0) {
      bytes[3] = 'X';
      message = "replay log has a bad magic (want QSNL)";
    }
    const auto parsed = qstl::harness::parse_replay(bytes.data(), bytes.size());
    EXPECT_EQ(parsed.error, message) << r.why;
    harness_test::write_bytes(path("bad.qsnl"), bytes);
    harness_test::Args args{"--replay", path("bad.qsnl")};
    // The pattern is anchored at both ends, so the child may print this one line and nothing else;
    // ".*" stands for the scratch folder.
    EXPECT_EXIT(qstl::harness::read_options(args.argc(), args.argv()), testing::ExitedWithCode(2),
                "^qstl: net: " + escape_re(message) + ": .*bad\\.qsnl\n$")
        << r.why;
  }
  harness_test::Args missing{"--replay", path("missing.qsnl")};
  EXPECT_EXIT(qstl::harness::read_options(missing.argc(), missing.argv()), testing::ExitedWithCode(2),
              "^qstl: net: cannot open replay log: .*missing\\.qsnl\n$");
}

TEST_F(ReplayLog, LogsReadBackMustBeRegularFiles) {
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  // A FIFO without a writer would block an ordinary open for ever.
  harness_test::Args replay{"--replay", path("fifo")};
  EXPECT_EXIT(qstl::harness::read_options(replay.argc(), replay.argv()), testing::ExitedWithCode(2),
              "^qstl: net: cannot open replay log: .*fifo\n$");
  harness_test::Args verify{"--checksum-verify", path("fifo")};
  EXPECT_EXIT(qstl::harness::read_options(verify.argc(), verify.argv()), testing::ExitedWithCode(2),
              "^qstl: net: cannot open checksum verify log: .*fifo\n$");
  // On Linux a plain read-only open of a folder succeeds, so it has to be refused by its type.
  harness_test::Args folder{"--replay", dir_.path().string()};
  EXPECT_EXIT(qstl::harness::read_options(folder.argc(), folder.argv()), testing::ExitedWithCode(2),
              "^qstl: net: cannot open replay log: ");
  qstl::session::InputLog log;
  std::string error;
  // load reports failure by its return value instead of ending the process, so no child is needed.
  EXPECT_FALSE(log.load(path("fifo"), &error));
  EXPECT_EQ(error, "cannot open " + path("fifo"));
}

// A valid log made larger than the limit by a sparse tail: it takes no
// disk room, but a reader that read it before judging its size would fill
// its memory with a gigabyte or more.
std::vector<std::uint8_t> sparse_log(const std::string& path, std::uint64_t size) {
  ReplayLogBuilder b;
  b.add_record(test_support::sample_record(0));
  const std::vector<std::uint8_t> bytes = b.build();
  harness_test::write_bytes(path, bytes);
  EXPECT_EQ(truncate(path.c_str(), static_cast<off_t>(size)), 0);
  // These are the bytes from before the file grew, for the caller to check that its start is
  // unchanged.
  return bytes;
}

std::vector<std::uint8_t> first_bytes(const std::string& path, std::size_t n) {
  std::vector<std::uint8_t> out(n);
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(n));
  // Cuts the result to what was really read, so a file that has become shorter compares unequal
  // instead of being padded with zeros.
  out.resize(static_cast<std::size_t>(in.gcount()));
  return out;
}

// In the refusing child: room for the program as it is and far less than
// the log, so a reader that reads first fails by running out of memory.
void limit_address_space() {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  // Left out under the address and thread sanitizers, which reserve far more address space than
  // such a limit allows.
  long pages = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    // The first number in statm is the program's total size in pages. If it cannot be read, pages
    // stays 0 and no limit is set; the message is still tested, but not that the size is judged
    // first.
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  if (pages > 0) {
    // The present size plus 256 MiB, a quarter of the smallest log tried here.
    const rlim_t room = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (256u << 20);
    // The hard limit is lowered too and an ordinary process cannot raise it again, so this must
    // run only in a child.
    const rlimit limit{room, room};
    setrlimit(RLIMIT_AS, &limit);
  }
#endif
}

TEST_F(ReplayLog, LogsLargerThanTheLimitAreRefusedBeforeTheyAreRead) {
  struct Case {
    const char* name;
    std::uint64_t size;
  };
  const Case cases[] = {
      {"one byte past 1 GiB", qstl::harness::kReplayMaxBytes + 1},
      {"1.5 GiB", qstl::harness::kReplayMaxBytes * 3 / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = path("huge.qsnl");
    const std::vector<std::uint8_t> written = sparse_log(file, c.size);
    harness_test::Args args{"--replay", file};
    EXPECT_EXIT(
        {
          limit_address_space();
          qstl::harness::read_options(args.argc(), args.argv());
        },
        testing::ExitedWithCode(2), "^qstl: net: replay log is larger than 1 GiB: .*huge\\.qsnl\n$");
    qstl::session::InputLog log;
    std::string error;
    // The child's copy of error is lost when it ends, so the exit status carries the result: 0
    // when the log loaded, 3 for the expected message, 4 for another one.
    EXPECT_EXIT(
        {
          limit_address_space();
          std::exit(log.load(file, &error) ? 0 : error == file + " is larger than 1 GiB" ? 3 : 4);
        },
        testing::ExitedWithCode(3), "");
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(static_cast<std::uint64_t>(info.st_size), c.size) << "the log is left as it was";
    EXPECT_EQ(first_bytes(file, written.size()), written);
  }
}

TEST_F(ReplayLog, AcceptedOddities) {
  ReplayLogBuilder v3;
  v3.captains = 7;  // version 3 has no captains byte: two captains
  auto bytes = v3.build();
  auto parsed = qstl::harness::parse_replay(bytes.data(), bytes.size());
  EXPECT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.header.captains, 2);

  ReplayLogBuilder v2;
  v2.version = 2;
  // Zero lies outside the 1.0 to 3.6 that later versions are held to, but version 2 accepts it.
  v2.sim_k_bits = 0;  // unset
  for (std::uint32_t t = 0; t < 3; ++t) v2.add_record(test_support::sample_record(t));
  // One byte less than a record of 48, so the count stays at 3.
  v2.trailing.assign(47, 1);  // a partial record is ignored
  bytes = v2.build();
  parsed = qstl::harness::parse_replay(bytes.data(), bytes.size());
  EXPECT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.header.tick_count, 3u);
  EXPECT_EQ(parsed.header.header_size, 64);
}

TEST_F(ReplayLog, TickCountRules) {
  // The smaller of the claimed and the held count is used. A warning comes only when the log
  // claims more than it holds, and not for 0xFFFFFFFF; a claim of 0 is taken at its word and uses
  // none of the 5 records.
  struct Case {
    std::uint32_t field;
    int held;
    std::uint32_t used;
    bool warns;
  };
  const Case cases[] = {
      {100, 120, 100, false}, {120, 100, 100, true}, {0xFFFFFFFFu, 7, 7, false}, {0, 5, 0, false}};
  for (const Case& c : cases) {
    clean();
    ReplayLogBuilder b;
    // Keeps the count set here in the header instead of one that follows the records added.
    b.count_records = false;
    b.tick_count = c.field;
    for (int t = 0; t < c.held; ++t) b.add_record(test_support::sample_record(static_cast<std::uint32_t>(t)));
    Config config;
    config.replay_path = write(b);
    testing::internal::CaptureStderr();
    qstl::harness::apply_config(config);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(qstl::harness::run_state().replay.h.tick_count, c.used);
    // Records past the used count are dropped: 120 held and 100 claimed leave 100 * 48 = 4800
    // bytes.
    EXPECT_EQ(qstl::harness::run_state().replay.records.size(), c.used * 48u);
    // Comparing the search result with warns checks both that the warning appears when due and
    // that it is absent otherwise.
    EXPECT_EQ(
        err.find("qstl: net: replay log claims 120 ticks but holds 100; using 100\n") != std::string::npos,
        c.warns)
        << err;
  }
}

TEST_F(ReplayLog, BuildHashWarningNamesBothBuilds) {
  ReplayLogBuilder b;
  // The leading zero digit shows that the hash is printed at its full 16 digits.
  b.build_hash = 0x0123456789abcdefull;
  Config c;
  c.replay_path = write(b);
  testing::internal::CaptureStderr();
  qstl::harness::apply_config(c);
  char want[128];
  std::snprintf(want, sizeof want,
                "warning: replay log was made by another build (0123456789abcdef, this is %016llx)",
                static_cast<unsigned long long>(qstl::harness::build_hash()));
  EXPECT_NE(testing::internal::GetCapturedStderr().find(want), std::string::npos);
}

TEST_F(ReplayLog, ContentCheck) {
  ReplayLogBuilder b;
  b.mods_digest[0] = 0x12;
  b.mods_text = "tuffy@1.0,\x1b[2J";
  Config c;
  c.replay_path = write(b);
  testing::internal::CaptureStderr();
  // The replay's digest must be loaded before set_content is called, as that is where the two are
  // compared.
  qstl::harness::apply_config(c);
  testing::internal::GetCapturedStderr();
  // Control bytes from the replay reach the log as "?".
  EXPECT_EXIT(
      qstl::harness::set_content(nullptr, nullptr), testing::ExitedWithCode(2),
      "^qstl: net: the replay was recorded with other content: replay has tuffy@1\\.0,\\?\\[2J \\(mods "
      "12000000\\), this run has none \\(mods 00000000\\); turn on the same mods in the same order\n$");

  clean();
  b.flags = 1;  // synthetic: never checked
  c.replay_path = write(b);
  testing::internal::CaptureStderr();
  qstl::harness::apply_config(c);
  std::array<std::uint8_t, 32> digest{};
  // This digest differs from the replay's 0x12, which ended the process above; with the synthetic
  // flag the run goes on and only logs it.
  digest[0] = 0xfe;
  const std::string text = "a@1,b@2";
  qstl::harness::set_content(&digest, &text);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("qstl: net: content: 2 mods fe000000 (a@1,b@2)\n"), std::string::npos) << err;
  EXPECT_NE(err.find("qstl: net: synthetic replay: content not checked (this run: a@1,b@2)\n"),
            std::string::npos);

  clean();
  b.flags = 0;
  // Only the digest is cleared and the builder still holds the "tuffy" text, so the match with a
  // run without mods rests on the digest.
  b.mods_digest = {};
  c.replay_path = write(b);
  testing::internal::CaptureStderr();
  qstl::harness::apply_config(c);
  testing::internal::GetCapturedStderr();
  // A fresh capture, so that lines from apply_config do not count against the empty output
  // expected below.
  testing::internal::CaptureStderr();
  qstl::harness::set_content(nullptr, nullptr);  // no mods: same content, no line
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(ReplayLog, InputLogLoadAndPad) {
  ReplayLogBuilder b;
  b.add_record(test_support::sample_record(0));
  b.add_record(test_support::sample_record(1));
  qstl::session::InputLog log;
  std::string error;
  ASSERT_TRUE(log.load(write(b), &error)) << error;
  EXPECT_EQ(log.count(), 2u);
  const auto pad = log.pad(1, 2);
  // Ticks count from 1, so tick 2 is the record at index 1; seat 1's 8 bytes start at offset 12 in
  // it.
  EXPECT_EQ(std::memcmp(&pad, &b.records[1][12], 8), 0);
  // Two records are loaded, so ticks 0 and 3 lie just outside at either end, as seats -1 and 4 do.
  // Each gives an empty pad instead of an error.
  for (const auto& [seat, tick] : {std::pair{0, 0u}, {4, 1u}, {-1, 1u}, {0, 3u}}) {
    const auto zero = log.pad(seat, tick);
    EXPECT_EQ(zero, qstl::session::PadRecord{}) << seat << " " << tick;
  }
  EXPECT_FALSE(log.load(path("missing.qsnl"), &error));
  EXPECT_EQ(error, "cannot open " + path("missing.qsnl"));
  b.seats = 2;
  EXPECT_FALSE(log.load(write(b), &error));
  EXPECT_EQ(error, path("in.qsnl") + " has an unsupported header");
  // The temporary stream closes at the end of this statement, so the text is on disk before load
  // opens it.
  std::ofstream(path("text.txt")) << "hello";
  EXPECT_FALSE(log.load(path("text.txt"), &error));
  EXPECT_EQ(error, path("text.txt") + " is not an .qsnl input log");
}

TEST_F(ReplayLog, BuildHashIsFnv1a64OfTheFile) {
  std::ofstream(path("empty")) << "";
  std::ofstream(path("a")) << "a";
  // With no bytes to mix in, FNV-1a returns its 64-bit starting value; "a" goes through one round
  // of xor and multiply.
  EXPECT_EQ(qstl::harness::fnv1a64_file(path("empty")), 0xcbf29ce484222325ull);
  EXPECT_EQ(qstl::harness::fnv1a64_file(path("a")), 0xaf63dc4c8601ec8cull);
  // A file that cannot be opened gives 0, so the non-zero check below tells a real build hash from
  // a failed one.
  EXPECT_EQ(qstl::harness::fnv1a64_file(path("missing")), 0u);
  EXPECT_NE(qstl::harness::build_hash(), 0u);
  EXPECT_EQ(qstl::harness::build_hash(), qstl::harness::build_hash());
}

TEST_F(ReplayLog, OnlineLogsKeepTheFourNewestOlderOnes) {
  // Must come before data_folder() is asked: the test deletes the sessions folder, which would
  // otherwise be the user's own.
  env_.set("XDG_DATA_HOME", dir_.path().string());
  const std::string data = qstl::data_folder();
  ASSERT_FALSE(data.empty());
  const std::filesystem::path folder = std::filesystem::path(data) / "net" / "sessions";
  for (const int count : {5, 6}) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (int i = 0; i < count; ++i) {
      // The names differ only in the last digit before the extension, so a higher i is a later
      // log.
      std::ofstream(folder / ("XY-20260101-00000" + std::to_string(i) + ".qsnl")) << "";
    }
    std::ofstream(folder / "notes.txt") << "";
    FakeSession online;
    online.code = "AB/CD-EFGH";
    qstl::session::install(&online);
    const std::string name = qstl::harness::online_record_path();
    // Taken out again before online goes out of scope, or the installed pointer would dangle.
    qstl::session::install(nullptr);
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(folder))
      left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    std::vector<std::string> want;
    // With 5 logs number 0 goes, with 6 numbers 0 and 1 go. The new log is not in the list, since
    // online_record_path returns a name without creating the file.
    for (int i = count - 4; i < count; ++i) want.push_back("XY-20260101-00000" + std::to_string(i) + ".qsnl");
    // Last because the sort is by byte value, where "n" comes after "X"; a file that is not a log
    // is left alone.
    want.push_back("notes.txt");
    EXPECT_EQ(left, want) << count;
    const std::string file = std::filesystem::path(name).filename().string();
    EXPECT_EQ(std::filesystem::path(name).parent_path(), folder);
    EXPECT_EQ(file.substr(0, 11), "AB_CD-EFGH-");  // the code cannot name another folder
    // 11 for the code and its dash, 15 for a time such as 20260101-000005, and 5 for ".qsnl".
    EXPECT_EQ(file.size(), 11u + 15u + 5u);
  }
}

}  // namespace
