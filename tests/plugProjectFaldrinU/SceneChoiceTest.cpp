// The scene choice: one table of scene information to the scene's class,
// its sequences and its wave scenes, on the synthetic disc's sequence
// archive and conductor lists; the conductor names' mapping; the refused
// kinds; the factory's classes.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "TSSystem/BankMgr.h"
#include "plugProjectFaldrinU/SoundFixture.h"

namespace {

class SceneChoice : public sound_test::SoundTest {};

// Packs the first character into the highest byte: "4abc" gives 0x34616263. Each character goes
// through std::uint8_t first, so a negative char cannot spread its sign bits over the other bytes.
// It reads s[0] to s[3] without a length check, so an id needs at least four characters.
constexpr std::uint32_t fourCC(const char* s) {
  return (std::uint32_t(std::uint8_t(s[0])) << 24) | (std::uint32_t(std::uint8_t(s[1])) << 16) |
         (std::uint32_t(std::uint8_t(s[2])) << 8) | std::uint32_t(std::uint8_t(s[3]));
}

// A sequence as the table names it: a file name, or a stream id as
// "stream:" and its hex digits, with ":auto" for adaptive music and its
// conductor, and "@" and a directed music's beat value when it is not 60.
std::string describe(TSSystem::SeqBase* seq) {
  // Type 1 returns here with its stream id alone, so the name and root track steps below never see
  // a stream.
  if (seq->getSeqType() == 1) {
    char text[32];
    std::snprintf(text, sizeof text, "stream:%08X", static_cast<TSSystem::StreamBgm*>(seq)->getStreamId());
    return text;
  }
  // A std::string must not be built from a null pointer, so a nameless sequence becomes "?" and
  // shows up as a mismatch in the comparison.
  std::string name = seq->getName() != nullptr ? seq->getName() : "?";
  // The conductor goes in before any beat suffix, because type 3 also passes through the block
  // below: a beat value of 30 would give "x.bms:auto:y.cnd@30".
  if (seq->getSeqType() == 3) name += std::string(":auto:") + static_cast<TSAutoBgm::AutoBgm*>(seq)->getConductorName();
  const int type = seq->getSeqType();
  // The cast to DirectedBgm below is unchecked, so this condition may only let through types that
  // derive from it.
  if (type == 2 || type == 3 || type == 4) {
    // Directed music: its root track's beat value when it is not 60.
    const TSSystem::SeqTrackRoot* root = static_cast<TSSystem::DirectedBgm*>(seq)->getRootTrack();
    // A missing root track becomes part of the text, so the test fails with a readable difference
    // and does not dereference null.
    if (root == nullptr) return name + "@no root";
    if (root->mBeatValue != 60) name += "@" + std::to_string(root->mBeatValue);
  }
  return name;
}

// Follows the mNext links from the first sequence, so the result keeps the list's order and the
// expected vectors must name the sequences in that same order. A scene without sequences gives an
// empty vector.
std::vector<std::string> describeAll(TSSystem::Scene* scene) {
  std::vector<std::string> out;
  for (TSSystem::SeqBase* seq = scene->mSeqMgr.getFirstSeq(); seq != nullptr; seq = seq->mNext) {
    out.push_back(describe(seq));
  }
  return out;
}

// One expected scene choice. The fields caveId, floorMusic, floorIndex and challenge are read only
// when cave is true; the other rows fill them with placeholders, and their empty caveId never
// reaches fourCC.
struct Row {
  const char* what;
  bool cave;
  std::uint8_t kind;
  const char* caveId;
  std::int32_t floorMusic;
  std::uint8_t floorIndex;
  std::int16_t challenge;
  // Held as a pointer because std::type_info cannot be copied; the object typeid refers to lives
  // until the program ends.
  const std::type_info* sceneClass;
  std::vector<std::string> seqs;
  int wave0;  // -1: no wave loader
  // Compared only when wave0 is not negative, so the 255 beside a wave0 of -1 is not checked.
  int wave1;
};

TEST_F(SceneChoice, EachSceneInformationGetsItsClassMusicAndWaves) {
  const Row rows[] = {
      {"kind 3 row 3 relax floor", true, 3, "4abc", TSGame::CaveFloorInfo::kRelax, 0, -1,
       &typeid(TSM::Scene_Cave), {"kuro_pre.bms", "kuro_post.bms"}, 48, 255},
      {"kind 3 row 3 concentration floor", true, 3, "4abc", TSGame::CaveFloorInfo::kConcentration, 0, -1,
       &typeid(TSM::Scene_Cave), {"caveconc.bms:auto:caveconc_00_0.cnd", "m_boss.bms"}, -1, 255},
      {"kind 2 normal floor, conductor list row 1", true, 2, "2xyz", TSGame::CaveFloorInfo::kNormal, 0, -1,
       &typeid(TSM::Scene_Cave), {"cavesoil.bms:auto:cavesoil_00_0.cnd", "m_boss.bms"}, 22, 255},
      {"challenge, cave test true", true, 6, "test", TSGame::CaveFloorInfo::kNormal, 0, 0x0001,
       &typeid(TSM::Scene_Challenge),
       {"cavesoil.bms:auto:cavesoil_00_0.cnd", "m_boss.bms", "cavekeyget.bms:auto:cavekeyget.cnd"}, 22, 5},
      {"versus battle", true, 7, "test", TSGame::CaveFloorInfo::kNormal, 0, -1, &typeid(TSM::Scene_Challenge),
       {"battle_t.bms", "m_boss.bms"}, 6, 255},
      {"high-score result", false, 8, "", 0, 0, -1, &typeid(TSM::Scene_NoObjects),
       {"stream:C0011000", "stream:C0011011", "hiscore.bms", "stream:C0011010"}, 21, 255},
      {"first day", false, 20, "", 0, 0, -1, &typeid(TSM::Scene_Ground),
       {"n_tutorial.bms", "n_tutorial_1stday.bms"}, 15, 255},  // no boss music for kind 20
      {"third area", false, 3, "", 0, 0, -1, &typeid(TSM::Scene_Ground), {"yakushima.bms@30", "m_boss.bms"}, 3, 255},
      {"world map", false, 11, "", 0, 0, -1, &typeid(TSM::Scene_WorldMap), {"worldmap.bms"}, 16, 255},
      {"picture book", false, 13, "", 0, 0, -1, &typeid(TSM::Scene_Zukan), {"book.bms"}, 36, 255},
      {"stream scene", false, 19, "", 0, 0, -1, &typeid(TSM::Scene_NoObjects), {"stream:C001100F"}, -1, 255},
      {"launcher, other page", false, 18, "", 0, 0, -1, &typeid(TSM::Scene_NoObjects), {"book.bms"}, 36, 255},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ensureFader();
    // Emptied for each row, so that the check after newScene speaks of this row alone.
    panics_.messages().clear();
    // Making a scene can print, as a conductor list floor does with its cave row. The capture
    // keeps that out of the test log and ends before the ASSERT lines, which return from the test
    // when they fail and would leave it open.
    testing::internal::CaptureStdout();
    TSSystem::Scene* scene = nullptr;
    if (r.cave) {
      TSGame::CaveFloorInfo info;
      info.mKind = r.kind;
      info.mCaveId = fourCC(r.caveId);
      info.mFloorMusic = r.floorMusic;
      info.mFloorIndex = r.floorIndex;
      info.mChallenge = r.challenge;
      scene = scenes()->newScene(info);
    } else {
      TSGame::SceneInfo info;
      info.mKind = r.kind;
      scene = scenes()->newScene(info);
    }
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(panics_.only(), "");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scenes()->getCurrentScene(), scene);
    // typeid on the dereferenced pointer gives the object's exact class, so a class derived from
    // the expected one fails too, where a dynamic_cast would accept it.
    EXPECT_EQ(typeid(*scene), *r.sceneClass);
    EXPECT_EQ(describeAll(scene), r.seqs);
    if (r.wave0 < 0) {
      EXPECT_EQ(scene->getWaveLoader(), nullptr);
    } else {
      ASSERT_NE(scene->getWaveLoader(), nullptr);
      EXPECT_EQ(scene->getWaveLoader()->mNumbers[0], r.wave0);
      EXPECT_EQ(scene->getWaveLoader()->mNumbers[1], r.wave1);
    }
    // newScene refuses to run while a scene is current, so the next row depends on this deletion.
    scenes()->deleteCurrentScene();
  }
}

TEST_F(SceneChoice, TheBigBossTakesTheLargeBossMusicAndItsWaves) {
  int boss = 0;
  // The boss is registered before newScene, since the music is chosen while the scene is made. A
  // local's address is enough to stand for the boss.
  TSM::registerBigBoss(&boss);
  TSGame::SceneInfo info;
  info.mKind = 2;
  TSSystem::Scene* scene = scenes()->newScene(info);
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(describeAll(scene), (std::vector<std::string>{"forest.bms", "l_boss.bms"}));
  EXPECT_EQ(scene->getWaveLoader()->mNumbers[0], 35);
  // Takes the same address that was registered, after which no big boss is reported.
  TSM::unregisterBigBoss(&boss);
  EXPECT_FALSE(scenes()->isBigBoss());
}

TEST_F(SceneChoice, TheCaveRowIsPrintedForAConductorListFloor) {
  TSGame::CaveFloorInfo info;
  info.mKind = 2;
  info.mCaveId = fourCC("3abc");
  testing::internal::CaptureStdout();
  scenes()->newScene(info);
  // The printed row is one less than the id's leading digit: "3abc" prints 2, just as "2xyz" is
  // row 1 in the table test. The whole output is compared, so any further print fails the test.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "caveID==2\n");
}

TEST_F(SceneChoice, RefusedKindsAndASecondCurrentSceneStop) {
  struct Case {
    std::uint8_t kind;
    const char* message;
  };
  for (const Case c : {Case{0, "T2Assert"}, Case{21, "scene noが不正"}, Case{5, "T2Assert"}}) {
    // Cast to int because a std::uint8_t would be streamed as a character.
    SCOPED_TRACE(int(c.kind));
    panics_.messages().clear();
    TSGame::SceneInfo info;
    info.mKind = c.kind;
    // The refusal belongs to newScene, not to the factory: newSceneObj does build scenes for kinds
    // 0 and 5 in the factory test.
    EXPECT_EQ(scenes()->newScene(info), nullptr);
    // Only the first message is compared, so more may follow it.
    EXPECT_EQ(panics_.messages().front(), c.message);
    // A refused kind must leave no current scene, or the next case would be stopped for that
    // reason and not for its kind.
    EXPECT_EQ(scenes()->getCurrentScene(), nullptr);
  }
  panics_.messages().clear();
  TSGame::SceneInfo info;
  info.mKind = 11;
  ASSERT_NE(scenes()->newScene(info), nullptr);
  // The same information that was just accepted is refused, because the first scene is still
  // current.
  EXPECT_EQ(scenes()->newScene(info), nullptr);
  EXPECT_EQ(panics_.only(), "前回のmCurrentSceneの後処理が不正");
  panics_.messages().clear();
  // Of the two arguments, 2 is the one outside the 0 or 1 that the message allows.
  info.setFlag(2, 1);
  EXPECT_EQ(panics_.only(), "flagは0 or1です");
}

TEST_F(SceneChoice, TheFactoryPicksTheClassByKindAndCaveTest) {
  struct Case {
    bool cave;
    std::uint8_t kind;
    const std::type_info* sceneClass;
  };
  const Case cases[] = {
      {false, 0, &typeid(TSM::Scene_Global)},      {false, 20, &typeid(TSM::Scene_Ground)},
      {false, 5, &typeid(TSM::Scene_NoObjects)},   {false, 255, &typeid(TSM::Scene_NoObjects)},
      {false, 12, &typeid(TSM::Scene_WorldMap)},   {true, 6, &typeid(TSM::Scene_Challenge)},
      {true, 2, &typeid(TSM::Scene_Cave)},         {false, 7, &typeid(TSM::Scene_Challenge)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    ensureFader();
    TSGame::SceneInfo* info = c.cave ? new TSGame::CaveFloorInfo() : new TSGame::SceneInfo();
    info->mKind = c.kind;
    TSSystem::Scene* scene = scenes()->newSceneObj(255, info);
    EXPECT_EQ(typeid(*scene), *c.sceneClass);
    // Scene_Global deletes the lists it was given: the resident ones stay.
    if (c.kind == 0) {
      // The order matters: the pointers are saved and both statics set to null before the delete,
      // so the destructor finds no list to free, then put back for the cases that follow.
      TSSystem::SeqDataList* seqs = TSSystem::SeqDataList::sInstance;
      TSSystem::StreamDataList* streams = TSSystem::StreamDataList::sInstance;
      TSSystem::SeqDataList::sInstance = nullptr;
      TSSystem::StreamDataList::sInstance = nullptr;
      delete scene;
      TSSystem::SeqDataList::sInstance = seqs;
      TSSystem::StreamDataList::sInstance = streams;
    } else {
      delete scene;
    }
  }
}

TEST_F(SceneChoice, ConductorNamesMapToTheirSequenceAndWaves) {
  struct Case {
    const char* name;
    const char* sequence;
    int wave;
  };
  // The number in a name can change the wave scene while the sequence stays the same: cavesoil
  // gives 22 for 00, 33 for 05 and 34 for 12. Sums are cut to their low byte: 246 + 36 = 282 gives
  // 26 and 246 + 40 = 286 gives 30, while 90 + 36 = 126 fits unchanged.
  const Case cases[] = {
      {"cavesoil_00_1.cnd", "cavesoil.bms", 22},   {"cavesoil_05_1.cnd", "cavesoil.bms", 33},
      {"cavesoil_12_1.cnd", "cavesoil.bms", 34},   {"cavemetal_00_1.cnd", "cavemetal.bms", 10},
      {"cavemetal_05_1.cnd", "cavemetal.bms", 29}, {"cavemetal_09.cnd", "cavemetal.bms", 30},
      {"caveconc_00_0.cnd", "caveconc.bms", 26},   {"caveconc_05_0.cnd", "caveconc.bms", 31},
      {"caveconc_03_0.cnd", "caveconc.bms", 32},   {"newa07_x.cnd", "newa07.bms", 44},
      {"newabc.cnd", "newabc.bms", (246 + 36) & 0xFF},  {"newa9x.cnd", "newa9x.bms", (90 + 36) & 0xFF},
      {"newab3.cnd", "newab3.bms", (246 + 40) & 0xFF},
      {"cavetile_2.cnd", "cavetile.bms", 24},      {"caveglass.cnd", "caveglass.bms", 23},
      {"cavetsumiki.cnd", "cavetsumiki.bms", 25},  {"caverelax_00.cnd", "caverelax.bms", 28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TSGame::ConductorList::Entry entry = TSGame::ConductorList::mapName(c.name);
    ASSERT_NE(entry.sequence, nullptr);
    EXPECT_STREQ(entry.sequence, c.sequence);
    EXPECT_EQ(entry.waveScene, c.wave);
  }
  // Checked once after the loop, so a message from any of the names above fails here, and the next
  // check starts from an empty list.
  EXPECT_EQ(panics_.only(), "");
  // The returned entry is ignored; only the message counts.
  TSGame::ConductorList::mapName("drums.cnd");
  EXPECT_EQ(panics_.only(), "drums.cnd") << "no mapping: the name is the message";
}

}  // namespace
