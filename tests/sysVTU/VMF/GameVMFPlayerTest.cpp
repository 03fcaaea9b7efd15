// The game's movie object on a System with a test disc: the movie table,
// loading on the disc thread with the caption file, the start at the music
// volume, the audio track by sound mode, the centred draw, the end, and a
// row without captions.
#include "Game/VMFPlayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Caption/captionMgr.h"
#include "Quarto/Q2D/Q2DTestVX.h"
#include "Quarto/QAS/QASDriver.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "T2QME/messageMgr.h"
#include "sysVTU/CommonSaveData.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/T2QME/MessageFixture.h"
#include "sysVTU/VMF/VMFPlayerFixture.h"
#include "sysVTU/VMFPlayer.h"
#include "qstl/os/rng.h"

namespace {

using namespace message_test;
using test_support::Bytes;

// Remembers where drawAt was asked to draw, then draws.
class RecordingMovie : public Game::VMFPlayer {
 public:
  // Draws still go through the base class, so the override only observes. Calling draw() reaches
  // this virtual function with the position already worked out, which lets a test check the
  // centring without reading pixels.
  void drawAt(Graphics& graphics, std::int32_t x, std::int32_t y, std::uint32_t width,
              std::uint32_t height) override {
    // The sizes are cast because a braced list of signed values accepts no unsigned variables:
    // that would be a narrowing conversion and would not compile.
    mAt = {x, y, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
    Game::VMFPlayer::drawAt(graphics, x, y, width, height);
  }
  // Empty until the first draw; after that it holds the latest call only, as x, y, width, height.
  std::vector<std::int32_t> mAt;
};

class GameMovie : public MessageTest {
 protected:
  void SetUp() override {
    MessageTest::SetUp();
    VMFPlayerRestoreDiscOps();
  }
  // Runs after a failed assertion too, when a movie may still be open. The player is therefore
  // stopped, closed and shut down here, and the message manager that disc() created is deleted,
  // all before the base fixture takes its system down.
  void TearDown() override {
    VMFPlayerStop();
    VMFPlayerClose();
    VMFPlayerShutdown();
    TSM::CreaturePrm::clearMovieAudio();
    QKRDelete(T2QME::Mgr::sInstance);
    MessageTest::TearDown();
  }
  // The message data, and the movie files given.
  void disc(const Files& movies) {
    // The message files come first and the movies are appended, and the disc goes in before the
    // manager is created on it. Each test calls this once, before it makes a movie.
    Files files = discFiles();
    files.insert(files.end(), movies.begin(), movies.end());
    kit().insertDisc(files);
    ASSERT_NE(T2QME::Mgr::create(QKRHeap::getCurrentHeap()), nullptr);
  }
  // Takes a movie from idle to loaded. load() only queues the request, so the state is still
  // kLoading afterwards; once the disc thread reports the request done, it takes an update() to
  // move the movie to kLoaded. A failed ASSERT here leaves this helper only, not the calling test.
  void loadAndWait(Game::VMFPlayer& movie, int index) {
    movie.createHeap(nullptr);
    movie.load(index);
    EXPECT_EQ(movie.mState, Game::VMFPlayer::kLoading);
    ASSERT_TRUE(sys->mDvdThread->isDone(&movie.mRequest, false));
    movie.update();
    EXPECT_EQ(movie.mState, Game::VMFPlayer::kLoaded);
  }
  // Pulls one block from the installed mix hook. With no hook, or a hook that returns null, the
  // result is empty, so a caller must check the size before indexing.
  static std::vector<std::int16_t> mix() {
    const std::int16_t* out = QASDriver::getMixHook() != nullptr ? QASDriver::getMixHook()(1120) : nullptr;
    return out != nullptr ? std::vector<std::int16_t>(out, out + 1120) : std::vector<std::int16_t>{};
  }
};

TEST_F(GameMovie, TheTwelveMoviesAndTheirCaptionFiles) {
  const char* movies[12] = {"/vmf/opening1.vmf", "/vmf/opening2.vmf", "/vmf/ending1.vmf", "/vmf/ending2.vmf",
                            "/vmf/staffroll.vmf", "/vmf/play1.vmf",    "/vmf/play2.vmf",   "/vmf/play3.vmf",
                            "/vmf/play4.vmf",     "/vmf/play5.vmf",    "/vmf/play6.vmf",   "/vmf/crime.vmf"};
  const char* captions[12] = {"/vmf/opening1.ini", "/vmf/opening2.ini", "/vmf/ending1.ini", nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr, nullptr, "/vmf/crime.ini"};
  for (int i = 0; i < 12; ++i) {
    EXPECT_STREQ(Game::VMFPlayer::kMovies[i].movie, movies[i]) << i;
    if (captions[i] == nullptr) {
      EXPECT_EQ(Game::VMFPlayer::kMovies[i].captions, nullptr) << i;
    } else {
      EXPECT_STREQ(Game::VMFPlayer::kMovies[i].captions, captions[i]) << i;
    }
  }
  disc({});
  Game::VMFPlayer movie;
  EXPECT_STREQ(movie.getName(), "VMFPlayer");
  EXPECT_EQ(movie.mFrame, -1);
  EXPECT_TRUE(movie.isLoadFinished()) << "idle counts as finished";
  panics_.messages().clear();
  // The table's valid rows are 0 to 11, so 12 is the first index past it. The messages are cleared
  // before each call so that only() sees that call's complaint alone.
  movie.load(12);
  EXPECT_EQ(panics_.only(), "T2Assert");
  EXPECT_EQ(movie.mState, Game::VMFPlayer::kIdle);
  panics_.messages().clear();
  movie.load(-1);
  EXPECT_EQ(panics_.only(), "T2Assert") << "below the first as past the last";
  EXPECT_EQ(movie.mState, Game::VMFPlayer::kIdle);
}

TEST_F(GameMovie, LoadsStartsAtTheMusicVolumeDrawsCentredAndFinishes) {
  // Two frames of 640 x 448 with two audio tracks (levels 1000 + i and
  // 3000 + i), captions for frames 0-1.
  test_support::VmfMovieSpec spec;
  spec.width = 640;
  spec.height = 448;
  spec.trackCount = 2;
  for (int i = 0; i < 2; ++i) {
    spec.pictures.push_back(test_support::encode_vmf_picture(test_support::gradient_picture(640, 448, i), 50));
    spec.audio.push_back({test_support::steady_audio_block(1120, static_cast<std::int16_t>(1000 + i)),
                          test_support::steady_audio_block(1120, static_cast<std::int16_t>(3000 + i))});
  }
  const Bytes file = test_support::write_vmf(spec);
  const std::string ini = "1\n0123_45 0 1\n";
  disc({{"/vmf/opening1.vmf", file}, {"/vmf/opening1.ini", Bytes(ini.begin(), ini.end())}});
  sysIF_.setBgmVolume(0.5f);

  // Movies and captions draw nothing from the simulation's random stream.
  qstl::rng::srand(7);
  // The value the stream gives first after seed 7. The stream is then seeded again, so a single
  // draw anywhere in the two passes below would make the last check of this test read a later
  // value.
  const int firstDraw = qstl::rng::rand();
  qstl::rng::srand(7);
  for (int soundMode : {1, 2}) {
    // Set before the movie is loaded and started, as the mode decides which track is heard: 2 is
    // surround.
    sys->getCommonSaveData()->mSoundMode = static_cast<std::uint8_t>(soundMode);
    RecordingMovie movie;
    loadAndWait(movie, 0);
    EXPECT_EQ(panics_.only(), "") << soundMode;
    EXPECT_EQ(movie.mVideo.width, 640u);
    EXPECT_EQ(movie.mAudio.trackCount, 2u);
    EXPECT_EQ(movie.mCaptions->getChildCount(), 1) << "the caption file was read";
    EXPECT_EQ(VMFPlayerGetState(), kVMFPrepared);
    ASSERT_TRUE(movie.start());

    // The draw is centred: a 640 x 448 picture on a 640 x 480 frame
    // buffer at (0, 16).
    vesper::vi::VideoMode* mode = System::getRenderModeRecord();
    const vesper::vi::VideoMode saved = *mode;
    // Gives the centring known numbers: (640 - 640) / 2 = 0 across and (480 - 448) / 2 = 16 down.
    mode->fb_width = 640;
    mode->efb_height = 480;
    q2d_test::DecodedVX vx;
    Graphics graphics;
    vmf_test::PlayerTest::retrace();
    vmf_test::PlayerTest::retrace();
    ASSERT_TRUE(vx.run([&] { movie.draw(graphics); }));
    *mode = saved;
    EXPECT_EQ(movie.mAt, (std::vector<std::int32_t>{0, 16, 640, 448}));
    // It was -1 before any draw. The update that follows looks up the caption by this number, so
    // it has to come after the draw.
    EXPECT_EQ(movie.mFrame, 0);
    movie.update();
    EXPECT_EQ(movie.mCaptions->mCurrent, movie.mCaptions->getChild()) << "the caption follows the drawn frame";

    // Music at 0.5: volume trunc(0.5 x 127) = 63; table[63] = 8063. Track
    // 1 plays only in surround. Then the opening's level curve: below its
    // knee in (0.38) x 0.94 / 0.38, and its gain 0.8.
    const auto out = mix();
    ASSERT_EQ(out.size(), 1120u);
    const int level = soundMode == 2 ? 3000 : 1000;
    // Frame 0's block is the one heard, so the levels are exactly 1000 and 3000. Stereo: 1000 x
    // 8063 >> 15 = 246, then about 487 after the curve and gain. Surround: 738, then about 1460.
    // The tolerance of 1 covers rounding to whole samples.
    const double v = (level * 8063) >> 15;
    EXPECT_NEAR(out[1], v * 0.94 / 0.38 * 0.8, 1.0) << soundMode;

    // Each pass advances the video by a retrace and takes a block of audio. The limit of 8 makes a
    // two-frame movie that never finishes fail the check below instead of hanging the test.
    for (int i = 0; i < 8 && !movie.isFinished(); ++i) {
      vmf_test::PlayerTest::retrace();
      mix();
      ASSERT_TRUE(vx.run([&] { movie.draw(graphics); }));
    }
    EXPECT_TRUE(movie.isFinished());
    EXPECT_EQ(movie.stopAndRelease(), 1);
  }
  EXPECT_EQ(qstl::rng::rand(), firstDraw);
}

TEST_F(GameMovie, ARowWithoutCaptionsLoadsNoCaptionFile) {
  test_support::VmfMovieSpec spec;
  spec.width = 32;
  spec.height = 16;
  spec.pictures = {test_support::encode_vmf_picture(test_support::gradient_picture(32, 16, 1), 60)};
  disc({{"/vmf/ending2.vmf", test_support::write_vmf(spec)}});
  Game::VMFPlayer movie;
  // Row 3 is "/vmf/ending2.vmf", whose caption entry in the table is null.
  loadAndWait(movie, 3);
  EXPECT_EQ(panics_.only(), "");
  // The caption manager exists even so; it just has no children.
  EXPECT_EQ(movie.mCaptions->getChildCount(), 0);
  EXPECT_FALSE(movie.isFinished());
  EXPECT_TRUE(movie.pause()) << "loaded: paused";
  EXPECT_EQ(movie.stopAndRelease(), 1);
}

}  // namespace
