// The Ruzoze family's kinds as the game makes them: their rewards hit by
// hit on the surface and in a cave, the Fart's gas where it was let go,
// their colours and textures on the one shared model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/EnemyMaterial.h"
#include "Game/GameSystem.h"
#include "Game/PlayData.h"
#include "Game/RuzozeKinds.h"
#include "Game/TuffState.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DTevBlock.h"
#include "plugProjectGorvathU/FamilyFixture.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
namespace RZ = Game::Ruzoze;

// Each row names a motion and its file, then gives pairs up to the closing -1. The hit row's pairs
// put events 2, 3 and 4 at 2, 4 and 6, inside the ten frames the fixture gives each motion.
constexpr const char* kMotions =
    "3\n"
    "walk rw.bck 0 0 9 1 -1\n"
    "idle ri.bck 0 0 9 1 -1\n"
    "hit rh.bck 2 2 4 3 6 4 -1\n";

// The bell (list kind 3, index 0).
constexpr std::uint16_t kBell = 0x0300;

// The index into this array is shared by the textures here, and by the names, greys and panic
// places in the tests below. A reordering has to be made in all of them.
constexpr int kKinds[3] = {Game::Ruzozemushi::kType, Game::Wealthy::kType, Game::Fart::kType};
// insertDisc compares these entries by address, so a caller that swaps a file has to pass an
// element of this array.
const char* const kTextures[3] = {Game::Ruzozemushi::kTexturePath, Game::Wealthy::kTexturePath,
                                  Game::Fart::kTexturePath};

// Keeps running marks of the pellets, treasures and honey already seen, so that a test can ask
// what one hit alone dropped.
class RuzozeKindsTest : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    Game::gameSystem->mIsInCave = 0;
  }
  // A fatal assertion can end a test in the middle of a cave case, so the flag is cleared here as
  // well as in SetUp.
  void TearDown() override {
    Game::gameSystem->mIsInCave = 0;
    FamilyTest::TearDown();
  }
  // The shared model and the kinds' textures, but for the one given its
  // own file (empty: none).
  void insertDisc(const char* altered = nullptr, std::vector<std::uint8_t> file = {}) {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> extra;
    for (int i = 0; i < 3; ++i) {
      // This compares pointers, not text. The default null matches no entry, so all three kinds
      // then get a good file.
      if (kTextures[i] != altered) {
        // The fill byte differs by kind (0x30, 0x31, 0x32), so no two default files are alike.
        extra.emplace_back(kTextures[i], enemy_test::skinFile(static_cast<std::uint8_t>(0x30 + i)));
      } else if (!file.empty()) {
        extra.emplace_back(kTextures[i], file);
      }
    }
    insertModels({{"Ruzoze", {"root", "body"}}}, {{"Ruzoze", "karada"}}, std::move(extra));
  }
  // The managers of these kinds, one beetle each, with the motions.
  void makeKinds(std::initializer_list<int> types) {
    // The counts of all the kinds are added before the single allocation below, which makes the
    // managers from them.
    for (int type : types) general()->addEnemyNum(type, 1, nullptr);
    general()->allocateEnemys(0, -1);
    for (int type : types) {
      if (Game::EnemyMgrBase* mgr = general()->getEnemyMgr(type)) animate(mgr, motions_);
    }
  }
  // Returns null when the birth gives no object. Otherwise the Ruzoze is initialised and its
  // culling flag cleared, and a treasure code of 0 means that it carries nothing.
  RZ::Obj* beetle(int type, std::uint16_t treasure = 0) {
    Game::EnemyBirthArg arg;
    arg.mPosition = Vector3f(0.0f, 20.0f, 0.0f);
    arg.mTreasureCode = treasure;
    auto* r = static_cast<RZ::Obj*>(general()->birth(type, arg));
    if (r == nullptr) return nullptr;
    r->init(nullptr);
    r->mFlagsA &= ~Game::EnemyFlagA::kCulling;
    return r;
  }
  // What was dropped since the last call: the number pellets' and the
  // treasures' names, then the honey drops' kinds.
  std::string dropped() {
    // Reports only the entries past the marks, which relies on new drops standing at the end of
    // each list. The result has a fixed order, numbers, treasures, then honey, whatever the order
    // of the drops.
    std::string out;
    const std::vector<Game::Pellet*> numbers = pellets(0);
    const std::vector<Game::Pellet*> treasures = pellets(3);
    for (std::size_t i = numbers_; i < numbers.size(); ++i) out += std::string(numbers[i]->getConfigName()) + " ";
    for (std::size_t i = treasures_; i < treasures.size(); ++i) out += "treasure ";
    const std::vector<Game::ItemHoney::Item*> drops = honey();
    for (std::size_t i = honey_; i < drops.size(); ++i) out += "honey" + std::to_string(drops[i]->mHoneyKind) + " ";
    // The marks move to the present sizes even when nothing was dropped, so a call whose result is
    // ignored serves as a reset.
    numbers_ = numbers.size();
    treasures_ = treasures.size();
    honey_ = drops.size();
    // Takes off the last separator. With no drops the text stays empty, which is what the tables
    // expect for a hit without a reward.
    if (!out.empty()) out.pop_back();
    return out;
  }

  MotionSet motions_{kMotions, {10, 10, 10}};
  std::size_t numbers_ = 0, treasures_ = 0, honey_ = 0;
};

TEST_F(RuzozeKindsTest, EachKindDropsItsRewardsHitByHitAndTheThirdHitSendsItIn) {
  insertDisc();
  makeKinds({Game::Ruzozemushi::kType, Game::Wealthy::kType, Game::Fart::kType});
  ASSERT_EQ(panics_.onlyWhere(), "");
  const std::string n1 = "number1", n5x3 = "number5 number5 number5", y2 = "honey0 honey0",
                    y3 = "honey0 honey0 honey0";
  // A demo flag changes some rewards, and which flag counts depends on the kind. Flag 29 turns the
  // Ruzozemushi's third hit in a cave from three honey0 into one honey1, and both later hits of
  // the Wealthy. The Fart answers to 30 and ignores 29. A treasure replaces every other reward.
  const struct {
    const char* what;
    int type;
    bool cave;
    int demo;  // the demo flag seen, -1 none
    std::uint16_t treasure;
    std::vector<std::string> hits;  // the first four hits' drops
  } cases[] = {
      {"Ruzozemushi on the surface", Game::Ruzozemushi::kType, false, -1, 0, {n1, y2, y3, ""}},
      {"Ruzozemushi in a cave, demo 29 seen", Game::Ruzozemushi::kType, true, 29, 0, {"honey0", y2, "honey1", ""}},
      {"Ruzozemushi in a cave, no demo seen", Game::Ruzozemushi::kType, true, -1, 0, {"honey0", y2, y3, ""}},
      {"Wealthy on the surface", Game::Wealthy::kType, false, -1, 0, {n5x3, y3, y3, ""}},
      {"Wealthy on the surface, demo 29 seen", Game::Wealthy::kType, false, 29, 0, {n5x3, "honey1", "honey1", ""}},
      {"Wealthy in a cave, demo 29 seen", Game::Wealthy::kType, true, 29, 0, {y3, "honey1", "honey1", ""}},
      {"Fart, demo 30 seen", Game::Fart::kType, false, 30, 0, {y3, "honey2", "honey2", ""}},
      {"Fart, only demo 29 seen", Game::Fart::kType, false, 29, 0, {y3, y3, y3, ""}},
      {"Wealthy with a treasure", Game::Wealthy::kType, false, -1, kBell, {"treasure", "", "", ""}},
      {"Ruzozemushi with a treasure", Game::Ruzozemushi::kType, false, -1, kBell, {"treasure", "", "", ""}},
      {"Fart with a treasure", Game::Fart::kType, false, 30, kBell, {"treasure", "", "", ""}},
  };
  for (const auto& c : cases) {
    Game::gameSystem->mIsInCave = c.cave ? 1 : 0;
    // The flags live in the global play data, so one set by an earlier case would change this
    // case's rewards.
    Game::playData->mDemoFlags.resetAll();
    if (c.demo >= 0) Game::playData->setDemoFlag(c.demo);
    RZ::Obj* r = beetle(c.type, c.treasure);
    ASSERT_NE(r, nullptr) << c.what;
    // Brings the marks up to date, so pellets left lying by the previous case are not taken for
    // this one's first hit.
    dropped();
    for (int hit = 0; hit < 4; ++hit) {
      // Called directly, without a tuff or the hit motion, so only the reward and the timer are
      // under test.
      r->createHitItems();
      EXPECT_EQ(dropped(), c.hits[static_cast<std::size_t>(hit)]) << c.what << " hit " << hit + 1;
      // A treasure carrier is sent in from its first hit, the others from the third, which is
      // index 2. The fourth hit then drops nothing and leaves the timer at kGoIn.
      const bool goingIn = c.treasure != 0 || hit >= 2;
      EXPECT_EQ(r->mAppearTimer == RZ::kGoIn, goingIn) << c.what << " hit " << hit + 1;
    }
    Game::EnemyKillArg quiet(Game::EnemyKillOption::kRemove);
    r->kill(&quiet);
    // The drops go, so the bounded pools have room for the next case.
    for (Game::ItemHoney::Item* h : honey()) h->die();
    honey_ = 0;
  }
  EXPECT_EQ(panics_.onlyWhere(), "");
}

TEST_F(RuzozeKindsTest, AFartsGasStaysWhereItWasLetGoForTwoAndAHalfSecondsWithinFp22) {
  const float rect[4] = {-2000.0f, -2000.0f, 2000.0f, 2000.0f};
  cellPyramid(rect, 100.0f);
  insertDisc();
  makeKinds({Game::Fart::kType});
  auto* f = static_cast<Game::Fart::Obj*>(beetle(Game::Fart::kType));
  ASSERT_NE(f, nullptr) << panics_.only();
  // A full timer means that the gas is spent, so a newborn Fart gives off none until onMoveStart
  // sets the timer to zero.
  EXPECT_EQ(f->mGasTimer, Game::Fart::kGasTime) << "no gas before its first run";
  Game::EnemyParmsBase::Parms& g = f->parms()->mGeneral;
  // These values give a distance of 0.8 x 75 = 60 behind the body and a gas radius of 30, the
  // numbers used in the checks below.
  g.mAttackRange.mValue = 75.0f;    // fp20
  g.mAttackHitRange.mValue = 30.0f; // fp22
  f->proper().mScale.mValue = 0.8f; // fp40
  f->mFaceDir = 1.0f;
  f->onMoveStart();
  EXPECT_EQ(f->mGasTimer, 0.0f);
  // Worked out from the body position at the start of the run, with the facing of 1 radian
  // reversed. The tuffs are placed about this fixed point, not about the Fart.
  const Vector3f origin =
      f->getBodyPosition() - Vector3f(sinByTable(1.0f) * 60.0f, 0.0f, cosByTable(1.0f) * 60.0f);
  EXPECT_NEAR(f->mGasOrigin.x, origin.x, 1e-4f) << "fp40 x fp20 behind its body";
  EXPECT_NEAR(f->mGasOrigin.z, origin.z, 1e-4f) << "fp40 x fp20 behind its body";
  // Tuffs about the origin: gassed or spared.
  auto gassedAt = [&](const Vector3f& offset) {
    // Each call uses a new tuff and runs the gas for one step, so it also spends gas time. The
    // tuff is killed afterwards and cannot affect the next check.
    Game::Tuff* t = tuff(origin + offset, Game::Tuff::kBlue);
    t->updateCell();
    f->updateGas();
    const bool gassed = t->getStateID() == Game::TUFF_Panic;
    t->kill(nullptr);
    return gassed;
  };
  // The limit is exclusive: 29 away is gassed and exactly 30 is not, upwards as well as sideways.
  const struct {
    Vector3f offset;
    bool gassed;
  } cases[] = {
      {{0.0f, 29.0f, 0.0f}, true},  {{0.0f, 30.0f, 0.0f}, false}, {{0.0f, -31.0f, 0.0f}, false},
      {{29.0f, 0.0f, 0.0f}, true},  {{0.0f, 0.0f, 30.0f}, false}, {{0.0f, 0.0f, 60.0f}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gassedAt(c.offset), c.gassed) << c.offset.x << " " << c.offset.y << " " << c.offset.z;
  }
  // The Fart goes away; the gas stays until 2.5 seconds are up.
  f->setPosition(Vector3f(800.0f, 20.0f, 800.0f), false);
  // Stops one step short of the end, so that the next updateGas is the one that reaches kGasTime.
  while (f->mGasTimer + sys->mDeltaTime < Game::Fart::kGasTime) {
    f->updateGas();
  }
  // The step that reaches the limit still gasses. Only the one after it finds the gas gone.
  EXPECT_TRUE(gassedAt(Vector3f(0.0f, 0.0f, 0.0f))) << "its last tick, at " << f->mGasTimer;
  EXPECT_GE(f->mGasTimer, Game::Fart::kGasTime);
  EXPECT_FALSE(gassedAt(Vector3f(0.0f, 0.0f, 0.0f))) << "gone after 2.5 s";
  EXPECT_EQ(panics_.onlyWhere(), "");
}

TEST_F(RuzozeKindsTest, TheKindsShareOneModelEachInItsColourAndTexture) {
  insertDisc();
  // The Wealthy's manager is made first; the others take its model.
  makeKinds({Game::Wealthy::kType, Game::Fart::kType, Game::Ruzozemushi::kType});
  ASSERT_EQ(panics_.onlyWhere(), "");
  // In the order of kKinds, not in the order in which the managers were made.
  const std::uint8_t greys[3] = {60, 100, 15};
  const char* const names[3] = {"コガネマネージャ", "オオガネモチマネージャ", "ババコガネマネージャ"};
  Q3DModelData* shared = general()->getEnemyMgr(Game::Wealthy::kType)->mModelData;
  ASSERT_NE(shared, nullptr);
  Q3DMaterial* body = Game::findEnemyMaterial(shared, "karada");
  ASSERT_NE(body, nullptr);
  ASSERT_NE(body->mTevBlock, nullptr);
  std::vector<std::vector<std::uint8_t>> lists;
  for (int i = 0; i < 3; ++i) {
    Game::EnemyMgrBase* mgr = general()->getEnemyMgr(kKinds[i]);
    ASSERT_NE(mgr, nullptr) << kKinds[i];
    EXPECT_STREQ(mgr->getName(), names[i]);
    EXPECT_EQ(mgr->mModelData, shared) << kKinds[i];
    RZ::Obj* r = beetle(kKinds[i]);
    ASSERT_NE(r, nullptr) << kKinds[i];
    EXPECT_EQ(r->getEnemyTypeID(), kKinds[i]);
    // This writes the kind's grey into the material all three kinds share, so the colour and the
    // list have to be read before the next kind's turn.
    r->changeMaterial();
    const Q3DColor* k = body->mTevBlock->getTevKColor(0);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->r, greys[i]) << kKinds[i];
    EXPECT_EQ(k->a, 255) << kKinds[i];
    lists.push_back(enemy_test::firstShapeDiffList(r));
  }
  // All three pairs are compared, since two kinds with the same texture could otherwise pass
  // unnoticed.
  EXPECT_NE(lists[0], lists[1]);
  EXPECT_NE(lists[1], lists[2]);
  EXPECT_NE(lists[0], lists[2]);
}

TEST_F(RuzozeKindsTest, ABodyTextureThatDoesNotLoadOrPointsOutsideItsFileStopsTheGame) {
  const char* const where[3] = {"plugProjectEskelinU/RuzozemushiMgr:82 T2Assert",
                                "plugProjectEskelinU/WealthyMgr:82 T2Assert", "plugProjectEskelinU/FartMgr:82 T2Assert"};
  // Every kind, and every fault.
  const struct {
    // An empty file makes insertDisc leave the texture out altogether, which is the missing case.
    // The others are present but too short for what they should hold.
    const char* what;
    int kind;
    std::vector<std::uint8_t> file;
  } cases[] = {
      {"missing", 0, {}},
      {"shorter than its header", 1, std::vector<std::uint8_t>(31, 0x11)},
      {"image beyond the file", 2, enemy_test::skinFile(0x11, 65)},
      {"palette beyond the file", 0, enemy_test::palettedSkinFile(32, 80)},
  };
  for (const auto& c : cases) {
    const int type = kKinds[c.kind];
    // The managers of the previous case have to go first, because the texture is checked while a
    // manager is being made.
    dropEnemies();
    insertDisc(kTextures[c.kind], c.file);
    // Both records are emptied after the disc is set up, so onlyWhere sees just the panic raised
    // by makeKinds.
    panics_.messages().clear();
    common_test::PanicCapture::clear();
    makeKinds({type});
    EXPECT_EQ(panics_.onlyWhere(), where[c.kind]) << type << " " << c.what;
    // The captured panic does not end the test, so the manager can still be examined. It has to
    // exist, but without a texture.
    auto* mgr = static_cast<RZ::Mgr*>(general()->getEnemyMgr(type));
    ASSERT_NE(mgr, nullptr) << c.what;
    EXPECT_EQ(mgr->getBodyTexture(), nullptr) << type << " " << c.what;
    panics_.messages().clear();
  }
}

}  // namespace
