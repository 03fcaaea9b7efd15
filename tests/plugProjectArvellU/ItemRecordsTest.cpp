// What the gates, obstacles and ways out read from outside: each kind's
// parameter file (missing: the built-in defaults) and each kind's
// generator record, written and read back in text and binary form at every
// local version the kind knows.
#include <gtest/gtest.h>

#include <functional>

#include "plugProjectArvellU/ItemFixtures.h"

namespace {

using item_test::ItemWorldTest;

class ItemRecordsTest : public ItemWorldTest {};

// Each row is read twice, first from a disc without its file and then with it, so one test covers
// both the fallback and the parse.
TEST_F(ItemRecordsTest, EachKindsParameterFileOrItsDefaults) {
  struct Case {
    const char* kind;
    const char* path;
    // Builds its own manager on every call, so the value comes from the disc inserted just before
    // and not from a manager made for an earlier one.
    std::function<float()> readP000;
    float defaultValue;
  };
  const Case cases[] = {
      {"barrel", "/user/Tresh/item/barrelParms.txt",
       [] {
         Game::ItemBarrel::Mgr mgr;
         return mgr.mParms->mBarrelParms.mLife();
       },
       100.0f},
      {"rock", "/user/Tresh/item/rockParms.txt",
       [] {
         Game::ItemRock::Mgr mgr;
         return mgr.mParms->mRockParms.mLife0();
       },
       1500.0f},
      {"bridge", "/user/Tresh/item/bridgeParms.txt",
       [] {
         Game::ItemBridge::Mgr mgr;
         return mgr.mParms->mBridgeParms.mLife();
       },
       100.0f},
      {"geyser", "/user/Tresh/item/fountainParms.txt",
       [] {
         Game::ItemBigFountain::Mgr mgr;
         return mgr.mParms->mFountainParms.mLife();
       },
       1000.0f},
  };
  for (const Case& c : cases) {
    kit().insertDisc(test_support::water_files());
    EXPECT_FLOAT_EQ(c.readP000(), c.defaultValue) << c.kind << " without its file";
    test_support::DiscFiles disc = test_support::water_files();
    // 432.5 equals none of the defaults in the table, so the second check can pass only if the
    // file's value replaced the built-in one.
    disc.push_back({c.path, test_support::bytes_of("{p000} 4 432.5\r\n{_eof}\r\n")});
    kit().insertDisc(disc);
    EXPECT_FLOAT_EQ(c.readP000(), 432.5f) << c.kind << " with its file";
  }
  // Checked after all rows: a missing parameter file must fall back without raising a panic.
  EXPECT_EQ(panics_.only(), "");
}

// A record body read at a local version, in text or binary form.
struct Body {
  std::vector<std::uint8_t> bytes;
  // Travels with the bytes because the reading stream must be put in the same mode as the writing
  // one.
  bool text;
};

// Runs the writer over a zeroed 512-byte block and keeps only what it wrote. A record that
// outgrows 512 bytes needs a larger block here.
Body body(bool text, const std::function<void(Stream&)>& write) {
  std::vector<std::uint8_t> block(512, 0);
  RamStream out(block.data(), static_cast<int>(block.size()));
  if (text) out.setTextMode();
  write(out);
  // The stream position after writing is the record's length. Without this cut the reader would
  // also be handed the unused zeros, and the empty-record check on barrels and rocks would fail.
  block.resize(static_cast<std::size_t>(out.mPosition));
  return {block, text};
}

// Takes the body by value, so each read starts at the first byte of a fresh copy and one body can
// be read at several versions. The version goes in as an argument; it is not part of the bytes.
template <typename Parm>
void readBody(Game::BaseItemMgr& mgr, Body b, const char* version, Parm& parm) {
  RamStream in(b.bytes.data(), static_cast<int>(b.bytes.size()));
  if (b.text) in.setTextMode();
  mgr.generatorRead(in, &parm, item_test::code(version));
}

// Both gate kinds share one manager class and one parameter type, but they number their versions
// separately and store different fields.
TEST_F(ItemRecordsTest, GateRecordsOfEveryLocalVersionInTextAndBinary) {
  Game::ItemGateMgr gates(false);
  Game::ItemGateMgr electric(true);
  for (const bool text : {true, false}) {
    const char* form = text ? "text" : "binary";
    // The current versions, written by the managers and read back.
    Game::GenGateParm written;
    written.mLife = 321.5f;
    written.mColour = 2;
    for (Game::ItemGateMgr* mgr : {&gates, &electric}) {
      Body b = body(text, [&](Stream& s) { mgr->generatorWrite(s, &written); });
      Game::GenGateParm read;
      // The same code means different layouts: "0000" carries the life for the electric gate,
      // while for the ordinary gate it carries nothing, as the empty body below shows.
      readBody(*mgr, b, mgr->mElectric ? "0000" : "0002", read);
      EXPECT_FLOAT_EQ(read.mLife, 321.5f) << form;
      EXPECT_EQ(read.mColour, mgr->mElectric ? 0 : 2) << form << ": the electric gate has no colour";
    }
    // The ordinary gate's older versions.
    Game::GenGateParm none;
    readBody(gates, body(text, [](Stream&) {}), "0000", none);
    EXPECT_FLOAT_EQ(none.mLife, 100.0f) << form;
    Game::GenGateParm lifeOnly;
    // Set to a value the read must overwrite: a version without a colour has to put 0 there, not
    // leave what the block held.
    lifeOnly.mColour = 7;
    readBody(gates, body(text, [](Stream& s) { s.writeFloat(55.0f); }), "0001", lifeOnly);
    EXPECT_FLOAT_EQ(lifeOnly.mLife, 55.0f) << form;
    EXPECT_EQ(lifeOnly.mColour, 0) << form;
  }
  EXPECT_EQ(panics_.only(), "");
  std::uint8_t scratch[8] = {};
  RamStream stream(scratch, sizeof scratch);
  // Comes after the empty panic check because a null parameter block raises the assert that is
  // expected next.
  gates.generatorWrite(stream, nullptr);
  EXPECT_EQ(panics_.only(), "T2Assert") << "no parameter block";
}

// Older floor bodies are written by hand, since the manager writes only its current layout. Fields
// a version lacks are preset to other values first, to show that the read resets them.
TEST_F(ItemRecordsTest, FloorAndBridgeRecordsOfEveryLocalVersionInTextAndBinary) {
  Game::ItemDownFloor::Mgr floors;
  Game::ItemBridge::Mgr bridges;
  for (const bool text : {true, false}) {
    const char* form = text ? "text" : "binary";
    Game::ItemDownFloor::GenDownFloorParm written;
    written.mSinkCount = 17;
    written.mKind = 2;
    written.mSeesaw = 1;
    written.mId.setText("ab*d");
    Body b = body(text, [&](Stream& s) { floors.generatorWrite(s, &written); });
    Game::ItemDownFloor::GenDownFloorParm current;
    readBody(floors, b, "0002", current);
    EXPECT_EQ(current.mSinkCount, 17) << form;
    EXPECT_EQ(current.mKind, 2) << form;
    EXPECT_EQ(current.mSeesaw, 1) << form;
    EXPECT_EQ(current.mId.mId, item_test::code("ab*d")) << form;
    // "0001": the sink count and the look; "0000": the sink count alone.
    Game::ItemDownFloor::GenDownFloorParm v1;
    v1.mSeesaw = 1;
    // Two shorts in file order, sink count 12 and then look 1. The seesaw flag preset to 1 must
    // come back as 0 and the id as "none".
    readBody(floors, body(text, [](Stream& s) {
               s.writeShort(12);
               s.writeShort(1);
             }), "0001", v1);
    EXPECT_EQ(v1.mSinkCount, 12) << form;
    EXPECT_EQ(v1.mKind, 1) << form;
    EXPECT_EQ(v1.mSeesaw, 0) << form;
    EXPECT_EQ(v1.mId.mId, item_test::code("none")) << form;
    Game::ItemDownFloor::GenDownFloorParm v0;
    v0.mKind = 2;
    readBody(floors, body(text, [](Stream& s) { s.writeShort(9); }), "0000", v0);
    EXPECT_EQ(v0.mSinkCount, 9) << form;
    EXPECT_EQ(v0.mKind, 0) << form;

    Game::ItemBridge::GenBridgeParm type2;
    type2.mType = 2;
    Game::ItemBridge::GenBridgeParm readType;
    readBody(bridges, body(text, [&](Stream& s) { bridges.generatorWrite(s, &type2); }), "0001", readType);
    EXPECT_EQ(readType.mType, 2) << form;
    Game::ItemBridge::GenBridgeParm old;
    // The body is empty, so the 0 expected below can only come from the read resetting this 1.
    old.mType = 1;
    readBody(bridges, body(text, [](Stream&) {}), "0000", old);
    EXPECT_EQ(old.mType, 0) << form;
  }
  // These must match the versions at which the freshly written bodies were read above. A new field
  // in either record means a new version here and a new case for the old one.
  EXPECT_EQ(floors.generatorLocalVersion(), item_test::code("0002"));
  EXPECT_EQ(bridges.generatorLocalVersion(), item_test::code("0001"));
  // The looks' names.
  for (int look = 0; look < 3; ++look) {
    // Name and number must be inverses for looks 0 to 2; 3 is past the end and has no name.
    EXPECT_EQ(Game::ItemDownFloor::Mgr::getLookID(Game::ItemDownFloor::Mgr::getLookName(look)), look);
  }
  EXPECT_EQ(Game::ItemDownFloor::Mgr::getLookName(3), nullptr);
  EXPECT_EQ(Game::ItemDownFloor::Mgr::getLookID("DownFloorX"), 0);
  // The lower-case f is enough to miss: the lookup is case-sensitive and answers -1 when no look
  // fits.
  EXPECT_EQ(Game::ItemDownFloor::Mgr::getLookID("Downfloor"), -1);
  EXPECT_EQ(panics_.only(), "");
}

// One body written at the current version is read at all three. That works because each version
// only appends: the two names, then the cave id, then the fog. An older read stops early and
// leaves the rest at its defaults.
TEST_F(ItemRecordsTest, CaveRecordsOfEveryLocalVersionInTextAndBinary) {
  namespace CV = Game::ItemCave;
  CV::Mgr caves;
  EXPECT_EQ(caves.getItemID(), item_test::code("cave"));
  EXPECT_EQ(caves.generatorLocalVersion(), item_test::code("0002"));
  CV::GenCaveParm written;
  std::snprintf(written.mName, sizeof written.mName, "%s", "tutorial_1.txt");
  std::snprintf(written.mSecondName, sizeof written.mSecondName, "%s", "second_name");
  written.mCaveId.setText("t_01");
  // All three fog values differ from the defaults 32, 118 and 240 expected for the older versions,
  // so a skipped fog block cannot pass as a read one.
  written.mFog.mStartZ.mValue = 64.5f;
  written.mFog.mBlue.mValue = 7;
  written.mFog.mExitDist.mValue = 333.0f;
  for (const bool text : {true, false}) {
    const char* form = text ? "text" : "binary";
    const Body b = body(text, [&](Stream& s) { caves.generatorWrite(s, &written); });
    struct Case {
      const char* version;
      const char* id;
      float startZ;
      int blue;
      float exitDist;
    };
    const Case cases[] = {{"0000", "none", 32.0f, 118, 240.0f},
                          {"0001", "t_01", 32.0f, 118, 240.0f},
                          {"0002", "t_01", 64.5f, 7, 333.0f}};
    for (const Case& c : cases) {
      // A new block for each version, so nothing read at one version can satisfy the checks of the
      // next. The caller owns it and deletes it at the end of the pass.
      CV::GenCaveParm* read = static_cast<CV::GenCaveParm*>(caves.createGenParm());
      EXPECT_STREQ(read->mName, "") << "a new record's names are empty";
      readBody(caves, b, c.version, *read);
      EXPECT_STREQ(read->mName, "tutorial_1.txt") << form << " " << c.version;
      EXPECT_STREQ(read->mSecondName, "second_name") << form << " " << c.version;
      EXPECT_EQ(read->mCaveId.mId, item_test::code(c.id)) << form << " " << c.version;
      EXPECT_FLOAT_EQ(read->mFog.mStartZ(), c.startZ) << form << " " << c.version;
      EXPECT_EQ(read->mFog.mBlue(), c.blue) << form << " " << c.version;
      EXPECT_FLOAT_EQ(read->mFog.mExitDist(), c.exitDist) << form << " " << c.version;
      delete read;
    }
    // A name longer than the block keeps its first 31 characters.
    const Body longName = body(text, [](Stream& s) {
      // 36 characters, of which the 26 letters and "01234" are kept. The reader must still consume
      // the whole string, or the second name would begin with the leftover "56789" instead of "b".
      s.writeString("abcdefghijklmnopqrstuvwxyz0123456789");
      s.writeString("b");
    });
    CV::GenCaveParm cut;
    readBody(caves, longName, "0000", cut);
    EXPECT_STREQ(cut.mName, "abcdefghijklmnopqrstuvwxyz01234") << form;
    EXPECT_STREQ(cut.mSecondName, "b") << form;
  }
  EXPECT_EQ(panics_.only(), "");
  std::uint8_t scratch[8] = {};
  RamStream stream(scratch, sizeof scratch);
  caves.generatorRead(stream, nullptr, item_test::code("0002"));
  EXPECT_EQ(panics_.only(), "T2Assert") << "no parameter block";
}

// With no fields to store, version "0000" is the only one, and the generator's position is what
// tells one barrel or rock from another.
TEST_F(ItemRecordsTest, BarrelAndRockRecordsCarryNoFieldsAndBirthAtThePosition) {
  Game::ItemBarrel::Mgr barrels;
  Game::ItemRock::Mgr rocks;
  struct Case {
    Game::BaseItemMgr* mgr;
    const char* code;
  };
  for (const Case& c : {Case{&barrels, "barl"}, Case{&rocks, "rock"}}) {
    EXPECT_EQ(c.mgr->getItemID(), item_test::code(c.code));
    EXPECT_EQ(c.mgr->generatorLocalVersion(), item_test::code("0000"));
    Game::GenItemParm* parm = c.mgr->createGenParm();
    Body b = body(true, [&](Stream& s) { c.mgr->generatorWrite(s, parm); });
    EXPECT_TRUE(b.bytes.empty()) << c.code;
    // The parameter block is still handed over though it holds no fields of its own. The test
    // keeps ownership and deletes it after the birth.
    Game::BaseItem* item = c.mgr->generatorBirth(Vector3f(12.0f, 0.0f, -7.0f), Vector3f(0.0f, 1.0f, 0.0f), parm);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->mPosition, Vector3f(12.0f, 0.0f, -7.0f)) << c.code;
    EXPECT_TRUE(item->isAlive()) << c.code;
    delete parm;
  }
}

}  // namespace
