// The five pellet kinds and their managers: the pools' sizes, the
// generator records of each kind, the colour tables and the colours
// refused at birth, the fruit's rot timer by mode, the "key" landing
// sound, the number pellets' glint and the treasures' versus colours and
// carry music.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/BaseGameSection.h"
#include "Game/GenObjects.h"
#include "Game/ItemPlant.h"
#include "Game/Onyon.h"
#include "Game/MoviePlayer.h"
#include "Game/ParticleMgr.h"
#include "Game/PelletMgr.h"
#include "Game/PelletState.h"
#include "Game/Radar.h"
#include "Game/ShadowMgr.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QPA/QPAEmitter.h"
#include "TSM/DirectorMgr.h"
#include "TSM/Directors.h"
#include "TSM/Otakara.h"
#include "TSSystem/SoundRequest.h"
#include "efx/efxTuff.h"
#include "plugProjectArvellU/ItemFixtures.h"
#include "plugProjectArvellU/SoundSceneFixture.h"
#include "plugProjectBostrinU/EffectFixture.h"
#include "sysCommonU/Stream.h"
#include "sysVTU/System.h"

namespace {

using namespace Game;

void readList(int kind, const std::string& text) {
  std::vector<char> bytes(text.begin(), text.end());
  bytes.push_back('\n');
  RamStream stream(bytes.data(), static_cast<int>(bytes.size()));
  stream.setTextMode();
  PelletList::Mgr::sInstance->mLists[kind].read(stream);
}

// A section with or without a current course.
struct CourseSection : public BaseGameSection {
  explicit CourseSection(QKRHeap* heap) : BaseGameSection(heap, false) {}
  bool doUpdate() override { return false; }
  void doDraw(Graphics&) override {}
  void* getCourseInfo() override { return mHasCourse ? this : nullptr; }
  bool mHasCourse = true;
};

class PelletKindsTest : public item_test::ItemWorldTest {
 protected:
  void SetUp() override {
    ItemWorldTest::SetUp();
    panics_.messages().clear();
    new TSM::ObjMgr();
    PelletList::clear();
    PelletList::Mgr::createEmpty();
    readList(0, "4 name number1 end name number5 end name number10 end name number20 end");
    readList(1, "1 name carcass_a end");
    readList(2, "1 name fruit_a end");
    readList(3,
             "5 name crown end name flower_red end name be_dama_red_l end name be_dama_blue_l end "
             "name be_dama_yellow_l end");
    readList(4, "2 name spray end name key end");
    pellets_ = new PelletMgr();
    pelletMgr = pellets_;
    pellets_->setupResources();
    sys->mDeltaTime = 1.0f / 30.0f;
  }
  void TearDown() override {
    delete pellets_;
    pelletMgr = nullptr;
    PelletList::clear();
    delete TSM::ObjMgr::sInstance;
    sys->mDeltaTime = 1.0f / 60.0f;
    ItemWorldTest::TearDown();
  }
  // The pellets made again as the versus section makes them: their sound
  // objects are the two-player battle's.
  void versusPellets() {
    gameSystem->mMode = kModeVersus;
    delete pellets_;
    pellets_ = new PelletMgr();
    pelletMgr = pellets_;
    pellets_->setupResources();
  }
  Pellet* born(int kind, const char* name, int colour = 0) {
    PelletInitArg arg;
    arg.mListKind = kind;
    arg.mConfigName = name;
    arg.mColour = static_cast<std::int16_t>(colour);
    return pellets_->birth(arg);
  }

  common_test::PanicCapture panics_;
  PelletMgr* pellets_ = nullptr;
};

TEST_F(PelletKindsTest, EachKindsPoolFillsAtItsSizeAndTheNextBirthIsNone) {
  const struct {
    int kind;
    const char* name;
    int size;
    const char* mgrName;
  } kinds[] = {{0, "number1", 48, "number"}, {1, "carcass_a", 64, "carcass"}, {2, "fruit_a", 64, "fruit"},
               {3, "crown", 32, "otakara"},  {4, "spray", 11, "item"}};
  for (const auto& k : kinds) {
    BasePelletMgr* mgr = pellets_->getMgrByKind(k.kind);
    ASSERT_NE(mgr, nullptr) << k.kind;
    EXPECT_EQ(mgr->getMgrID(), k.kind);
    EXPECT_STREQ(mgr->getMgrName(), k.mgrName);
    Pellet* last = nullptr;
    for (int i = 0; i < k.size; ++i) {
      last = born(k.kind, k.name);
      ASSERT_NE(last, nullptr) << k.mgrName << " birth " << i;
    }
    EXPECT_EQ(last->getKind(), k.kind);
    EXPECT_EQ(born(k.kind, k.name), nullptr) << k.mgrName << ": one past the pool";
  }
  EXPECT_EQ(panics_.only(), "");
}

// Number pellets, treasures and items cast a round shadow of their own
// from the moment they lie on the field; carcasses (the body's) and fruit
// do not.
TEST_F(PelletKindsTest, NumbersTreasuresAndItemsCastShadowsAndCarcassesAndFruitNot) {
  ShadowMgr* shadows = new ShadowMgr(2);
  shadowMgr = shadows;
  delete pellets_;
  pellets_ = new PelletMgr();
  pelletMgr = pellets_;
  pellets_->setupResources();
  const struct {
    int kind;
    const char* name;
    int shadows;
  } kinds[] = {{0, "number1", 1}, {1, "carcass_a", 0}, {2, "fruit_a", 0}, {3, "crown", 1}, {4, "spray", 1}};
  for (const auto& k : kinds) {
    const int before = shadows->getActiveCount();
    ASSERT_NE(born(k.kind, k.name), nullptr) << k.name;
    EXPECT_EQ(shadows->getActiveCount() - before, k.shadows) << k.name;
  }
  delete pellets_;
  pellets_ = nullptr;
  pelletMgr = nullptr;
  delete shadows;
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(PelletKindsTest, GeneratorRecordsReadBackByKindAndCarcassesAndFruitGiveNone) {
  auto* numbers = static_cast<PelletNumber::Mgr*>(pellets_->getMgrByKind(0));
  for (bool text : {false, true}) {
    std::vector<std::uint8_t> bytes(64, 0xEE);
    RamStream out(bytes.data(), 63);
    if (text) out.setTextMode();
    PelletNumber::GenParm written;
    written.mColour = 2;
    written.mSize = 10;
    numbers->generatorWrite(out, &written);
    if (!text) {
      ASSERT_EQ(out.mPosition, 2);
      EXPECT_EQ(bytes[0], 2);
      EXPECT_EQ(bytes[1], 10);
    }
    RamStream in(bytes.data(), out.mPosition);
    if (text) in.setTextMode();
    PelletNumber::GenParm read;
    numbers->generatorRead(in, &read, makeFourCharId("0000"));
    EXPECT_EQ(read.mConfigIndex, 2) << text;
    EXPECT_EQ(read.mColour, 2) << text;
    EXPECT_EQ(read.mSize, 10) << text;
  }
  for (int size : {1, 5, 10, 20, 3}) {
    panics_.messages().clear();
    std::uint8_t bytes[2] = {1, static_cast<std::uint8_t>(size)};
    RamStream in(bytes, 2);
    PelletNumber::GenParm read;
    numbers->generatorRead(in, &read, 0);
    EXPECT_EQ(panics_.only(), size == 3 ? "NumberPellet size 3 error\n" : "") << size;
  }

  // Treasures and items: a 16-bit config index.
  for (int kind : {3, 4}) {
    BasePelletMgr* mgr = pellets_->getMgrByKind(kind);
    std::uint8_t bytes[8] = {};
    RamStream out(bytes, 8);
    PelletGenParm written;
    written.mConfigIndex = 0x0104;
    mgr->generatorWrite(out, &written);
    EXPECT_EQ(out.mPosition, 2) << kind;
    EXPECT_EQ(bytes[0], 0x01);
    EXPECT_EQ(bytes[1], 0x04);
    RamStream in(bytes, 2);
    PelletGenParm read;
    mgr->generatorRead(in, &read, 0);
    EXPECT_EQ(read.mConfigIndex, 0x0104) << kind;
  }

  // A record of every kind placed through the pellet generator: the
  // carcass and the fruit give nothing, which the generator cannot take.
  const struct {
    int kind;
    int configIndex;
    const char* stop;
  } records[] = {{0, 3, ""}, {1, 0, "GENERATOR ERR\n"}, {2, 0, "GENERATOR ERR\n"}, {3, 2, ""}, {4, 1, ""}};
  for (const auto& r : records) {
    panics_.messages().clear();
    GenPellet gen;
    gen.mMgrID = static_cast<std::uint8_t>(r.kind);
    gen.mMgr = pellets_->getMgrByKind(r.kind);
    gen.mParm = gen.mMgr->createGenParm();
    gen.mParm->mConfigIndex = r.configIndex;
    if (r.kind == 0) static_cast<PelletNumber::GenParm*>(gen.mParm)->mSize = 20;
    GenArg arg;
    arg.mPosition = Vector3f(5.0f, 30.0f, 7.0f);
    Creature* made = gen.birth(arg);
    EXPECT_EQ(panics_.only(), r.stop) << r.kind;
    EXPECT_EQ(made == nullptr, r.stop[0] != '\0') << r.kind;
    if (made == nullptr) continue;
    auto* pellet = static_cast<Pellet*>(made);
    EXPECT_EQ(pellet->getKind(), r.kind);
    EXPECT_EQ(pellet->mConfigIndex, r.configIndex) << r.kind;
    EXPECT_FLOAT_EQ(pellet->mPosition.x, 5.0f);
  }
  // A treasure or item record whose index lies past its list stops at
  // the list first.
  for (int kind : {3, 4}) {
    panics_.messages().clear();
    GenPellet gen;
    gen.mMgrID = static_cast<std::uint8_t>(kind);
    gen.mMgr = pellets_->getMgrByKind(kind);
    gen.mParm = gen.mMgr->createGenParm();
    gen.mParm->mConfigIndex = 5;
    GenArg arg;
    EXPECT_EQ(gen.birth(arg), nullptr) << kind;
    ASSERT_FALSE(panics_.messages().empty()) << kind;
    EXPECT_EQ(panics_.messages().front(), "T2Assert") << kind;
  }
  panics_.messages().clear();
}

TEST_F(PelletKindsTest, ColoursComeFromTheirTablesAndColoursPastThemAreRefusedAtBirth) {
  const struct {
    int kind;
    const char* name;
    int colour;
    bool born;
    PelletColour material;
  } cases[] = {
      {0, "number1", 0, true, {0, 51, 255, 255}},    {0, "number1", 1, true, {251, 17, 0, 255}},
      {0, "number1", 2, true, {255, 220, 52, 255}},  {0, "number1", 3, false, {}},
      {0, "number1", -1, false, {}},                 {2, "fruit_a", 0, true, {192, 68, 68, 255}},
      {2, "fruit_a", 1, true, {92, 68, 116, 255}},   {2, "fruit_a", 2, true, {150, 110, 0, 255}},
      {2, "fruit_a", 3, true, {20, 0, 40, 255}},     {2, "fruit_a", 4, false, {}},
  };
  for (const auto& c : cases) {
    Pellet* pellet = born(c.kind, c.name, c.colour);
    EXPECT_EQ(pellet != nullptr, c.born) << c.kind << " colour " << c.colour;
    if (pellet == nullptr) continue;
    const PelletColour material = c.kind == 0 ? static_cast<PelletNumber::Object*>(pellet)->getMaterialColour()
                                              : static_cast<PelletFruit::Object*>(pellet)->getMaterialColour();
    EXPECT_EQ(material, c.material) << c.kind << " colour " << c.colour;
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(PelletKindsTest, FruitRotsAfterItsTimeUnlessHeldCarriedOrSucked) {
  QKRHeap* previous = QKRHeap::getCurrentHeap();
  QKRExpHeap* heap = QKRExpHeap::create(1u << 20, previous, false);
  auto* section = new CourseSection(heap);
  QKRHeap::makeCurrent(previous);
  gameSystem->mSection = section;
  auto* plants = new ItemPlant::Mgr();
  ItemPlant::mgr = plants;
  const struct {
    const char* why;
    std::uint32_t mode;
    bool course;
    bool plantMgr;
    float seconds;
  } cases[] = {
      {"a story course with plants", kModeStory, true, true, 40.0f},
      {"a story floor without plants", kModeStory, true, false, 100.0f},
      {"story without a course", kModeStory, false, true, 100.0f},
      {"versus", kModeVersus, true, true, 100.0f},
      {"two-player challenge", kModeChallenge2P, true, true, 100.0f},
  };
  for (const auto& c : cases) {
    gameSystem->mMode = c.mode;
    section->mHasCourse = c.course;
    ItemPlant::mgr = c.plantMgr ? plants : nullptr;
    itemEffectLog().clear();
    auto* fruit = static_cast<PelletFruit::Object*>(born(2, "fruit_a", 1));
    ASSERT_NE(fruit, nullptr) << c.why;
    EXPECT_FLOAT_EQ(fruit->mRotTimer, c.seconds) << c.why;
    // 30 frames a second: alive a frame before its time, gone after it.
    const int frames = static_cast<int>(c.seconds * 30.0f + 0.5f);
    for (int i = 0; i < frames - 1; ++i) fruit->onSimulated(0.0f);
    EXPECT_TRUE(fruit->isAlive()) << c.why;
    for (int i = 0; i < 3 && fruit->isAlive(); ++i) fruit->onSimulated(0.0f);
    EXPECT_FALSE(fruit->isAlive()) << c.why;
    EXPECT_EQ(fruit->mLastSoundId, PelletFruit::kRotSound) << c.why;
    EXPECT_EQ(itemEffectLog(), std::vector<std::string>{"TFruitsDownP"}) << c.why;
  }

  // Eaten where it lies: a fruit falls apart as when it rots, by its
  // colour; another pellet, or a fruit already gone, refuses.
  for (int colour : {0, 1}) {
    itemEffectLog().clear();
    Pellet* eaten = born(2, "fruit_a", colour);
    ASSERT_NE(eaten, nullptr);
    InteractEat eat(nullptr);
    EXPECT_TRUE(eaten->stimulate(eat)) << colour;
    EXPECT_FALSE(eaten->isAlive()) << colour;
    EXPECT_EQ(eaten->mLastSoundId, PelletFruit::kRotSound) << colour;
    EXPECT_EQ(itemEffectLog(), std::vector<std::string>{colour != 0 ? "TFruitsDownP" : "TFruitsDownR"}) << colour;
    EXPECT_FALSE(eaten->stimulate(eat)) << "gone already: " << colour;
  }
  Pellet* crown = born(3, "crown");
  ASSERT_NE(crown, nullptr);
  InteractEat bite(nullptr);
  EXPECT_FALSE(crown->stimulate(bite));
  EXPECT_TRUE(crown->isAlive());

  // Held, carried, and on its way into a nest: the timer stands.
  gameSystem->mMode = kModeStory;
  auto* red = static_cast<PelletFruit::Object*>(born(2, "fruit_a", 0));
  ASSERT_NE(red, nullptr);
  red->mRotTimer = 0.01f;
  Matrix34 holder;
  holder.makeT(Vector3f(1.0f, 2.0f, 3.0f));
  red->startCapture(&holder);
  red->onSimulated(0.0f);
  red->endCapture();
  EXPECT_TRUE(red->isAlive()) << "held";
  red->mStickerHead = red;
  red->onSimulated(0.0f);
  red->mStickerHead = nullptr;
  EXPECT_TRUE(red->isAlive()) << "carried";
  for (int state : {PELSTATE_Goal, PELSTATE_GoalWait}) {
    red->mCurrentState = static_cast<PelletState*>(red->mFsm->getState(state));
    red->onSimulated(sys->mDeltaTime);
    EXPECT_TRUE(red->isAlive()) << "sucked, state " << state;
  }
  red->mCurrentState = static_cast<PelletState*>(red->mFsm->getState(PELSTATE_Normal));
  itemEffectLog().clear();
  red->onSimulated(0.0f);
  EXPECT_FALSE(red->isAlive());
  EXPECT_EQ(itemEffectLog(), std::vector<std::string>{"TFruitsDownR"}) << "colour 0 is the red fruit";

  ItemPlant::mgr = nullptr;
  delete plants;
  gameSystem->mSection = nullptr;
  // The section takes the pellet and update managers along; they are the
  // fixture's.
  UpdateMgr* updates = updateMgr;
  updateMgr = nullptr;
  pelletMgr = nullptr;
  delete section;
  updateMgr = updates;
  pelletMgr = pellets_;
  heap->destroy();
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(PelletKindsTest, TheKeySoundsOnItsFirstLandingAndANumberGlintsWhenLetGo) {
  for (const char* name : {"key", "spray"}) {
    Pellet* item = born(4, name);
    ASSERT_NE(item, nullptr);
    item->mSoundStarts = 0;
    item->bounceCallback(nullptr);
    item->bounceCallback(nullptr);
    // The landing sound of every pellet, then the key's own, once.
    const bool key = std::string(name) == "key";
    EXPECT_EQ(item->mSoundStarts, key ? 2 : 1) << name;
    EXPECT_EQ(item->mLastSoundId == PelletItem::kKeySound, key) << name;
  }

  const struct {
    const char* name;
    std::uint16_t emitter;
  } numbers[] = {{"number1", 322}, {"number5", 325}, {"number10", 323}, {"number20", 324}};
  for (const auto& n : numbers) {
    auto* number = static_cast<PelletNumber::Object*>(born(0, n.name, 1));
    ASSERT_NE(number, nullptr);
    ASSERT_NE(number->mGlint, nullptr);
    EXPECT_EQ(number->mGlint->mEffectID, 690) << "before any release";
    Matrix34 holder;
    holder.makeT(Vector3f(4.0f, 0.0f, 4.0f));
    number->startCapture(&holder);
    number->endCapture();
    EXPECT_EQ(number->mGlint->mEffectID, n.emitter) << n.name;
  }
  EXPECT_EQ(panics_.only(), "");
}

// The sparkle a drop asks for: a number pellet's glint starts at the
// point asked (not at the pellet), with its size's emitter; a treasure
// starts nothing.
TEST_F(PelletKindsTest, ANumberPelletSparklesWhereAskedAndATreasureNot) {
  std::vector<efx_test::Res> resources;
  for (std::uint16_t id : {322, 323, 324, 325, 690}) resources.push_back({id});
  ParticleMgr* particles = efx_test::startParticles(kit(), resources);
  ASSERT_NE(particles, nullptr);
  auto emitters = [&] {
    int n = 0;
    for (int g = 0; g < ParticleMgr::kGroupCount; ++g) {
      for (QSUPtrLink* l = particles->mEmitterManager->mGroups[g].getFirst(); l != nullptr; l = l->getNext()) ++n;
    }
    return n;
  };
  const Vector3f at(40.0f, 12.0f, -30.0f);
  auto* number = static_cast<PelletNumber::Object*>(born(0, "number10", 1));
  ASSERT_NE(number, nullptr);
  ASSERT_FALSE(number->getPosition() == at);
  number->startKiraEffect(at);
  QPAEmitter* glint = number->mGlint->mEmitter;
  ASSERT_NE(glint, nullptr);
  EXPECT_EQ(glint->mResource->mId, 323);
  EXPECT_EQ(Vector3f(glint->mGlobalTranslate[0], glint->mGlobalTranslate[1], glint->mGlobalTranslate[2]), at);
  const int before = emitters();
  Pellet* crown = born(3, "crown");
  ASSERT_NE(crown, nullptr);
  crown->startKiraEffect(at);
  EXPECT_EQ(emitters(), before);
  number->mGlint->forceKill();
  ParticleMgr::deleteInstance();
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(PelletKindsTest, VersusTreasuresTakeTheirColourAndTheRedMarbleSingsOnlyTowardItsNest) {
  versusPellets();
  const struct {
    const char* name;
    int colour;
    int marble;
  } cases[] = {{"crown", -1, 0},         {"flower_red", 2, 1},      {"be_dama_red_l", 1, 2},
               {"be_dama_blue_l", 0, 3}, {"be_dama_yellow_l", 2, 4}};
  for (const auto& c : cases) {
    Pellet* pellet = born(3, c.name);
    ASSERT_NE(pellet, nullptr) << c.name;
    EXPECT_EQ(pellet->getKindValue(), c.colour) << c.name;
    auto* sound = static_cast<TSM::PelletOtakara*>(pellet->mSoundObj);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->getKind(), 12);
    EXPECT_EQ(sound->mCarryState, c.marble) << c.name;
  }

  // The red marble toward nest 0 links to it; toward nest 1 it stays silent.
  auto* nests = new ItemOnyon::Mgr();
  ItemOnyon::mgr = nests;
  Onyon* redNest = nests->birth(0, 0);
  Onyon* blueNest = nests->birth(0, 1);
  ASSERT_NE(redNest, nullptr);
  ASSERT_NE(blueNest, nullptr);
  nests->mSlots[0] = redNest;
  nests->mSlots[1] = blueNest;
  for (int goal : {0, 1}) {
    Pellet* marble = born(3, "be_dama_red_l");
    auto* sound = static_cast<TSM::PelletOtakara*>(marble->mSoundObj);
    marble->setGoalColour(goal);
    marble->startCarryMotion();
    EXPECT_EQ(sound->mCarryState, 2) << goal << ": still the red marble";
    EXPECT_EQ(sound->mCarryTarget, goal == 0 ? redNest : nullptr) << goal;
    EXPECT_EQ(sound->mCarryTargetSide, goal) << goal;
    // While carried a new goal links again; no goal (5) leaves the link.
    marble->setGoalColour(5);
    EXPECT_EQ(sound->mCarryTarget, goal == 0 ? redNest : nullptr) << "no goal: " << goal;
    marble->setGoalColour(1 - goal);
    EXPECT_EQ(sound->mCarryTarget, goal == 1 ? redNest : nullptr) << "the new goal: " << goal;
    marble->endCarryMotion(false);
    marble->setGoalColour(1 - goal);
    marble->startCarryMotion();
    EXPECT_EQ(sound->mCarryTarget, goal == 1 ? redNest : nullptr) << "a later lift takes the new goal: " << goal;
    marble->onSuckStart();
  }
  ItemOnyon::mgr = nullptr;
  delete nests;
  EXPECT_EQ(panics_.only(), "");
}

// In the versus battle's music, what a treasure is chooses where its carry
// music goes: the card flower joins the second director of the side whose
// nest it is carried to, the marbles (red, blue, yellow) join no list and
// an ordinary treasure starts nothing.
TEST_F(PelletKindsTest, AVersusTreasureCarriedToANestJoinsTheDirectorOfWhatItIs) {
  versusPellets();
  sound_scene_test::SoundScene sound(7, [this](const auto& files) { kit().insertDisc(files); });
  ASSERT_TRUE(sound.ready());
  sound.bindTracks();
  auto* nests = new ItemOnyon::Mgr();
  ItemOnyon::mgr = nests;
  Onyon* nest0 = nests->birth(0, 0);
  Onyon* nest1 = nests->birth(0, 1);
  ASSERT_TRUE(nest0 != nullptr && nest1 != nullptr);
  nests->mSlots[0] = nest0;
  nests->mSlots[1] = nest1;
  auto list = [](TSSystem::DirectorBase* director) -> const void* {
    TSM::ListDirectorActor* actor = TSM::getActorList(director);
    return actor != nullptr ? &actor->mObjects : nullptr;
  };
  ASSERT_NE(list(TSM::getEventDirector()), nullptr);
  const void* second1 = list(TSM::getVersusDirector(5));
  const void* second0 = list(TSM::getVersusDirector(6));
  ASSERT_TRUE(second1 != nullptr && second0 != nullptr);
  const struct {
    const char* name;
    int goal;
    int state;
    bool linked;               // carried to its nest
    const void* treasureList;  // where the treasure link sits once carried
  } cases[] = {
      {"flower_red", 1, 1, true, second1},      {"flower_red", 0, 1, true, second0},
      {"be_dama_red_l", 0, 2, true, nullptr},   {"be_dama_blue_l", 1, 3, true, nullptr},
      {"be_dama_yellow_l", 1, 4, true, nullptr}, {"crown", 1, 0, false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " to nest " + std::to_string(c.goal));
    Pellet* pellet = born(3, c.name);
    ASSERT_NE(pellet, nullptr);
    auto* s = static_cast<TSM::PelletOtakara*>(pellet->mSoundObj);
    pellet->setGoalColour(c.goal);
    pellet->startCarryMotion();
    EXPECT_EQ(s->mCarryState, c.state);
    EXPECT_EQ(s->mCarryTarget, !c.linked ? nullptr : c.goal == 0 ? nest0 : nest1);
    EXPECT_EQ(s->mTreasureLink->isLinked() ? static_cast<const void*>(s->mTreasureLink->mLink.getList()) : nullptr,
              c.treasureList);
    EXPECT_FALSE(s->mEventLink.isLinked()) << "never the event director in versus";
    pellet->endCarryMotion(false);
    EXPECT_FALSE(s->mTreasureLink->isLinked()) << "put down";
    EXPECT_FALSE(s->mEventLink.isLinked()) << "put down";
    pellet->kill(nullptr);
  }
  // A yellow marble at its goal whose goal changes follows the new nest.
  Pellet* yellow = born(3, "be_dama_yellow_l");
  auto* s = static_cast<TSM::PelletOtakara*>(yellow->mSoundObj);
  yellow->setGoalColour(1);
  yellow->startCarryMotion();
  yellow->endCarryMotion(false);
  yellow->setGoalColour(0);
  yellow->startCarryMotion();
  EXPECT_EQ(s->mCarryState, 4);
  EXPECT_EQ(s->mCarryTarget, nest0);
  EXPECT_EQ(s->mCarryTargetSide, 0);
  ItemOnyon::mgr = nullptr;
  delete nests;
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace

namespace {

// The sound requests made while a test runs.
std::vector<TSSystem::SoundRequest>& requests() {
  static std::vector<TSSystem::SoundRequest> list;
  return list;
}

enum class Place { kGround, kCave, kChallenge };

// A game sound scene of the place as the current scene (made as the scene
// manager makes it, without its music), already running for 100 frames.
TSM::Scene_Game* enterScene(Place place) {
  auto* scenes = sound_scene_test::SoundScene::scenes();
  if (scenes->getCurrentScene() != nullptr) scenes->deleteCurrentScene();
  TSM::Scene_Game* scene = nullptr;
  if (place == Place::kGround) {
    TSGame::SceneInfo info;
    info.mKind = 1;
    scene = new TSM::Scene_Ground(255, info.clone());
  } else {
    TSGame::CaveFloorInfo info;
    info.mKind = place == Place::kChallenge ? 6 : 2;
    info.mCaveId = 't' << 24 | 'e' << 16 | 's' << 8 | 't';
    info.mChallenge = place == Place::kChallenge ? 0 : -1;
    scene = place == Place::kChallenge ? new TSM::Scene_Challenge(255, info.clone())
                                       : new TSM::Scene_Cave(255, info.clone());
  }
  scene->mFrameCounter = 100;
  scenes->getGlobalScene()->setChild(scene);
  scenes->updateDeepest();
  return scene;
}

// In the story a treasure or item lying free hums each frame while the
// place's last treasure is not in (the scene's event counter stopped) and
// no cut scene plays; lifted, in a cut scene, once the counter runs,
// outside the story, or for any other kind, it does not.
TEST_F(PelletKindsTest, AFreeTreasureOrItemHumsInTheStoryUntilTheLastTreasureIsIn) {
  sound_scene_test::SoundScene sound(2, [this](const auto& files) { kit().insertDisc(files); });
  ASSERT_TRUE(sound.ready());
  MoviePlayer movie;
  moviePlayer = &movie;
  const struct {
    const char* why;
    int kind;
    const char* name;
    std::uint32_t mode;
    Place place;
    bool lifted, inMovie, counting, hums;
  } cases[] = {
      {"a treasure", 3, "crown", kModeStory, Place::kCave, false, false, false, true},
      {"an item on the ground", 4, "spray", kModeStory, Place::kGround, false, false, false, true},
      {"a number pellet", 0, "number1", kModeStory, Place::kCave, false, false, false, false},
      {"a fruit", 2, "fruit_a", kModeStory, Place::kCave, false, false, false, false},
      {"lifted", 3, "crown", kModeStory, Place::kCave, true, false, false, false},
      {"in a cut scene", 3, "crown", kModeStory, Place::kCave, false, true, false, false},
      {"the last treasure is in", 3, "crown", kModeStory, Place::kGround, false, false, true, false},
      {"a challenge", 3, "crown", kModeChallenge1P, Place::kChallenge, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    gameSystem->mMode = c.mode;
    TSM::Scene_Game* scene = enterScene(c.place);
    if (c.counting) static_cast<TSM::Scene_Ground*>(scene)->startEventCounter();
    movie.mFlags = c.inMovie ? MoviePlayer::kActive : 0;
    Pellet* pellet = born(c.kind, c.name);
    ASSERT_NE(pellet, nullptr);
    if (c.lifted) pellet->mCarryFlags |= 1;
    int hums = 0;
    for (int frame = 0; frame < 2; ++frame) {
      const int before = pellet->mSoundStarts;
      pellet->mLastSoundId = 0;
      pellet->updateMotion();
      if (pellet->mSoundStarts != before && pellet->mLastSoundId == 16386) ++hums;
      if (c.lifted) pellet->mCarryFlags |= 1;
    }
    EXPECT_EQ(hums, c.hums ? 2 : 0);
    pellet->kill(nullptr);
  }
  movie.mFlags = 0;
  moviePlayer = nullptr;
  EXPECT_EQ(panics_.only(), "");
}

// When a treasure or item is taken in and the radar counts at most one
// left, the place's sound scene hears of it: above ground the scene's
// event counter starts; in a cave the drones are cleared (counter
// started); on a challenge floor the same, and for anything but the key
// the twin fanfare plays. Other kinds and more treasures left: nothing.
TEST_F(PelletKindsTest, TheLastTreasureTakenInTellsTheSoundSceneOfItsPlace) {
  sound_scene_test::SoundScene sound(2, [this](const auto& files) { kit().insertDisc(files); });
  ASSERT_TRUE(sound.ready());
  auto* radar = new Radar::Mgr();
  Radar::mgr = radar;
  auto* nests = new ItemOnyon::Mgr();
  ItemOnyon::mgr = nests;
  Onyon* nest = nests->birth(0, 0);
  ASSERT_NE(nest, nullptr);
  nest->init(nullptr);
  nest->setPosition(Vector3f(0.0f, 0.0f, 0.0f), false);
  // No first-collection scenes: the fixture's play data has no counters.
  PlayData* play = playData;
  playData = nullptr;
  TSSystem::SoundObserver previous = TSSystem::setSoundObserver([](const TSSystem::SoundRequest& r) {
    requests().push_back(r);
  });
  const struct {
    const char* why;
    std::uint32_t mode;
    Place place;
    int kind;
    const char* name;
    int left;  // the radar's treasures and items before it
    bool counterStarts;
    int fanfares;
  } cases[] = {
      {"the ground's last treasure", kModeStory, Place::kGround, 3, "crown", 1, true, 0},
      {"the ground's last item", kModeStory, Place::kGround, 4, "spray", 0, true, 0},
      {"two treasures left", kModeStory, Place::kGround, 3, "crown", 2, false, 0},
      {"a cave's last treasure", kModeStory, Place::kCave, 3, "crown", 1, true, 0},
      {"a number pellet", kModeStory, Place::kGround, 0, "number1", 0, false, 0},
      {"a challenge's last treasure", kModeChallenge1P, Place::kChallenge, 3, "crown", 1, true, 2},
      {"a challenge's key", kModeChallenge1P, Place::kChallenge, 4, "key", 1, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    gameSystem->mMode = c.mode;
    TSM::Scene_Game* scene = enterScene(c.place);
    Pellet* pellet = born(c.kind, c.name);
    ASSERT_NE(pellet, nullptr);
    pellet->setPosition(Vector3f(30.0f, 5.0f, 0.0f), false);
    radar->mTreasureCount = c.left;
    requests().clear();
    PelletGoalStateArg goal(nest);
    pellet->mFsm->transit(pellet, PELSTATE_Goal, &goal);
    for (int i = 0; i < 600 && pellet->getStateID() == PELSTATE_Goal; ++i) pellet->doAI();
    EXPECT_NE(pellet->getStateID(), PELSTATE_Goal) << "taken in";
    EXPECT_EQ(scene->getEventCounter() != -1, c.counterStarts);
    int fanfares = 0;
    for (const auto& r : requests()) {
      fanfares += r.kind == TSSystem::SoundRequest::kSystemSe && (r.id == 14461 || r.id == 14462) ? 1 : 0;
    }
    EXPECT_EQ(fanfares, c.fanfares);
  }
  TSSystem::setSoundObserver(previous);
  playData = play;
  ItemOnyon::mgr = nullptr;
  delete nests;
  Radar::mgr = nullptr;
  delete radar;
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
