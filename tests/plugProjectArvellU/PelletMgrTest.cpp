// The pellet managers as the floor uses them: carrier counts from the
// config, the number pellets' configs, the refusal of collected unique
// treasures by mode, the codes, the birth buffer, and the pools' parked,
// reserved and full places.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/GameStat.h"
#include "Game/PelletMgr.h"
#include "Game/PlayData.h"
#include "plugProjectArvellU/WorldFixture.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"

namespace {

using namespace Game;
using world_test::WorldTest;

// One recorded panic. The strings are copies, so they stay valid after the hook has returned.
struct Stop {
  std::string file, message;
};
// The panic hook is a plain function and can't reach the fixture, so the list is static. It
// outlives each test, which is why SetUp empties it.
std::vector<Stop>& stops() {
  static std::vector<Stop> list;
  return list;
}
// Returns to the caller, so the code under test runs on after its panic and a test can check the
// returned value as well as the message.
void recordStop(const char* file, int, const char* message) { stops().push_back({file, message}); }

// Needs the instance made by createEmpty(), as it reads straight into that instance's list. The
// copy gives the stream a writable buffer, and the added line end closes the last word.
void readList(int kind, const std::string& text) {
  std::vector<char> bytes(text.begin(), text.end());
  bytes.push_back('\n');
  RamStream stream(bytes.data(), static_cast<int>(bytes.size()));
  stream.setTextMode();
  PelletList::Mgr::sInstance->mLists[kind].read(stream);
}

class PelletMgrTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    makeGameSystem();
    // Installed after the base set-up, so that this hook is the one in force, and before the lists
    // are read, so that a refused list is recorded too.
    previous_ = Sys::setPanicHook(&recordStop);
    stops().clear();
    PelletList::clear();
    PelletList::Mgr::createEmpty();
    // The order fixes the places the tests expect: number1 is 0, number5 is 1, number10 is 2 and
    // number20 is 3.
    readList(0,
             "4 name number1 min 1 max 1 end name number5 min 1 max 2 end name number10 min 3 max 6 end "
             "name number20 min 5 max 10 end");
    // "crown10" comes before "crown1": a prefix look-up of "crown1" finds it.
    readList(3,
             "5 name crown10 unique yes min 2 max 4 end name crown1 unique yes min 1 max 2 end "
             "name heavy min 128 max 5 end name wide min 2 max 200 end name plain unique no min 1 max 1 end");
    readList(4, "1 name spray unique yes min 1 max 1 end");
    play_ = new PlayData();
    playData = play_;
    pellets_ = new PelletMgr();
    pelletMgr = pellets_;
    pellets_->setupResources();
  }
  void TearDown() override {
    // The buffer is static, so anything left in it would be born in a later test.
    PelletBirthBuffer::clear();
    delete pellets_;
    pelletMgr = nullptr;
    delete play_;
    playData = nullptr;
    PelletList::clear();
    Sys::setPanicHook(previous_);
    WorldTest::TearDown();
  }
  static PelletInitArg named(int kind, const char* name) {
    PelletInitArg arg;
    arg.mListKind = kind;
    // Only the pointer is kept, so the name must outlive the argument; the tests pass literals.
    arg.mConfigName = name;
    return arg;
  }
  Pellet* born(int kind, const char* name) {
    // The argument is local, so whatever birth() writes into it is lost. Tests that read such a
    // field back make their own argument.
    PelletInitArg arg = named(kind, name);
    return pellets_->birth(arg);
  }
  // Gives the message only when exactly one stop was recorded, otherwise the count as text: no
  // stops read "0", not an empty string.
  std::string only() const { return stops().size() == 1 ? stops()[0].message : std::to_string(stops().size()); }

  PlayData* play_ = nullptr;
  PelletMgr* pellets_ = nullptr;
  Sys::PanicHook previous_ = nullptr;
};

TEST_F(PelletMgrTest, CarrierCountsComeFromTheConfigAndTheOverridesAndNumberValuesPickTheirConfig) {
  struct Case {
    const char* name;
    int minArg, maxArg;
    int onField;  // -1: not fitted to the field
    int min, max, slots;
  } cases[] = {
      {"heavy", -1, -1, -1, 1000, 1000, 128},  // "min" 128: never lifted
      {"wide", -1, -1, -1, 2, 200, 128},       // slots stop at 128, the maximum stays
      {"crown10", -1, -1, -1, 2, 4, 4},
      {"crown10", 1, 8, -1, 1, 8, 8},          // both overrides set
      {"crown10", 1, -1, -1, 2, 4, 4},         // one alone is ignored
      // Fitted to the field: the fewer of the plant creatures out and "min".
      {"crown10", -1, -1, 1, 1, 4, 4},
      {"crown10", -1, -1, 3, 2, 4, 4},
      {"crown10", -1, -1, 0, 2, 4, 4},         // none out: the config's
      {"crown10", 3, 6, 1, 3, 6, 6},           // both overrides win
  };
  for (const Case& c : cases) {
    PelletInitArg arg = named(3, c.name);
    arg.mMinCarriers = c.minArg;
    arg.mMaxCarriers = c.maxArg;
    // The counts are global and would add up from row to row.
    GameStat::aliveTuffs.clear();
    for (int i = 0; i < c.onField; ++i) GameStat::aliveTuffs.incColor(1);
    // -1 leaves the flag off and adds no creatures; 0 sets the flag with none out. The two rows
    // take different paths to the config's minimum.
    arg.mFitToField = c.onField >= 0 ? 1 : 0;
    Pellet* pellet = pellets_->birth(arg);
    ASSERT_NE(pellet, nullptr) << c.name;
    // "crown10" has a minimum of 2: with one creature out the smaller number is 1, with three out
    // it stays 2.
    EXPECT_EQ(pellet->getMinCarry(), c.min) << c.name << " " << c.minArg << " field " << c.onField;
    EXPECT_EQ(pellet->getMaxCarry(), c.max) << c.name << " " << c.minArg;
    // Slots follow the maximum up to 128: 8 gives 8, while 200 and 1000 both give 128.
    EXPECT_EQ(pellet->getSlotCount(), c.slots) << c.name << " " << c.minArg;
    EXPECT_STREQ(pellet->getConfigName(), c.name);
  }
  GameStat::aliveTuffs.clear();

  struct Number {
    int value, index;
    const char* name;
  } numbers[] = {{1, 0, "number1"}, {5, 1, "number5"}, {7, 0, "number1"}, {10, 2, "number10"}, {20, 3, "number20"}};
  for (const Number& n : numbers) {
    PelletNumberInitArg arg(n.value, 2);
    // The constructor has already picked the config, before any birth. 7 has no config of its own
    // and falls back to place 0.
    EXPECT_EQ(arg.mConfigIndex, n.index) << n.value;
    EXPECT_STREQ(arg.mConfigName, n.name) << n.value;
    Pellet* pellet = pellets_->birth(arg);
    ASSERT_NE(pellet, nullptr) << n.value;
    EXPECT_EQ(pellet->getKind(), 0);
    EXPECT_EQ(pellet->mColour, 2);
    EXPECT_EQ(pellet->mPelletMgr, PelletNumber::mgr);
  }

  // The prefix match is kept: "crown1" names "crown10", listed first.
  EXPECT_EQ(pellets_->getCodeFromName("crown1"), makeIndexCode(3, 0));
  EXPECT_STREQ(pellets_->getNameFromCode(makeIndexCode(3, 1)), "crown1");
  EXPECT_EQ(pellets_->getCodeFromName("none"), -1);
  std::uint16_t code = 1;
  PelletMgr::makeOtakaraItemCode("spray", code);
  // The list kind is the high byte and the place the low byte: kind 4, place 0. The starting value
  // of 1 shows that the code was written.
  EXPECT_EQ(code, 0x0400);
  EXPECT_TRUE(stops().empty()) << only();
}

TEST_F(PelletMgrTest, ACollectedUniqueTreasureIsRefusedInTheStoryAndChallengesButBornInVersusAndThePictureBook) {
  play_->mFirstMemory.remember(3, 1);  // "crown1" collected
  play_->mFirstMemory.remember(3, 4);  // "plain" too, but it is not unique
  struct Mode {
    GameMode mode;
    bool born, used;
  } modes[] = {{kModeStory, false, false},
               {kModeVersus, true, false},
               {static_cast<GameMode>(2), false, false},
               {kModePictureBook, true, true}};
  for (const Mode& m : modes) {
    gameSystem->mMode = m.mode;
    PelletInitArg arg = named(3, "crown1");
    // The config is chosen by place here. By name, "crown1" would match "crown10" first, which is
    // not collected, and no refusal would be seen.
    arg.mConfigName = nullptr;
    arg.mConfigIndex = 1;
    EXPECT_EQ(pellets_->birth(arg) != nullptr, m.born) << m.mode;
    // Being born and being marked as used are separate answers: versus allows the birth but
    // reports no use.
    EXPECT_EQ(pellets_->setUse(arg), m.used) << m.mode;
    EXPECT_NE(born(3, "plain"), nullptr) << m.mode;
    EXPECT_NE(born(3, "crown10"), nullptr) << "not collected, mode " << m.mode;
  }
  gameSystem->mMode = kModeStory;
  PelletInitArg kept = named(3, "crown1");
  kept.mKeepUnique = 1;
  EXPECT_NE(pellets_->birth(kept), nullptr) << "the keep-unique flag";

  // Codes: 0 counts as used; the collected unique one is used, the plain
  // one never.
  PelletInitArg arg;
  EXPECT_TRUE(pellets_->isUsedCode(0));
  // Code 0 is turned down without a panic, unlike the bad codes further down.
  EXPECT_FALSE(pellets_->setupInitArgFromCode(arg, 0));
  EXPECT_TRUE(pellets_->isUsedCode(0x0301));
  EXPECT_FALSE(pellets_->isUsedCode(0x0304));
  ASSERT_TRUE(pellets_->setupInitArgFromCode(arg, 0x0304));
  EXPECT_STREQ(arg.mConfigName, "plain");
  EXPECT_EQ(arg.mListKind, 3);
  EXPECT_EQ(arg.mConfigIndex, 4);
  EXPECT_TRUE(stops().empty()) << only();
  struct Bad {
    // 0x0500 names kind 5, one past the last list, and 0x0309 names place 9 in a list of five. The
    // messages print the code in hexadecimal.
    std::uint16_t code;
    const char* message;
  } bad[] = {{0x0500, "illegal code (500)\n"}, {0x0309, "illegal code no config found (309) index 9\n"}};
  for (const Bad& b : bad) {
    stops().clear();
    EXPECT_FALSE(pellets_->setupInitArgFromCode(arg, b.code));
    EXPECT_EQ(only(), b.message);
    EXPECT_EQ(stops()[0].file, "src/plugProjectArvellU/pelletMgr");
  }
}

TEST_F(PelletMgrTest, TheBirthBufferParksTreasuresForReuseAndThePoolsKeepReservedAndFullPlaces) {
  PelletNumberInitArg number(1, 0);
  PelletBirthBuffer::addBuffer(number);
  EXPECT_EQ(PelletBirthBuffer::sCount, 0) << "only treasures and items";
  PelletInitArg treasure = named(3, "crown10");
  for (int i = 0; i < PelletBirthBuffer::kCapacity; ++i) PelletBirthBuffer::addBuffer(treasure);
  EXPECT_TRUE(stops().empty());
  PelletBirthBuffer::addBuffer(treasure);
  // Asserted because the next lines index the first stop. Filling the buffer to its capacity was
  // silent; only the one beyond it panics.
  ASSERT_EQ(stops().size(), 1u);
  EXPECT_EQ(stops()[0].message, "too many birthbuffer\n");
  EXPECT_EQ(stops()[0].file, "src/plugProjectArvellU/pelletBirthBuffer");
  stops().clear();

  // Without this, birthAll() would start from a buffer still full of treasures.
  PelletBirthBuffer::clear();
  PelletBirthBuffer::addBuffer(treasure);
  PelletInitArg item = named(4, "spray");
  PelletBirthBuffer::addBuffer(item);
  PelletBirthBuffer::birthAll();
  EXPECT_EQ(PelletBirthBuffer::sCount, 0);
  Pellet* parked = PelletOtakara::mgr->getObject(0);
  // The states seen in this test are 101 for parked, 0 for live, 100 for a reserved place and 1
  // for a free one.
  EXPECT_EQ(PelletOtakara::mgr->getObjectState(parked), 101);
  EXPECT_EQ(PelletItem::mgr->getObjectState(PelletItem::mgr->getObject(0)), 101);
  EXPECT_EQ(pellets_->getLiveCount(), 0) << "parked objects are not visited";

  // A birth that reuses the parked object keeps its model.
  PelletInitArg reuse = named(3, "crown10");
  reuse.mReuseParked = 1;
  EXPECT_EQ(pellets_->birth(reuse), parked);
  // Written into the caller's argument, which is why `reuse` is a named variable and born() is not
  // used.
  EXPECT_EQ(reuse.mModelGiven, 1);
  EXPECT_EQ(PelletOtakara::mgr->getObjectState(parked), 0);
  PelletInitArg none = named(3, "wide");
  none.mReuseParked = 1;
  // With the reuse flag set, a birth never falls back to a fresh object, even though the pool has
  // room.
  EXPECT_EQ(pellets_->birth(none), nullptr) << "nothing of that config parked";

  // The keep flag holds the place: the next birth takes another.
  PelletKillArg keep(true);
  parked->kill(&keep);
  EXPECT_EQ(PelletOtakara::mgr->getObjectState(parked), 100);
  Pellet* next = born(3, "wide");
  EXPECT_NE(next, parked);
  next->kill(nullptr);
  EXPECT_EQ(PelletOtakara::mgr->getObjectState(next), 1);

  // Eleven items at most (the parked one counts).
  int items = 0;
  while (born(4, "spray") != nullptr && items < 20) ++items;
  // Of the eleven places one still holds the parked "spray", which leaves 10. The limit of 20 only
  // ends the loop should the pool never fill.
  EXPECT_EQ(items, 10);

  int visited = 0;
  PelletIterator it;
  for (it.first(); !it.isDone(); it.next()) {
    // The reserved treasure, the freed one and the parked item are all passed over, so only the
    // ten items born in the loop are visited.
    EXPECT_EQ((*it)->getKind(), 4);
    ++visited;
  }
  EXPECT_EQ(visited, pellets_->getLiveCount());
  EXPECT_EQ(visited, 10);
  struct Any : Condition<Pellet> {
    bool satisfy(Pellet*) override { return true; }
  } any;
  // The condition accepts every pellet and ten are live, yet the iterator is done at once: a
  // condition makes it panic instead of filtering.
  PelletIterator conditioned(&any);
  conditioned.first();
  EXPECT_TRUE(conditioned.isDone());
  // A single stop since the last clearing, so the births that returned null above were all silent.
  EXPECT_EQ(only(), "manda!\n");
}

}  // namespace
