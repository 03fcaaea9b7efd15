// The enemy generator object: its bodies of every version from the
// generator files' big-endian bytes, the count it registers, the treasure
// check, and the births of a generation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Game/ElecHiba.h"
#include "Game/GenObjects.h"
#include "Game/Generator.h"
#include "Game/Pellet.h"
#include "Game/Qurione.h"
#include "Game/Rock.h"
#include "plugProjectGorvathU/EnemyFixture.h"
#include "qstl/os/rng.h"
#include "sysCommonU/Stream.h"

namespace {

using enemy_test::EnemyTest;

// A big-endian body as a generator file holds it.
struct Body {
  std::vector<std::uint8_t> bytes;
  Body& u8(std::uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  // High byte first: 0x0102 goes in as 01 02. A negative count arrives here already cast, so -1 is
  // the bytes FF FF.
  Body& u16(std::uint16_t v) { return u8(static_cast<std::uint8_t>(v >> 8)).u8(static_cast<std::uint8_t>(v)); }
  Body& f32(float f) {
    // The float's bits are copied as they are, then sent high half first, so 90.0f (0x42B40000)
    // becomes 42 B4 00 00 on a host of either byte order.
    std::uint32_t v = 0;
    std::memcpy(&v, &f, 4);
    return u16(static_cast<std::uint16_t>(v >> 16)).u16(static_cast<std::uint16_t>(v));
  }
  // Takes exactly four characters and no terminator, so the string must have at least four.
  Body& id(const char* four) {
    for (int i = 0; i < 4; ++i) u8(static_cast<std::uint8_t>(four[i]));
    return *this;
  }
  // The pellet block is eight bytes: colour, size, two fixed bytes and a float. Only bodies of
  // version 0004 and 0005 carry it.
  Body& pellets(std::uint8_t colour = 3, std::uint8_t size = 1) { return u8(colour).u8(size).u8(1).u8(8).f32(0.0f); }
};

// The latest body: type, birth type, num, face, shape, radius, size,
// treasure, pellets, then a plain settings object's version.
Body latest(std::uint16_t type, std::int16_t num, std::uint8_t shape, float radius, std::uint16_t treasure = 0,
            float size = 0.0f) {
  // The body comes to 32 bytes: 20 up to the treasure code, 8 of pellets and 4 of settings
  // version. The parameters take the treasure before the size, but the file has the size first.
  // The direction is 90 degrees in each body made here.
  Body b;
  b.u16(type).u8(0).u16(static_cast<std::uint16_t>(num)).f32(90.0f).u8(shape).f32(radius).f32(size).u16(treasure);
  b.pellets().id("????");
  return b;
}

// A generator file's text record of a "teki" object (latest body) at x:
// the type, then the settings version and whatever follows it.
std::string tekiRecord(float x, int type, const std::string& settings) {
  // The tokens must match what the generator reader takes one for one, because in text mode a
  // token too many or too few shifts every field after it. The 32 zeros stand between the record's
  // head and its position.
  std::string text = "{v0.3} 0 0 ";
  for (int k = 0; k < 32; ++k) text += "0 ";
  char body[160];
  // The count is fixed at 2, the shape at 1 and the radius at 100, so callers vary only x, the
  // type and the settings. The trailing space keeps the settings' version a token of its own.
  std::snprintf(body, sizeof body, "%.1f 0.0 0.0 0.0 0.0 0.0 {teki} {0005} %d 0 2 0.0 1 100.0 0.0 0 3 1 1 8 0.0 ", x,
                type);
  return text + body + settings + " {_eof}\r\n";
}

// The header's count is taken from the list itself, so it cannot disagree with the records that
// follow.
std::string generatorFile(const std::vector<std::string>& records) {
  std::string text = "{v0.1} 0.0 0.0 0.0 0.0 " + std::to_string(records.size()) + "\r\n";
  for (const std::string& record : records) text += record;
  return text;
}

// Owns each object read or made for writing, and the one current generator. Enemies point at that
// generator and report their death to it, which sets the order of every clean-up here: enemies
// first, then objects and generator.
class GenObjectEnemyTest : public EnemyTest {
 protected:
  void SetUp() override {
    EnemyTest::SetUp();
    Probe::config().mNoCulling = true;
  }
  void TearDown() override {
    // The enemies tell their generator of their death.
    if (general_ != nullptr) general_->killAllEnemies();
    for (Game::GenObjectEnemy* o : objects_) delete o;
    delete generator_;
    // The treasure test points this at a manager on its own stack, which is gone by now, so the
    // pointer is cleared and nothing is deleted.
    Game::pelletMgr = nullptr;
    Game::PelletList::clear();
    Game::PelletBirthBuffer::clear();
    EnemyTest::TearDown();
  }
  // Reads one body as the given version. The body does not hold its own object version, so it is
  // set before readBody, which picks the fields to take by it. The caller gets a pointer the
  // fixture keeps owning, and the settings and any panic can be checked afterwards.
  Game::GenObjectEnemy* read(const char* version, Body body) {
    auto* object = new Game::GenObjectEnemy();
    // Listed before the read, so TearDown frees the object even when the body is refused.
    objects_.push_back(object);
    object->mVersion.setText(version);
    bodies_.push_back(body.bytes);
    // The stream ends exactly where the body does and reads from the copy in bodies_, which lives
    // as long as the fixture.
    RamStream stream(bodies_.back().data(), static_cast<int>(bodies_.back().size()));
    object->readBody(stream);
    return object;
  }
  // Replaces the generator with a fresh one at the given place. The living enemies are killed
  // first, while the old generator they report to still exists; their deaths count there and not
  // on the new one. A pointer from an earlier call is invalid afterwards, and so are the enemies
  // of earlier generations.
  Game::Generator* generatorAt(const Vector3f& at) {
    general()->killAllEnemies();
    delete generator_;
    generator_ = new Game::Generator();
    generator_->mPosition = at;
    generator_->mOffset = Vector3f(0.0f, 0.0f, 0.0f);
    return generator_;
  }
  // Enemies in use of the type-44 probe manager.
  std::vector<Game::EnemyBase*> living() {
    // Walks the slots in index order, so two generations that fill the same slots can be compared
    // enemy by enemy. Without a manager of type 44 the list is empty.
    std::vector<Game::EnemyBase*> out;
    Game::EnemyMgrBase* mgr = general()->getEnemyMgr(44);
    for (int i = 0; mgr != nullptr && i < mgr->getMaxObjects(); ++i) {
      if (mgr->getEnemy(i)->isEvent(Game::EnemyFlagA::kInUse)) out.push_back(mgr->getEnemy(i));
    }
    return out;
  }
  // Makes room for the births: the probe is installed for type 44 and the count registered before
  // the allocation that uses both. The count is cast to 8 bits, so 255 is the most a test can ask
  // for.
  void probesOf44(int count) {
    Probe::install<44>();
    general()->addEnemyNum(44, static_cast<std::uint8_t>(count), nullptr);
    general()->allocateEnemys(0, -1);
  }

  // Owned; deleted in TearDown after the enemies are killed.
  std::vector<Game::GenObjectEnemy*> objects_;
  std::vector<std::vector<std::uint8_t>> bodies_;
  // Owned; null until generatorAt makes the first one, and replaced on each call.
  Game::Generator* generator_ = nullptr;
};

TEST_F(GenObjectEnemyTest, TheLatestBodyScattersFiveEnemiesWithinTheRadiusAndApart) {
  probesOf44(5);
  Game::GenObjectEnemy* object = read("0005", latest(44, 5, 0, 200.0f));
  EXPECT_EQ(panics_.only(), "");
  EXPECT_EQ(object->mType, 44);
  EXPECT_EQ(object->mNum, 5);
  EXPECT_FLOAT_EQ(object->mFaceDir, 90.0f);
  EXPECT_FLOAT_EQ(object->mRadius, 200.0f);
  ASSERT_NE(object->mSettings, nullptr);
  EXPECT_STREQ(object->mSettings->getName(), "青コチャッピー");
  const Vector3f origin(100.0f, 0.0f, -50.0f);
  // The return value says nothing about success, so the births are counted from the manager's
  // slots below.
  EXPECT_EQ(object->generate(generatorAt(origin)), nullptr) << "generate answers null";
  const std::vector<Game::EnemyBase*> born = living();
  ASSERT_EQ(born.size(), 5u);
  for (std::size_t i = 0; i < born.size(); ++i) {
    const Vector3f p = born[i]->getPosition();
    // Measured on the ground plane only, from the generator's position, since its offset is zero.
    EXPECT_LE(std::hypot(p.x - origin.x, p.z - origin.z), 200.0f) << i;
    // The file holds degrees and the enemy radians: 90 times 1/180 times pi is about 1.5708. The
    // factors are written out as floats so that the rounding matches.
    EXPECT_FLOAT_EQ(born[i]->getFaceDir(), 90.0f * 0.0055555557f * 3.1415927f);
    EXPECT_EQ(born[i]->mGenerator, generator_);
    // Each of the ten pairs of the five is measured once. Scattered enemies keep at least 35 units
    // between them, with a thousandth allowed for rounding.
    for (std::size_t j = i + 1; j < born.size(); ++j) {
      const Vector3f q = born[j]->getPosition();
      EXPECT_GE(std::hypot(p.x - q.x, p.z - q.z), 35.0f - 1e-3f) << i << " " << j;
    }
  }
}

TEST_F(GenObjectEnemyTest, APointShapeBirthsAtOnePointAndTheDeadWaitForTheRevival) {
  probesOf44(3);
  // The radius is still 200 here, so a birth that scattered despite shape 1 would show as a
  // position off the generator's point.
  Game::GenObjectEnemy* object = read("0005", latest(44, 3, 1, 200.0f));
  Game::Generator* generator = generatorAt(Vector3f(5.0f, 6.0f, 7.0f));
  object->generate(generator);
  const std::vector<Game::EnemyBase*> born = living();
  ASSERT_EQ(born.size(), 3u);
  for (Game::EnemyBase* enemy : born) {
    EXPECT_EQ(enemy->getPosition(), Vector3f(5.0f, 6.0f, 7.0f)) << "coincident points stay together";
  }
  // Each kill reaches the generator through the enemy, so its death count goes from 0 to 3 with no
  // call on the generator itself.
  for (Game::EnemyBase* enemy : born) enemy->kill(nullptr);
  EXPECT_EQ(generator->mDeathCount, 3);
  object->generate(generator);
  EXPECT_TRUE(living().empty()) << "three of three dead";
  // Clearing the count stands for the revival: the next generation takes 0 from 3 and places all
  // three again.
  generator->mDeathCount = 0;
  object->generate(generator);
  EXPECT_EQ(living().size(), 3u) << "revived";
}

// A count past 255 keeps its low 8 bits, what it registers: 4101 in the
// file generates as a record of 5 and 32767 as one of 255, with the same
// draws and the births in the same places. A count below 0 births nothing
// and registers nothing.
TEST_F(GenObjectEnemyTest, ACountPast255GeneratesAsARecordOfItsLow8Bits) {
  // All 255 slots are needed, as the second row places that many at once.
  probesOf44(255);
  const Vector3f origin(100.0f, 0.0f, -50.0f);
  // Runs one seeded generation and gives the next random draw with the x and z of each enemy in
  // slot order. Equal places show the same births; an equal next draw shows that the same number
  // of draws was used, which the places alone would not.
  auto generation = [&](std::int16_t num) {
    Game::GenObjectEnemy* object = read("0005", latest(44, num, 0, 200.0f));
    Game::Generator* generator = generatorAt(origin);
    // Seeded after generatorAt has cleared the last generation, so nothing done there can shift
    // the draws.
    qstl::rng::srand(11);
    object->generate(generator);
    std::vector<float> places;
    for (Game::EnemyBase* enemy : living()) {
      places.push_back(enemy->getPosition().x);
      places.push_back(enemy->getPosition().z);
    }
    return std::pair{qstl::rng::rand(), places};
  };
  const struct {
    std::int16_t num, as;
  } rows[] = {{4101, 5}, {32767, 255}};
  // 4101 is 16 * 256 + 5, so its low byte is 5; 32767 is 0x7FFF, whose low byte is 255. The short
  // count runs first and is checked for its births, 10 and 510 floats, so two empty generations
  // cannot pass as equal.
  for (const auto& row : rows) {
    const auto [drawAfterLow, low] = generation(row.as);
    ASSERT_EQ(low.size(), 2u * static_cast<std::size_t>(row.as));
    const auto [drawAfterFile, file] = generation(row.num);
    EXPECT_EQ(drawAfterFile, drawAfterLow) << row.num << ": as many draws";
    EXPECT_EQ(file, low) << row.num;
  }

  // Only the read is captured: the report comes while the body is read, before anything is
  // generated or registered.
  testing::internal::CaptureStdout();
  read("0005", latest(44, 4101, 0, 200.0f));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Generator: a {teki} record of type 44 asks for 4101; it places 5, the count's low 8 bits\n");

  // Type 45 has had nothing registered, so its count shows this record alone, whereas type 44
  // already stands at 255.
  Game::GenObjectEnemy* negative = read("0005", latest(45, -1, 0, 200.0f));
  negative->registerCount(nullptr);
  EXPECT_EQ(general()->getEnemyNum(45, false), 0);
  negative->generate(generatorAt(origin));
  EXPECT_EQ(panics_.only(), "");
}

// The generator's dead are taken from the record's count; a death count
// below 0 (a damaged save) places the record's count and makes its draws,
// no more.
TEST_F(GenObjectEnemyTest, TheDeadAreTakenFromTheCountAndANegativeDeathCountAddsNone) {
  // With a count of 4, 3 deaths leave 1 birth, and 9 deaths leave none instead of going below
  // zero. A death count of -1 must give 4 births and not 5, and -32768 must not add thousands.
  probesOf44(4);
  Game::GenObjectEnemy* object = read("0005", latest(44, 4, 0, 200.0f));
  const struct {
    std::int16_t deaths;
    std::size_t births;
  } rows[] = {{0, 4}, {3, 1}, {4, 0}, {9, 0}, {-1, 4}, {-32768, 4}};
  for (const auto& row : rows) {
    Game::Generator* generator = generatorAt(Vector3f(10.0f, 0.0f, 20.0f));
    generator->mDeathCount = row.deaths;
    qstl::rng::srand(5);
    object->generate(generator);
    const std::uint32_t next = static_cast<std::uint32_t>(qstl::rng::rand());
    EXPECT_EQ(living().size(), row.births) << row.deaths;
    // Replays the seed to count the draws. With 3 deaths there is 1 birth, so two draws are
    // skipped and the third must equal the one taken after the generation. With no births the very
    // first draw must match.
    qstl::rng::srand(5);
    for (std::size_t i = 0; i < 2 * row.births; ++i) qstl::rng::rand();
    EXPECT_EQ(static_cast<std::uint32_t>(qstl::rng::rand()), next) << row.deaths << ": two draws per member";
  }
}

TEST_F(GenObjectEnemyTest, EachVersionReadsItsFieldsAndOnlyTheOldOnesRegisterWhileReading) {
  // 0000 holds the type alone, leaving the count at 1 and the radius at 100. 0001 adds count,
  // direction, shape and radius, 0002 the size, 0003 the treasure code, 0004 the pellets, and 0005
  // the birth type straight after the type. Each case has a type of its own, 12 to 17, so
  // registered counts cannot add up across cases.
  const struct {
    const char* version;
    Body body;
    int type, num;
    float radius, size;
    std::uint16_t treasure;
    // The count registered by the read alone. Versions 0001 to 0003 register theirs; 0000, 0004
    // and 0005 leave it at 0.
    int registered;
  } cases[] = {
      {"0000", Body().u16(12), 12, 1, 100.0f, 0.0f, 0, 0},
      {"0001", Body().u16(13).u16(4).f32(1.0f).u8(0).f32(55.0f).id("????"), 13, 4, 55.0f, 0.0f, 0, 4},
      {"0002", Body().u16(14).u16(2).f32(1.0f).u8(0).f32(55.0f).f32(40.0f).id("????"), 14, 2, 55.0f, 40.0f, 0,
       2},
      {"0003", Body().u16(15).u16(3).f32(1.0f).u8(0).f32(56.0f).f32(41.0f).u16(0x0102).id("????"), 15, 3, 56.0f,
       41.0f, 0x0102, 3},
      {"0004", Body().u16(16).u16(6).f32(1.0f).u8(2).f32(57.0f).f32(42.0f).u16(0x0103).pellets().id("????"), 16,
       6, 57.0f, 42.0f, 0x0103, 0},
      {"0005", latest(17, 7, 0, 58.0f, 0x0104, 43.0f), 17, 7, 58.0f, 43.0f, 0x0104, 0},
  };
  for (const auto& c : cases) {
    Game::GenObjectEnemy* object = read(c.version, c.body);
    EXPECT_EQ(object->mType, c.type) << c.version;
    EXPECT_EQ(object->mNum, c.num) << c.version;
    EXPECT_FLOAT_EQ(object->mRadius, c.radius) << c.version;
    EXPECT_FLOAT_EQ(object->mEnemySize, c.size) << c.version;
    EXPECT_EQ(object->mTreasureCode, c.treasure) << c.version;
    EXPECT_EQ(general()->getEnemyNum(c.type, false), c.registered) << c.version;
    EXPECT_EQ(panics_.only(), "") << c.version;
  }
  // The last case read, the 0005 body of type 17 with a count of 7, which had registered nothing
  // so far.
  Game::GenObjectEnemy* latestOne = objects_.back();
  latestOne->registerCount(nullptr);
  EXPECT_EQ(general()->getEnemyNum(17, false), 7) << "the latest registers when asked";

  // The body is a valid 0005 one, so type 44 or count 5 appearing here would mean it was read
  // after all. What remains is what the constructor set.
  Game::GenObjectEnemy* unknown = read("0009", latest(44, 5, 0, 200.0f));
  EXPECT_EQ(unknown->mType, 0) << "an unknown version reads nothing";
  EXPECT_EQ(unknown->mNum, 1);
  ASSERT_NE(unknown->mSettings, nullptr);
  EXPECT_STREQ(unknown->mSettings->getName(), "ペレット草") << "the pellet plant's settings";
  EXPECT_EQ(unknown->mSettings->getVersion(), makeFourCharId("0001"));
}

TEST_F(GenObjectEnemyTest, ACollectedUniqueTreasureIsLeftAloneAndOthersAreQueued) {
  // Both this manager and the play data below live on the test's stack, and the globals point at
  // them only for the test.
  Game::PelletMgr pellets;
  Game::pelletMgr = &pellets;
  Game::PelletList::add(3, "crown");
  int kind = 0;
  // A unique treasure (the string is the config's to free).
  Game::PelletList::find("crown", kind)->mParms.mUnique.mData = strdup("yes");
  Game::PlayData play;
  Game::playData = &play;
  // Starts the queue at zero, so the counts below are those of this test's reads.
  Game::PelletBirthBuffer::clear();
  // In 0x0300 the high byte 3 is the kind the crown was added under and the low byte 0 its place
  // there, the same pair that remember is given below. The read itself queues the treasure; no
  // generation is needed.
  Game::GenObjectEnemy* kept = read("0005", latest(44, 1, 1, 10.0f, 0x0300));
  EXPECT_EQ(kept->mTreasureCode, 0x0300);
  EXPECT_EQ(Game::PelletBirthBuffer::sCount, 1);
  play.mFirstMemory.remember(3, 0);
  Game::GenObjectEnemy* collected = read("0005", latest(44, 1, 1, 10.0f, 0x0300));
  EXPECT_EQ(collected->mTreasureCode, 0x0300) << "the code reads as used: nothing happens";
  EXPECT_EQ(Game::PelletBirthBuffer::sCount, 1) << "and nothing is queued";
  // Nothing was added under kind 9, so the code is reported, in hexadecimal without its leading
  // zero, and neither cleared nor queued.
  Game::GenObjectEnemy* none = read("0005", latest(44, 1, 1, 10.0f, 0x0900));
  EXPECT_EQ(none->mTreasureCode, 0x0900) << "a code that names nothing stays";
  EXPECT_EQ(Game::PelletBirthBuffer::sCount, 1);
  EXPECT_EQ(panics_.only(), "illegal code (900)\n");
  // Cleared before play goes out of scope, so later code does not find a pointer to a dead object.
  Game::playData = nullptr;
}

TEST_F(GenObjectEnemyTest, UnmanagedOrUnknownTypesBirthNothingAndNonFiniteValuesAreRefused) {
  probesOf44(2);
  // Only type 44 has a manager. Type 2 is a known type and still gets its own settings, while 120
  // and 0xFFF0 get the ones for unregistered types; none of the three may give a birth, either
  // directly or through a generation.
  for (std::uint16_t type : {120, 2, 0xFFF0}) {
    Game::GenObjectEnemy* object = read("0005", latest(type, 2, 0, 50.0f));
    Game::GenArg arg;
    EXPECT_EQ(object->birth(arg), nullptr) << type;
    object->generate(generatorAt(Vector3f(0.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(living().empty()) << type;
    EXPECT_STREQ(object->mSettings->getName(), type == 2 ? "赤チャッピー" : "未登録");
  }
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // One bad value at a time, the radius as not-a-number and the size as infinity, so each is shown
  // to be refused by itself with the same single message.
  for (const auto& [radius, size] : {std::pair{nan, 0.0f}, std::pair{100.0f, inf}}) {
    Game::GenObjectEnemy* object = read("0005", latest(44, 2, 0, radius, 0, size));
    EXPECT_EQ(object->mBodyFailed, 1);
    EXPECT_EQ(panics_.only(), "teki body: a radius, size or direction is not a number\n");
    // Emptied so that the next round sees its own message alone.
    panics_.messages().clear();
  }
}

TEST_F(GenObjectEnemyTest, AWrittenBodyReadsBackWithItsSettings) {
  auto* out = new Game::GenObjectEnemy();
  objects_.push_back(out);
  // A new object has type 0 and the pellet plant's settings, which is what makes this cast valid.
  // The type is left unset for that reason.
  auto* plant = static_cast<Game::Pelplant::Generator*>(out->mSettings);
  plant->mPelletType = 2;
  plant->mPelletSize = 3;
  plant->mSize = 1;
  out->mBirthType = 4;
  out->mNum = 6;
  out->mFaceDir = 45.0f;
  out->mShape = 2;
  out->mRadius = 123.0f;
  out->mEnemySize = 50.0f;
  out->mTreasureCode = 0x0405;
  out->mPelletInfo.mColour = 1;
  out->mPelletInfo.mMax = 4;
  std::vector<std::uint8_t> buffer(256);
  RamStream writer(buffer.data(), static_cast<int>(buffer.size()));
  out->writeBody(writer);
  // Cut to what was written, so the reader has exactly the written bytes and no zeros after them
  // to read in place of a field left out.
  buffer.resize(static_cast<std::size_t>(writer.mPosition));
  Body body;
  body.bytes = buffer;
  Game::GenObjectEnemy* in = read("0005", body);
  EXPECT_EQ(in->mType, 0);
  EXPECT_EQ(in->mBirthType, 4);
  EXPECT_EQ(in->mNum, 6);
  EXPECT_FLOAT_EQ(in->mFaceDir, 45.0f);
  EXPECT_EQ(in->mShape, 2);
  EXPECT_FLOAT_EQ(in->mRadius, 123.0f);
  EXPECT_FLOAT_EQ(in->mEnemySize, 50.0f);
  EXPECT_EQ(in->mTreasureCode, 0x0405);
  EXPECT_EQ(in->mPelletInfo.mColour, 1);
  EXPECT_EQ(in->mPelletInfo.mMax, 4);
  // Valid only because type 0 came back, as checked above.
  auto* back = static_cast<Game::Pelplant::Generator*>(in->mSettings);
  EXPECT_EQ(back->mPelletType, 2);
  EXPECT_EQ(back->mPelletSize, 3);
  EXPECT_EQ(back->mSize, 1);
  EXPECT_EQ(panics_.only(), "");
}

// The floats of a family's settings record, in the file's order.
std::vector<float> settingFloats(Game::EnemyGeneratorBase* settings, int count) {
  // Views the settings record as a plain float array. This holds for the three families whose
  // record sizes the next test asserts, and count must not go past the record's floats. A type
  // without a record gives an empty list whatever the count.
  const auto* record = static_cast<const float*>(settings->getInitialSetting());
  return record != nullptr ? std::vector<float>(record, record + count) : std::vector<float>();
}

TEST_F(GenObjectEnemyTest, TheFamilySettingsReadTheirFloatsOnlyFromVersion0000AndTheNextRecordsStayInStep) {
  // Adding a field to one of these records stops the build here, before settingFloats could read
  // the wrong number of values.
  static_assert(sizeof(Game::Qurione::InitialSetting) == 2 * sizeof(float));
  static_assert(sizeof(Game::Rock::InitialSetting) == 3 * sizeof(float));
  static_assert(sizeof(Game::ElecHiba::InitialSetting) == sizeof(float));
  // The reader finds the {teki} kind through this factory, so it is made anew with the standard
  // kinds and taken down again at the end.
  Game::GenObjectFactory::deleteInstance();
  Game::GenObjectFactory::createInstance();
  Game::GenObjectFactory::registerStandardKinds();
  const struct {
    int type;
    const char* name;
    // The settings version and the tokens after it, as they end the first record. With {0000} the
    // floats are read, and one that is refused keeps its default while its neighbours are still
    // taken: "nan 45.0" gives 200 and 45. With another version the defaults stay and the tokens
    // are left over: "{0001} 1.0 2.0 3.0 4.0" leaves four.
    std::string settings;
    std::vector<float> values;
    // The report line the record gives ("" none).
    const char* report;
  } cases[] = {
      {16, "クリオネジェネレータ", "{0000} 250.0 45.0", {250.0f, 45.0f}, ""},
      {19, "落石ジェネレータ", "{0000} 120.0 600.0 0.75", {120.0f, 600.0f, 0.75f}, ""},
      {22, "電撃ヒバジェネレータ", "{0000} 80.0", {80.0f}, ""},
      {16, "クリオネジェネレータ", "{????} 250.0 45.0", {200.0f, 30.0f}, "left 2 tokens"},
      {19, "落石ジェネレータ", "{????}", {100.0f, 500.0f, 0.4f}, ""},
      {22, "電撃ヒバジェネレータ", "{0001} 80.0", {100.0f}, "left 1 tokens"},
      {16, "クリオネジェネレータ", "{0001}", {200.0f, 30.0f}, ""},
      {19, "落石ジェネレータ", "{0001} 1.0 2.0 3.0 4.0", {100.0f, 500.0f, 0.4f}, "left 4 tokens"},
      {22, "電撃ヒバジェネレータ", "{????} 80.0", {100.0f}, "left 1 tokens"},
      {16, "クリオネジェネレータ", "{0000} nan 45.0", {200.0f, 45.0f}, "the fly setting is not a number"},
      {19, "落石ジェネレータ", "{0000} 120.0 inf 0.75", {120.0f, 500.0f, 0.75f}, "the offset setting is not a number"},
      {22, "電撃ヒバジェネレータ", "{0000} -inf", {100.0f}, "the distance setting is not a number"},
      // Posts half a distance of 0 or less either side would stand on one
      // spot or swap sides.
      {22, "電撃ヒバジェネレータ", "{0000} 0.0", {100.0f}, "the distance setting 0 is not above 0"},
      {22, "電撃ヒバジェネレータ", "{0000} -2.5", {100.0f}, "the distance setting -2.5 is not above 0"},
      {22, "電撃ヒバジェネレータ", "{0000} 0.25", {0.25f}, ""},
      // A flight of 0 or less would never end.
      {16, "クリオネジェネレータ", "{0000} 0.0 45.0", {200.0f, 45.0f}, "the fly setting 0 is not above 0"},
      {16, "クリオネジェネレータ", "{0000} -40.0 0.0", {200.0f, 0.0f}, "the fly setting -40 is not above 0"},
      {16, "クリオネジェネレータ", "{0000} 0.25 12.5", {0.25f, 12.5f}, ""},
      // A type without settings of its own, with tokens no reader takes.
      {120, "未登録", "{????} 7 8 9", {}, "left 3 tokens"},
  };
  for (const auto& c : cases) {
    const std::string label = std::to_string(c.type) + " " + c.settings;
    // The two plain records behind the tested one are the check for staying in step: leftover
    // tokens not skipped, or one token too many taken, would spoil their x, type or count.
    std::string text = generatorFile({tekiRecord(10.0f, c.type, c.settings), tekiRecord(20.0f, 44, "{????}"),
                                      tekiRecord(30.0f, 2, "{????}")});
    std::vector<char> bytes(text.begin(), text.end());
    RamStream stream(bytes.data(), static_cast<int>(bytes.size()));
    stream.setTextMode();
    Game::GeneratorMgr mgr;
    testing::internal::CaptureStdout();
    mgr.read(stream);
    const std::string reports = testing::internal::GetCapturedStdout();
    EXPECT_EQ(panics_.only(), "") << label;
    // Asserted before the walk below, whose index into three types relies on it.
    ASSERT_EQ(mgr.getGeneratorCount(), 3) << label;
    const int types[] = {c.type, 44, 2};
    int i = 0;
    for (Game::Generator* g = mgr.mFirstGenerator; g != nullptr; g = g->mNextGen, ++i) {
      EXPECT_FLOAT_EQ(g->mPosition.x, 10.0f * static_cast<float>(i + 1)) << label;
      auto* object = static_cast<Game::GenObjectEnemy*>(g->mObject);
      ASSERT_NE(object, nullptr) << label << " " << i;
      EXPECT_EQ(object->mType, types[i]) << label << " " << i;
      EXPECT_EQ(object->mNum, 2) << label << " " << i;
    }
    Game::EnemyGeneratorBase* settings = static_cast<Game::GenObjectEnemy*>(mgr.mFirstGenerator->mObject)->mSettings;
    EXPECT_STREQ(settings->getName(), c.name) << label;
    EXPECT_EQ(settingFloats(settings, static_cast<int>(c.values.size())), c.values) << label;
    // No expected report means that nothing at all may be printed. Otherwise the text must be
    // there and make up one line, so a record is reported once and the two after it not at all.
    if (*c.report == '\0') {
      EXPECT_EQ(reports, "") << label;
    } else {
      EXPECT_NE(reports.find(c.report), std::string::npos) << label << ": " << reports;
      EXPECT_EQ(std::count(reports.begin(), reports.end(), '\n'), 1) << label << ": " << reports;
    }
    panics_.messages().clear();
  }
  Game::GenObjectFactory::deleteInstance();
}

TEST_F(GenObjectEnemyTest, AWrittenFamilyBodyCarriesItsCommentLinesAndReadsBackEqual) {
  const struct {
    int type;
    std::vector<float> values;
    std::vector<const char*> comments;
  } cases[] = {
      {16, {260.5f, 12.25f}, {"\t\t# fly \r\n", "\t\t# slide \r\n"}},
      {19, {150.0f, 420.5f, 0.6f}, {"\t\t# velocity \r\n", "\t\t# offset \r\n", "\t\t# scale \r\n"}},
      {22, {75.5f}, {"\t\t# distance \r\n"}},
  };
  for (const auto& c : cases) {
    // Each family goes through both forms of the stream; the comment lines are looked for in the
    // text form only.
    for (bool text : {true, false}) {
      auto* out = new Game::GenObjectEnemy();
      objects_.push_back(out);
      out->mType = c.type;
      // Called after the type is set, to put the type's own settings in place of the pellet
      // plant's that a new object starts with.
      out->makeSettings();
      auto* record = static_cast<float*>(out->mSettings->getInitialSetting());
      ASSERT_NE(record, nullptr) << c.type;
      for (std::size_t k = 0; k < c.values.size(); ++k) record[k] = c.values[k];
      std::vector<std::uint8_t> buffer(1024, 0);
      RamStream writer(buffer.data(), static_cast<int>(buffer.size()));
      if (text) writer.setTextMode();
      out->writeBody(writer);
      buffer.resize(static_cast<std::size_t>(writer.mPosition));
      const std::string written(buffer.begin(), buffer.end());
      if (text) {
        // The search starts at the settings' version and moves on with each comment found, so the
        // order of the comments is checked too. One that is missing leaves the position as it was,
        // and the rest are still looked for.
        std::size_t at = written.find("{0000} \t\t# Version \r\n");
        ASSERT_NE(at, std::string::npos) << c.type << "\n" << written;
        for (const char* comment : c.comments) {
          const std::size_t next = written.find(comment, at);
          EXPECT_NE(next, std::string::npos) << c.type << " " << comment << "\n" << written;
          at = next == std::string::npos ? at : next;
        }
      }
      auto* in = new Game::GenObjectEnemy();
      objects_.push_back(in);
      // The object's version is not part of the written body, so the reader is told it, as read()
      // does. That helper is not used here because it has no text mode.
      in->mVersion.setText("0005");
      RamStream reader(buffer.data(), static_cast<int>(buffer.size()));
      if (text) reader.setTextMode();
      in->readBody(reader);
      EXPECT_EQ(in->mType, c.type);
      // Compared exactly and not within a tolerance: 0.6 and 12.25 must come back from the text
      // form as the very same floats.
      EXPECT_EQ(settingFloats(in->mSettings, static_cast<int>(c.values.size())), c.values)
          << c.type << (text ? " text" : " binary");
      EXPECT_EQ(panics_.only(), "") << c.type;
    }
  }
}

}  // namespace
