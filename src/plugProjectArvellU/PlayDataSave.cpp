// The play data's save body: the same 26 rows written and read in order,
// with a version tag ("j000" to "j009") that lets the reader accept older
// bodies. The writer always writes the current version.
#include <cmath>
#include <cstring>

#include "Game/BirthMgr.h"
#include "Game/GeneratorCache.h"
#include "Game/PlayData.h"
#include "Game/StageList.h"
#include "Game/TimeMgr.h"
#include "Quarto/QUtility/QUTConsole.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"

namespace Game {

namespace {

// Turns a PlayData into an ordered stream of values and back, where the reader finds a value
// purely by its position. PlayData::write first runs the row writer against a counting stream to
// learn the size, then runs it again on the real stream. PlayData::read hands over to the row
// reader, which checks values as they arrive, and then either finishes the loaded play or resets
// it. A row added, dropped or moved in the writer needs the same change in the reader, behind a
// version test if older bodies lack it.
constexpr const char* kFile = "gamePlayData";

// The tags compare as plain numbers, which is what lets the reader ask v >= version(n). Adding n
// changes just the last digit, so n must stay within 0 to 9.
constexpr std::uint32_t version(int n) { return makeFourCharId("j000") + static_cast<std::uint32_t>(n); }

// A stream that only counts what is written to it.
class MeasureStream : public Stream {
 public:
  // A read makes no sense on a stream that stores nothing, so it marks the stream as failed.
  void read(void*, int) override { fail(); }
  void write(const void*, int len) override { mSize += len; }
  int mSize = 0;
};

// Each course gives a cave count byte and then a collected byte and a state byte per cave: a
// course with 2 caves writes 5 values. The printf notes and the title have no counterpart in
// readCaveRecords.
void writeCaveRecords(Stream& stream, PlayData& data, CaveRecords* records, const char* title) {
  stream.beginTextGroup(title);
  for (int c = 0; c < data.getCourseCount(); ++c) {
    stream.writeByte(records[c].mCaveCount);
    stream.printf("# cave数\r\n");
    for (int i = 0; i < records[c].mCaveCount; ++i) {
      stream.writeByte(records[c].mCollected[i]);
      stream.printf("# 個数\r\n");
      stream.writeByte(static_cast<std::uint8_t>(records[c].mState[i]));
      stream.printf("# 状態\r\n");
    }
  }
  stream.endTextGroup();
}

bool readCaveRecords(Stream& stream, PlayData& data, CaveRecords* records) {
  for (int c = 0; c < data.getCourseCount(); ++c) {
    const int count = stream.readByte();
    // The caves of a course must match in number what this play already holds, since the count
    // bounds the writes into mCollected and mState below and a different one would shift every
    // later value.
    if (count != records[c].mCaveCount) {
      Sys::panic(kFile, __LINE__, "セーブしたときと洞窟の数があいません\n");
      return false;
    }
    for (int i = 0; i < count; ++i) {
      records[c].mCollected[i] = stream.readByte();
      records[c].mState[i] = stream.readByte();
    }
  }
  return true;
}

}  // namespace

// The rows of the body, shared by the writer and the reader.
struct PlayDataBody {
  // Runs twice for a binary save, once to measure and once to write, so it must put out the same
  // values both times and change nothing in d.
  static void write(PlayData& d, Stream& s) {
    s.beginTextGroup("* Version *");
    FourCharId(makeFourCharId("j009")).write(s);
    s.endTextGroup();

    s.beginTextGroup("* お宝個数 *");
    s.writeInt(d.mPelletsDelivered);
    s.endTextGroup();

    s.beginTextGroup("* 返済度フラグ *");
    // High byte first, as the reader joins them: 0x0102 goes out as 0x01, 0x02 and comes back as
    // 0x01 << 8 | 0x02.
    s.writeByte(static_cast<std::uint8_t>(d.mRepayFlags >> 8));
    s.writeByte(static_cast<std::uint8_t>(d.mRepayFlags));
    s.endTextGroup();

    s.beginTextGroup("* クリアフラグ *");
    s.writeByte(d.mClearFlags);
    s.endTextGroup();

    s.beginTextGroup("* セーブフラグ/オニョンフラグ *");
    s.writeByte(d.mSaveFlag);
    s.writeByte(d.mHasContainerFlags);
    s.printf("# has container flag\r\n");
    s.writeByte(d.mBootContainerFlags);
    s.printf("# has boot container flag\r\n");
    s.writeByte(d.mMeetTuffFlags);
    s.printf("# meet tufflet flag\r\n");
    s.endTextGroup();

    s.beginTextGroup("* 日にち *");
    d.mTekiStat.write(s);
    s.endTextGroup();

    s.beginTextGroup("* 日にち *");
    // Without a time manager a 0 still goes out, because the reader takes a day value in every
    // case.
    s.writeInt(static_cast<std::int32_t>(timeMgr != nullptr ? timeMgr->mDayCount : 0));
    s.endTextGroup();

    s.beginTextGroup("* ブラスク装備他/BraskData *");
    for (auto& flags : d.mNaviItemFlags) {
      s.writeByte(flags[0]);
      s.writeByte(flags[1]);
      s.printf("\t# itemFlag\r\n");
    }
    s.endTextGroup();

    CaveSaveData& cave = d.mCaveSaveData;
    s.beginTextGroup("* 洞窟状況/CaveSaveData *");
    s.printf("# formationTufflet\r\n");
    cave.mFormation.write(s);
    s.writeFloat(cave.mTime);
    s.printf("\t# time\r\n");
    // A course of -1 is stored as 0xFF, and the reader's cast to int8_t turns it back into -1.
    s.writeByte(static_cast<std::uint8_t>(cave.mCurrentCourse));
    s.printf("\t# curr course\r\n");
    cave.mCurrentCave.write(s);
    s.printf("\t# curr cave\r\n");
    s.writeByte(static_cast<std::uint8_t>(cave.mFloor));
    s.printf("\t# curr cave\r\n");
    s.writeByte(cave.mBlackmanAlive);
    s.printf("\t# blackman alive\r\n");
    s.writeFloat(cave.mBlackmanTimer);
    s.printf("\t# blackman timer\r\n");
    s.writeByte(cave.mActivePlayerId);
    s.printf("\t# active player id\r\n");
    s.endTextGroup();

    s.beginTextGroup("* メール/MailSaveData *");
    d.mMail.write(s);
    s.endTextGroup();

    s.beginTextGroup("* コンテナ/ContainerTufflet *");
    s.printf("# TuffCounter\r\n");
    d.mContainer.write(s);
    s.endTextGroup();

    s.beginTextGroup("* ペレット/PelletMemory *");
    d.mFirstMemory.write(s);
    s.endTextGroup();
    s.beginTextGroup("* ペレット/１日にとったもの(Main) *");
    d.mTodayCrop.write(s);
    s.endTextGroup();
    s.beginTextGroup("* ペレット/地下でとったもの(Cave) *");
    d.mCaveCrop.write(s);
    s.endTextGroup();

    s.beginTextGroup("* ドーピング情報/Doping *");
    for (int i = 0; i < 2; ++i) {
      s.writeInt(d.mDope[i]);
      s.printf("\t# dope[%d]\r\n", i);
    }
    for (int i = 0; i < 2; ++i) {
      s.writeInt(d.mDopeBerries[i]);
      s.printf("\t# dope-実[%d]\r\n", i);
    }
    s.endTextGroup();

    s.beginTextGroup("* コース情報 *");
    // The count goes ahead of the per-course values so that the reader can refuse a body made for
    // another number of courses before it reads them.
    s.writeInt(d.mCourseCount);
    s.printf("\t# コース数\r\n");
    for (int c = 0; c < d.mCourseCount; ++c) {
      s.writeByte(d.mCourseFlags[c]);
      s.writeByte(d.mCourseOtakara[c]);
      CourseInfo* info = d.courseInfo(c);
      // The course name is a note for text output; the reader takes no name, so a missing one can
      // be left empty.
      s.printf("\t# %s\r\n", info != nullptr && info->mName != nullptr ? info->mName : "");
    }
    s.endTextGroup();

    s.beginTextGroup("* 洞窟達成情報 *");
    writeCaveRecords(s, d, d.mCaveRecords, "＊洞窟情報＊");
    s.endTextGroup();

    s.beginTextGroup("* LimitGen *");
    // The non-looping generators come before the looping ones within each course, and the reader
    // alternates in the same way.
    for (int c = 0; c < d.mCourseCount; ++c) {
      s.beginTextGroup("nonloops");
      d.mLimitGenNonLoop[c].write(s);
      s.endTextGroup();
      s.beginTextGroup("loops");
      d.mLimitGenLoop[c].write(s);
      s.endTextGroup();
    }
    s.endTextGroup();

    s.beginTextGroup("* お金/洞窟で取得した一時的なお金 *");
    s.writeInt(d.mMoney);
    s.writeInt(d.mCaveMoney);
    s.endTextGroup();

    s.beginTextGroup("* 出生数 *");
    BirthMgr::write(s);
    s.endTextGroup();
    s.beginTextGroup("* 死亡数 *");
    DeathMgr::write(s);
    s.endTextGroup();

    s.beginTextGroup("* ブラスク死亡フラグ *");
    s.writeByte(d.mNaviDownFlags);
    s.writeFloat(d.mNaviLife[0]);
    s.writeFloat(d.mNaviLife[1]);
    s.endTextGroup();

    s.beginTextGroup("* デモフラグ/特殊発見デモフラグ *");
    d.mDemoFlags.write(s);
    d.mFoundItemFlags.write(s);
    s.endTextGroup();

    s.beginTextGroup("* WorldMap 演出用 *");
    for (int c = 0; c < d.mCourseCount; ++c) s.writeByte(d.mCourseOtakaraShown[c]);
    s.writeInt(d.mMoneyShown);
    writeCaveRecords(s, d, d.mCaveRecordsShown, "＊洞窟情報(Old)＊");
    s.endTextGroup();

    s.beginTextGroup("* DayEndResult用 *");
    // The two halves of the tallies are interleaved: entries 0, 6, 1, 7 and so on up to 5, 11.
    for (int j = 0; j < 6; ++j) {
      s.writeInt(d.mDayEndTallies[j]);
      s.writeInt(d.mDayEndTallies[6 + j]);
    }
    s.endTextGroup();

    // Last in the body, so when there is no cache and nothing is written, no other row moves.
    d.writeGeneratorCache(s);
  }

  // False at the first value that does not hold together.
  static bool read(PlayData& d, Stream& s) {
    // Fields of d are overwritten as the rows arrive, so a false return leaves it partly loaded;
    // PlayData::read answers that with reset().
    FourCharId tag;
    tag.read(s);
    const std::uint32_t v = tag.mId;
    if (v < version(0) || v > version(9)) {
      QUTReport("PlayData: unknown save version %08x\n", static_cast<unsigned>(v));
      return false;
    }

    // A row that an older body lacks must not be read, or all later values would be taken from the
    // wrong place. Here the field becomes 0; the other version tests below leave their fields as
    // they were before the load.
    d.mPelletsDelivered = v >= version(4) ? s.readInt() : 0;
    if (v >= version(1)) {
      const std::uint8_t high = s.readByte();
      const std::uint8_t low = s.readByte();
      d.mRepayFlags = static_cast<std::uint16_t>(high << 8 | low);
    }
    d.mClearFlags = s.readByte();
    d.mSaveFlag = s.readByte();
    // Values 0 to 4 pass; anything higher ends the load.
    if (d.mSaveFlag > 4) {
      QUTReport("PlayData: saveFlag %d out of range\n", d.mSaveFlag);
      return false;
    }
    d.mHasContainerFlags = s.readByte();
    d.mBootContainerFlags = s.readByte();
    if (v >= version(7)) d.mMeetTuffFlags = s.readByte();

    if (!d.mTekiStat.read(s)) return false;
    // The day is taken from the stream even without a time manager to hold it, which keeps the
    // next row in place.
    const std::int32_t day = s.readInt();
    if (timeMgr != nullptr) timeMgr->mDayCount = static_cast<std::uint32_t>(day);

    for (auto& flags : d.mNaviItemFlags) {
      flags[0] = s.readByte();
      flags[1] = s.readByte();
    }

    CaveSaveData& cave = d.mCaveSaveData;
    cave.mFormation.read(s);
    cave.mTime = s.readFloat();
    cave.mCurrentCourse = static_cast<std::int8_t>(s.readByte());
    cave.mCurrentCave.read(s);
    cave.mFloor = static_cast<std::int8_t>(s.readByte());
    // Any nonzero byte becomes 1, so the field holds 0 or 1 after a load.
    cave.mBlackmanAlive = s.readByte() != 0 ? 1 : 0;
    cave.mBlackmanTimer = s.readFloat();
    if (v >= version(9)) cave.mActivePlayerId = s.readByte();
    // Course -1 is accepted along with 0 to mCourseCount - 1. The floor byte was read as signed,
    // so 200 arrives as -56 and is refused. The bound is this play's own course count, as the
    // stored one comes later in the body.
    if (cave.mCurrentCourse < -1 || cave.mCurrentCourse >= d.mCourseCount || cave.mFloor < 0) {
      QUTReport("PlayData: cave course %d floor %d out of range\n", cave.mCurrentCourse, cave.mFloor);
      return false;
    }

    d.mMail.read(s);
    d.mContainer.read(s);
    // The three memories follow each other in the stream, and the first that fails stops the load
    // before the next is read.
    if (!d.mFirstMemory.read(s) || !d.mTodayCrop.read(s) || !d.mCaveCrop.read(s)) return false;

    for (std::int32_t& dope : d.mDope) dope = s.readInt();
    for (std::int32_t& berries : d.mDopeBerries) berries = s.readInt();
    for (int i = 0; i < 2; ++i) {
      if (d.mDope[i] < 0 || d.mDopeBerries[i] < 0) {
        QUTReport("PlayData: negative spray count\n");
        return false;
      }
    }

    const std::int32_t courses = s.readInt();
    // From here on loops run over d.mCourseCount, which is right for the stream only when the
    // stored count is equal.
    if (courses != d.mCourseCount) {
      Sys::panic(kFile, __LINE__, "SaveData ERROR : CourseNum=%d (card num=%d)\n", d.mCourseCount, courses);
      return false;
    }
    for (int c = 0; c < d.mCourseCount; ++c) {
      d.mCourseFlags[c] = s.readByte();
      if (v >= version(5)) d.mCourseOtakara[c] = s.readByte();
    }
    if (!readCaveRecords(s, d, d.mCaveRecords)) return false;
    for (int c = 0; c < d.mCourseCount; ++c) {
      d.mLimitGenNonLoop[c].read(s);
      d.mLimitGenLoop[c].read(s);
    }
    d.mMoney = s.readInt();
    d.mCaveMoney = s.readInt();
    BirthMgr::read(s);
    DeathMgr::read(s);

    d.mNaviDownFlags = s.readByte();
    if (v >= version(6)) {
      d.mNaviLife[0] = s.readFloat();
      d.mNaviLife[1] = s.readFloat();
      // Ordered comparisons with NaN are false, so an ordinary range test further on could let
      // such a life value through; it is refused by name here.
      if (std::isnan(d.mNaviLife[0]) || std::isnan(d.mNaviLife[1])) {
        QUTReport("PlayData: captain life is not a number\n");
        return false;
      }
    }
    d.mDemoFlags.read(s);
    d.mFoundItemFlags.read(s);

    if (v >= version(8)) {
      for (int c = 0; c < d.mCourseCount; ++c) d.mCourseOtakaraShown[c] = s.readByte();
      d.mMoneyShown = s.readInt();
      // The records last shown have the same layout as the current ones and pass the same cave
      // count check.
      if (!readCaveRecords(s, d, d.mCaveRecordsShown)) return false;
    }
    for (int j = 0; j < 6; ++j) {
      d.mDayEndTallies[j] = s.readInt();
      d.mDayEndTallies[6 + j] = s.readInt();
    }
    d.readGeneratorCache(s);
    // The stream's failure state is asked once, after the last row, so a short body that trips no
    // earlier check is caught here.
    if (s.hasFailed()) {
      QUTReport("PlayData: the save body ends early\n");
      return false;
    }
    return true;
  }
};

void PlayData::writeGeneratorCache(Stream& stream) {
  if (generatorCache == nullptr) return;
  stream.beginTextGroup("* ジェネレータキャッシュ/GeneratorCache *");
  generatorCache->write(stream);
  stream.endTextGroup();
}

void PlayData::readGeneratorCache(Stream& stream) {
  // Must run after all the other rows have been read, matching its place at the end of the writer.
  if (generatorCache != nullptr) generatorCache->read(stream);
}

// Uses the real row writer, so the size follows any change to the rows by itself. Binary mode is
// set first because the bound that write() checks applies to binary bodies.
int PlayData::measure() {
  MeasureStream counter;
  counter.setBinaryMode();
  PlayDataBody::write(*this, counter);
  return counter.mSize;
}

// A binary body larger than bound is refused before the first byte goes out; one of exactly bound
// bytes passes. Text streams are not measured, and bound has no effect on them.
bool PlayData::write(Stream& stream, int bound) {
  if (!stream.isText()) {
    const int size = measure();
    if (size > bound) {
      QUTReport("PlayData: the save body needs %d bytes, more than its %d\n", size, bound);
      return false;
    }
  }
  PlayDataBody::write(*this, stream);
  return !stream.hasFailed();
}

bool PlayData::read(Stream& stream) {
  if (PlayDataBody::read(*this, stream)) {
    // The clock restarts only once the whole body has been accepted.
    restartClock();
    // The caves' first-find marks are not on the card: a loaded play
    // starts without them.
    for (int c = 0; c < mCourseCount; ++c) {
      std::memset(mCaveRecords[c].mFindShown, 0, mCaveRecords[c].mCaveCount);
    }
    return true;
  }
  // Rows read before the failure are already in the fields, so the play is reset instead of being
  // left half loaded.
  reset();
  return false;
}

}  // namespace Game
