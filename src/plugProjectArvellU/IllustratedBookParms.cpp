// The picture book's settings: defaults, the "setting.ini" read and the
// colour blend by the time of day.
#include "Game/IllustratedBookParms.h"

#include <cstdio>

#include "Game/EnemyInfo.h"
#include "Game/TimeMgr.h"
#include "Quarto/QKernel/QKRFileLoader.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"

namespace Game {
namespace IllustratedBook {

namespace {

// Holds the picture book's settings as a tree of nodes: colours per time of day, named positions,
// and one entry per enemy and per treasure. Each part starts from built-in defaults, and load then
// reads "setting.ini" as text through the whole tree. Reading is purely sequential, so the order
// of the read calls is the file format. Enemy and treasure entries carry a position index and a
// pointer to the one shared position list. The colour part also mixes its three output colours
// from the period and the ratio within it.
constexpr const char* kFile = "illustratedBook";

constexpr Colour kFirst[4] = {{88, 91, 153, 255}, {166, 232, 253, 255}, {166, 232, 253, 255}, {255, 192, 128, 255}};
constexpr Colour kSecond[4] = {{64, 64, 64, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 143, 255}};
constexpr Colour kThird[4] = {{73, 73, 73, 255}, {8, 8, 8, 255}, {50, 50, 40, 255}, {52, 32, 10, 255}};

void readColour(Stream& stream, Colour& c) {
  c.r = stream.readByte();
  c.g = stream.readByte();
  c.b = stream.readByte();
  c.a = stream.readByte();
}

std::uint8_t toByte(float v) {
  // Written as a negated test so that a NaN also gives 0; the cast below drops the fraction.
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<std::uint8_t>(v);
}

Colour mix(const Colour& a, const Colour& b, float t) {
  auto channel = [t](std::uint8_t x, std::uint8_t y) {
    // Worked in float because the difference may be negative: 88 to 166 at 0.5 gives 88 + 78 * 0.5
    // = 127.
    return toByte(static_cast<float>(x) + (static_cast<float>(y) - static_cast<float>(x)) * t);
  };
  return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a)};
}

}  // namespace

// ---- Colours ----

ColorSetting::ColorSetting() : CNode("色設定") {
  for (int i = 0; i < kPeriods; ++i) {
    mFirst[i] = kFirst[i];
    mSecond[i] = kSecond[i];
    mThird[i] = kThird[i];
  }
  // Gives the outputs valid colours before the first blend.
  mOutput[0] = mFirst[0];
  mOutput[1] = mSecond[0];
  mOutput[2] = mThird[0];
}

void ColorSetting::read(Stream& stream) {
  for (int i = 0; i < kPeriods; ++i) {
    // The first two sets alternate period by period, while the third follows as one block after
    // the loop.
    readColour(stream, mFirst[i]);
    readColour(stream, mSecond[i]);
  }
  for (Colour& c : mThird) readColour(stream, c);
}

void ColorSetting::blend(int period, float t) {
  // A period shows its own colours at t = 0.5, coming from kPrevious in the first half and going
  // to kNext in the second. The tables join up: period 1 ends on the colours of 2, period 2 holds
  // them throughout, period 3 starts from them and ends on those of 0. An edit must keep each end
  // equal to the next start, or the colours jump.
  static constexpr int kPrevious[4] = {0, 0, 2, 2};
  static constexpr int kNext[4] = {0, 2, 2, 0};
  if (period < 0 || period >= kPeriods) {
    Sys::panic(kFile, __LINE__, "Illegal slot.\n");
    period = 0;
  }
  int from = kPrevious[period];
  int to = period;
  // Stretches each half to 0..1. Period 1 at t = 0.25 gives f = 0.5 between sets 0 and 1; at t =
  // 0.75 it gives 0.5 between sets 1 and 2.
  float f = 2.0f * t;
  if (t >= 0.5f) {
    from = period;
    to = kNext[period];
    f = 2.0f * (t - 0.5f);
  }
  mOutput[0] = mix(mFirst[from], mFirst[to], f);
  mOutput[1] = mix(mSecond[from], mSecond[to], f);
  mOutput[2] = mix(mThird[from], mThird[to], f);
}

void ColorSetting::blend(const TimeMgr& time) { blend(time.mPeriod, time.mPeriodRatio); }

// ---- Positions and cameras ----

PositionParms::PositionParms()
    : Parameters("PositionParms"),
      mX(this, makeFourCharId("f000"), "出現位置　ｘ", 0.0f, -10000.0f, 10000.0f),
      mY(this, makeFourCharId("f001"), "出現位置　ｙ", 0.0f, -10000.0f, 10000.0f),
      mZ(this, makeFourCharId("f002"), "出現位置　ｚ", 0.0f, -10000.0f, 10000.0f) {
  std::snprintf(mName, sizeof mName, "%s", "出現場所名");
}

void PositionParmsList::read(Stream& stream) {
  for (PositionParms& p : mPositions) {
    // A file that ends early leaves the remaining positions with their defaults.
    if (stream.atEnd()) return;
    stream.readString(p.mName, 32);
    p.Parameters::read(stream);
  }
}

// The three numbers of each entry are the default, the lowest and the highest value. The ids do
// not follow the order of declaration: the starting field of view is f009 yet stands before its
// limits f007 and f008.
CameraParms::CameraParms()
    : Parameters("cameraParms"),
      mRadius(this, makeFourCharId("f000"), "半径", 350.0f, 0.0f, 2000.0f),
      mHeight(this, makeFourCharId("f001"), "高さ　初期値", 500.0f, 0.0f, 1000.0f),
      mHeightMin(this, makeFourCharId("f002"), "高さ　最小値", 0.0f, 0.0f, 1000.0f),
      mHeightMax(this, makeFourCharId("f003"), "高さ　最大値", 700.0f, 0.0f, 1000.0f),
      mOffsetX(this, makeFourCharId("f004"), "オフセット　ｘ", 0.0f, -500.0f, 500.0f),
      mOffsetY(this, makeFourCharId("f005"), "オフセット　ｙ", 0.0f, -500.0f, 500.0f),
      mOffsetZ(this, makeFourCharId("f006"), "オフセット　ｚ", 0.0f, -500.0f, 500.0f),
      mFov(this, makeFourCharId("f009"), "画角　初期値", 30.0f, 0.0f, 90.0f),
      mFovMin(this, makeFourCharId("f007"), "画角　最小値", 0.1f, 0.0f, 90.0f),
      mFovMax(this, makeFourCharId("f008"), "画角　最大値", 90.0f, 0.0f, 90.0f),
      mRotation(this, makeFourCharId("f010"), "回転　初期値", 0.0f, 0.0f, 360.0f) {}

// ---- Enemies and treasures ----

EnemyParms::EnemyParms()
    : Parameters("enemyParms"),
      mSize(this, makeFourCharId("f001"), "大きさ", 10.0f, 0.0f, 1000.0f),
      mRange(this, makeFourCharId("f000"), "出現範囲", 0.0f, 0.0f, 1000.0f),
      mCount(this, makeFourCharId("i000"), "出現数", 1, 1, 99) {}

void EnemyParms::read(Stream& stream) {
  // The index byte comes ahead of the entry's own parameters, and the camera block closes the
  // entry.
  mPositionIndex = stream.readByte();
  Parameters::read(stream);
  mCamera.read(stream);
}

EnemyModeParms::EnemyModeParms() : CNode("敵図鑑") {
  for (int i = 0; i < kCount; ++i) {
    const char* name = EnemyInfoFunc::getEnemyName(i);
    // The slot number is the enemy number, so the entries in the file must follow the same order.
    mEnemies[i].setName(name != nullptr ? name : "");
    add(&mEnemies[i]);
  }
}

void EnemyModeParms::read(Stream& stream) {
  const std::int32_t count = stream.readInt();
  // The count comes from the file and may differ from kCount. A shorter list leaves the later
  // enemies at their defaults, and the end-of-stream test stops a count that is larger than the
  // data.
  for (std::int32_t i = 0; i < count && !stream.atEnd(); ++i) {
    if (i < kCount) {
      mEnemies[i].read(stream);
    } else {
      // Entries past the table are read over and dropped.
      EnemyParms spare;
      // Reading is what moves the stream on; without it the treasure section would start in the
      // middle of the enemy entries.
      spare.read(stream);
    }
  }
}

ItemParms::ItemParms()
    : Parameters("enemyParms"),
      mOffsetX(this, makeFourCharId("f000"), "オフセットｘ", 0.0f, -10000.0f, 10000.0f),
      mOffsetY(this, makeFourCharId("f001"), "オフセットｙ", 0.0f, -10000.0f, 10000.0f),
      mOffsetZ(this, makeFourCharId("f002"), "オフセットｚ", 0.0f, -10000.0f, 10000.0f) {}

void ItemParms::read(Stream& stream) {
  mPositionIndex = stream.readByte();
  Parameters::read(stream);
  mCamera.read(stream);
}

ItemModeParms::ItemModeParms(int treasureCount, const char* (*treasureName)(int)) : CNode("お宝図鑑") {
  mCount = treasureCount > 0 ? treasureCount : 0;
  if (mCount > 0) mItems = new ItemParms[mCount];
  // With the count at 0, the loops here, in read and in the destructor have nothing to touch.
  if (mItems == nullptr) mCount = 0;
  for (int j = 0; j < mCount; ++j) {
    const char* name = treasureName != nullptr ? treasureName(j) : nullptr;
    mItems[j].setName(name != nullptr ? name : "");
    mItems[j].mTreasureIndex = j;
    add(&mItems[j]);
  }
}

ItemModeParms::~ItemModeParms() {
  // The entries are linked into this node, so they are unlinked before their array is freed.
  for (int j = 0; j < mCount; ++j) mItems[j].remove();
  delete[] mItems;
}

void ItemModeParms::read(Stream& stream) {
  // Unlike the enemies, treasures have no count in the stream; mCount decides how many are read,
  // so it must match the file.
  for (int j = 0; j < mCount && !stream.atEnd(); ++j) mItems[j].read(stream);
}

// ---- The tree ----

Parms::Parms(int treasureCount, const char* (*treasureName)(int)) : CNode("図鑑設定") {
  mItems = new ItemModeParms(treasureCount, treasureName);
  add(&mColors);
  add(&mPositions);
  add(&mEnemies);
  if (mItems != nullptr) add(mItems);
  // The entries only borrow the list, which is a member of this object and shared by them all.
  for (EnemyParms& e : mEnemies.mEnemies) e.mPositions = &mPositions;
  if (mItems != nullptr) {
    for (int j = 0; j < mItems->mCount; ++j) mItems->mItems[j].mPositions = &mPositions;
  }
}

Parms::~Parms() {
  // The children are taken off their parents here, while every node still exists; member
  // destructors run only after this body.
  for (EnemyParms& e : mEnemies.mEnemies) e.remove();
  mColors.remove();
  mPositions.remove();
  mEnemies.remove();
  if (mItems != nullptr) {
    mItems->remove();
    delete mItems;
  }
}

void Parms::read(Stream& stream) {
  // Sections have no markers to search for, so a reader that takes too much or too little shifts
  // everything after it.
  mColors.read(stream);
  mPositions.read(stream);
  mEnemies.read(stream);
  if (mItems != nullptr) mItems->read(stream);
}

void Parms::load(QKRFileLoader* loader) {
  if (loader == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  void* file = loader->loadByName(0, "setting.ini");
  if (file == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  const std::int32_t size = loader->dataSize(file);
  // A negative size is treated as an empty file.
  RamStream stream(file, size > 0 ? size : 0);
  // Must come before read, since the same read calls are to take the data as text.
  stream.setTextMode();
  read(stream);
}

}  // namespace IllustratedBook
}  // namespace Game
