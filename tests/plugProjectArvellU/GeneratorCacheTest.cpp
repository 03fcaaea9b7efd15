// The generator cache: day-end saves and day-start restores over several
// courses with the arena's compaction, which generators and creatures are
// kept, the tuff heads, the 80-generator limit and the save form as text
// and binary, refusing data that does not hold together.
#include "Game/GeneratorCache.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Game/BaseItem.h"
#include "Game/EnemyMgr.h"
#include "Game/GameStat.h"
#include "Game/GenObjects.h"
#include "Game/Generator.h"
#include "Game/Pellet.h"
#include "Game/PlayData.h"
#include "Game/TimeMgr.h"
#include "plugProjectArvellU/TestCreature.h"
#include "plugProjectArvellU/WorldFixture.h"
#include "sysCommonU/Stream.h"

namespace {

using world_test::WorldTest;
using Game::Generator;

// Creatures that save one int of their own state, born by a test
// generator kind ("cnt_") whose one parameter is the creature's kind.
struct CountingEnemy : public world_test::TestCreature {
  // The four bytes written here are the creature's whole own state, so doLoad must read back
  // exactly one int. A change on one side alone would put the creature records that follow out of
  // step.
  void doSave(Stream& s) override { s.writeInt(mState); }
  void doLoad(Stream& s) override { mState = s.readInt(); }
  int mState = 0;
  int mKind = 0;
};

// Owns the creatures that CountingObject::birth makes, since neither the generators nor the cache
// is asked to delete them here. They stay until TearDown, so a pointer from an earlier day can
// still be read.
struct Born {
  ~Born() {
    for (CountingEnemy* e : born) delete e;
  }
  std::vector<CountingEnemy*> born;
};
// The factory calls a static create() without arguments, so birth() has no fixture at hand and
// finds the list through this global. SetUp must set it before the first birth.
Born* gBorn = nullptr;

struct CountingObject : public Game::GenObject {
  CountingObject() : GenObject(makeFourCharId("cnt_"), "count"), mKind(this, makeFourCharId("p000"), "kind", 0, 0, 1000) {}
  static Game::GenObject* create() { return new CountingObject(); }
  Game::Creature* generate(Generator* generator) override {
    Game::GenArg arg;
    arg.mPosition = generator->getBirthPosition();
    return birth(arg);
  }
  // Births are appended in the order they happen. The tests rely on this when they take
  // born.back() as the creature restored last, or compare born.size() before and after a step.
  Game::Creature* birth(Game::GenArg& arg) override {
    auto* creature = new CountingEnemy();
    creature->mKind = mKind();
    creature->setPosition(arg.mPosition, false);
    gBorn->born.push_back(creature);
    return creature;
  }
  Parm<int> mKind;
};

class GeneratorCacheTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    makeGameSystem();
    Game::GenObjectFactory::deleteInstance();
    Game::GenObjectFactory::createInstance();
    Game::GenObjectFactory::registerStandardKinds();
    Game::timeMgr = Game::gameSystem->mTimeMgr;
    // Today is day 3, the day the expiry test below measures its expiry days 3 and 4 against.
    Game::timeMgr->mDayCount = 3;
    Game::GenObjectFactory::registerKind(makeFourCharId("cnt_"), &CountingObject::create, "count",
                                         makeFourCharId("0000"));
    enemies_ = new Born();
    gBorn = enemies_;
    heads_ = new Game::ItemTuffhead::Mgr();
    Game::ItemTuffhead::mgr = heads_;
    Game::GameStat::clear();
    // Three courses, so 0, 1 and 2 are valid indices and 7 is refused.
    cache_ = new Game::GeneratorCache(3);
    Game::generatorCache = cache_;
  }
  // The managers go first, because a deleted manager's generators take themselves out of the
  // cache's list, which must still exist then. The creatures go after the generators and the cache
  // that point at them, and the globals are cleared before the base fixture is taken down.
  void TearDown() override {
    for (Game::GeneratorMgr* m : mgrs_) delete m;
    delete cache_;
    delete enemies_;
    delete heads_;
    Game::generalEnemyMgr = nullptr;
    Game::ItemTuffhead::mgr = nullptr;
    Game::generatorCache = nullptr;
    Game::GenObjectFactory::deleteInstance();
    WorldTest::TearDown();
  }
  // A file's counting generator of the kind at x, with its creature born,
  // listed in the cache.
  Generator* enemyGenerator(int type, float x, std::uint16_t flags) {
    // newDay() empties the vector, so the first generator after it gets a new manager. Within one
    // day they all share one.
    if (mgrs_.empty()) mgrs_.push_back(new Game::GeneratorMgr());
    auto* g = new Generator();
    auto* object = static_cast<CountingObject*>(CountingObject::create());
    object->mKind.mValue = type;
    g->mObject = object;
    // Sets the kind key on the generator itself as well, as reading a record does.
    g->mTypeID = object->mTypeID;
    g->mPosition = Vector3f(x, 10.0f, -x);
    g->mFlags = flags;
    mgrs_.back()->addGenerator(g);
    // The birth comes before the listing and well before any saveCourse, so the generator already
    // has a creature whose state or flags the test can alter before saving.
    g->generate();
    cache_->addGenerator(g);
    return g;
  }
  // Drops the files' generators, as a new day's managers would.
  void newDay() {
    // Deleting a manager also unlinks its generators from the cache. Creatures already born stay
    // in gBorn, which is why the tests count births as a difference and not as a total.
    for (Game::GeneratorMgr* m : mgrs_) delete m;
    mgrs_.clear();
  }
  // Gives the course indices in the order of the live list, which follows the place of the records
  // in the arena and not the course number: saving course 2 and then 0 gives {2, 0}.
  std::vector<int> liveOrder() {
    std::vector<int> out;
    for (CNode* n = cache_->mLive.getChild(); n != nullptr; n = n->getNext()) {
      out.push_back(static_cast<Game::CourseCache*>(n)->mCourseIndex);
    }
    return out;
  }
  // The cache's list can hold generators offered by a file and generators rebuilt from a record.
  // Those with mFromFile 0 are the rebuilt ones, returned in list order.
  std::vector<Generator*> restored() {
    std::vector<Generator*> out;
    for (CNode* n = cache_->mGenerators.getChild(); n != nullptr; n = n->getNext()) {
      auto* g = static_cast<Generator*>(n);
      if (g->mFromFile == 0) out.push_back(g);
    }
    return out;
  }

  // Both bits together ask for a generator record and a creature record. With kCacheGenerator
  // alone the generator is kept and its creature is not.
  static constexpr std::uint16_t kKeep = Generator::kCacheGenerator | Generator::kCacheCreature;
  Game::GeneratorCache* cache_ = nullptr;
  Born* enemies_ = nullptr;
  Game::ItemTuffhead::Mgr* heads_ = nullptr;
  std::vector<Game::GeneratorMgr*> mgrs_;
  common_test::PanicCapture panics_;
};

// Courses 0, 1 and 2 get 1, 2 and 3 generators, so their records differ in size and a wrong offset
// cannot pass by chance. States are 1000 + 10 * course + i, so 1011 names the second creature of
// course 1.
TEST_F(GeneratorCacheTest, ThreeCoursesSaveInOrderAndAFreedRecordLetsTheLaterOnesMoveDown) {
  int sizes[3] = {};
  for (int course = 0; course < 3; ++course) {
    for (int i = 0; i <= course; ++i) {
      Generator* g = enemyGenerator(10 * course + i, 100.0f * course + static_cast<float>(i),
                                    kKeep | Generator::kSavePosition);
      static_cast<CountingEnemy*>(g->mCreature)->mState = 1000 + 10 * course + i;
    }
    cache_->saveCourse(course);
    sizes[course] = cache_->findLive(course)->mSize;
    EXPECT_EQ(cache_->findLive(course)->mGeneratorCount, course + 1);
    EXPECT_EQ(cache_->findLive(course)->mCreatureCount, course + 1);
    newDay();
    // Empties the list before the next course is set up, so that course 1 does not save course 0's
    // generators too and the counts stay course + 1.
    cache_->clearGenerators();
  }
  EXPECT_EQ(liveOrder(), (std::vector<int>{0, 1, 2}));
  // Records lie end to end without gaps: each starts where the sizes before it add up, and the
  // free offset is the sum of all three.
  EXPECT_EQ(cache_->findLive(1)->mOffset, sizes[0]);
  EXPECT_EQ(cache_->findLive(2)->mOffset, sizes[0] + sizes[1]);
  EXPECT_EQ(cache_->mFreeOffset, sizes[0] + sizes[1] + sizes[2]);
  // Copied out now, because the compaction moves these bytes down by sizes[1] and the old place
  // can no longer be compared afterwards.
  std::vector<std::uint8_t> third(cache_->mArena + sizes[0] + sizes[1],
                                  cache_->mArena + sizes[0] + sizes[1] + sizes[2]);

  // The middle course comes back: its generators and creatures, then its
  // record is freed and the third moves down.
  const std::size_t before = enemies_->born.size();
  cache_->beginDay(1, nullptr, nullptr);
  EXPECT_EQ(panics_.only(), "");
  const std::vector<Generator*> back = restored();
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0]->mCacheIndex, 0);
  EXPECT_FLOAT_EQ(back[1]->mPosition.x, 101.0f);
  // Generator i = 1 of course 1 was given the kind 10 * 1 + 1 = 11.
  EXPECT_EQ(static_cast<CountingObject*>(back[1]->mObject)->mKind(), 11) << "the parameters come back";
  ASSERT_EQ(enemies_->born.size(), before + 2);
  auto* again = static_cast<CountingEnemy*>(enemies_->born.back());
  EXPECT_EQ(again->mState, 1011);
  EXPECT_FLOAT_EQ(again->mPos.x, 101.0f) << "flag bit 3 carries the position";
  EXPECT_EQ(again->mGenerator, back[1]);
  EXPECT_EQ(liveOrder(), (std::vector<int>{0, 2}));
  // The third record moved from sizes[0] + sizes[1] to sizes[0]. Its offset and its bytes must
  // move together, or a later restore would read from the middle of something else.
  EXPECT_EQ(cache_->findLive(2)->mOffset, sizes[0]);
  EXPECT_EQ(std::vector<std::uint8_t>(cache_->mArena + sizes[0], cache_->mArena + sizes[0] + sizes[2]), third);
  EXPECT_EQ(cache_->mFreeOffset, sizes[0] + sizes[2]);
  // Free offset and free size always add up to kHeapSize here, since the free room is one block at
  // the end of the arena.
  EXPECT_EQ(cache_->mFreeSize, Game::GeneratorCache::kHeapSize - sizes[0] - sizes[2]);
  EXPECT_NE(cache_->findFree(1), nullptr);

  // The third course still restores from its new place.
  cache_->beginDay(2, nullptr, nullptr);
  // Three and not 2 + 3: beginDay lets go of the generators restored for the day before.
  EXPECT_EQ(restored().size(), 3u);
  EXPECT_EQ(static_cast<CountingEnemy*>(enemies_->born.back())->mState, 1022);
  EXPECT_EQ(liveOrder(), (std::vector<int>{0}));
  EXPECT_EQ(panics_.only(), "");
}

// Three refusals, each reported as a panic. The messages are cleared in between so that each check
// sees its own alone.
TEST_F(GeneratorCacheTest, ACourseSavesOnceAndAnUnknownCourseIsRefused) {
  enemyGenerator(1, 0.0f, kKeep);
  cache_->saveCourse(0);
  // Course 0 still has its live record from the line above. A record must be restored or cleared
  // before its course can be saved again.
  cache_->saveCourse(0);
  EXPECT_EQ(panics_.only(), "BeginSave::Cache (0) is alive !\n");
  panics_.messages().clear();
  cache_->saveCourse(7);
  EXPECT_EQ(panics_.only(), "BeginSave::Cache (7) is invalid !\n");
  panics_.messages().clear();
  // No save is open at this point, so there is nothing to end.
  cache_->endSave();
  EXPECT_EQ(panics_.only(), "T2Assert");
}

TEST_F(GeneratorCacheTest, WhatIsKeptFollowsTheFlagsTheCreaturesStateAndTheExpiry) {
  // A treasure record of config 4.
  for (const char* name : {"t0", "t1", "t2", "t3", "t4"}) Game::PelletList::add(3, name);
  Game::PelletMgr pellets;
  Game::pelletMgr = &pellets;
  pellets.setupResources();
  // Flags 3, no revival days, 32 zero name bytes, position and offset zero, then a treasure body:
  // manager 3, a zero rotation, local version 0000 and config 4.
  const std::string pelletText = std::string("{v0.3} 3 0 ") + [] {
    std::string z;
    for (int i = 0; i < 32; ++i) z += "0 ";
    return z;
  }() + "0 0 0 0 0 0 {pelt} {0000} 3 0 0 0 {0000} 4 {_eof}\r\n";
  auto* deadPellet = new Generator();
  {
    std::vector<char> text(pelletText.begin(), pelletText.end());
    RamStream stream(text.data(), static_cast<int>(text.size()));
    stream.setTextMode();
    deadPellet->read(stream);
  }
  mgrs_.push_back(new Game::GeneratorMgr());
  mgrs_.back()->addGenerator(deadPellet);
  deadPellet->generate();
  ASSERT_NE(deadPellet->mCreature, nullptr);
  // Clearing all flags also clears kAlive. The dead enemy below is treated the same way, yet its
  // generator is kept while the pellet's is not.
  deadPellet->mCreature->mFlags = 0;  // dead
  cache_->addGenerator(deadPellet);
  Generator* deadEnemy = enemyGenerator(2, 20.0f, kKeep);
  deadEnemy->mCreature->mFlags = 0;
  Generator* onlyGenerator = enemyGenerator(3, 30.0f, Generator::kCacheGenerator);
  Generator* notKept = enemyGenerator(4, 40.0f, 0);
  Generator* expiresToday = enemyGenerator(5, 50.0f, kKeep);
  // Expiry day 3 is today, so there is no later day on which it could generate and it is dropped.
  // The next one, with day 4, has one day left and is kept.
  expiresToday->mExpiryDay = 3;
  Generator* expiresLater = enemyGenerator(6, 60.0f, kKeep | Generator::kRegenerate);
  expiresLater->mExpiryDay = 4;
  (void)notKept;
  cache_->saveCourse(0);
  Game::CourseCache* record = cache_->findLive(0);
  ASSERT_NE(record, nullptr);
  // Kept: the dead enemy's, the generator-only one and the later expiry.
  EXPECT_EQ(record->mGeneratorCount, 3);
  // mCacheIndex counts the kept generators alone, from 0 in list order, and is -1 for one that was
  // not kept. The creature records find their generator by this number, so a gap would break the
  // link.
  EXPECT_EQ(deadPellet->mCacheIndex, -1);
  EXPECT_EQ(deadEnemy->mCacheIndex, 0);
  EXPECT_EQ(onlyGenerator->mCacheIndex, 1);
  EXPECT_EQ(expiresToday->mCacheIndex, -1);
  EXPECT_EQ(expiresLater->mCacheIndex, 2);
  // Creatures of the generators with both bits: the dead enemy and the
  // later expiry.
  EXPECT_EQ(record->mCreatureCount, 2);
  // No tuff heads were planted, so the two parts make up the whole size.
  EXPECT_EQ(record->mSize, record->mGeneratorBytes + record->mCreatureBytes);

  // Next visit: only the generator with bit 2 births by itself; the
  // creature records still bring back both creatures.
  newDay();
  // Day 4 is the last day of expiresLater, on which it still generates.
  Game::timeMgr->mDayCount = 4;
  const std::size_t before = enemies_->born.size();
  cache_->clearGenerators();
  // The steps of a day start are called one by one, so that births by the generators and births
  // from creature records can be counted apart.
  cache_->restoreGenerators(0);
  cache_->registerUseRestored();
  cache_->generateRestored();
  EXPECT_EQ(enemies_->born.size(), before + 1);
  cache_->restoreCreatures(0);
  // One birth from the regenerating generator plus two from the creature records. The later
  // expiry, which has both, is born twice in this sequence.
  EXPECT_EQ(enemies_->born.size(), before + 3);
  EXPECT_EQ(panics_.only(), "");
  // The manager is a local of this test, so the global must not outlive it. The list of configs is
  // shared by all tests and would otherwise start the next one with five entries.
  Game::pelletMgr = nullptr;
  Game::PelletList::clear();
}

// A course's Rock, Qurione and ElecHiba records, of the bodies that carry
// settings and of the oldest that carries none, come back from the cache
// with the type, the count and the settings they were read with, and the
// record after them in step.
TEST_F(GeneratorCacheTest, FamilySettingsComeBackFromTheCacheAsTheCourseFileGaveThem) {
  auto record = [](float x, const std::string& object) {
    std::string text = "{v0.3} 1 0 ";
    for (int k = 0; k < 32; ++k) text += "0 ";
    return text + std::to_string(static_cast<int>(x)) + ".0 0.0 0.0 0.0 0.0 0.0 " + object + " {_eof}\r\n";
  };
  // The part of a {0005} body between the type and the settings' own version. The cases without it
  // are older layouts, and those that end after the type expect the family's defaults, such as
  // 100, 500 and 0.4 for type 19.
  const std::string latest = " 0 2 0.0 1 100.0 0.0 0 3 1 1 8 0.0 ";
  const struct {
    std::string object;
    int type;
    std::vector<float> settings;
  } cases[] = {
      {"{teki} {0005} 19" + latest + "{0000} 120.0 600.0 0.5", 19, {120.0f, 600.0f, 0.5f}},
      {"{teki} {0000} 19", 19, {100.0f, 500.0f, 0.4f}},
      {"{teki} {0003} 16 3 0.0 1 100.0 40.0 0 {0000} 250.0 45.0", 16, {250.0f, 45.0f}},
      {"{teki} {0000} 16", 16, {200.0f, 30.0f}},
      {"{teki} {0005} 22" + latest + "{0000} 80.0", 22, {80.0f}},
      {"{teki} {0001} 22 2 0.0 1 100.0 {0000} 60.0", 22, {60.0f}},
      {"{teki} {0000} 22", 22, {100.0f}},
  };
  std::string text = "{v0.1} 0.0 0.0 0.0 0.0 " + std::to_string(std::size(cases) + 1) + "\r\n";
  float x = 10.0f;
  for (const auto& c : cases) {
    text += record(x, c.object);
    x += 10.0f;
  }
  // A record with a known value behind all the others. If one settings body were read too long or
  // too short, the kind 7 would not come back here.
  text += record(x, "{cnt_} {0000} {p000} 4 7");
  std::vector<char> bytes(text.begin(), text.end());
  RamStream stream(bytes.data(), static_cast<int>(bytes.size()));
  stream.setTextMode();
  mgrs_.push_back(new Game::GeneratorMgr());
  mgrs_.back()->read(stream);
  ASSERT_EQ(mgrs_.back()->getGeneratorCount(), static_cast<int>(std::size(cases)) + 1);
  // Reads the settings as a run of floats, as many as the case lists. Without an enemy object or
  // settings it returns an empty vector, so the comparison fails with its message instead of
  // reading through null.
  auto floats = [](Game::GenObject* object, std::size_t count) {
    auto* enemy = dynamic_cast<Game::GenObjectEnemy*>(object);
    if (enemy == nullptr) return std::vector<float>();
    const auto* values = static_cast<const float*>(enemy->mSettings->getInitialSetting());
    return values != nullptr ? std::vector<float>(values, values + count) : std::vector<float>();
  };
  // The manager's list is in file order, which is what pairs each generator with its case.
  Generator* g = mgrs_.back()->mFirstGenerator;
  for (const auto& c : cases) {
    EXPECT_EQ(floats(g->mObject, c.settings.size()), c.settings) << "read from the file: " << c.object;
    g = g->mNextGen;
  }
  cache_->saveCourse(0);
  newDay();
  // Only the generators are rebuilt. The file's own left the list with their manager, so
  // restored() holds the records in the order they were saved.
  cache_->restoreGenerators(0);
  const std::vector<Generator*> back = restored();
  ASSERT_EQ(back.size(), std::size(cases) + 1);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    auto* enemy = dynamic_cast<Game::GenObjectEnemy*>(back[i]->mObject);
    ASSERT_NE(enemy, nullptr) << c.object;
    EXPECT_EQ(enemy->mType, c.type) << c.object;
    EXPECT_EQ(floats(enemy, c.settings.size()), c.settings) << c.object;
  }
  auto* after = dynamic_cast<CountingObject*>(back.back()->mObject);
  ASSERT_NE(after, nullptr) << "the record after them";
  EXPECT_EQ(after->mKind(), 7);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(GeneratorCacheTest, EightyOneCachedGeneratorsSaveEightyAndTheNextVisitLoads) {
  for (int i = 0; i < 81; ++i) enemyGenerator(i, static_cast<float>(i), kKeep);
  cache_->saveCourse(0);
  EXPECT_EQ(cache_->findLive(0)->mGeneratorCount, 80);
  // The 81st creature must be left out along with its generator. A creature record whose generator
  // was not saved would panic on the next visit.
  EXPECT_EQ(cache_->findLive(0)->mCreatureCount, 80);
  newDay();
  cache_->beginDay(0, nullptr, nullptr);
  EXPECT_EQ(panics_.only(), "") << "every creature record finds its generator";
  EXPECT_EQ(restored().size(), 80u);
  EXPECT_EQ(cache_->restoredCount(), 80);

  // A file generator offered past 80 restored ones is not listed.
  Generator extra;
  cache_->addGenerator(&extra);
  EXPECT_EQ(extra.getParent(), nullptr);
}

// Planted heads have no generator, so they are saved in a part of the record of their own and
// found again through the global head manager.
TEST_F(GeneratorCacheTest, PlantedTuffHeadsAreKeptCountedByColourAndReplanted) {
  // Three sprouts in the ground (two of them colour 2) and a seed still
  // falling, which is not kept.
  const struct {
    int colour;
    bool planted;
  } heads[] = {{0, true}, {2, true}, {2, true}, {1, false}};
  for (const auto& h : heads) {
    Game::ItemTuffhead::Item* head = heads_->birth();
    Game::ItemTuffhead::InitArg arg;
    arg.mColour = h.colour;
    arg.mHead = Game::ItemTuffhead::kBud;
    arg.mStartSprouted = h.planted ? 1 : 0;
    head->init(&arg);
    head->setPosition(Vector3f(static_cast<float>(h.colour), 0.0f, 5.0f), false);
  }
  // The falling seed is counted too until the save drops it.
  ASSERT_EQ(Game::GameStat::sproutTuffs.total(), 4);
  cache_->saveCourse(1);
  Game::CourseCache* record = cache_->findLive(1);
  EXPECT_EQ(record->mTuffheadCount, 3);
  // Each head takes 13 bytes, so three take 39.
  EXPECT_EQ(record->mTuffheadBytes, 3 * 13);
  EXPECT_EQ(heads_->getChildCount(), 3) << "the falling seed dies";
  EXPECT_EQ(Game::GameStat::sproutTuffs.total(), 3);
  EXPECT_EQ(cache_->countTuffheads(), 3);
  // These counts look into the saved records and not at the heads on the map. Colour 1 gives 0
  // because its one seed was never saved.
  EXPECT_EQ(cache_->countTuffheads(2), 2);
  EXPECT_EQ(cache_->countTuffheads(1), 0);
  cache_->beginDay(1, nullptr, nullptr);
  // Saving leaves the planted heads where they are, so restoring in the same session adds three to
  // the three still standing. For the same reason colour 2 comes to 2 + 2 = 4.
  EXPECT_EQ(heads_->getChildCount(), 3 + 3);
  int colourTwo = 0;
  int waiting = 0;
  heads_->forEach([&](Game::ItemTuffhead::Item& h) {
    colourTwo += (h.mColour == 2 && h.mHead == Game::ItemTuffhead::kBud) ? 1 : 0;
    waiting += h.canPluck() ? 1 : 0;
  });
  EXPECT_EQ(colourTwo, 4);
  EXPECT_EQ(waiting, 3) << "the restored sprouts wait";
  EXPECT_EQ(Game::GameStat::sproutTuffs.total(), 6);
  EXPECT_EQ(Game::GameStat::sproutTuffs.get(2), 4);
  // beginDay freed the record once its heads were planted, so they cannot be counted or restored
  // twice.
  EXPECT_EQ(cache_->countTuffheads(), 0);
}

// Course 2 is saved before course 0, so arena order and course order differ and the reader has to
// rebuild the live list by offset.
TEST_F(GeneratorCacheTest, TheSaveFormRoundTripsAsTextAndBinary) {
  enemyGenerator(1, 5.0f, kKeep);
  cache_->saveCourse(2);
  enemyGenerator(2, 6.0f, kKeep);
  cache_->saveCourse(0);
  // The text form spends up to four characters on each of the 40960 arena bytes, about 164000,
  // besides the bookkeeping. Static storage keeps the block off the stack.
  static char text[400'000];
  RamStream out(text, sizeof text);
  out.setTextMode();
  cache_->write(out);
  const std::string written(text, static_cast<std::size_t>(out.mPosition));
  EXPECT_EQ(written.find("0 \t# Alive\r\n# CourseCache 0\r\n{\r\n\t0 # courseindex\r\n"), 0u) << written.substr(0, 200);
  EXPECT_NE(written.find("255 \t# Dead\r\n# CourseCache 1\r\n"), std::string::npos);
  EXPECT_NE(written.find("40960 \t# heapSize\r\n"), std::string::npos);
  // Arena lines of at most 64 values.
  std::istringstream lines(written.substr(written.find("# freeSize\r\n") + 12));
  std::string line;
  int arenaLines = 0;
  while (std::getline(lines, line)) {
    std::istringstream values(line);
    int count = 0;
    // Extraction stops at the first thing that is not a number, so a line holding a brace counts
    // zero values and is not taken for an arena line.
    int v;
    while (values >> v) ++count;
    EXPECT_LE(count, 64);
    arenaLines += count > 0 ? 1 : 0;
  }
  // The whole arena is written, used or not: 40960 / 64 = 640 full lines.
  EXPECT_EQ(arenaLines, 40960 / 64);

  for (bool asText : {true, false}) {
    Game::GeneratorCache copy(3);
    static std::uint8_t binary[50'000];
    if (asText) {
      RamStream in(text, out.mPosition);
      in.setTextMode();
      copy.read(in);
    } else {
      RamStream bout(binary, sizeof binary);
      cache_->write(bout);
      RamStream in(binary, bout.mPosition);
      copy.read(in);
      // The reader must take exactly the bytes the writer produced, since other save data can
      // follow in the same stream.
      EXPECT_EQ(in.mPosition, bout.mPosition);
    }
    EXPECT_EQ(panics_.only(), "") << asText;
    std::vector<int> order;
    for (CNode* n = copy.mLive.getChild(); n != nullptr; n = n->getNext()) {
      order.push_back(static_cast<Game::CourseCache*>(n)->mCourseIndex);
    }
    EXPECT_EQ(order, (std::vector<int>{2, 0})) << "by offset";
    EXPECT_EQ(copy.findLive(0)->mOffset, cache_->findLive(0)->mOffset);
    EXPECT_EQ(copy.mFreeOffset, cache_->mFreeOffset);
    // Compares the used part, up to the free offset. The bytes beyond belong to no record.
    EXPECT_EQ(std::vector<std::uint8_t>(copy.mArena, copy.mArena + copy.mFreeOffset),
              std::vector<std::uint8_t>(cache_->mArena, cache_->mArena + cache_->mFreeOffset));
  }
}

TEST_F(GeneratorCacheTest, ThePlayDataCarriesTheCacheUnderItsTitle) {
  // Made first: a new play data starts a new game, which empties the cache.
  Game::PlayData play;
  enemyGenerator(1, 5.0f, kKeep);
  cache_->saveCourse(1);
  static char text[400'000];
  RamStream out(text, sizeof text);
  out.setTextMode();
  play.writeGeneratorCache(out);
  const std::string written(text, static_cast<std::size_t>(out.mPosition));
  EXPECT_EQ(written.find("# * ジェネレータキャッシュ/GeneratorCache *\r\n{\r\n"), 0u) << written.substr(0, 80);
  // The single record starts at 0, so its size is also the free offset expected after reading.
  const std::int32_t offset = cache_->findLive(1)->mSize;
  // With the cache emptied, whatever is found below can have come from the text alone.
  cache_->clearAll();
  RamStream in(text, out.mPosition);
  in.setTextMode();
  play.readGeneratorCache(in);
  EXPECT_EQ(panics_.only(), "");
  ASSERT_NE(cache_->findLive(1), nullptr);
  EXPECT_EQ(cache_->mFreeOffset, offset);
}

TEST_F(GeneratorCacheTest, SaveDataThatDoesNotHoldTogetherIsRefused) {
  enemyGenerator(1, 5.0f, kKeep);
  cache_->saveCourse(0);
  static std::uint8_t binary[50'000];
  RamStream out(binary, sizeof binary);
  cache_->write(out);
  const int size = out.mPosition;
  // Course 0: state at 0, nine ints from 1; courses 1 and 2 follow; then
  // the heap size, free offset and free size.
  const int bookkeeping = 3 * 37;
  const struct {
    const char* what;
    int at;
    std::uint8_t byte;
    const char* message;
  } table[] = {
      {"state byte", 0, 7, "illegal cache flag(7)\n"},
      {"heap size", bookkeeping + 2, 0xC8, "generator cache data do not hold together (heap 51200,"},
      {"record size", 1 + 2 * 4 + 3, 0x7F, nullptr},
      {"free offset", bookkeeping + 4 + 3, 0x01, nullptr},
  };
  for (const auto& row : table) {
    // Each row spoils one byte of a fresh copy, so the refusal can be traced to that byte.
    std::vector<std::uint8_t> copy(binary, binary + size);
    copy[row.at] = row.byte;
    Game::GeneratorCache target(3);
    RamStream in(copy.data(), size);
    panics_.messages().clear();
    target.read(in);
    ASSERT_EQ(panics_.messages().size(), 1u) << row.what;
    if (row.message != nullptr) {
      EXPECT_EQ(panics_.messages()[0].find(row.message), 0u) << row.what;
    }
    // A refused read leaves the cache as if newly made, with no live record, all three free and
    // nothing in use, and not with the courses read before the fault was found.
    EXPECT_EQ(target.mLive.getChildCount(), 0) << row.what;
    EXPECT_EQ(target.mFree.getChildCount(), 3) << row.what;
    EXPECT_EQ(target.mFreeOffset, 0) << row.what;
  }
}

}  // namespace
