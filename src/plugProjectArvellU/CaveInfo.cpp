// Cave and floor information as the map builder reads it, the object
// layouts of rooms and the map units' spawn points.
#include "Game/Cave/CaveInfo.h"

#include "Game/Cave/ObjectLayout.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"

namespace Game {
namespace Cave {

namespace {
const char* kAlphaNames[] = {"土", "メタル", "コンクリーツ", "タイル", nullptr, nullptr};
const char* kBetaNames[] = {"通常", "ボス", "やすらぎ"};
const char* kHiddenNames[] = {"なし", "あり"};
}  // namespace

FloorInfo::Parms::Parms()
    : Parameters("FloorInfo"),
      mFloorMin(this, makeFourCharId("f000"), "階はじめ", 0, 0, 127),
      mFloorMax(this, makeFourCharId("f001"), "階おわり", 1, 0, 127),
      mTekiMax(this, makeFourCharId("f002"), "敵最大数", 0, 0, 128),
      mItemMax(this, makeFourCharId("f003"), "アイテム最大数", 0, 0, 128),
      mGateMax(this, makeFourCharId("f004"), "ゲート最大数", 0, 0, 32),
      mCapMax(this, makeFourCharId("f014"), "キャップ最大数", 0, 0, 128),
      mRoomNum(this, makeFourCharId("f005"), "ルーム数", 4, 1, 15),
      mRouteRatio(this, makeFourCharId("f006"), "ルートの割合", 0.0f, 0.0f, 1.0f),
      mEscapeFountain(this, makeFourCharId("f007"), "帰還噴水(1=あり)", 0, 0, 1),
      mUnitFile(this, "units.txt", 64, makeFourCharId("f008"), "使用ユニット"),
      mLightFile(this, "light.ini", 64, makeFourCharId("f009"), "使用ライト"),
      mVrBox(this, "test", 64, makeFourCharId("f00A"), "VRBOX"),
      mHideStairs(this, makeFourCharId("f010"), "階段を壊す岩で隠す(0=オフ 1=オン)", 0, 0, 1),
      mAlphaType(this, kAlphaNames, makeFourCharId("f011"), 0, 6, "α属性"),
      mBetaType(this, kBetaNames, makeFourCharId("f012"), 0, 3, "β属性"),
      mHiddenFloor(this, kHiddenNames, makeFourCharId("f013"), 0, 2, "隠し床"),
      mVersion(this, makeFourCharId("f015"), "Version", 0, 0, 10000),
      mBlackManTimer(this, makeFourCharId("f016"), "BlackManTimer", 0.0f, 0.0f, 10000.0f),
      mSinkingWalls(this, makeFourCharId("f017"), "沈む壁", 0, 0, 1) {}

CaveInfo::Parms::Parms() : Parameters("CaveInfo"), mFloorMax(this, makeFourCharId("c000"), "階層", 1, 1, 128) {}

CaveInfo::~CaveInfo() {
  CNode* node = mFloors.getChild();
  while (node != nullptr) {
    CNode* next = node->getNext();
    delete static_cast<FloorInfo*>(node);
    node = next;
  }
}

FloorInfo* CaveInfo::getFloorInfo(int floor) {
  for (CNode* n = mFloors.getChild(); n != nullptr; n = n->getNext()) {
    auto* info = static_cast<FloorInfo*>(n);
    if (info->mParms.mFloorMin() <= floor && floor <= info->mParms.mFloorMax()) return info;
  }
  return nullptr;
}

ObjectLayout::~ObjectLayout() {
  for (CNode& head : mNodes) {
    CNode* node = head.getChild();
    while (node != nullptr) {
      CNode* next = node->getNext();
      delete static_cast<ObjectLayoutNode*>(node);
      node = next;
    }
  }
}

int ObjectLayout::getCount(int type) {
  return type >= 0 && type < kObjectTypeCount ? mNodes[type].getChildCount() : 0;
}

ObjectLayoutNode* ObjectLayout::getNode(int type, int index) {
  if (type < 0 || type >= kObjectTypeCount || index < 0) return nullptr;
  int i = 0;
  for (CNode* n = mNodes[type].getChild(); n != nullptr; n = n->getNext(), ++i) {
    if (i == index) return static_cast<ObjectLayoutNode*>(n);
  }
  return nullptr;
}

void ObjectLayout::add(int type, ObjectLayoutNode* node) {
  if (type >= 0 && type < kObjectTypeCount && node != nullptr) mNodes[type].add(node);
}

BaseGen::~BaseGen() {
  CNode* node = getChild();
  while (node != nullptr) {
    CNode* next = node->getNext();
    delete static_cast<BaseGen*>(node);
    node = next;
  }
}

void BaseGen::read(Stream& stream) {
  const int count = stream.readInt();
  const int remaining = stream.getRemaining();
  // Nine numbers of at least two bytes each a point.
  if (count < 0 || (remaining >= 0 && count > remaining / 18 + 1)) {
    Sys::panic("gameCaveInfo", __LINE__, "spawn list of %d points does not fit the %d bytes left\n", count,
               remaining);
    return;
  }
  CNode* last = nullptr;
  for (int i = 0; i < count; ++i) {
    auto* point = new BaseGen();
    if (point == nullptr) return;
    point->mSpawnType = stream.readInt();
    stream.readVector3(point->mPosition);
    point->mDirection = stream.readFloat();
    point->mRadius = stream.readFloat();
    point->mMinimum = stream.readInt();
    point->mMaximum = stream.readInt();
    if (stream.hasFailed()) {
      delete point;
      return;
    }
    // Appended after the last: a long list stays linear.
    if (last == nullptr) {
      add(point);
    } else {
      last->mNext = point;
      point->mPrev = last;
      point->mParent = this;
    }
    last = point;
  }
}

}  // namespace Cave
}  // namespace Game
