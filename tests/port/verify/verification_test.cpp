// Tests of the verification worker (states, its standard-error lines,
// cancelling) and of the remembered outcome with the file's fingerprint.

#include "qstl/verify/verification.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <filesystem>
#include <string>
#include <vector>

#include <xxhash.h>

#include "fake_disc_library.h"
#include "qstl/settings/settings.h"
#include "support/disc_image_builder.h"
#include "support/scratch_dir.h"

namespace {

namespace disc = qstl::disc;

// Runs the verification worker against a scripted fake disc library, runs it again through
// start_verification on built images, and checks the outcome kept in the settings. Constructing a
// Verification starts its worker, so a test prepares script_ and the reference first, then waits
// and reads the state, the captured output and the script's counters. The fake finds its script
// through the global g_script, which the fixture sets and clears. The remembered-outcome tests
// share the process-wide settings instead, so their fixture resets the two values they write.
class VerificationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    verify_test::g_script = &script_;
    verify_test::set_header(script_, "ZTKE99", "Tufflet 2");
    path_ = (dir_ / "disc.iso").string();
    // The file has to exist, but its 64 bytes are not what gets hashed: the fake reports a
    // 100-byte disc and delivers its own pattern.
    ASSERT_TRUE(test_support::write_file(path_, std::vector<std::uint8_t>(64, 1)));
    script_.disc_size = 100;
    // One read hands over the whole 100-byte image.
    script_.reads = {100};
  }
  // script_ dies with the fixture, so the global pointer must not outlive the test.
  void TearDown() override { verify_test::g_script = nullptr; }

  // Runs a verification to the end and returns its state and the
  // standard-error text it wrote.
  std::pair<std::uint32_t, std::string> run() {
    ::testing::internal::CaptureStderr();
    // Capturing starts before the worker does, so its earliest line is caught; wait() comes before
    // the text is collected, so its last one is too.
    disc::Verification v(path_, ref_, verify_test::kFakeLibrary);
    v.wait();
    EXPECT_TRUE(v.done());
    return {v.state(), ::testing::internal::GetCapturedStderr()};
  }

  test_support::ScratchDir dir_{"qstl-verification"};
  std::string path_;
  verify_test::FakeScript script_;
  // ref_ below refers to release_ and ids_, so both are declared before it. A test that changes
  // release_.digest changes what the next verification compares with.
  disc::Release release_{"ZTKE99", 0, 0, {}};
  const std::string_view ids_[1] = {"ZTKP99"};
  disc::Reference ref_{{&release_, 1}, ids_};
};

TEST_F(VerificationTest, StatesAndReports) {
  const std::string prefix = "qstl: disc verification of '" + path_ + "': ";
  struct Case {
    const char* name;
    const char* id;
    bool matching_digest;
    // Byte counts the fake delivers, one entry per read. {60} against a disc size of 100 ends the
    // image 40 bytes early.
    std::vector<std::int64_t> reads;
    std::uint32_t state;
    std::string err;
  };
  const Case cases[] = {
      {"good", "ZTKE99", true, {100}, disc::kVerifyGood, ""},
      {"mismatch", "ZTKE99", false, {100}, disc::kVerifyMismatch,
       prefix + "XXH3-128 differs from the ZTKE99 reference\n"},
      {"other edition", "ZTKP99", true, {100}, disc::kVerifyNotSupported, prefix + "failed\n"},
      {"other game", "GABE01", true, {100}, disc::kVerifyNotSupported, prefix + "failed\n"},
      {"short", "ZTKE99", true, {60}, disc::kVerifyFailed,
       prefix + "Disc image ended before its reported logical size\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    verify_test::set_header(script_, c.id, "Tufflet 2");
    script_.reads = c.reads;
    // The script keeps its position between runs. Without these resets the second case would start
    // with its reads already used up.
    script_.next_read = 0;
    script_.delivered = 0;
    // Cleared each round so that the digest of one case does not carry over into the next.
    release_.digest = {};
    if (c.matching_digest) {
      const auto bytes = verify_test::pattern_bytes(100);
      const XXH128_hash_t hash = XXH3_128bits(bytes.data(), bytes.size());
      for (int i = 0; i < 8; ++i) {
        // The digest holds low64 first and then high64, each with its least significant byte
        // first. A low64 of 0x1122334455667788 puts 0x88 in digest[0] and 0x11 in digest[7].
        release_.digest[i] = static_cast<std::uint8_t>(hash.low64 >> (8 * i));
        release_.digest[8 + i] = static_cast<std::uint8_t>(hash.high64 >> (8 * i));
      }
    }
    const auto [state, err] = run();
    EXPECT_EQ(state, c.state);
    EXPECT_EQ(err, c.err);
  }
}

TEST_F(VerificationTest, CancelBeforeTheFirstReadEndsCancelled) {
  // With the gate on, the fake's open signals opened and then blocks until proceed is released,
  // which pins the worker at a known point.
  script_.gate_open = true;
  ::testing::internal::CaptureStderr();
  {
    disc::Verification v(path_, ref_, verify_test::kFakeLibrary);
    script_.opened.acquire();  // the worker is inside the open
    EXPECT_FALSE(v.done());
    EXPECT_EQ(v.state(), disc::kVerifyRunning);
    // Cancel is raised while the worker is still held. Raised after the release, it would race
    // with the first read and the check on next_read could fail.
    v.progress().cancel = true;
    script_.proceed.release();
    v.wait();
    EXPECT_EQ(v.state(), disc::kVerifyCancelled);
  }
  // A cancelled run is no error, so it writes nothing.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(script_.next_read, 0u);
}

TEST_F(VerificationTest, DestroyingTheRecordCancelsAndJoins) {
  script_.gate_open = true;
  {
    disc::Verification v(path_, ref_, verify_test::kFakeLibrary);
    script_.opened.acquire();
    // The gate must be released before the scope ends: the destructor joins the worker, and a
    // worker still held in the open would never finish.
    script_.proceed.release();
  }  // must set cancel and join, whatever point the worker has reached
  // The worker may or may not have got to the single scripted read before it saw the cancel, so
  // both 0 and 1 are right. The image was opened either way and must be closed exactly once.
  EXPECT_LE(script_.next_read, 1u);
  EXPECT_EQ(script_.closes, 1);
}

TEST_F(VerificationTest, CancelAfterAMismatchKeepsTheMismatch) {
  ::testing::internal::CaptureStderr();
  disc::Verification v(path_, ref_, verify_test::kFakeLibrary);
  // The fake raises cancel as the image ends, after every byte was hashed.
  script_.cancel_at_end = &v.progress().cancel;
  v.wait();
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(v.state(), disc::kVerifyMismatch);
  // All 100 bytes were hashed, so the verdict covers the complete image.
  EXPECT_EQ(v.progress().bytes_hashed.load(), 100u);
}

// The codes are written as plain numbers, so renumbering the constants shows up here as a wrong
// text.
TEST(VerificationTexts, MessagesAndNames) {
  EXPECT_EQ(disc::verification_message(0), "Checking the disc image...");
  EXPECT_EQ(disc::verification_message(1),
            "This is a good copy of Tufflet 2 (USA). Every byte matches the known good dump.");
  EXPECT_EQ(disc::verification_message(2),
            "This disc image doesn't match the known good copy of Tufflet 2 (USA). It may be "
            "damaged or modified. You can keep playing, but crashes may be caused by the image "
            "rather than by the port.");
  EXPECT_EQ(disc::verification_message(3), "Verification was cancelled. Nothing was changed.");
  EXPECT_EQ(disc::verification_message(4),
            "This is not the North American Tufflet 2 disc (ZTKE99).");
  EXPECT_EQ(disc::verification_message(5),
            "The disc image couldn't be read to the end. Check that the file is complete and "
            "still in place.");
  // A code past the last known one gives an empty text.
  EXPECT_EQ(disc::verification_message(6), "");
  // Names have a numbering of their own: 0 is "Not verified" here, while message 0 is the text of
  // a running check.
  EXPECT_EQ(disc::verification_name(0), "Not verified");
  EXPECT_EQ(disc::verification_name(1), "Verified");
  EXPECT_EQ(disc::verification_name(2), "Doesn't match the known good copy");
  EXPECT_EQ(disc::verification_name(3), "");
}

TEST(VerificationReal, UnknownImageOfTheSupportedIdIsAMismatch) {
  // The program's own table with the real layer: a synthetic ZTKE99 image
  // is never the known good dump.
  test_support::ScratchDir dir("qstl-verification-real");
  test_support::DiscImageBuilder builder;
  builder.game_code("ZTKE99").title("Tufflet 2");
  builder.add_file("/a.bin", std::vector<std::uint8_t>(5000, 3));
  const std::string path = (dir / "disc.iso").string();
  ASSERT_TRUE(test_support::write_file(path, builder.build()));
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  auto v = disc::start_verification(path);
  v->wait();
  // The worker prints the rate from its own thread, so the text is collected only after wait().
  const std::string rate = ::testing::internal::GetCapturedStdout();
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(v->state(), disc::kVerifyMismatch);
  // The read rate goes out as information, not as an error.
  EXPECT_NE(rate.find("qstl: disc verification of '" + path + "' read "), std::string::npos) << rate;
  EXPECT_NE(rate.find(" MB/s)\n"), std::string::npos) << rate;
  EXPECT_EQ(v->progress().bytes_hashed.load(), v->progress().total.load());
  // Keeps the comparison above from passing as 0 == 0.
  EXPECT_GT(v->progress().total.load(), 0u);
}

TEST(VerificationReal, AStandardOutputNobodyReadsDoesNotHoldTheOutcome) {
  // Standard output is a full pipe (a program started with its output piped
  // to a reader that stopped): the rate line must not keep the worker from
  // its outcome.
  test_support::ScratchDir dir("qstl-verification-held");
  test_support::DiscImageBuilder builder;
  builder.game_code("ZTKE99").title("Tufflet 2");
  const std::string path = (dir / "disc.iso").string();
  ASSERT_TRUE(test_support::write_file(path, builder.build()));
  int held[2];
  ASSERT_EQ(pipe(held), 0);
  // Shrinks the pipe so that it fills quickly: with a capacity of 4096 bytes, eight writes of 512
  // are enough.
  fcntl(held[1], F_SETPIPE_SZ, 4096);
  // Non-blocking while filling, so that the write on a full pipe fails and ends the loop instead
  // of hanging the test.
  fcntl(held[1], F_SETFL, O_NONBLOCK);
  const char filler[512] = {};
  while (write(held[1], filler, sizeof filler) > 0) {
  }
  // Back to blocking, because a write that blocks is the case under test. The flag belongs to the
  // open pipe end, so the copy made by dup2 has it too.
  fcntl(held[1], F_SETFL, 0);
  // Text still buffered would otherwise be flushed into the full pipe later and block.
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  ASSERT_GE(saved, 0);
  dup2(held[1], STDOUT_FILENO);
  ::testing::internal::CaptureStderr();
  auto v = disc::start_verification(path);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Polls against a deadline instead of calling wait(), so a worker stuck in its write makes the
  // test fail rather than hang.
  while (!v->done() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Taken before the pipe is drained, since draining could free a stuck worker and hide the
  // failure.
  const bool finished = v->done();
  // Nothing may print while the pipe stands in for standard output; then
  // it is drained so a worker caught writing can end and be joined.
  dup2(saved, STDOUT_FILENO);
  close(saved);
  // The write end is still open, so a blocking read on the emptied pipe would wait for ever
  // instead of reporting the end.
  fcntl(held[0], F_SETFL, O_NONBLOCK);
  char sink[4096];
  while (read(held[0], sink, sizeof sink) > 0) {
  }
  // Joins the worker while the read end is still open; a write to a pipe without readers would
  // raise SIGPIPE.
  v.reset();
  ::testing::internal::GetCapturedStderr();
  close(held[0]);
  close(held[1]);
  // Checked last, when standard output is restored and a failure can be printed.
  EXPECT_TRUE(finished);
}

class RememberedOutcomeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (dir_ / "disc.iso").string();
    ASSERT_TRUE(test_support::write_file(path_, std::vector<std::uint8_t>(1234, 9)));
  }
  // The settings outlive the fixture, so a remembered outcome would leak into later tests.
  void TearDown() override {
    qstl::settings().backend.discVerification.reset();
    qstl::settings().backend.discFingerprint.reset();
  }

  test_support::ScratchDir dir_{"qstl-remembered"};
  std::string path_;
};

TEST_F(RememberedOutcomeTest, FingerprintIsSizeAndWholeSeconds) {
  // The time is given on the system clock and converted, because file times use a clock whose
  // epoch may differ. The extra 900 ms must be cut off, not rounded: rounding would give
  // 1700000001.
  const auto when = std::chrono::file_clock::from_sys(
      std::chrono::sys_seconds(std::chrono::seconds(1700000000)) + std::chrono::milliseconds(900));
  std::filesystem::last_write_time(path_, when);
  EXPECT_EQ(disc::fingerprint(path_), "1234:1700000000");
  EXPECT_EQ(disc::fingerprint(""), "");
  EXPECT_EQ(disc::fingerprint((dir_ / "missing").string()), "");
}

TEST_F(RememberedOutcomeTest, OutcomeHoldsWhileTheFileIsUnchanged) {
  disc::record_verification(path_, disc::kOutcomeVerified);
  const auto& backend = qstl::settings().backend;
  EXPECT_EQ(backend.discVerification.get(), qstl::DiscVerification::verified);
  EXPECT_EQ(backend.discFingerprint.get(), disc::fingerprint(path_));
  EXPECT_EQ(disc::stored_verification(path_), disc::kOutcomeVerified);
  EXPECT_FALSE(disc::stored_result_stale(path_));
  EXPECT_FALSE(disc::stored_result_stale(""));

  // Touching the file makes the outcome stale.
  std::filesystem::last_write_time(
      path_, std::filesystem::last_write_time(path_) + std::chrono::seconds(10));
  // A stale outcome reads as not verified, while stored_result_stale tells it apart from having no
  // outcome at all.
  EXPECT_EQ(disc::stored_verification(path_), disc::kOutcomeNotVerified);
  EXPECT_TRUE(disc::stored_result_stale(path_));

  // Recording again takes a new fingerprint, so the changed file matches once more.
  disc::record_verification(path_, disc::kOutcomeMismatchAccepted);
  EXPECT_EQ(disc::stored_verification(path_), disc::kOutcomeMismatchAccepted);
  // A missing file never matches.
  EXPECT_EQ(disc::stored_verification((dir_ / "missing").string()), disc::kOutcomeNotVerified);

  disc::clear_verification();
  EXPECT_EQ(backend.discVerification.get(), qstl::DiscVerification::unknown);
  EXPECT_EQ(backend.discFingerprint.get(), "");
  EXPECT_FALSE(disc::stored_result_stale(path_));
}

TEST_F(RememberedOutcomeTest, UnreadableOrUnknownOutcomeIsStoredAsNotVerified) {
  disc::record_verification(path_, disc::kOutcomeVerified);
  // The missing file has no fingerprint, so this call replaces the good outcome stored just before
  // instead of leaving it in place.
  disc::record_verification((dir_ / "missing").string(), disc::kOutcomeVerified);
  EXPECT_EQ(qstl::settings().backend.discVerification.get(), qstl::DiscVerification::unknown);
  EXPECT_EQ(qstl::settings().backend.discFingerprint.get(), "");

  disc::record_verification(path_, 7);
  EXPECT_EQ(qstl::settings().backend.discVerification.get(), qstl::DiscVerification::unknown);
  EXPECT_EQ(qstl::settings().backend.discFingerprint.get(), "");
}

}  // namespace
