// The generator's shared context, its draws, and the fixed versus layouts.
#include "Game/Cave/RandMapContext.h"

#include <cstring>

#include "Game/Cave/CaveInfo.h"
#include "Game/GameSystem.h"
#include "Game/MapUnits.h"
#include "Quarto/QKernel/QKRDvdFile.h"
#include "qstl/os/rng.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"

namespace Game {
namespace Cave {

namespace {

// Keeps what the generator shares: a counted random source, the fixed layouts read from text, and
// the context whose constructor prepares the lists that the layout code draws from. The
// constructor settles the mode and any fixed layout first, because the filter on unit records
// depends on both. Usable records then become specs with four rotated nodes apiece, the full list
// is sorted by size, and shuffled copies go into one candidate list per kind. Enemy, gate and item
// infos of the floor are wrapped in nodes last. Since the draws share one source, adding, dropping
// or moving a draw changes whatever is drawn after it.
constexpr const char* kMapUnitFile = "src/plugProjectEskelinU/RandMapUnit";
constexpr const char* kContextFile = "src/plugProjectEskelinU/RandMapContext";
// Room names the layout tells apart when it spreads the rooms.
constexpr int kMaxRoomNames = 128;
// The largest side of a unit in cells.
constexpr int kMaxUnitCells = 64;

DrawSource sDrawSource = nullptr;
void* sDrawContext = nullptr;
std::uint32_t sDrawCount = 0;

}  // namespace

// The count goes up for both sources. A set source is masked to 15 bits, so drawFraction() gets 0
// to 32767 from it whatever it returns.
int draw() {
  ++sDrawCount;
  if (sDrawSource != nullptr) return sDrawSource(sDrawContext) & 0x7FFF;
  return qstl::rng::rand();
}

// With a 15-bit draw the result stays below 1: 32767 gives about 0.99997.
float drawFraction() { return static_cast<float>(draw()) * (1.0f / 32768.0f); }

// Truncates towards zero, so a draw of 24576 with n = 4 gives 0.75 * 4 = 3. With n = 0 the result
// is 0 and a draw is still used up, so callers check the index before using it.
int drawIndex(int n) { return static_cast<int>(drawFraction() * static_cast<float>(n)); }

std::uint32_t drawCount() { return sDrawCount; }
void resetDrawCount() { sDrawCount = 0; }

// A null source goes back to the built-in generator. The context pointer is kept as given and
// handed over at each draw, so it must stay valid while the source is set.
void setDrawSource(DrawSource source, void* context) {
  sDrawSource = source;
  sDrawContext = context;
}

// A null child or one from another list is ignored, which lets callers pass the result of a failed
// search straight in.
void moveToTail(CNode& list, CNode* child) {
  if (child == nullptr || child->getParent() != &list) return;
  child->remove();
  list.add(child);
}

// Counts from zero; a negative index or one past the end gives null.
CNode* childAt(CNode& list, int index) {
  if (index < 0) return nullptr;
  int i = 0;
  for (CNode* n = list.getChild(); n != nullptr; n = n->getNext(), ++i) {
    if (i == index) return n;
  }
  return nullptr;
}

// Fixed layouts.

bool EditMapSet::read(const char* path) {
  std::uint32_t size = 0;
  void* file = QKRDvdRipper::loadToMainRam(path, nullptr, 1, 0, nullptr, 1, 0, nullptr, &size);
  if (file == nullptr) {
    Sys::panic(kMapUnitFile, 85, "edit map none : %s\n", path != nullptr ? path : "");
    return false;
  }
  bool ok = false;
  {
    // The inner block ends the stream before the buffer it reads from is freed below.
    RamStream stream(file, static_cast<int>(size));
    stream.setTextMode();
    ok = read(stream);
  }
  QKRHeap::freeFromAnyHeap(file);
  return ok;
}

// Expects a probability, a layout count, then per layout an entry count and entries of name,
// rotation, x and z. The members are cleared first and the layouts are stored at the very end, so
// a failed read leaves a set with no layouts.
bool EditMapSet::read(Stream& stream) {
  mMapCount = 0;
  mLayouts = nullptr;
  // Any value below -1 means that nobody has chosen yet; the context then lets mProbability
  // decide. select() stores -1 or an index, so it cannot bring this state back.
  mSelected = -128;
  mProbability = stream.readFloat();
  const int count = stream.readInt();
  // Every count takes at least two bytes of text, every entry eight.
  const int remaining = stream.getRemaining();
  // Checked before the allocation, so a broken count cannot ask for a huge array. With 10 bytes
  // left, at most 10 / 2 + 1 = 6 layouts pass; a negative remainder skips that part of the test.
  if (stream.hasFailed() || count < 0 || count > kMaxLayouts || (remaining >= 0 && count > remaining / 2 + 1)) {
    Sys::panic(kContextFile, __LINE__, "edit map: %d layouts is out of range (0 to %d)\n", count, kMaxLayouts);
    return false;
  }
  auto* layouts = count > 0 ? new (QKRHeap::getCurrentHeap(), 4) Layout[count] : nullptr;
  if (count > 0 && layouts == nullptr) return false;
  for (int i = 0; i < count; ++i) {
    const int entries = stream.readInt();
    const int left = stream.getRemaining();
    // The same bound for entries: 40 bytes left admit at most 40 / 8 + 1 = 6.
    if (stream.hasFailed() || entries < 0 || entries > kMaxEntries || (left >= 0 && entries > left / 8 + 1)) {
      Sys::panic(kContextFile, __LINE__, "edit map: layout %d has %d entries, out of range (0 to %d)\n", i,
                 entries, kMaxEntries);
      return false;
    }
    Layout& layout = layouts[i];
    layout.mEntries = entries > 0 ? new (QKRHeap::getCurrentHeap(), 4) Entry[entries] : nullptr;
    if (entries > 0 && layout.mEntries == nullptr) return false;
    for (int k = 0; k < entries; ++k) {
      Entry& entry = layout.mEntries[k];
      entry.mUnitName = stream.readString(nullptr, 0);
      entry.mRotation = stream.readInt();
      entry.mX = stream.readInt();
      entry.mZ = stream.readInt();
      if (stream.hasFailed()) {
        Sys::panic(kContextFile, __LINE__, "edit map: layout %d entry %d is cut short\n", i, k);
        return false;
      }
      layout.mEntryCount = k + 1;
    }
  }
  mLayouts = layouts;
  mMapCount = count;
  return true;
}

// Passing -1 turns the fixed layouts off. Other negative values return -1 but leave the stored
// choice alone, provided there are layouts. An index past the end is clamped: 7 with three layouts
// selects 2.
int EditMapSet::select(int index) {
  if (index == -1 || mMapCount <= 0) {
    mSelected = -1;
  } else if (index < 0) {
    return -1;
  } else {
    mSelected = index < mMapCount - 1 ? index : mMapCount - 1;
  }
  return mSelected;
}

// The context.

bool RandMapContext::isPom(const TekiInfo* teki) {
  if (teki == nullptr) return false;
  // buildKinds() uses this to keep these types in the plain cap list even when their drop mode is
  // set.
  return teki->mTypeId == 82 || (teki->mTypeId >= 3 && teki->mTypeId <= 8);
}

RandMapContext::RandMapContext(MapUnitInterface* units, int unitCount, FloorInfo* floorInfo, bool isLastFloor,
                               EditMapSet* editMap, int mode) {
  mAllUnits.setName("allUnits");
  mPlaced.setName("placed");
  mVisited.setName("visited");
  mFloorInfo = floorInfo;
  mIsLastFloor = isLastFloor;
  mHasExitFountain = floorInfo != nullptr && floorInfo->mParms.mEscapeFountain() == 1;
  // A negative mode means the running game's mode, or 0 without a game system.
  mMode = mode >= 0 ? mode : (gameSystem != nullptr ? static_cast<int>(gameSystem->mMode) : 0);
  mVersus = mMode == 1;

  if (mVersus && editMap != nullptr) {
    // A chosen index takes the layout without a draw, and -1 rules it out. Below -1 a draw
    // decides: a probability of 0.25 wins for draws under 8192. The draw is made in that case
    // alone, so the choice also shifts the later random sequence.
    if (editMap->mSelected >= 0) {
      mEditMap = editMap;
    } else if (editMap->mSelected < -1 && editMap->mProbability > drawFraction()) {
      mEditMap = editMap;
    }
  }
  // buildSpecs() reads mVersus and mEditMap, so both must be settled by now. Sorting comes before
  // buildCandidates(), which copies the nodes in list order and then shuffles by position.
  buildSpecs(units, unitCount);
  orderAllUnits();
  buildCandidates();
  buildKinds();
  mStoryRules = mMode == 0;
}

void RandMapContext::buildSpecs(MapUnitInterface* units, int unitCount) {
  const char* roomNames[kMaxRoomNames];
  int roomNameCount = 0;
  for (int i = 0; units != nullptr && i < unitCount; ++i) {
    MapUnitInterface& record = units[i];
    const int kind = record.mKind;
    BaseGen* spawns = &record.mBaseGen;
    // On a versus floor without a fixed layout, rooms lacking a spawn of type 7 are dropped. A
    // fixed layout keeps them, since its entries may name any unit.
    if (mVersus && mEditMap == nullptr && kind == 1) {
      bool start = false;
      for (CNode* n = spawns->getChild(); n != nullptr && !start; n = n->getNext()) {
        start = static_cast<BaseGen*>(n)->mSpawnType == 7;
      }
      if (!start) continue;
    }
    const char* name = record.mUnitName != nullptr ? record.mUnitName : "";
    if (record.mDoorCount > kMaxUnitDoors) {
      Sys::panic(kContextFile, __LINE__, "unit %s has %d doors, more than %d\n", name, record.mDoorCount,
                 kMaxUnitDoors);
      continue;
    }
    int sx = 0, sz = 0;
    record.getSize(sx, sz);
    // The kind later picks one of three candidate lists, so a value outside 0 to 2 must not get
    // through.
    if (sx < 1 || sz < 1 || sx > kMaxUnitCells || sz > kMaxUnitCells || kind < 0 || kind > 2) {
      Sys::panic(kContextFile, __LINE__, "unit %s of kind %d and %d x %d cells is out of range\n", name, kind, sx,
                 sz);
      continue;
    }
    if (kind == 1) {
      bool known = false;
      for (int k = 0; k < roomNameCount && !known; ++k) known = std::strcmp(roomNames[k], name) == 0;
      if (!known) {
        if (roomNameCount >= kMaxRoomNames) {
          Sys::panic(kContextFile, __LINE__, "room %s is past the %d room names a floor may use\n", name,
                     kMaxRoomNames);
          continue;
        }
        roomNames[roomNameCount++] = name;
      }
    }
    auto* spec = new UnitSpec();
    if (spec == nullptr) return;
    spec->mName = name;
    // The index is that of the input record, so skipped records leave gaps in the numbering.
    spec->mUnitIndex = i;
    spec->mKind = kind;
    spec->mSizeX = sx;
    spec->mSizeZ = sz;
    spec->mSpawns = spawns;
    int j = 0;
    // j runs in step with the spec's door count, so the links land in the adjust list of the door
    // just added.
    for (CNode* d = record.mDoors.getChild(); d != nullptr && j < kMaxUnitDoors; d = d->getNext(), ++j) {
      auto* door = static_cast<Door*>(d);
      spec->addDoor(door->mDirection, door->mOffset);
      for (CNode* l = door->getChild(); l != nullptr; l = l->getNext()) {
        auto* link = static_cast<DoorLink*>(l);
        // The distance is cut to whole tens: 125 becomes 12.
        auto* adjust = new AdjustNode(link->mDoorID, static_cast<int>(link->mDistance / 10.0f),
                                      link->mIsEnemy ? 1 : 0);
        if (adjust != nullptr) spec->mAdjusts[j].add(adjust);
      }
    }
    // Every accepted record yields four nodes, a number that reorderCandidates() counts on when it
    // moves rooms.
    for (int rotation = 0; rotation < 4; ++rotation) {
      auto* turned = new RotatedUnit(spec);
      if (turned == nullptr) return;
      turned->setRotation(rotation);
      turned->applyRotation();
      auto* node = new MapNode(turned);
      if (node != nullptr) mAllUnits.add(node);
    }
  }
}

// Sorts by area, then by door count. A node stays put once nothing smaller follows it: areas 3, 1,
// 2 become 1, 2, 3 after the 3 is moved once.
void RandMapContext::orderAllUnits() {
  auto area = [](MapNode* n) { return n->sizeX() * n->sizeZ(); };
  MapNode* current = mAllUnits.first();
  // One pass; a node moved behind is met again at the tail. The bound only
  // guards against a walk that would not end.
  const int total = mAllUnits.getChildCount();
  long steps = 0;
  const long bound = static_cast<long>(total) * total + 16;
  while (current != nullptr && current->next() != nullptr && steps++ < bound) {
    // Fetched before the move, because a node at the tail has no successor.
    MapNode* successor = current->next();
    bool smallerAfter = false;
    for (MapNode* n = successor; n != nullptr && !smallerAfter; n = n->next()) {
      smallerAfter = area(n) < area(current) || (area(n) == area(current) && n->doorCount() < current->doorCount());
    }
    if (smallerAfter) moveToTail(mAllUnits, current);
    current = successor;
  }
}

void RandMapContext::buildCandidates() {
  for (int kind = 0; kind < 3; ++kind) {
    MapNode& list = mCandidates[kind];
    list.setName("candidates");
    for (MapNode* n = mAllUnits.first(); n != nullptr; n = n->next()) {
      if (n->kind() != kind) continue;
      // A node sits in one list at a time, hence the copy. It shares the rotated unit but has its
      // own position, so trying out a candidate leaves mAllUnits as it was.
      auto* copy = new MapNode(n->mUnit);
      if (copy != nullptr) list.add(copy);
    }
    const int count = list.getChildCount();
    // Shuffles by sending a random node to the tail, once per node in the list. A node may be
    // picked repeatedly.
    for (int i = 0; i < count; ++i) moveToTail(list, childAt(list, drawIndex(count)));
  }
}

void RandMapContext::buildKinds() {
  mTekiKinds.setName("tekiKinds");
  mCapTekiPlain.setName("capTekiPlain");
  mCapTekiDrop.setName("capTekiDrop");
  mGateKinds.setName("gateKinds");
  mItemKinds.setName("itemKinds");
  FloorInfo* floor = mFloorInfo;
  if (floor == nullptr) return;
  for (CNode* n = floor->mTekiList.getChild(); n != nullptr; n = n->getNext()) {
    auto* node = new EnemyNode(static_cast<TekiInfo*>(n), nullptr, 1);
    if (node != nullptr) mTekiKinds.add(node);
  }
  for (CNode* n = floor->mCapList.getChild(); n != nullptr; n = n->getNext()) {
    auto* cap = static_cast<CapInfo*>(n);
    if (cap->mNoTeki != 0) continue;
    TekiInfo* teki = cap->getTekiInfo();
    if (teki == nullptr) continue;
    auto* node = new EnemyNode(teki, nullptr, 1);
    if (node == nullptr) continue;
    if (teki->mDropMode != 0 && !isPom(teki)) {
      mCapTekiDrop.add(node);
    } else {
      mCapTekiPlain.add(node);
    }
  }
  int i = 0;
  for (CNode* n = floor->mGateList.getChild(); n != nullptr; n = n->getNext(), ++i) {
    // For these kind nodes the door field holds the gate's position in the floor's list.
    auto* node = new GateNode(static_cast<GateInfo*>(n), i, 0);
    if (node != nullptr) mGateKinds.add(node);
  }
  for (CNode* n = floor->mItemList.getChild(); n != nullptr; n = n->getNext()) {
    auto* node = new ItemNode(static_cast<ItemInfo*>(n), nullptr, 1);
    if (node != nullptr) mItemKinds.add(node);
  }
}

}  // namespace Cave
}  // namespace Game
