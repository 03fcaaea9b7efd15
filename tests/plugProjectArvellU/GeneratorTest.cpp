// Generators: the record in every version, full and compact, as text and
// binary; the generator file; the kinds' bodies and births; generation by
// day with expiry; the creature's save for the cache.
#include "Game/Generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Game/BaseItem.h"
#include "Game/ItemMgr.h"
#include "Game/EnemyMgr.h"
#include "plugProjectGorvathU/EnemyProbe.h"
#include "Game/GameStat.h"
#include "Game/GenObjects.h"
#include "Game/GeneratorCache.h"
#include "Game/Navi.h"
#include "Game/Pellet.h"
#include "Game/PlayData.h"
#include "Game/TimeMgr.h"
#include "Game/TuffMgr.h"
#include "plugProjectArvellU/TuffFixtures.h"
#include "plugProjectArvellU/WorldFixture.h"
#include "qstl/os/rng.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysMath.h"

namespace {

using world_test::WorldTest;

// The 32 name bytes of a text record, all zero.
std::string zeros32() {
  std::string out;
  for (int i = 0; i < 32; ++i) out += "0 ";
  return out;
}

// localVersion is not part of the record. It keeps the version that generatorRead was handed, so a
// test can check it.
struct TestItemParm : public Game::GenItemParm {
  int value = 0;
  std::uint32_t localVersion = 0;
};

// Item kind "bar*": its settings are one int; births are recorded. It
// joins the section's item manager, which the generators ask.
struct TestItemMgr : public Game::NodeItemMgr<Game::BaseItem> {
  // Puts a new item manager in the global and joins it, so the object must exist before a record
  // with an {item} body is read. Two of these alive at once would overwrite each other's global.
  TestItemMgr() : NodeItemMgr<Game::BaseItem>(makeFourCharId("bar*")) {
    Game::itemMgr = new Game::ItemMgr();
    Game::itemMgr->addMgr(this);
  }
  // Deletes the items still listed in born. A test that deletes one itself must also take it off
  // the list.
  ~TestItemMgr() override {
    for (Game::BaseItem* item : born) delete item;
    delete Game::itemMgr;
    Game::itemMgr = nullptr;
  }
  // The version written back, whatever version a record was read with.
  std::uint32_t generatorLocalVersion() override { return makeFourCharId("0003"); }
  void generatorWrite(Stream& s, Game::GenItemParm* p) override {
    s.writeInt(static_cast<TestItemParm*>(p)->value);
    // The remark goes into the text form alone. In binary nothing is added, so the reader has one
    // int to take in either form.
    s.printf("\t# value\r\n");
  }
  void generatorRead(Stream& s, Game::GenItemParm* p, std::uint32_t version) override {
    static_cast<TestItemParm*>(p)->value = s.readInt();
    static_cast<TestItemParm*>(p)->localVersion = version;
  }
  Game::GenItemParm* createGenParm() override { return new TestItemParm(); }
  // The rotation arrives in radians, already converted by the caller, so the heading is taken over
  // unchanged.
  Game::BaseItem* generatorBirth(const Vector3f& position, const Vector3f& rotation,
                                     Game::GenItemParm*) override {
    auto* item = new Game::BaseItem();
    item->setPosition(position, false);
    item->setFaceDir(rotation.y);
    born.push_back(item);
    return item;
  }
  std::vector<Game::BaseItem*> born;
};

class GeneratorTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    makeGameSystem();
    Game::GenObjectFactory::deleteInstance();
    Game::GenObjectFactory::createInstance();
    Game::GenObjectFactory::registerStandardKinds();
    Game::timeMgr = Game::gameSystem->mTimeMgr;
    // Day 5 is the base for the expiry and revival tests, which move the day on from here.
    Game::timeMgr->mDayCount = 5;
    // The motion list is made before the tuffs and released after them in TearDown.
    motions_ = std::make_unique<tuff_test::MotionList>();
    tuffs_ = new Game::TuffMgr();
    tuffs_->allocTuffs(Game::TuffMgr::kCapacity);
    pellets_ = new Game::PelletMgr();
    pellets_->setupResources();
    Game::tuffMgr = tuffs_;
    Game::naviMgr = nullptr;
    Game::pelletMgr = pellets_;
    // The play data is a member, so it lives as long as the test. Tests change its flags directly
    // to choose what may be born.
    Game::playData = &play_;
    Game::GameStat::clear();
  }
  void TearDown() override {
    // Their creatures live on the kit heap the fixture takes down.
    delete tuffs_;
    delete pellets_;
    motions_.reset();
    Game::tuffMgr = nullptr;
    Game::pelletMgr = nullptr;
    Game::playData = nullptr;
    Game::GenObjectFactory::deleteInstance();
    // The mode is a static flag that changes how records are written and read. A test left early
    // while it is set would otherwise pass compact mode on to the next one.
    Generator::sCompactMode = false;
    WorldTest::TearDown();
  }
  using Generator = Game::Generator;

  // A generator of a registered kind read from its text record.
  static Generator* fromText(const std::string& text) {
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back('\0');
    RamStream stream(copy.data(), static_cast<int>(text.size()));
    stream.setTextMode();
    auto* g = new Generator();
    g->read(stream);
    return g;
  }
  // One static block serves all calls, cleared each time. The result is a copy cut at the write
  // position, so it stays valid after the next call.
  static std::string toText(Generator& g) {
    static char block[8192];
    std::fill(std::begin(block), std::end(block), '\0');
    RamStream stream(block, sizeof block);
    stream.setTextMode();
    g.write(stream);
    return std::string(block, static_cast<std::size_t>(stream.mPosition));
  }

  std::unique_ptr<tuff_test::MotionList> motions_;
  Game::TuffMgr* tuffs_ = nullptr;
  Game::PelletMgr* pellets_ = nullptr;
  Game::PlayData play_;
  common_test::PanicCapture panics_;
};

TEST_F(GeneratorTest, AFullTextRecordCarriesItsCommentsAndReadsBack) {
  Generator g;
  // Clears all 32 bytes, because the whole name array is written and the expected text lists each
  // byte: 97 and 98 for "ab", then thirty zeros.
  std::memset(g.mName, 0, sizeof g.mName);
  std::memcpy(g.mName, "ab", 2);
  g.mFlags = 0x5;
  g.mRevivalDays = 3;
  g.mPosition = Vector3f(10.5f, -2.0f, 300.25f);
  g.mOffset = Vector3f(1.0f, 0.0f, -1.0f);
  auto* tuff = static_cast<Game::GenObjectTuff*>(Game::GenObjectTuff::create());
  tuff->mColour.mValue = 2;
  tuff->mCount.mValue = 7;
  g.mObject = tuff;
  std::string name = "97 98 ";
  for (int i = 2; i < 32; ++i) name += "0 ";
  const std::string expected =
      "{v0.3} \t# version\r\n"
      "5 \t# reserved\r\n"
      "3 \t# 復活日数\r\n" +
      name +
      "\t# <ab>\r\n"
      "10.500000 -2.000000 300.250000 \t# pos\r\n"
      "1.000000 0.000000 -1.000000 \t# offset\r\n"
      "{tuff} {0001} # gen base\r\n"
      "{\r\n"
      "\t{p000} 4 2 \t# 色\r\n"
      "\t{p001} 4 7 \t# 数\r\n"
      "\t{p002} 4 0 \t# 自活(1=yes)\r\n"
      "\t{_eof} \r\n"
      "}\r\n";
  // The comparison covers remarks, tabs and line ends too, so a change to a remark's wording has
  // to be made in both places.
  EXPECT_EQ(toText(g), expected);

  // The same text serves as input, which shows that the reader passes over the remarks.
  Generator* back = fromText(expected);
  EXPECT_EQ(back->mFlags, 5);
  EXPECT_EQ(back->mRevivalDays, 3);
  EXPECT_STREQ(back->mName, "ab");
  EXPECT_FLOAT_EQ(back->mPosition.z, 300.25f);
  EXPECT_FLOAT_EQ(back->mOffset.z, -1.0f);
  ASSERT_NE(back->mObject, nullptr);
  EXPECT_STREQ(back->mTypeID.mStr, "tuff");
  EXPECT_STREQ(back->mObject->mVersion.mStr, "0001");
  EXPECT_EQ(static_cast<Game::GenObjectTuff*>(back->mObject)->mCount(), 7);
  delete back;

  // Without an object the type key is an int 0, read back as no object.
  Generator empty;
  const std::string text = toText(empty);
  EXPECT_NE(text.find("\t# offset\r\n0 "), std::string::npos);
  Generator* none = fromText(text);
  EXPECT_EQ(none->mObject, nullptr);
  delete none;
}

// Five full and four compact layouts. The records are put together by hand and not by
// Generator::write, so the older layouts are covered as well.
TEST_F(GeneratorTest, EveryRecordVersionReadsItsOwnFieldsInBothForms) {
  // Binary records written field by field as each version lays them out.
  const struct {
    const char* version;
    bool flagsAsInt;
    int revivalBytes;  // 0 none, 4 int, 2 short
    bool compact;
    bool compactName;  // the name byte (from v0.2 on)
  } table[] = {
      {"v0.-", true, 0, false, false}, {"v0.0", false, 0, false, false}, {"v0.1", false, 4, false, false},
      {"v0.2", false, 4, false, false}, {"v0.3", false, 2, false, false}, {"v0.0", false, 0, true, false},
      {"v0.1", false, 4, true, false},  {"v0.2", false, 4, true, true},   {"v0.3", false, 2, true, true},
  };
  for (const auto& row : table) {
    std::uint8_t block[512] = {};
    RamStream out(block, sizeof block);
    FourCharId version;
    version.setText(row.version);
    version.write(out);
    // The oldest version keeps the flags in four bytes, the others in two. The revival days are
    // absent up to v0.0, four bytes in v0.1 and v0.2, and two in v0.3.
    if (row.flagsAsInt) {
      out.writeInt(0x0009);
    } else {
      out.writeShort(0x0009);
    }
    if (row.revivalBytes == 4) out.writeInt(12);
    if (row.revivalBytes == 2) out.writeShort(12);
    if (!row.compact) {
      for (int i = 0; i < 32; ++i) out.writeByte(i == 0 ? 'n' : 0);
      // Position first, then offset, three floats each: y of the position is 2.5 and z of the
      // offset 0.75.
      for (float f : {1.5f, 2.5f, 3.5f, 0.25f, 0.5f, 0.75f}) out.writeFloat(f);
    } else {
      // From v0.2 on a compact record has a byte that says whether the 32 name bytes follow.
      // Before that the name is absent and reads back empty.
      if (row.compactName) {
        out.writeByte(1);
        for (int i = 0; i < 32; ++i) out.writeByte(i == 0 ? 'c' : 0);
      }
      out.writeShort(2);    // deaths
      out.writeShort(4);    // last generation
      out.writeShort(-1);   // no expiry
      // A compact position is three 16-bit whole numbers without an offset, so the offset reads
      // back as zero.
      out.writeShort(-40);  // position
      out.writeShort(50);
      out.writeShort(60);
    }
    FourCharId type;
    type.setText("navi");
    type.write(out);
    // A compact record leaves out the object's version, and the reader takes the kind's registered
    // one instead.
    if (!row.compact) {
      FourCharId objectVersion;
      objectVersion.setText("0000");
      objectVersion.write(out);
    }
    Game::GenObjectNavi parms;
    parms.mStartDirection.mValue = 90.0f;
    // Written while compact mode is still off, also for the compact rows: the captain's body has
    // the same layout in both forms.
    parms.write(out);
    const int size = out.mPosition;

    Generator::sCompactMode = row.compact;
    RamStream in(block, size);
    Generator g;
    g.read(in);
    Generator::sCompactMode = false;
    const std::string what = std::string(row.version) + (row.compact ? " compact" : " full");
    // The main check on the field widths. A field read with the wrong size, or skipped, would
    // leave the stream short of the end or past it.
    EXPECT_EQ(in.mPosition, size) << what;
    EXPECT_EQ(g.mFlags, 9) << what;
    EXPECT_EQ(g.mRevivalDays, row.revivalBytes == 0 ? 0 : 12) << what;
    ASSERT_NE(g.mObject, nullptr) << what;
    EXPECT_FLOAT_EQ(static_cast<Game::GenObjectNavi*>(g.mObject)->mStartDirection(), 90.0f) << what;
    if (row.compact) {
      EXPECT_STREQ(g.mName, row.compactName ? "c" : "") << what;
      EXPECT_EQ(g.mDeathCount, 2) << what;
      EXPECT_EQ(g.mLastGenerationDay, 4) << what;
      EXPECT_EQ(g.mExpiryDay, -1) << what;
      EXPECT_FLOAT_EQ(g.mPosition.x, -40.0f) << what;
      EXPECT_FLOAT_EQ(g.mOffset.z, 0.0f) << what;
      EXPECT_STREQ(g.mObject->mVersion.mStr, "0000") << "the latest version, read from nowhere";
    } else {
      EXPECT_STREQ(g.mName, "n") << what;
      EXPECT_FLOAT_EQ(g.mPosition.y, 2.5f) << what;
      EXPECT_FLOAT_EQ(g.mOffset.z, 0.75f) << what;
    }
  }
}

TEST_F(GeneratorTest, CompactRecordsMergeTheOffsetIntoTruncatedPositionsAndRoundTrip) {
  // A position past the int's range (one read from a file) saturates as
  // the console converts it, then keeps its low 16 bits: the largest int
  // gives -1, the smallest (and not a number) 0.
  const struct {
    // The position is cut to a whole number before the offset is added, and the sum is cut again:
    // 3.2 becomes 3, 3 + 1.9 = 4.9 is stored as 4, while cutting 5.1 would give 5. Likewise -10.7
    // + 0.5 gives -9.
    float position, offset;
    float stored, storedY;
  } table[] = {{10.7f, 0.5f, 10.0f, 10.0f},   {-10.7f, 0.5f, -9.0f, -10.0f},  {3.2f, 1.9f, 4.0f, 3.0f},
               {-0.4f, -0.7f, 0.0f, 0.0f},    {1.65e19f, 3.5f, 2.0f, -1.0f},  {INFINITY, 0.5f, 0.0f, -1.0f},
               {-INFINITY, 1.5f, 1.0f, 0.0f}, {NAN, -2.5f, -2.0f, 0.0f}};
  for (const auto& row : table) {
    Generator g;
    // All three coordinates hold the same value but only x has an offset, so x shows the merging
    // and y the bare conversion. For infinity y is -1 and x is -1 + 0.5, cut to 0.
    g.mPosition = Vector3f(row.position, row.position, row.position);
    g.mOffset = Vector3f(row.offset, 0.0f, 0.0f);
    g.mDeathCount = 3;
    g.mLastGenerationDay = 2;
    g.mExpiryDay = 9;
    g.mFlags = 7;
    auto* tuff = static_cast<Game::GenObjectTuff*>(Game::GenObjectTuff::create());
    tuff->mColour.mValue = 4;
    tuff->mCount.mValue = 9;
    g.mObject = tuff;
    std::uint8_t block[256] = {};
    RamStream out(block, sizeof block);
    // The mode has to stay on for both the write and the read, since the record itself does not
    // say which form it has.
    Generator::sCompactMode = true;
    g.write(out);
    RamStream in(block, out.mPosition);
    Generator back;
    back.read(in);
    Generator::sCompactMode = false;
    EXPECT_EQ(in.mPosition, out.mPosition);
    EXPECT_FLOAT_EQ(back.mPosition.x, row.stored) << row.position;
    EXPECT_FLOAT_EQ(back.mPosition.y, row.storedY) << row.position;
    EXPECT_EQ(back.mDeathCount, 3);
    EXPECT_EQ(back.mExpiryDay, 9);
    ASSERT_NE(back.mObject, nullptr);
    auto* copy = static_cast<Game::GenObjectTuff*>(back.mObject);
    EXPECT_EQ(copy->mColour(), 4) << "the colour byte is the tuff's compact form";
    // 9 was set and 1 comes back, the value a new tuff object starts with.
    EXPECT_EQ(copy->mCount(), 1) << "the count is not carried";
  }
}

TEST_F(GeneratorTest, AGeneratorFileHasTheStartDirectionFromV01AndOffersItsGenerators) {
  // The manager offers what it reads to the global cache, so one has to be in place before read()
  // for the offers to be counted.
  Game::GeneratorCache cache(2);
  Game::generatorCache = &cache;
  const std::string record =
      "{v0.3} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
      "1.0 2.0 3.0 0.0 0.0 0.0 {navi} {0000} {p000} 4 45.0 {_eof}\r\n";
  const struct {
    const char* version;
    bool direction;
  } table[] = {{"v0.0", false}, {"v0.1", true}};
  for (const auto& row : table) {
    std::string text = std::string("{") + row.version + "} 7.0 8.0 9.0 " + (row.direction ? "135.0 " : "") + "2\r\n" +
                       record + record;
    std::vector<char> copy(text.begin(), text.end());
    RamStream stream(copy.data(), static_cast<int>(copy.size()));
    stream.setTextMode();
    // Made anew for each row. Its destructor takes the two generators out of the cache, which is
    // why the second pass counts 2 again and not 4.
    Game::GeneratorMgr mgr;
    mgr.read(stream);
    EXPECT_FLOAT_EQ(mgr.mStartPosition.z, 9.0f) << row.version;
    // A v0.0 file has no direction, and the next number is already the count. The direction then
    // stays 0.
    EXPECT_FLOAT_EQ(mgr.mStartDirection, row.direction ? 135.0f : 0.0f) << row.version;
    ASSERT_EQ(mgr.getGeneratorCount(), 2) << row.version;
    EXPECT_EQ(mgr.mFirstGenerator->mNextGen->mPrevGen, mgr.mFirstGenerator);
    EXPECT_EQ(mgr.mFirstGenerator->mMgr, &mgr);
    EXPECT_EQ(cache.mGenerators.getChildCount(), 2) << "offered to the cache";
  }
  EXPECT_EQ(cache.mGenerators.getChildCount(), 0) << "a manager's generators leave the cache with it";
  Game::generatorCache = nullptr;
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(GeneratorTest, AnEntryWithAWordAmongItsNumbersIsSkippedToItsEndAndTheNextReadInStep) {
  Game::GeneratorCache cache(2);
  Game::generatorCache = &cache;
  // Takes the position as text so that a caller can leave a coordinate out.
  auto record = [](const char* position) {
    return std::string("{v0.3} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 ") + position +
           " 0.0 0.0 0.0 {navi} {0000} {p000} 4 45.0 {_eof}\r\n";
  };
  // The second of three has lost a coordinate: its offset runs into the
  // kind's key, a word where a number belongs.
  const std::string text =
      "{v0.1} 7.0 8.0 9.0 135.0 3\r\n" + record("1.0 2.0 3.0") + record("1.0 2.0") + record("4.0 5.0 6.0");
  std::vector<char> copy(text.begin(), text.end());
  RamStream stream(copy.data(), static_cast<int>(copy.size()));
  stream.setTextMode();
  // Declared after the cache and so destroyed before it. Its generators can still leave the
  // cache's list at the end of the test, when the global is already null.
  Game::GeneratorMgr mgr;
  mgr.read(stream);
  EXPECT_EQ(panics_.only(), "");
  // A broken entry leaves no generator behind, unlike a record of an unknown kind, which keeps one
  // without an object.
  ASSERT_EQ(mgr.getGeneratorCount(), 2) << "the broken entry alone is dropped";
  EXPECT_EQ(mgr.mFirstGenerator->mPosition, Vector3f(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(mgr.mFirstGenerator->mNextGen->mPosition, Vector3f(4.0f, 5.0f, 6.0f)) << "the next read in step";
  ASSERT_NE(mgr.mFirstGenerator->mNextGen->mObject, nullptr);
  EXPECT_EQ(cache.mGenerators.getChildCount(), 2) << "only the whole entries are offered to the cache";
  EXPECT_LE(stream.mPosition, static_cast<int>(copy.size()));
  Game::generatorCache = nullptr;
}

// A record of a kind with no reader, first, between two known records and
// last: it is read to its "{_eof}" with one report line and kept without
// an object; the known records read whole, nothing of the unknown one's
// body taken for theirs.
TEST_F(GeneratorTest, ARecordOfAnUnknownKindIsSkippedToItsEndWhereverItStands) {
  auto record = [](const char* position, const char* object) {
    return std::string("{v0.3} 0 0 ") + zeros32() + position + " 0.0 0.0 0.0 " + object + "\r\n";
  };
  // Its body holds what would pass for a record's head and a captain's
  // start direction.
  const std::string unknown = record("9.0 9.0 9.0", "{what} {0003} {v0.3} 1 2 3.0 {p000} 4 99.0 {_eof}");
  const std::string first = record("1.0 2.0 3.0", "{navi} {0000} {p000} 4 45.0 {_eof}");
  const std::string second = record("4.0 5.0 6.0", "{navi} {0000} {p000} 4 90.0 {_eof}");
  const struct {
    const char* where;
    std::string records;
    int unknownAt;
  } cases[] = {
      {"first", unknown + first + second, 0},
      {"between", first + unknown + second, 1},
      {"last", first + second + unknown, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    const std::string text = "{v0.1} 7.0 8.0 9.0 135.0 3\r\n" + c.records;
    std::vector<char> copy(text.begin(), text.end());
    RamStream stream(copy.data(), static_cast<int>(copy.size()));
    stream.setTextMode();
    Game::GeneratorMgr mgr;
    // The report goes to the standard output and not through the panic handler, so it is captured
    // here. The whole output is compared, which also shows that it appears once.
    testing::internal::CaptureStdout();
    mgr.read(stream);
    const std::string reports = testing::internal::GetCapturedStdout();
    EXPECT_EQ(panics_.only(), "");
    EXPECT_EQ(reports, "Generator: a {what} record is of a kind with no reader; it is skipped to its {_eof}\n");
    // The unknown record counts as a generator, since its head was read in full: the position 9,
    // 9, 9 is there, and the object alone is missing.
    ASSERT_EQ(mgr.getGeneratorCount(), 3);
    std::vector<float> directions;
    int i = 0;
    // The index moves on in the loop header, so the continue for the unknown record does not leave
    // it behind.
    for (Generator* g = mgr.mFirstGenerator; g != nullptr; g = g->mNextGen, ++i) {
      if (i == c.unknownAt) {
        EXPECT_EQ(g->mObject, nullptr);
        EXPECT_EQ(g->mPosition, Vector3f(9.0f, 9.0f, 9.0f));
        continue;
      }
      auto* navi = dynamic_cast<Game::GenObjectNavi*>(g->mObject);
      ASSERT_NE(navi, nullptr) << i;
      directions.push_back(navi->mStartDirection());
      // The direction has just been added, so a size of 1 means this is the first known record, at
      // x = 1, and otherwise the second, at x = 4.
      EXPECT_FLOAT_EQ(g->mPosition.x, directions.size() == 1 ? 1.0f : 4.0f) << i;
    }
    // 45 and 90 in file order. The 99 in the unknown body would turn up here if that body were
    // read as a captain's.
    EXPECT_EQ(directions, (std::vector<float>{45.0f, 90.0f}));
  }
}

// The ends of a generator file and of its records: a count past the
// records, an end mark lost or doubled, one between records or inside an
// unknown record's body. Each costs one report line; every record after it
// is read whole and nothing stops.
TEST_F(GeneratorTest, ACountPastTheRecordsOrAStrayOrLostEndMarkIsOneReportLine) {
  auto head = [](const char* position) { return std::string("{v0.3} 0 0 ") + zeros32() + position + " 0.0 0.0 0.0 "; };
  // The end mark is a parameter, so a case can leave it out, double it or write it correctly.
  auto known = [&](int direction, const char* end) {
    return head("1.0 2.0 3.0") + "{navi} {0000} {p000} 4 " + std::to_string(direction) + ".0 " + end + "\r\n";
  };
  auto unknown = [&](const char* body) { return head("9.0 9.0 9.0") + "{what} {0003} " + body + "\r\n"; };
  const std::string skipped = "Generator: a {what} record is of a kind with no reader; it is skipped to its {_eof}\n";
  const std::string stray = "Generator: a stray {_eof} before entry 2 of 2 is passed over\n";
  // Two whole records, used where the count in the file says 3.
  const std::string both = known(10, "{_eof}") + known(20, "{_eof}");
  const struct {
    const char* what;
    int count;
    std::string records;
    int generators;
    std::string report;
  } cases[] = {
      {"a count one past, a final line break", 3, both, 2, "Generator: the file ends after 2 of its 3 entries\n"},
      {"a count one past, no final line break", 3, both.substr(0, both.size() - 2), 2,
       "Generator: the file ends after 2 of its 3 entries\n"},
      {"an unknown record without its end mark", 3, known(10, "{_eof}") + unknown("1 2 3.0") + known(20, "{_eof}"), 3,
       skipped},
      {"a known record without its end mark", 2, known(10, "") + known(20, "{_eof}"), 2,
       "Generator: a {navi} record has no {_eof}; it ends where the next entry begins\n"},
      {"a doubled end mark", 2, known(10, "{_eof} {_eof}") + known(20, "{_eof}"), 2, stray},
      {"an end mark between records", 2, known(10, "{_eof}") + "{_eof}\r\n" + known(20, "{_eof}"), 2, stray},
      {"an end mark inside an unknown record", 3,
       known(10, "{_eof}") + unknown("1 {_eof} 2 3.0 {_eof}") + known(20, "{_eof}"), 3, skipped},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = "{v0.1} 7.0 8.0 9.0 135.0 " + std::to_string(c.count) + "\r\n" + c.records;
    std::vector<char> copy(text.begin(), text.end());
    RamStream stream(copy.data(), static_cast<int>(copy.size()));
    stream.setTextMode();
    Game::GeneratorMgr mgr;
    testing::internal::CaptureStdout();
    mgr.read(stream);
    // Compares the complete output, so a second report line would fail the case as well.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.report);
    EXPECT_EQ(panics_.only(), "");
    panics_.messages().clear();
    // An entry missing at the end of the file adds no generator, while an unknown record does.
    // That is why a count of 3 leads to 2 in the first cases and to 3 in those with {what}.
    EXPECT_EQ(mgr.getGeneratorCount(), c.generators);
    std::vector<float> directions;
    for (Generator* g = mgr.mFirstGenerator; g != nullptr; g = g->mNextGen) {
      if (auto* navi = dynamic_cast<Game::GenObjectNavi*>(g->mObject)) {
        directions.push_back(navi->mStartDirection());
        EXPECT_EQ(g->mPosition, Vector3f(1.0f, 2.0f, 3.0f));
      } else {
        EXPECT_EQ(g->mPosition, Vector3f(9.0f, 9.0f, 9.0f)) << "the unknown record";
      }
    }
    // The same in each case: both known records survive whatever is wrong around them.
    EXPECT_EQ(directions, (std::vector<float>{10.0f, 20.0f}));
  }
}

TEST_F(GeneratorTest, ItemBodiesFindTheirManagerByKeyAndReadTheLocalVersionFrom0002) {
  TestItemMgr items;
  const struct {
    const char* objectVersion;
    const char* local;
    const char* expected;
  } table[] = {{"0001", "", "0000"}, {"0002", "{0007} ", "0007"}, {"0005", "{0009} ", "0009"}};
  for (const auto& row : table) {
    // Position 4, 0, 6 and offset 0, 1, 0, so the birth height 1 can come only from adding the
    // two.
    const std::string text = std::string("{v0.3} 1 0 ") + zeros32() +
                             "4.0 0.0 6.0 0.0 1.0 0.0 {item} {" +
                             row.objectVersion + "} {bark} 0.0 90.0 0.0 " + row.local + "42 {_eof}\r\n";
    Generator* g = fromText(text);
    ASSERT_NE(g->mObject, nullptr) << row.objectVersion;
    auto* item = static_cast<Game::GenItem*>(g->mObject);
    EXPECT_EQ(item->mMgr, &items) << "'*' matches any character";
    ASSERT_NE(item->mParm, nullptr);
    auto* parm = static_cast<TestItemParm*>(item->mParm);
    // The 42 follows the optional local version. If that were read where there is none, or not
    // read where there is one, this value would be wrong.
    EXPECT_EQ(parm->value, 42) << row.objectVersion;
    EXPECT_EQ(FourCharId(parm->localVersion).mStr, std::string(row.expected)) << row.objectVersion;
    // Birth at position + offset with the rotation in radians.
    g->generate();
    ASSERT_EQ(items.born.size(), 1u);
    EXPECT_FLOAT_EQ(items.born.back()->mPosition.y, 1.0f);
    // The factor is 1/180 as a float, so 90 degrees become about 1.5708. The product is written
    // out in this order so that the rounding matches.
    EXPECT_FLOAT_EQ(items.born.back()->mFaceDir, 90.0f * 0.0055555557f * kPi);
    EXPECT_EQ(items.born.back()->mGenerator, g);
    // The written body carries the manager's key, rotation and its version.
    const std::string written = toText(*g);
    // The key written is the manager's own, bar*, and not the bark the record was read with. The
    // version is likewise the manager's 0003.
    EXPECT_NE(written.find("{bar*} \t# item id\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("{0003} \t# item local version\r\n"), std::string::npos);
    // Deleted here and taken off the list, so the manager's destructor does not delete it again
    // and the next row starts from an empty list.
    delete items.born.back();
    items.born.clear();
    delete g;
  }
  // No manager has a key that matches zork. The rest of the body cannot be understood without one,
  // so a panic is raised and the generator is left without an object.
  Generator* lost = fromText("{v0.3} 1 0 " + zeros32() + "0 0 0 0 0 0 {item} {0002} {zork} ");
  EXPECT_EQ(panics_.only(), "no baseItemMgr for zork\n");
  EXPECT_EQ(lost->mObject, nullptr) << "the record keeps no half-read object";
  delete lost;
}

// A kind at local version "0002" whose "0001" added a count and "0002" a
// height: older records keep the later fields' defaults, in both forms.
struct VersionedParm : public Game::GenItemParm {
  int count = 3;
  float height = 1.5f;
};
struct VersionedItemMgr : public Game::NodeItemMgr<Game::BaseItem> {
  VersionedItemMgr() : NodeItemMgr<Game::BaseItem>(makeFourCharId("barl")) {
    Game::itemMgr = new Game::ItemMgr();
    Game::itemMgr->addMgr(this);
  }
  ~VersionedItemMgr() override {
    delete Game::itemMgr;
    Game::itemMgr = nullptr;
  }
  std::uint32_t generatorLocalVersion() override { return makeFourCharId("0002"); }
  Game::GenItemParm* createGenParm() override { return new VersionedParm(); }
  void generatorWrite(Stream& s, Game::GenItemParm* parm) override {
    s.writeInt(static_cast<VersionedParm*>(parm)->count);
    s.printf("\t# count\r\n");
    s.writeFloat(static_cast<VersionedParm*>(parm)->height);
    s.printf("\t# height\r\n");
  }
  // The comparisons need the packed keys to be ordered as their digits are. Each field is read
  // from the version that added it on, in the order generatorWrite writes them; a new field
  // belongs at the end with its own version.
  void generatorRead(Stream& s, Game::GenItemParm* parm, std::uint32_t version) override {
    auto* p = static_cast<VersionedParm*>(parm);
    if (version >= makeFourCharId("0001")) p->count = s.readInt();
    if (version >= makeFourCharId("0002")) p->height = s.readFloat();
  }
};

TEST_F(GeneratorTest, ItemRecordsOfEachLocalVersionReadTheirFieldsAndDefaultTheLaterOnesInBothForms) {
  VersionedItemMgr items;
  const struct {
    const char* local;
    int count;
    float height;
  } table[] = {{"{0000} ", 3, 1.5f}, {"{0001} 7 ", 7, 1.5f}, {"{0002} 7 2.25 ", 7, 2.25f}};
  // Reads a record of each version from text, writes it as text, reads that, and passes the result
  // on through binary, so each value goes through both forms.
  for (const auto& row : table) {
    SCOPED_TRACE(row.local);
    Generator* g = fromText("{v0.3} 1 0 " + zeros32() + "0 0 0 0 0 0 {item} {0002} {barl} 0.0 45.0 0.0 " +
                            row.local + "{_eof}\r\n");
    auto* parm = static_cast<VersionedParm*>(static_cast<Game::GenItem*>(g->mObject)->mParm);
    EXPECT_EQ(parm->count, row.count);
    EXPECT_FLOAT_EQ(parm->height, row.height);
    // Written back at "0002", in text and then in binary: every field.
    const std::string text = toText(*g);
    EXPECT_NE(text.find("{0002} \t# item local version\r\n"), std::string::npos) << text;
    Generator* again = fromText(text);
    static std::uint8_t block[4096];
    RamStream out(block, sizeof block);
    // Text mode was not set on this stream, so this is the binary form.
    again->write(out);
    RamStream in(block, out.mPosition);
    auto* binary = new Generator();
    binary->read(in);
    EXPECT_EQ(in.mPosition, out.mPosition);
    for (Generator* copy : {again, binary}) {
      ASSERT_NE(copy->mObject, nullptr);
      auto* read = static_cast<VersionedParm*>(static_cast<Game::GenItem*>(copy->mObject)->mParm);
      // Defaults are written out like other values. The {0000} row comes back from a 0002 record
      // with 3 and 1.5, now as stored fields.
      EXPECT_EQ(read->count, row.count);
      EXPECT_FLOAT_EQ(read->height, row.height);
      EXPECT_FLOAT_EQ(static_cast<Game::GenItem*>(copy->mObject)->mRotation.y, 45.0f);
    }
    delete binary;
    delete again;
    delete g;
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(GeneratorTest, PelletBodiesNeedTheirManagerAndAPelletFromIt) {
  // Treasure configs 0 to 17; the record names config 17 as a 16-bit number.
  for (int i = 0; i < 18; ++i) Game::PelletList::add(3, ("t" + std::to_string(i)).c_str());
  Game::BasePelletMgr& treasures = *pellets_->getMgrByKind(3);
  const std::string head = "{v0.3} 1 0 " + zeros32() + "5.0 0.0 0.0 0.0 0.0 0.0 {pelt} {0000} ";
  Generator* g = fromText(head + "3 0.0 0.0 0.0 {0000} 17 {_eof}\r\n");
  auto* pellet = static_cast<Game::GenPellet*>(g->mObject);
  ASSERT_NE(pellet, nullptr);
  EXPECT_EQ(pellet->mMgr, &treasures);
  // Marks the config as used with its manager, a step separate from the birth, which follows in
  // generate().
  g->registerUse();
  EXPECT_EQ(treasures.mUsed[17], 1);
  g->generate();
  ASSERT_NE(g->mCreature, nullptr);
  auto* born = static_cast<Game::Pellet*>(g->mCreature);
  EXPECT_EQ(born->mConfigIndex, 17);
  EXPECT_EQ(born->mListKind, 3);
  EXPECT_EQ(born->mAppearing, 1);
  char text[512] = "none";
  pellet->debugText(text);
  EXPECT_STREQ(text, "mgr3:17");
  EXPECT_EQ(panics_.only(), "");

  // No pellet manager behind the id, or none at all.
  for (const char* id : {"7", "255"}) {
    panics_.messages().clear();
    delete fromText(head + id + " 0.0 0.0 0.0 {0000} 1 {_eof}\r\n");
    EXPECT_EQ(panics_.only(), std::string("no basePelletMgr for ") + id + "\n");
  }
  // A birth that fails.
  panics_.messages().clear();
  // With the global gone the birth yields no pellet. generate() reports it and leaves mCreature
  // null instead of keeping the earlier pellet. The fixture still deletes the manager, through
  // pellets_.
  Game::pelletMgr = nullptr;
  g->generate();
  EXPECT_EQ(panics_.only(), "GENERATOR ERR\n");
  EXPECT_EQ(g->mCreature, nullptr);
  delete g;
  // The list outlives the fixture, so the eighteen configs are removed for the tests that follow.
  Game::PelletList::clear();
}

TEST_F(GeneratorTest, TuffsScatterWithTwoDrawsUnlessTheyAreSelfSustainingColourTwo) {
  const struct {
    int colour, selfSustaining;
    bool versus;
    bool atOnePoint;
  } table[] = {{2, 1, false, true}, {2, 0, true, false}, {1, 1, false, false}, {0, 0, true, false}};
  for (const auto& row : table) {
    // A new manager for each row, so the count of 3 is this row's alone.
    Game::TuffMgr tuffs;
    tuffs.allocTuffs(Game::TuffMgr::kCapacity);
    Game::tuffMgr = &tuffs;
    play_.mAllOpen = row.versus;
    Generator g;
    g.mPosition = Vector3f(100.0f, 5.0f, 200.0f);
    g.mOffset = Vector3f(1.0f, 2.0f, 3.0f);
    auto* tuff = static_cast<Game::GenObjectTuff*>(Game::GenObjectTuff::create());
    tuff->mColour.mValue = row.colour;
    tuff->mCount.mValue = 3;
    tuff->mSelfSustaining.mValue = row.selfSustaining;
    g.mObject = tuff;
    // The generator is seeded twice with the same number: first to work out the expected places,
    // then for the births themselves, which must make the same draws in the same order.
    qstl::rng::srand(1234);
    std::vector<Vector3f> expected;
    for (int i = 0; i < 3; ++i) {
      // Dividing by 32768 keeps the fraction below 1: a draw of 16384 gives half a turn, and as a
      // radius 5 out of 10. The angle is drawn before the radius; the other order would give other
      // places.
      const float angle = static_cast<float>(qstl::rng::rand()) / 32768.0f * kTwoPi;
      const float radius = static_cast<float>(qstl::rng::rand()) / 32768.0f * 10.0f;
      const float r = row.atOnePoint ? 0.0f : radius;
      // The centre is position plus offset, 101, 7, 203. The sine goes to x and the cosine to z,
      // and the height does not vary.
      expected.emplace_back(101.0f + r * sinByTable(angle), 7.0f, 203.0f + r * cosByTable(angle));
    }
    qstl::rng::srand(1234);
    g.generate();
    ASSERT_EQ(tuffs.getChildCount(), 3) << row.colour;
    int i = 0;
    tuffs.forEachObject([&](Game::Tuff* t) {
      EXPECT_FLOAT_EQ(t->mPosition.x, expected[i].x) << row.colour << " " << i;
      EXPECT_FLOAT_EQ(t->mPosition.y, 7.0f);
      EXPECT_FLOAT_EQ(t->mPosition.z, expected[i].z) << row.colour << " " << i;
      EXPECT_EQ(t->mColourKind, row.colour);
      // A self-sustaining one waits where it was placed until a whistle calls it.
      EXPECT_EQ(t->isGenerated(), row.selfSustaining == 1);
      EXPECT_EQ(t->wasGenerated(), row.selfSustaining == 1);
      ++i;
    });
  }
  // Two rows birthed three tuffs of colour 2 each, but just one of them was self-sustaining, so
  // the count is 3 and not 6.
  EXPECT_EQ(Game::GameStat::wildTuffs(2), 3) << "only self-sustaining births are counted";
  EXPECT_EQ(Game::GameStat::wildTuffs(1), 3);
  // The loop left the global pointing at a manager that has been destroyed. The fixture's own,
  // still empty, takes its place.
  Game::tuffMgr = tuffs_;

  // A self-sustaining generator births nothing once the colour is met; the
  // others nothing outside versus and challenge play.
  play_.mMeetTuffFlags = 1u << 1;
  play_.mAllOpen = false;
  // Each value meets a different bar: 1 is stopped by the met colour, 0 by mAllOpen being false.
  for (int self : {1, 0}) {
    Generator g;
    auto* tuff = static_cast<Game::GenObjectTuff*>(Game::GenObjectTuff::create());
    tuff->mColour.mValue = 1;
    tuff->mSelfSustaining.mValue = self;
    g.mObject = tuff;
    g.generate();
    EXPECT_EQ(g.mCreature, nullptr) << self;
  }
  EXPECT_EQ(tuffs_->getChildCount(), 0);
}

TEST_F(GeneratorTest, TheExpiryDayStillGeneratesAndTheNextDayDoesNot) {
  TestItemMgr items;
  Generator* g = fromText("{v0.3} 1 0 " + zeros32() +
                          " 0 0 0 0 0 0 {item} {0002} {barn} 0 0 0 {0000} 1 {_eof}\r\n");
  // Equal to the current day, which still counts as a day to generate.
  g->mExpiryDay = 5;
  g->generate();
  EXPECT_NE(g->mCreature, nullptr);
  EXPECT_EQ(g->mLastGenerationDay, 5);
  Game::timeMgr->mDayCount = 6;
  EXPECT_TRUE(g->isExpired());
  g->generate();
  // A refused generation also clears the pointer. The item from day 5 still exists in items.born,
  // but the generator no longer refers to it.
  EXPECT_EQ(g->mCreature, nullptr);
  EXPECT_EQ(items.born.size(), 1u);

  // In compact mode only a generator marked to regenerate births, and it
  // revives once the revival days have passed.
  g->mExpiryDay = -1;
  g->mRevivalDays = 3;
  g->mLastGenerationDay = 4;
  g->mDeathCount = 2;
  Generator::sCompactMode = true;
  g->generate();
  // The flags from the record lack kRegenerate, so nothing was added to the one birth of day 5.
  EXPECT_EQ(items.born.size(), 1u);
  g->mFlags = Generator::kRegenerate;
  g->generate();
  // The birth itself does take place on day 6. What waits for the revival is the bookkeeping, so
  // the last day and the deaths are unchanged.
  EXPECT_EQ(g->mLastGenerationDay, 4) << "day 6 < 3 + 4";
  EXPECT_EQ(g->mDeathCount, 2);
  // 7 is no longer less than 3 + 4, so this generation counts as a revival: the day is set to 7
  // and the deaths go back to 0.
  Game::timeMgr->mDayCount = 7;
  g->generate();
  Generator::sCompactMode = false;
  EXPECT_EQ(g->mLastGenerationDay, 7);
  EXPECT_EQ(g->mDeathCount, 0);
  // One birth on day 5, one on day 6 and one on day 7.
  EXPECT_EQ(items.born.size(), 3u);
  // Lets go of the creature and counts the death, from 0 to 1. The item is not deleted by this and
  // remains with its manager.
  g->informDeath(items.born.back());
  EXPECT_EQ(g->mCreature, nullptr);
  EXPECT_EQ(g->mDeathCount, 1);
  delete g;
}

TEST_F(GeneratorTest, CreaturesSaveThroughTheirGeneratorAndDeadPelletsAreNotKept) {
  Generator g;
  std::uint8_t block[64] = {};
  RamStream out(block, sizeof block);
  g.saveCreature(out);
  EXPECT_EQ(panics_.only(), "Generaotr::saveCreature creature is 0\n");
  // A generator without a creature still has to be saved.
  EXPECT_TRUE(g.needsSave()) << "no creature";

  Game::Pellet pellet;
  Probe::Obj enemy;
  const struct {
    Game::Creature* creature;
    bool alive;
    bool saved;
  } table[] = {{&pellet, true, true}, {&pellet, false, false}, {&enemy, true, true}, {&enemy, false, true}};
  for (const auto& row : table) {
    row.creature->mFlags = row.alive ? Game::Creature::kAlive : 0;
    g.mCreature = row.creature;
    EXPECT_EQ(g.needsSave(), row.saved) << row.creature->isTeki() << row.alive;
  }
  // With flag bit 3 the position leads the creature's state.
  enemy.setPosition(Vector3f(1.0f, 2.0f, 3.0f), false);
  g.mCreature = &enemy;
  g.mFlags = Generator::kSavePosition;
  g.saveCreature(out);
  // Three floats of four bytes. The stream is the one used for the failed save above, so this also
  // shows that the failed call wrote nothing and that the probe adds no state of its own.
  EXPECT_EQ(out.mPosition, 12);
  RamStream in(block, 12);
  Probe::Obj copy;
  // The flag tells load() that a position comes first. It must match the generator's kSavePosition
  // bit at the time of saving, since the data does not say so.
  copy.load(in, true);
  EXPECT_FLOAT_EQ(copy.mPosition.z, 3.0f);
}

TEST_F(GeneratorTest, TheFactoryKeepsTwelveKindsAndUnknownKeysMakeNoObject) {
  EXPECT_EQ(Game::GenObjectFactory::sFactory->mCount, 5);
  // Ten more on top of the five standard kinds, each under its own key. Seven fit and the last
  // three are dropped.
  for (int i = 0; i < 10; ++i) {
    Game::GenObjectFactory::registerKind(makeFourCharId("xxxx") + static_cast<std::uint32_t>(i),
                                         &Game::GenObjectNavi::create, "x", 0);
  }
  EXPECT_EQ(Game::GenObjectFactory::sFactory->mCount, 12);
  // A full table does not push out the kinds registered earlier.
  const Game::GenObjectFactory::Entry* teki = Game::GenObjectFactory::find(makeFourCharId("teki"));
  ASSERT_NE(teki, nullptr);
  EXPECT_STREQ(teki->mDisplay, "敵を発生");
  EXPECT_EQ(teki->mVersion, makeFourCharId("0005"));
  // The text ends directly after the key. An unknown kind is no panic, unlike an {item} record
  // without a manager.
  Generator* g = fromText("{v0.3} 1 0 " + zeros32() + "0 0 0 0 0 0 {what} ");
  EXPECT_EQ(g->mObject, nullptr);
  EXPECT_EQ(panics_.only(), "");
  delete g;
  Game::GenObjectNavi navi;
  EXPECT_EQ(navi.currentVersion(), makeFourCharId("0000"));
  // The version is looked up in the factory at each call, so an object that outlives the factory
  // gets its own key back. TearDown deletes the instance once more, which has to be allowed when
  // it is already gone.
  Game::GenObjectFactory::deleteInstance();
  EXPECT_EQ(navi.currentVersion(), makeFourCharId("navi")) << "unregistered: the key itself";
}

}  // namespace
