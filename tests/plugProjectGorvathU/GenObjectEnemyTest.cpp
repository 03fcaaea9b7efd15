// The enemy generator object: its bodies of every version from the
// generator files' big-endian bytes, the count it registers, the treasure
// check, and the births of a generation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Game/GenObjects.h"
#include "Game/Generator.h"
#include "Game/Pellet.h"
#include "plugProjectGorvathU/EnemyFixture.h"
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
  Body& u16(std::uint16_t v) { return u8(static_cast<std::uint8_t>(v >> 8)).u8(static_cast<std::uint8_t>(v)); }
  Body& f32(float f) {
    std::uint32_t v = 0;
    std::memcpy(&v, &f, 4);
    return u16(static_cast<std::uint16_t>(v >> 16)).u16(static_cast<std::uint16_t>(v));
  }
  Body& id(const char* four) {
    for (int i = 0; i < 4; ++i) u8(static_cast<std::uint8_t>(four[i]));
    return *this;
  }
  Body& pellets(std::uint8_t colour = 3, std::uint8_t size = 1) { return u8(colour).u8(size).u8(1).u8(8).f32(0.0f); }
};

// The latest body: type, birth type, num, face, shape, radius, size,
// treasure, pellets, then a plain settings object's version.
Body latest(std::uint16_t type, std::int16_t num, std::uint8_t shape, float radius, std::uint16_t treasure = 0,
            float size = 0.0f) {
  Body b;
  b.u16(type).u8(0).u16(static_cast<std::uint16_t>(num)).f32(90.0f).u8(shape).f32(radius).f32(size).u16(treasure);
  b.pellets().id("????");
  return b;
}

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
    Game::pelletMgr = nullptr;
    Game::PelletList::clear();
    Game::PelletBirthBuffer::clear();
    EnemyTest::TearDown();
  }
  Game::GenObjectEnemy* read(const char* version, Body body) {
    auto* object = new Game::GenObjectEnemy();
    objects_.push_back(object);
    object->mVersion.setText(version);
    bodies_.push_back(body.bytes);
    RamStream stream(bodies_.back().data(), static_cast<int>(bodies_.back().size()));
    object->readBody(stream);
    return object;
  }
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
    std::vector<Game::EnemyBase*> out;
    Game::EnemyMgrBase* mgr = general()->getEnemyMgr(44);
    for (int i = 0; mgr != nullptr && i < mgr->getMaxObjects(); ++i) {
      if (mgr->getEnemy(i)->isEvent(Game::EnemyFlagA::kInUse)) out.push_back(mgr->getEnemy(i));
    }
    return out;
  }
  void probesOf44(int count) {
    Probe::install<44>();
    general()->addEnemyNum(44, static_cast<std::uint8_t>(count), nullptr);
    general()->allocateEnemys(0, -1);
  }

  std::vector<Game::GenObjectEnemy*> objects_;
  std::vector<std::vector<std::uint8_t>> bodies_;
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
  EXPECT_EQ(object->generate(generatorAt(origin)), nullptr) << "generate answers null";
  const std::vector<Game::EnemyBase*> born = living();
  ASSERT_EQ(born.size(), 5u);
  for (std::size_t i = 0; i < born.size(); ++i) {
    const Vector3f p = born[i]->getPosition();
    EXPECT_LE(std::hypot(p.x - origin.x, p.z - origin.z), 200.0f) << i;
    EXPECT_FLOAT_EQ(born[i]->getFaceDir(), 90.0f * 0.0055555557f * 3.1415927f);
    EXPECT_EQ(born[i]->mGenerator, generator_);
    for (std::size_t j = i + 1; j < born.size(); ++j) {
      const Vector3f q = born[j]->getPosition();
      EXPECT_GE(std::hypot(p.x - q.x, p.z - q.z), 35.0f - 1e-3f) << i << " " << j;
    }
  }
}

TEST_F(GenObjectEnemyTest, APointShapeBirthsAtOnePointAndTheDeadWaitForTheRevival) {
  probesOf44(3);
  Game::GenObjectEnemy* object = read("0005", latest(44, 3, 1, 200.0f));
  Game::Generator* generator = generatorAt(Vector3f(5.0f, 6.0f, 7.0f));
  object->generate(generator);
  const std::vector<Game::EnemyBase*> born = living();
  ASSERT_EQ(born.size(), 3u);
  for (Game::EnemyBase* enemy : born) {
    EXPECT_EQ(enemy->getPosition(), Vector3f(5.0f, 6.0f, 7.0f)) << "coincident points stay together";
  }
  for (Game::EnemyBase* enemy : born) enemy->kill(nullptr);
  EXPECT_EQ(generator->mDeathCount, 3);
  object->generate(generator);
  EXPECT_TRUE(living().empty()) << "three of three dead";
  generator->mDeathCount = 0;
  object->generate(generator);
  EXPECT_EQ(living().size(), 3u) << "revived";
}

TEST_F(GenObjectEnemyTest, EachVersionReadsItsFieldsAndOnlyTheOldOnesRegisterWhileReading) {
  const struct {
    const char* version;
    Body body;
    int type, num;
    float radius, size;
    std::uint16_t treasure;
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
  Game::GenObjectEnemy* latestOne = objects_.back();
  latestOne->registerCount(nullptr);
  EXPECT_EQ(general()->getEnemyNum(17, false), 7) << "the latest registers when asked";

  Game::GenObjectEnemy* unknown = read("0009", latest(44, 5, 0, 200.0f));
  EXPECT_EQ(unknown->mType, 0) << "an unknown version reads nothing";
  EXPECT_EQ(unknown->mNum, 1);
  ASSERT_NE(unknown->mSettings, nullptr);
  EXPECT_STREQ(unknown->mSettings->getName(), "ペレット草") << "the pellet plant's settings";
  EXPECT_EQ(unknown->mSettings->getVersion(), makeFourCharId("0001"));
}

TEST_F(GenObjectEnemyTest, ACollectedUniqueTreasureIsLeftAloneAndOthersAreQueued) {
  Game::PelletMgr pellets;
  Game::pelletMgr = &pellets;
  Game::PelletList::add(3, "crown");
  int kind = 0;
  // A unique treasure (the string is the config's to free).
  Game::PelletList::find("crown", kind)->mParms.mUnique.mData = strdup("yes");
  Game::PlayData play;
  Game::playData = &play;
  Game::PelletBirthBuffer::clear();
  Game::GenObjectEnemy* kept = read("0005", latest(44, 1, 1, 10.0f, 0x0300));
  EXPECT_EQ(kept->mTreasureCode, 0x0300);
  EXPECT_EQ(Game::PelletBirthBuffer::sCount, 1);
  play.mFirstMemory.remember(3, 0);
  Game::GenObjectEnemy* collected = read("0005", latest(44, 1, 1, 10.0f, 0x0300));
  EXPECT_EQ(collected->mTreasureCode, 0x0300) << "the code reads as used: nothing happens";
  EXPECT_EQ(Game::PelletBirthBuffer::sCount, 1) << "and nothing is queued";
  Game::GenObjectEnemy* none = read("0005", latest(44, 1, 1, 10.0f, 0x0900));
  EXPECT_EQ(none->mTreasureCode, 0x0900) << "a code that names nothing stays";
  EXPECT_EQ(Game::PelletBirthBuffer::sCount, 1);
  EXPECT_EQ(panics_.only(), "illegal code (900)\n");
  Game::playData = nullptr;
}

TEST_F(GenObjectEnemyTest, UnmanagedOrUnknownTypesBirthNothingAndNonFiniteValuesAreRefused) {
  probesOf44(2);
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
  for (const auto& [radius, size] : {std::pair{nan, 0.0f}, std::pair{100.0f, inf}}) {
    Game::GenObjectEnemy* object = read("0005", latest(44, 2, 0, radius, 0, size));
    EXPECT_EQ(object->mBodyFailed, 1);
    EXPECT_EQ(panics_.only(), "teki body: a radius, size or direction is not a number\n");
    panics_.messages().clear();
  }
}

TEST_F(GenObjectEnemyTest, AWrittenBodyReadsBackWithItsSettings) {
  auto* out = new Game::GenObjectEnemy();
  objects_.push_back(out);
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
  auto* back = static_cast<Game::Pelplant::Generator*>(in->mSettings);
  EXPECT_EQ(back->mPelletType, 2);
  EXPECT_EQ(back->mPelletSize, 3);
  EXPECT_EQ(back->mSize, 1);
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
