// Track-map files: records found by name among at most 32, counts kept to
// their low byte and checked against 15, flags against 1, over-long names
// refused, the table mode's limit, and the choice of map file and name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "TSM/TrackMap.h"
#include "plugProjectFaldrinU/SoundFixture.h"
#include "sysCommonU/Stream.h"

namespace {

using TSM::BgmTrackMapFile;
using TSM::TrackMapRecord;

// The panics_ member that the tests read comes from the shared fixture. It records fatal reports
// instead of ending the run, so a test can check both the report and what the call returned after
// it.
class SoundTrackMap : public sound_test::SoundTest {};

// A map file over a text, as the text database would have loaded it.
class TextMap : public BgmTrackMapFile {
 public:
  // The table flag goes straight to the base class and decides whether readTable may be used; it
  // defaults to false, which suits maps that are only searched. mSize leaves out the extra byte
  // allocated, so a stream built from getData and getSize ends at the text's last character.
  TextMap(const std::string& text, bool table = false) : BgmTrackMapFile(table) {
    mSize = static_cast<std::uint32_t>(text.size());
    mData = static_cast<char*>(QKRHeap::alloc(mSize + 1, 4, nullptr));
    std::memcpy(mData, text.data(), text.size());
  }
};

// Lays out one record as the reader expects it: the name with six counts (basic, event, treasure,
// presence, battle, ground), then sixteen number flags, then eight mask flags. The defaults pass
// each check, so a test overrides just the part it wants refused.
std::string record(const std::string& name, const std::string& counts = "2 1 1 1 2 1",
                   const std::string& flags = "0 0 0 0 0 0 0 0 0 1 0 0 1 0 0 0",
                   const std::string& mask = "1 0 0 1 0 0 0 0") {
  return name + "  " + counts + "\n   " + flags + "\n   " + mask + "\n";
}

TEST_F(SoundTrackMap, RecordsAreFoundByNameWithEveryField) {
  // forest.bms appears twice with different counts, so the result shows which record won. The
  // records after it can be reached only if the search steps over whole records, and the leading
  // comment line must be skipped as well.
  const std::string text = "# the music of the surface\n" + record("forest.bms", "1 2 3 4 5 6") +
                           record("caverelax.bms", "2 1 1 1 2 1") + record("forest.bms", "7 7 7 7 7 7") +
                           record("new_last.cnd", "3 0 0 0 0 0") + "endoffile\n";
  TextMap map(text);
  EXPECT_EQ(BgmTrackMapFile::getInstance(), &map);
  TrackMapRecord r;
  ASSERT_TRUE(map.find(&r, "forest.bms")) << panics_.only();
  const std::uint8_t counts[] = {r.basicTracks, r.eventTracks, r.treasureTracks,
                                 r.presenceTracks, r.battleTracks, r.groundTracks};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(counts[i], i + 1) << "a duplicate gives the first; field " << i;
  ASSERT_TRUE(map.find(&r, "caverelax.bms"));
  // Positions 9 and 12 here, and 0 and 3 in the mask, are the ones set in record()'s default
  // strings; change those strings and these checks must follow.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(r.numberFlags[i], i == 9 || i == 12 ? 1 : 0) << i;
  for (int i = 0; i < 8; ++i) EXPECT_EQ(r.numberMask[i], i == 0 || i == 3 ? 1 : 0) << i;
  ASSERT_TRUE(map.find(&r, "new_last.cnd")) << "the last before the end mark";
  EXPECT_EQ(r.basicTracks, 3);
  EXPECT_EQ(panics_.only(), "");
  // A missing name is both reported and answered with false, because the captured report lets the
  // call return.
  EXPECT_FALSE(map.find(&r, "missing.bms"));
  EXPECT_EQ(panics_.only(), "not find\ntrack map\n(missing.bms)");
}

TEST_F(SoundTrackMap, ValuesAreCheckedAfterKeepingTheirLowByte) {
  struct Case {
    const char* name;
    std::string text;
    const char* panic;
  };
  // An empty panic text marks a case that must succeed. 271 is 256 + 15, so its low byte is 15 and
  // passes, while 16 stays 16 and is refused. Cur in the messages is the record's index from 0,
  // hence 1 for the case where a.bms is read first.
  const Case cases[] = {
      {"271 is 15", record("m.bms", "271 1 1 1 1 1"), ""},
      {"basic 16", record("m.bms", "16 1 1 1 1 1"), "basic trk over\n(m.bms)\n(Cur=0)"},
      {"event 16", record("m.bms", "1 16 1 1 1 1"), "event trk over\n(m.bms)\n(Cur=0)"},
      {"treasure 16", record("m.bms", "1 1 16 1 1 1"), "otakara trk over\n(m.bms)\n(Cur=0)"},
      {"presence 16", record("m.bms", "1 1 1 16 1 1"), "kehai trk over\n(m.bms)\n(Cur=0)"},
      {"battle 16", record("m.bms", "1 1 1 1 16 1"), "battle trk over\n(m.bms)\n(Cur=0)"},
      {"ground 16 in the second record", record("a.bms") + record("m.bms", "1 1 1 1 1 16"),
       "ground trk over\n(m.bms)\n(Cur=1)"},
      {"a number flag of 2", record("m.bms", "1 1 1 1 1 1", "0 0 2 0 0 0 0 0 0 0 0 0 0 0 0 0"),
       "abnormal tuf num\n(m.bms)\n(Cur=0)"},
      {"a mask flag of 2", record("m.bms", "1 1 1 1 1 1", "1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0", "0 0 0 0 0 0 0 2"),
       "abnormal tuf mask\n(m.bms)\n(Cur=0)"},
      {"a name of 32 characters", record(std::string(32, 'n')), "T2Assert"},
      {"a record cut short", "m.bms 1 1 1", "T2Assert"},
  };
  // The last two cases fail while the record is being read. The 32-character name is not the one
  // searched for, yet the report is the assertion and not "not find", so the reader refuses it
  // before the search can go on to the end mark.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reports gather in one shared list, so it is emptied before each case; otherwise an earlier
    // case's report would be compared with this one's.
    common_test::PanicCapture::messages().clear();
    TextMap map(c.text + "endoffile\n");
    TrackMapRecord r;
    EXPECT_EQ(map.find(&r, "m.bms"), std::strlen(c.panic) == 0);
    EXPECT_EQ(panics_.only(), c.panic);
    if (std::strlen(c.panic) == 0) {
      // Reached by the 271 case alone, where 15 is the value kept after the cut to one byte.
      EXPECT_EQ(r.basicTracks, 15);
    }
  }
  // A name of 31 characters fits.
  common_test::PanicCapture::messages().clear();
  const std::string longest(31, 'x');
  TextMap map(record(longest) + "endoffile\n");
  TrackMapRecord r;
  EXPECT_TRUE(map.find(&r, longest.c_str()));
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(SoundTrackMap, ASearchReadsAtMost32RecordsAndATableAtMost31) {
  std::string text;
  // Names run from m1 to m33, so the number in a name is also the record's position counted from
  // 1.
  for (int i = 1; i <= 33; ++i) text += record("m" + std::to_string(i) + ".bms");
  text += "endoffile\n";
  TrackMapRecord r;
  {
    // The block ends this map before the next one is built, so one map at a time stands behind
    // getInstance().
    TextMap map(text);
    EXPECT_TRUE(map.find(&r, "m32.bms"));
    EXPECT_EQ(panics_.only(), "");
    // m33.bms is in the text, but it is the 33rd record: the search gives up at its limit and
    // reports that, not a missing name.
    EXPECT_FALSE(map.find(&r, "m33.bms"));
    EXPECT_EQ(panics_.only(), "file num over\ntrack map\n(m33.bms)");
  }
  struct Case {
    int records;
    bool ok;
    const char* panic;
  };
  // Table mode has a limit one lower than the search: 31 records are accepted and 32 are refused,
  // although a search would still reach the 32nd.
  for (const Case& c : {Case{31, true, ""}, Case{32, false, "file num over\n"}}) {
    SCOPED_TRACE(c.records);
    common_test::PanicCapture::messages().clear();
    std::string table;
    for (int i = 0; i < c.records; ++i) table += record("t" + std::to_string(i) + ".bms");
    table += "endoffile\n";
    TextMap map(table, true);
    // The stream reads the map's own buffer in place, so the map must outlive it. The cast is
    // needed only because the stream takes a non-const pointer.
    RamStream stream(const_cast<char*>(map.getData()), static_cast<int>(map.getSize()));
    stream.setTextMode();
    EXPECT_EQ(map.readTable(stream), c.ok);
    EXPECT_EQ(panics_.only(), c.panic);
    // Checked in the refused case too: with 32 records, slot 31 already holds t31.bms when
    // readTable returns false, so the count is judged after the record is stored.
    EXPECT_STREQ(map.mTable[c.records - 1].name, ("t" + std::to_string(c.records - 1) + ".bms").c_str());
  }
  // Without a table, table mode is fatal; a map with no text cannot search.
  common_test::PanicCapture::messages().clear();
  TextMap searchOnly("endoffile\n");
  RamStream stream(const_cast<char*>(searchOnly.getData()), static_cast<int>(searchOnly.getSize()));
  EXPECT_FALSE(searchOnly.readTable(stream));
  EXPECT_EQ(panics_.only(), "T2Assert");
}

TEST_F(SoundTrackMap, EachMusicTakesItsMapFileAndLookupName) {
  struct Case {
    const char* sequence;
    bool adaptive;
    const char* path;
    const char* name;
  };
  // The adaptive flag alone does not choose the file: caverelax.bms is adaptive and still gets a
  // sequence map. With a sequence map the lookup name is the sequence's own, even though a
  // conductor name is passed; with a conductor map it is the conductor's name.
  const Case cases[] = {
      {"caveglass.bms", false, "/user/Dresmer/trackMap_Seq_D.txt", "caveglass.bms"},
      {"caverelax.bms", true, "/user/Dresmer/trackMap_Seq_D.txt", "caverelax.bms"},
      {"caveconc.bms", true, "/user/Dresmer/trackMap_Cond_D.txt", "cond.cnd"},
      {"new_forest.bms", true, "/user/Dresmer/trackMap_Cond_D.txt", "cond.cnd"},
      {"cavesoil.bms", true, "/user/Lunt/trackMap_Cond_L.txt", "cond.cnd"},
      {"cavemetal.bms", true, "/user/Lunt/trackMap_Cond_L.txt", "cond.cnd"},
      {"forest.bms", false, "/user/Lunt/trackMap_Seq_L.txt", "forest.bms"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sequence);
    const TSM::TrackMapChoice choice = TSM::chooseTrackMap(c.sequence, c.adaptive, "cond.cnd");
    EXPECT_STREQ(choice.path, c.path);
    EXPECT_STREQ(choice.name, c.name);
  }
  EXPECT_EQ(panics_.only(), "");
  // The same sequence was accepted above with the adaptive flag set. The returned choice is
  // ignored, since only the report matters here.
  TSM::chooseTrackMap("cavesoil.bms", false, nullptr);
  EXPECT_EQ(panics_.only(), "T2Assert") << "conductor maps need adaptive music";
}

}  // namespace
