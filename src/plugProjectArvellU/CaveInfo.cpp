// The cave-information file and its records, the object layouts of rooms
// and the map units' spawn points.
#include "Game/Cave/CaveInfo.h"

#include <cstdio>
#include <cstring>

#include "Game/Cave/ObjectLayout.h"
#include "Game/Cave/RandMapNodes.h"
#include "Game/EnemyInfo.h"
#include "Game/Pellet.h"
#include "Quarto/QKernel/QKRDvdFile.h"
#include "Quarto/QUtility/QUTConsole.h"
#include "sysCommonU/CNodeList.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"

namespace Game {
namespace Cave {

namespace {
// Six slots match the count of 6 handed to mAlphaType. Values 4 and 5 have no label, so code that
// prints a label must expect null.
const char* kAlphaNames[] = {"土", "メタル", "コンクリーツ", "タイル", nullptr, nullptr};
const char* kBetaNames[] = {"通常", "ボス", "やすらぎ"};
const char* kHiddenNames[] = {"なし", "あり"};
}  // namespace

// After each key and label come the default, the minimum and the maximum. FloorInfo::read repeats
// most of these ranges in its own table, so a limit changed here has to be changed there too.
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

// The number of floor blocks is not taken from this value: CaveInfo::read reads a separate count
// that follows the parameters in the stream.
CaveInfo::Parms::Parms() : Parameters("CaveInfo"), mFloorMax(this, makeFourCharId("c000"), "階層", 1, 1, 128) {}

namespace {

constexpr const char* kFile = "gameCaveInfo";
// The most entries a list may hold (the caps' own maximum).
constexpr int kMaxListCount = 128;
// Includes the terminator, so a name holds at most 127 characters.
constexpr int kNameCapacity = 128;

// An index equal to the count quietly gives null, so a loop may run one step past the end. With
// three entries, 0 to 2 give a node, 3 gives null, and -1 or 4 panics.
CNode* childAt(CNode& head, int i) {
  const int count = head.getChildCount();
  if (i < 0 || i > count) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return nullptr;
  }
  return i == count ? nullptr : head.getChildAt(i);
}

// A copy of the next token on the current heap.
char* copyToken(Stream& stream) { return stream.readString(nullptr, 0); }

// One row of the limit check in FloorInfo::read; both ends are allowed values.
struct Range {
  const char* key;
  int value;
  int min;
  int max;
};

}  // namespace

// The first token packs up to three things: an optional drop mode after '$', the enemy name, and
// an optional pellet name after '_'. Weight and spawn type follow as two integers. Only a failed
// stream gives false; an enemy or pellet that is not found does not stop the read.
bool TekiInfo::read(Stream& stream) {
  char token[Stream::kTokenCapacity];
  stream.readString(token, sizeof token - 1);
  const char* text = token;
  mDropMode = 0;
  // "$3" gives mode 3 and a bare "$" gives mode 1. The digit 0 is not taken as a mode, so "$0"
  // gives mode 1 and leaves the 0 as the start of the name.
  if (*text == '$') {
    ++text;
    if (*text >= '1' && *text <= '9') {
      mDropMode = static_cast<std::uint8_t>(*text - '0');
      ++text;
    } else {
      mDropMode = 1;
    }
  }
  char enemy[kNameCapacity] = {};
  char pellet[kNameCapacity] = {};
  int length = 0;
  // Enemy names may hold underscores themselves, so an underscore splits the token only when the
  // text before it is a known name. In "A_B_c", if "A" is unknown and "A_B" is known, the first
  // underscore joins the name and "c" becomes the pellet. The zeroed buffers keep both names
  // terminated.
  for (; *text != '\0'; ++text) {
    if (*text == '_') {
      bool named = false;
      for (const EnemyInfo& row : gEnemyInfo) {
        if (row.mName != nullptr && std::strcmp(row.mName, enemy) == 0) {
          named = true;
          break;
        }
      }
      if (named) {
        std::strncpy(pellet, text + 1, kNameCapacity - 1);
        break;
      }
    }
    if (length < kNameCapacity - 1) enemy[length++] = *text;
  }
  mTypeId = EnemyInfoFunc::findIdByName(enemy, EnemyInfoFlag::kCaveList);
  mPelletCode = 0;
  if (pellet[0] != '\0') {
    int list = 0;
    const int index = PelletList::findName(pellet, list);
    // The list number goes in the high byte and the index in the low one: list 2, index 5 gives
    // 517. A name that is not found leaves the code at 0.
    if (index >= 0) mPelletCode = static_cast<std::uint16_t>(list * 256 + index);
  }
  mWeight = stream.readInt();
  mSpawnType = stream.readInt();
  // This name comes from EnemyInfoFunc and not from copyToken, so no destructor here frees it,
  // unlike the names of items and gates.
  setName(mTypeId >= 0 ? EnemyInfoFunc::getEnemyName(mTypeId, EnemyInfoFlag::kCaveList) : nullptr);
  return !stream.hasFailed();
}

// The record owns its name, the heap copy that FloorInfo::read made with copyToken. Setting a
// literal or a shared string as the name would hand that to the heap here.
ItemInfo::~ItemInfo() { QKRHeap::freeFromAnyHeap(const_cast<char*>(getName())); }
GateInfo::~GateInfo() { QKRHeap::freeFromAnyHeap(const_cast<char*>(getName())); }

// read() appends a record before it fills it, so this also clears up a floor whose read stopped
// halfway.
FloorInfo::~FloorInfo() {
  CNodeList::deleteChildren(mTekiList);
  CNodeList::deleteChildren(mItemList);
  CNodeList::deleteChildren(mGateList);
  CNodeList::deleteChildren(mCapList);
}

// The stream order is fixed: parameters, then the teki, item and gate lists, then the caps for
// newer versions. After false the floor may be half filled; CaveInfo::load then deletes the whole
// cave.
bool FloorInfo::read(Stream& stream, int block) {
  mParms.read(stream);
  if (stream.hasFailed()) return false;
  // The last floor is measured against the first: a block from 3 to 2 is refused because 2 is
  // outside 3..127. Rows are tested in order, so a negative first floor is reported as f000 before
  // the f001 row is reached.
  const Range ranges[] = {
      {"f000", mParms.mFloorMin(), 0, 127},
      {"f001", mParms.mFloorMax(), mParms.mFloorMin() < 0 ? 0 : mParms.mFloorMin(), 127},
      {"f002", mParms.mTekiMax(), 0, 128},
      {"f003", mParms.mItemMax(), 0, 128},
      {"f004", mParms.mGateMax(), 0, 32},
      {"f014", mParms.mCapMax(), 0, 128},
      {"f005", mParms.mRoomNum(), 1, 15},
      {"f011", mParms.mAlphaType.mValue, 0, mParms.mAlphaType.mCount - 1},
      {"f012", mParms.mBetaType.mValue, 0, mParms.mBetaType.mCount - 1},
      {"f013", mParms.mHiddenFloor.mValue, 0, mParms.mHiddenFloor.mCount - 1},
  };
  for (const Range& range : ranges) {
    if (range.value < range.min || range.value > range.max) {
      QUTReport("caveinfo: floor block %d (floors %d-%d): %s = %d is outside %d..%d\n", block, mParms.mFloorMin(),
                mParms.mFloorMax(), range.key, range.value, range.min, range.max);
      return false;
    }
  }
  // A list count, then its entries; false for a count or weight out of
  // range.
  auto count = [&](const char* key) {
    // A result of -1 covers both a failed stream and a count out of range, so the callers need
    // only test for a negative number.
    const int n = stream.readInt();
    if (stream.hasFailed()) return -1;
    if (n < 0 || n > kMaxListCount) {
      QUTReport("caveinfo: floor block %d (floors %d-%d): %s count %d is outside 0..%d\n", block,
                mParms.mFloorMin(), mParms.mFloorMax(), key, n, kMaxListCount);
      return -1;
    }
    return n;
  };
  // Zero is a valid weight, for an entry that adds nothing to the sums. The name is null for an
  // enemy that was not found, hence the "?".
  auto weightOk = [&](const char* key, const char* name, int weight) {
    if (weight >= 0) return true;
    QUTReport("caveinfo: floor block %d (floors %d-%d): %s %s has weight %d\n", block, mParms.mFloorMin(),
              mParms.mFloorMax(), key, name != nullptr ? name : "?", weight);
    return false;
  };

  const int tekis = count("teki");
  if (tekis < 0) return false;
  for (int i = 0; i < tekis; ++i) {
    auto* teki = new TekiInfo();
    if (teki == nullptr) return false;
    CNodeList::append(mTekiList, teki);
    if (!teki->read(stream) || !weightOk("teki", teki->getName(), teki->mWeight)) return false;
  }

  const int items = count("item");
  if (items < 0) return false;
  for (int i = 0; i < items; ++i) {
    auto* item = new ItemInfo();
    if (item == nullptr) return false;
    CNodeList::append(mItemList, item);
    item->setName(copyToken(stream));
    if (stream.hasFailed()) return false;
    int list = 0;
    // An item that no pellet list knows stops the whole load, while an unknown pellet carried by
    // an enemy only leaves its code at 0.
    const int index = PelletList::findByPrefix(item->getName(), list);
    if (index < 0) {
      Sys::panic(kFile, __LINE__, "変なペレットネームです!\n");
      return false;
    }
    item->mPelletCode = list * 256 + index;
    item->mWeight = stream.readInt();
    if (stream.hasFailed() || !weightOk("item", item->getName(), item->mWeight)) return false;
  }

  const int gates = count("gate");
  if (gates < 0) return false;
  for (int i = 0; i < gates; ++i) {
    auto* gate = new GateInfo();
    if (gate == nullptr) return false;
    CNodeList::append(mGateList, gate);
    gate->setName(copyToken(stream));
    if (stream.hasFailed()) return false;
    // Names that begin with "gate" get kind 0 whatever follows; other names are kept with kind -1
    // and do not fail the read.
    gate->mKind = std::strncmp(gate->getName(), "gate", 4) == 0 ? 0 : -1;
    gate->mLife = stream.readFloat();
    gate->mWeight = stream.readInt();
    if (stream.hasFailed() || !weightOk("gate", gate->getName(), gate->mWeight)) return false;
  }

  // Version 0 data has no cap list. Reading a count there would swallow the start of the next
  // floor block.
  if (mParms.mVersion() > 0) {
    const int caps = count("cap");
    if (caps < 0) return false;
    for (int i = 0; i < caps; ++i) {
      auto* cap = new CapInfo();
      if (cap == nullptr) return false;
      CNodeList::append(mCapList, cap);
      cap->mNoTeki = static_cast<std::uint8_t>(stream.readInt());
      if (stream.hasFailed()) return false;
      // The flag decides what the stream holds next: after 0 comes a full teki entry, after
      // another value the next cap follows at once.
      if (cap->mNoTeki == 0 &&
          (!cap->mTekiInfo.read(stream) || !weightOk("cap", cap->mTekiInfo.getName(), cap->mTekiInfo.mWeight))) {
        return false;
      }
    }
  }
  return true;
}

// Floor -1 asks about the block as a whole. For a block of floors 2 to 4 with the fountain on, 4
// and -1 give true and 3 gives false.
bool FloorInfo::hasEscapeFountain(int floor) const {
  if (mParms.mEscapeFountain() != 1) return false;
  return floor == -1 || floor == mParms.mFloorMax();
}

TekiInfo* FloorInfo::getTekiInfo(int i) { return static_cast<TekiInfo*>(childAt(mTekiList, i)); }
ItemInfo* FloorInfo::getItemInfo(int i) { return static_cast<ItemInfo*>(childAt(mItemList, i)); }
GateInfo* FloorInfo::getGateInfo(int i) { return static_cast<GateInfo*>(childAt(mGateList, i)); }
CapInfo* FloorInfo::getCapInfo(int i) { return static_cast<CapInfo*>(childAt(mCapList, i)); }

// An empty list, or one with only zero weights, gives 0. The sum is counted afresh on each call,
// so one kept from before zeroPelletPlantWeights() is out of date.
int FloorInfo::getTekiWeightSum() {
  int sum = 0;
  for (CNode* n = mTekiList.getChild(); n != nullptr; n = n->getNext()) sum += static_cast<TekiInfo*>(n)->mWeight;
  return sum;
}

int FloorInfo::getItemWeightSum() {
  int sum = 0;
  for (CNode* n = mItemList.getChild(); n != nullptr; n = n->getNext()) sum += static_cast<ItemInfo*>(n)->mWeight;
  return sum;
}

int FloorInfo::getGateWeightSum() {
  int sum = 0;
  for (CNode* n = mGateList.getChild(); n != nullptr; n = n->getNext()) sum += static_cast<GateInfo*>(n)->mWeight;
  return sum;
}

CaveInfo::~CaveInfo() {
  CNode* node = mFloors.getChild();
  while (node != nullptr) {
    CNode* next = node->getNext();
    delete static_cast<FloorInfo*>(node);
    node = next;
  }
}

// The caller owns the result and deletes it. Null means the file could not be loaded or its
// contents were refused.
CaveInfo* CaveInfo::load(const char* path) {
  char name[512];
  std::snprintf(name, sizeof name, "%s", path);
  std::uint32_t size = 0;
  void* file = QKRDvdRipper::loadToMainRam(name, nullptr, 1, 0, nullptr, 1, 0, nullptr, &size);
  if (file == nullptr) {
    Sys::panic(kFile, __LINE__, "%s not found !\n", name);
    return nullptr;
  }
  auto* info = new CaveInfo();
  bool ok = info != nullptr;
  if (ok) {
    // The stream lives in this inner block so that it is gone before the file buffer is freed.
    // Item and gate names are copies and outlive the buffer.
    RamStream stream(file, static_cast<int>(size));
    stream.setTextMode();
    ok = info->read(stream);
  }
  QKRHeap::freeFromAnyHeap(file);
  if (!ok) {
    delete info;
    return nullptr;
  }
  return info;
}

bool CaveInfo::read(Stream& stream) {
  mParms.read(stream);
  const int blocks = stream.readInt();
  if (stream.hasFailed()) return false;
  // A count of 0 is accepted and gives a cave in which getFloorInfo() finds nothing.
  if (blocks < 0 || blocks > 128) {
    QUTReport("caveinfo: floor block count %d is outside 0..128\n", blocks);
    return false;
  }
  for (int i = 0; i < blocks; ++i) {
    auto* floor = new FloorInfo();
    if (floor == nullptr) return false;
    CNodeList::append(mFloors, floor);
    if (!floor->read(stream, i)) return false;
  }
  return !stream.hasFailed();
}

// Blocks may overlap and the first match in file order wins: with blocks 0-2 and 2-5, floor 2
// gives the first. A floor outside all blocks gives null.
FloorInfo* CaveInfo::getFloorInfo(int floor) {
  for (CNode* n = mFloors.getChild(); n != nullptr; n = n->getNext()) {
    auto* info = static_cast<FloorInfo*>(n);
    if (info->mParms.mFloorMin() <= floor && floor <= info->mParms.mFloorMax()) return info;
  }
  return nullptr;
}

// The entries stay in their lists, so counts and indices do not change. Teki entries inside caps
// keep their weights.
void CaveInfo::zeroPelletPlantWeights() {
  for (CNode* n = mFloors.getChild(); n != nullptr; n = n->getNext()) {
    auto* floor = static_cast<FloorInfo*>(n);
    for (CNode* t = floor->mTekiList.getChild(); t != nullptr; t = t->getNext()) {
      auto* teki = static_cast<TekiInfo*>(t);
      if (teki->mTypeId == 0) teki->mWeight = 0;
    }
  }
}

ObjectLayout::ObjectLayout() {
  for (int k = 0; k < kObjectTypeCount; ++k) mHeads[k] = &mNodes[k];
}

// Borrows the map node's lists, so the node must outlive this layout. Types without a list here
// keep a null head and count as empty.
ObjectLayout::ObjectLayout(MapNode* node) {
  for (CNode*& head : mHeads) head = nullptr;
  if (node == nullptr) return;
  mHeads[kEnemy] = node->mEnemies;
  mHeads[kPellet] = node->mItems;
  mHeads[kGate] = node->mGates;
}

// Walks the layout's own nodes and not mHeads, because lists borrowed from a map node or given to
// setList() belong to someone else.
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
  if (type < 0 || type >= kObjectTypeCount || mHeads[type] == nullptr) return 0;
  return mHeads[type]->getChildCount();
}

// Walks from the front on each call, so reading a long list by index costs quadratic time. Past
// the end it gives null without a panic.
ObjectLayoutNode* ObjectLayout::getNode(int type, int index) {
  if (type < 0 || type >= kObjectTypeCount || index < 0 || mHeads[type] == nullptr) return nullptr;
  int i = 0;
  for (CNode* n = mHeads[type]->getChild(); n != nullptr; n = n->getNext(), ++i) {
    if (i == index) return static_cast<ObjectLayoutNode*>(n);
  }
  return nullptr;
}

// The layout takes ownership of the node and puts it in its own list, even where the head for that
// type points elsewhere. With a bad type the node stays with the caller.
void ObjectLayout::add(int type, ObjectLayoutNode* node) {
  if (type >= 0 && type < kObjectTypeCount && node != nullptr) mNodes[type].add(node);
}

// Expects the parent whose children are the entries, not the first entry. The list is not owned,
// and null makes the type empty.
void ObjectLayout::setList(int type, ObjectLayoutNode* head) {
  if (type >= 0 && type < kObjectTypeCount) mHeads[type] = head;
}

// Deleting a child runs this destructor again, so a whole tree goes down. The next link is read
// first because the delete takes it away.
BaseGen::~BaseGen() {
  CNode* node = getChild();
  while (node != nullptr) {
    CNode* next = node->getNext();
    delete static_cast<BaseGen*>(node);
    node = next;
  }
}

// This node serves as the list head and the points become its children. If the stream fails
// partway, the points read so far stay.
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
      // The point is not linked yet, so nobody else would delete it.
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
