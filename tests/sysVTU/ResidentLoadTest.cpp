// The two resident loads of System on a test disc: the sound system built
// from the audio setup with the language, then the resident game data in
// its order; the pellet lists it reads.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Game/MovieConfig.h"
#include "Game/Pellet.h"
#include "Game/PelletList.h"
#include "Game/PlayData.h"
#include "Game/StageList.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QKernel/QKRSolidHeap.h"
#include "T2QME/messageMgr.h"
#include "TSSystem/SceneMgr.h"
#include "TSSystem/SysIF.h"
#include "support/game_boot_files.h"
#include "support/rarc_writer.h"
#include "sysCommonU/Stream.h"
#include "sysVTU/DvdThread.h"
#include "sysVTU/GameConfig.h"
#include "sysVTU/SystemFixture.h"

namespace {

using Files = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;

std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

class ResidentLoad : public system_test::SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    savedLanguage_ = Game::GameConfig::parms.mLanguage.mData;
  }
  void TearDown() override {
    Game::GameConfig::parms.mLanguage.mData = savedLanguage_;
    SystemTest::TearDown();
  }
  // A heap like a loading section's, current as it would be.
  QKRExpHeap* sectionHeap() {
    QKRHeap* root = QKRHeap::getRootHeap();
    auto* heap = QKRExpHeap::create(0x200000, root, true);
    QKRHeap::makeCurrent(heap);
    return heap;
  }
  // Runs one resident job on the disc thread and waits for it.
  void runJob(void (System::*request)()) {
    (sys->*request)();
    EXPECT_TRUE(sys->mDvdThread->isDone(&sys->mResidentRequest, false));
  }
  char* savedLanguage_ = nullptr;
};

TEST_F(ResidentLoad, TheSoundLoadBuildsTheSoundSystemFromTheAudioSetupAndMapsTheLanguage) {
  kit().insertDisc(test_support::game_boot_files());
  char french[] = "fra";
  Game::GameConfig::parms.mLanguage.mData = french;
  QKRExpHeap* section = sectionHeap();
  const std::uint32_t free2D = Resource::gResMgr2D->mHeap->getFreeSize();
  Resource::gResMgr2D->mRemainingSize = 12;

  runJob(&System::requestResidentSound);
  ASSERT_EQ(panics_.only(), "");
  TSSystem::SysIF* sound = TSSystem::SysIF::sInstance;
  ASSERT_NE(sound, nullptr);
  // The sound system lives in the system heap with its global scene: the
  // effect sequence and the jingle stream.
  EXPECT_NE(QKRHeap::findFromRoot(sound), nullptr);
  ASSERT_NE(TSSystem::SceneMgr::sInstance, nullptr);
  ASSERT_NE(TSSystem::SceneMgr::sInstance->getGlobalScene(), nullptr);
  EXPECT_EQ(TSSystem::SceneMgr::sInstance->getGlobalScene()->mSeqMgr.getCount(), 2);
  EXPECT_TRUE(sound->isResetFadeDone()) << "no fade to wait for with audio off";
  EXPECT_EQ(Resource::gResMgr2D->mHeap->getFreeSize(), free2D);
  EXPECT_EQ(Resource::gResMgr2D->mRemainingSize, Resource::gResMgr2D->mHeapSize);
  EXPECT_EQ(sys->mLanguage, 1u);
  EXPECT_EQ(QKRHeap::getCurrentHeap(), section);
  // The frame helpers and the reset now see a sound system.
  EXPECT_TRUE(SystemHooks::get().soundSystemExists());
}

TEST_F(ResidentLoad, TheSoundLoadStopsWithoutItsSetupOrOnASolidHeap) {
  kit().insertDisc(test_support::game_boot_files({"/AudioRes/TSound.aaf"}));
  sectionHeap();
  sys->loadResidentSound();
  EXPECT_EQ(panics_.only(), "T2Assert");
  EXPECT_EQ(TSSystem::SysIF::sInstance, nullptr);

  panics_.messages().clear();
  QKRHeap::makeCurrent(QKRSolidHeap::create(0x10000, QKRHeap::getRootHeap(), true));
  sys->loadResidentData();
  EXPECT_NE(panics_.only().find("T2Assert"), std::string::npos) << panics_.only();
}

// The data load after the sound load: the scene manager's resident data,
// then the message manager, pellet lists, stage list, play data and
// cut-scene list in that order; all of it outlives the loading section's
// heap.
TEST_F(ResidentLoad, TheDataLoadMakesTheResidentManagersInOrderAndKeepsThem) {
  kit().insertDisc(test_support::game_boot_files());
  QKRExpHeap* section = sectionHeap();
  runJob(&System::requestResidentSound);
  trace().clear();
  runJob(&System::requestResidentData);
  ASSERT_EQ(panics_.only(), "");
  EXPECT_EQ(joined(), "T2QME::Mgr\nPelletList::Mgr\nStageList\nPlayData\nMovieList\n");
  EXPECT_NE(TSSystem::SceneMgr::sInstance->getGlobalScene(), nullptr);
  EXPECT_EQ(QKRHeap::getCurrentHeap(), section);

  QKRHeap::makeCurrent(QKRHeap::getRootHeap());
  section->destroy();
  ASSERT_NE(T2QME::Mgr::sInstance, nullptr);
  EXPECT_EQ(T2QME::Mgr::sInstance->mReady, 1);
  EXPECT_EQ(QKRHeap::findFromRoot(T2QME::Mgr::sInstance), sys->mSystemHeap);
  ASSERT_NE(Game::PelletList::Mgr::sInstance, nullptr);
  // Only the versus floor's four treasures.
  for (int kind = 0; kind < Game::PelletList::kKindCount; ++kind) {
    EXPECT_EQ(Game::PelletList::getConfigCount(kind), kind == 3 ? 4 : 0) << kind;
  }
  ASSERT_NE(Game::stageList, nullptr);
  EXPECT_EQ(Game::stageList->getCourseCount(), 1);
  ASSERT_NE(Game::playData, nullptr);
  EXPECT_EQ(Game::playData->getCourseCount(), 1);
  EXPECT_NE(Game::generatorCache, nullptr);
  ASSERT_NE(Game::movieList, nullptr);
  EXPECT_EQ(Game::movieList->getEntryCount(), 0);
  EXPECT_EQ(Game::movieList->findConfig("s01", nullptr), nullptr);
  EXPECT_EQ(panics_.only(), "");
}

// Pellet lists: kinds in their order, names matched by prefix in a list
// and registered for the look-up by exact name.
TEST_F(ResidentLoad, PelletListsAreReadPerKindAndFoundByPrefix) {
  auto config = [](const std::string& name, int dictionary) {
    return "name " + name + " archive arc_" + name + " bmd " + name + ".bmd dictionary " +
           std::to_string(dictionary) + " end\n";
  };
  test_support::RarcWriter lists("pelletlist_us");
  lists.add("numberpellet_config.txt", bytes("2\n" + config("number10", 0) + config("number1", 0)));
  lists.add("carcass_config.txt", bytes("1\n" + config("kogane", 0)));
  lists.add("fruit_config.txt", bytes("0\n"));
  lists.add("otakara_config.txt", bytes("1\n# the first treasure\n" + config("bottle", 7)));
  lists.add("item_config.txt", bytes("1\n" + config("kogane_item", 9)));
  kit().insertDisc({{"/user/Tresh/Pellet/us/pelletlist_us.szs", lists.build()}});

  Game::PelletList::globalInstance();
  ASSERT_EQ(panics_.only(), "");
  const int counts[] = {2, 1, 0, 1, 1};
  for (int kind = 0; kind < 5; ++kind) EXPECT_EQ(Game::PelletList::getConfigCount(kind), counts[kind]) << kind;
  Game::PelletConfigList* numbers = Game::PelletList::getConfigList(0);
  EXPECT_EQ(numbers->getPelletConfig("number1"), numbers->getConfig(0));
  EXPECT_EQ(numbers->getConfig(1)->mIndex, 1);
  EXPECT_STREQ(numbers->getConfig(1)->mParms.mBmd.mData, "number1.bmd");
  EXPECT_EQ(numbers->getConfig(2), nullptr);
  // Every name is registered for the rooms' look-up, by exact name.
  int kind = -1;
  EXPECT_EQ(Game::PelletList::findName("kogane", kind), 0);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(Game::PelletList::findName("kogane_item", kind), 0);
  EXPECT_EQ(kind, 4);
  EXPECT_EQ(Game::PelletList::findName("number1", kind), 1);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(Game::PelletList::findName("bottle", kind), 0);
  EXPECT_EQ(kind, 3);
  EXPECT_EQ(Game::PelletList::findName("nothing", kind), -1);
  Game::PelletConfig* bottle = Game::PelletList::getConfigList(3)->getPelletConfig("bot");
  ASSERT_NE(bottle, nullptr);
  EXPECT_EQ(bottle->mParms.mDictionary(), 7);
  EXPECT_STREQ(bottle->mParms.mArchive.mData, "arc_bottle");
  Game::PelletList::getConfigList(5);
  EXPECT_EQ(panics_.only(), "T2Assert");
}

TEST_F(ResidentLoad, PelletListsStopOnAMissingArchiveListOrADamagedCount) {
  const struct {
    Files files;
    const char* message;
  } cases[] = {
      {{}, "no pelletlist.szs\n"},
      {{{"/user/Tresh/Pellet/us/pelletlist_us.szs",
         test_support::RarcWriter("p").add("numberpellet_config.txt", bytes("0\n")).add("carcass_config.txt", bytes("0\n")).build()}},
       "no config file [fruit_config.txt]\n"},
      {{{"/user/Tresh/Pellet/us/pelletlist_us.szs",
         test_support::RarcWriter("p").add("numberpellet_config.txt", bytes("900000 end\n")).build()}},
       "bad pellet config count 900000\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    panics_.messages().clear();
    kit().insertDisc(c.files);
    delete Game::PelletList::Mgr::sInstance;
    Game::PelletList::globalInstance();
    ASSERT_FALSE(panics_.messages().empty());
    EXPECT_EQ(panics_.messages().front(), c.message);
  }
}

}  // namespace
