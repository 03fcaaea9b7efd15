// File: tests/support/cave_units.h
//
// Cave unit records and floor information built in code, as the room map
// hands them to the cave generator. `synthetic` is the small set every
// generator test uses: "room_a" (2x2, four doors, spawns of types 7, 4, 2,
// 0, 1, 8 and 6), "room_b" (2x3, two doors), "item_cap" and "cap_end" (1x1
// caps), "way_i" (1x1 straight), "way_l" (1x1 corner), "way_ii" (1x2
// straight) and "way_t" (1x1 three-way). `large` is 40 units with 8 rooms.
// Everything is made on the current kit heap and dies with it. Header
// only: the game tests, fuzz targets and the benchmark compile it in.
#pragma once

#include <cstdio>
#include <cstring>
#include <vector>

#include "Game/Cave/CaveInfo.h"
#include "Game/MapUnits.h"
#include "Quarto/QKernel/QKRHeap.h"

namespace cave_units {

// One link from a door to another door of the same unit. `door` is that door's position in the
// unit's doors list, and a nonzero `teki` marks a link that enemies may pass.
struct LinkDef {
  float distance;
  int door;
  int teki;
};

// A door keeps no index of its own: build numbers the doors by their position in the list.
// Reordering a unit's doors therefore redirects the links that name them.
struct DoorDef {
  int direction;
  int offset;
  std::vector<LinkDef> links;
};

struct SpawnDef {
  int type;
  float x, y, z;
  float angle;
  float radius;
  int min, max;
};

// build narrows the sizes and the kind to 16 bits. In the sets below kind is 0 for caps, 1 for
// rooms and 2 for ways.
struct UnitDef {
  const char* name;
  int sizeX, sizeZ;
  int kind;
  std::vector<DoorDef> doors;
  std::vector<SpawnDef> spawns;
};

// floor narrows dropMode to 8 bits and carried to 16, so larger values would be cut.
struct TekiDef {
  int type;
  int weight;
  int spawnType;
  int dropMode;
  int carried;
};
struct ItemDef {
  int code;
  int weight;
};
struct GateDef {
  int kind;
  float life;
  int weight;
};
struct CapDef {
  bool noTeki;
  TekiDef teki;
};
// The counts go into the floor's parameters as they are and are independent of the list lengths:
// syntheticFloor sets 10 enemies beside a list of six entries.
struct FloorDef {
  int enemies = 0, items = 0, gates = 0, rooms = 2, caps = 0, fountain = 0;
  float routeRatio = 0.0f;
  std::vector<TekiDef> teki;
  std::vector<ItemDef> itemList;
  std::vector<GateDef> gateList;
  std::vector<CapDef> capList;
};


namespace detail {

inline char* copyName(const char* name) {
  const std::size_t n = std::strlen(name);
  // The extra byte holds the terminator. If the allocation fails, the null is returned and becomes
  // the record's name.
  auto* out = static_cast<char*>(QKRHeap::alloc(static_cast<std::uint32_t>(n + 1), 4, nullptr));
  if (out != nullptr) std::memcpy(out, name, n + 1);
  return out;
}

// Names made for the large set live as long as the program.
inline const char* keep(const char* text) {
  // When the outer vector grows it moves the inner ones, and a moved vector keeps its buffer, so
  // pointers handed out earlier stay valid. Short std::string values would not give that, as their
  // text can lie inside the object.
  static std::vector<std::vector<char>> names;
  names.emplace_back(text, text + std::strlen(text) + 1);
  return names.back().data();
}

}  // namespace detail

// A door with links to every other door of a unit of n doors, distance
// base + 10 x the other door's index; the link to door 0 passes enemies.
inline DoorDef door(int direction, int offset, int doors, int self, float base = 100.0f) {
  // Door 1 of 4 with the default base gets links to doors 0, 2 and 3 at 100, 120 and 130, the
  // first one open to enemies. The distance depends on the target alone, so the two ways between a
  // pair differ: 0 to 1 is 110, 1 to 0 is 100.
  DoorDef d{direction, offset, {}};
  for (int k = 0; k < doors; ++k) {
    if (k != self) d.links.push_back({base + 10.0f * static_cast<float>(k), k, k == 0 ? 1 : 0});
  }
  return d;
}

// The records of a unit list (one entry per definition).
inline Game::MapUnitInterface* build(const std::vector<UnitDef>& defs) {
  // The units form one array in the order of defs. The pointer carries no length, so the caller
  // has to keep defs.size().
  auto* units = new Game::MapUnitInterface[defs.size()];
  for (std::size_t i = 0; i < defs.size(); ++i) {
    const UnitDef& def = defs[i];
    Game::MapUnitInterface& unit = units[i];
    // The name is copied, so the definition's string need not outlive this call. The MapUnit below
    // shares the same copy.
    unit.mUnitName = detail::copyName(def.name);
    unit.mMapUnit = new Game::MapUnit();
    unit.mMapUnit->mName = unit.mUnitName;
    unit.mMapUnit->mSizeX = static_cast<std::int16_t>(def.sizeX);
    unit.mMapUnit->mSizeZ = static_cast<std::int16_t>(def.sizeZ);
    unit.mKind = static_cast<std::int16_t>(def.kind);
    // Indices restart at 0 for each unit, which is what LinkDef::door counts on.
    int index = 0;
    for (const DoorDef& d : def.doors) {
      auto* door = new Game::Door();
      door->mIndex = index++;
      door->mDirection = d.direction;
      door->mOffset = d.offset;
      // The record holds a link count beside the list itself. Both come from d.links and have to
      // agree.
      door->mLinkCount = static_cast<int>(d.links.size());
      for (const LinkDef& l : d.links) {
        auto* link = new Game::DoorLink();
        link->mDistance = l.distance;
        link->mDoorID = l.door;
        link->mIsEnemy = l.teki != 0;
        door->add(link);
      }
      unit.mDoors.add(door);
      ++unit.mDoorCount;
    }
    for (const SpawnDef& s : def.spawns) {
      auto* spawn = new Game::Cave::BaseGen();
      spawn->mSpawnType = s.type;
      spawn->mPosition = Vector3f(s.x, s.y, s.z);
      spawn->mDirection = s.angle;
      spawn->mRadius = s.radius;
      spawn->mMinimum = s.min;
      spawn->mMaximum = s.max;
      unit.mBaseGen.add(spawn);
    }
  }
  return units;
}

// The units come in a fixed order, so a test may address them by index: 0 and 1 are the rooms, 2
// and 3 the caps, 4 to 7 the ways. Each spawn row reads type, x, y, z, angle, radius, min, max.
inline std::vector<UnitDef> synthetic() {
  std::vector<UnitDef> set;
  set.push_back({"room_a", 2, 2, 1,
                 {door(0, 0, 4, 0), door(1, 1, 4, 1), door(2, 1, 4, 2), door(3, 0, 4, 3)},
                 {{7, -40.0f, 0.0f, -40.0f, 0.0f, 0.0f, 1, 1},
                  {4, 70.0f, 0.0f, 70.0f, 45.0f, 0.0f, 1, 1},
                  {2, 0.0f, 5.0f, 60.0f, 90.0f, 0.0f, 1, 1},
                  {0, 50.0f, 0.0f, -50.0f, 0.0f, 40.0f, 2, 4},
                  {1, -60.0f, 0.0f, 50.0f, 180.0f, 0.0f, 1, 1},
                  {8, 60.0f, 0.0f, 0.0f, 270.0f, 0.0f, 1, 1},
                  {6, -20.0f, 0.0f, 20.0f, 30.0f, 0.0f, 1, 1}}});
  set.push_back({"room_b", 2, 3, 1,
                 {door(0, 1, 2, 0, 250.0f), door(2, 0, 2, 1, 250.0f)},
                 {{7, 0.0f, 0.0f, 0.0f, 90.0f, 0.0f, 1, 1},
                  {4, 0.0f, 0.0f, 160.0f, 0.0f, 0.0f, 1, 1},
                  {2, 30.0f, 0.0f, -80.0f, 0.0f, 0.0f, 1, 1},
                  {0, -40.0f, 0.0f, 60.0f, 0.0f, 30.0f, 1, 3},
                  {1, 40.0f, 0.0f, 60.0f, 0.0f, 0.0f, 1, 1}}});
  // A cap has a single door, so there is no other door to link to and its list stays empty.
  set.push_back({"item_cap", 1, 1, 0, {{0, 0, {}}}, {}});
  set.push_back({"cap_end", 1, 1, 0, {{0, 0, {}}}, {}});
  // Doors in directions 0 and 2 make a straight and 0 and 1 a corner. With base 35 the link from
  // door 0 to door 1 is 45 long and the one back 35.
  set.push_back({"way_i", 1, 1, 2, {door(0, 0, 2, 0, 35.0f), door(2, 0, 2, 1, 35.0f)}, {}});
  set.push_back({"way_l", 1, 1, 2, {door(0, 0, 2, 0, 50.0f), door(1, 0, 2, 1, 50.0f)}, {}});
  set.push_back({"way_ii", 1, 2, 2, {door(0, 0, 2, 0, 340.0f), door(2, 0, 2, 1, 340.0f)}, {}});
  set.push_back({"way_t", 1, 1, 2, {door(0, 0, 3, 0, 60.0f), door(1, 0, 3, 1, 60.0f), door(3, 0, 3, 2, 60.0f)}, {}});
  return set;
}

// Eight rooms, eight caps and 24 ways, derived from the loop counters alone, so each call gives
// the same set.
inline std::vector<UnitDef> large() {
  std::vector<UnitDef> set;
  char name[32];
  for (int r = 0; r < 8; ++r) {
    // The buffer is reused on each pass while UnitDef stores only a pointer, hence the lasting
    // copy made by detail::keep.
    std::snprintf(name, sizeof name, "room_%02d", r);
    // The width alternates between 2 and 3; the depth is 2 for rooms 0 to 3 and 3 for rooms 4 to
    // 7.
    const int sx = 2 + (r % 2), sz = 2 + (r / 4);
    UnitDef room{detail::keep(name), sx, sz, 1, {}, {}};
    const int doors = 2 + (r % 3);
    const int dirs[4] = {0, 1, 2, 3};
    for (int d = 0; d < doors; ++d) {
      // The room number rotates the first direction. With at most four doors no direction repeats
      // within a room.
      const int dir = dirs[(d + r) % 4];
      // The modulus keeps the offset within the side the door is on. Room 5 is 3x3 with four
      // doors: directions 1, 2, 3, 0 at offsets 0, 1, 2, 0.
      room.doors.push_back(door(dir, (dir == 0 || dir == 2) ? d % sx : d % sz, doors, d, 120.0f));
    }
    room.spawns = {{7, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1, 1},
                   {4, 120.0f, 0.0f, 110.0f, 0.0f, 0.0f, 1, 1},
                   {2, -70.0f, 0.0f, 60.0f, 0.0f, 0.0f, 1, 1},
                   {2, 60.0f, 0.0f, -70.0f, 0.0f, 0.0f, 1, 1},
                   {0, -90.0f, 0.0f, -90.0f, 0.0f, 45.0f, 2, 5},
                   {1, 90.0f, 0.0f, -20.0f, 0.0f, 0.0f, 1, 1},
                   {8, -20.0f, 0.0f, 100.0f, 0.0f, 0.0f, 1, 1},
                   {6, 30.0f, 0.0f, 30.0f, 0.0f, 0.0f, 1, 1}};
    set.push_back(room);
  }
  for (int c = 0; c < 8; ++c) {
    // The numbers run on across both names: item_00 to item_03, then cap_04 to cap_07.
    std::snprintf(name, sizeof name, c < 4 ? "item_%02d" : "cap_%02d", c);
    set.push_back({detail::keep(name), 1, 1, 0, {{0, 0, {}}}, {}});
  }
  for (int k = 0; k < 24; ++k) {
    std::snprintf(name, sizeof name, "way_%02d", k);
    // Six shapes over 24 ways give four of each. The four-door crossing in case 4 is the one way
    // shape that has a spawn.
    switch (k % 6) {
      case 0: set.push_back({detail::keep(name), 1, 1, 2, {door(0, 0, 2, 0, 35.0f), door(2, 0, 2, 1, 35.0f)}, {}}); break;
      case 1: set.push_back({detail::keep(name), 1, 1, 2, {door(0, 0, 2, 0, 50.0f), door(1, 0, 2, 1, 50.0f)}, {}}); break;
      case 2: set.push_back({detail::keep(name), 1, 2, 2, {door(0, 0, 2, 0, 340.0f), door(2, 0, 2, 1, 340.0f)}, {}}); break;
      case 3:
        set.push_back({detail::keep(name), 1, 1, 2, {door(0, 0, 3, 0, 60.0f), door(1, 0, 3, 1, 60.0f), door(3, 0, 3, 2, 60.0f)}, {}});
        break;
      case 4:
        set.push_back({detail::keep(name), 1, 1, 2,
                       {door(0, 0, 4, 0, 70.0f), door(1, 0, 4, 1, 70.0f), door(2, 0, 4, 2, 70.0f), door(3, 0, 4, 3, 70.0f)},
                       {{6, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1, 1}}});
        break;
      default: set.push_back({detail::keep(name), 2, 1, 2, {door(1, 0, 2, 0, 340.0f), door(3, 0, 2, 1, 340.0f)}, {}}); break;
    }
  }
  return set;
}

inline Game::Cave::FloorInfo* floor(const FloorDef& def) {
  auto* info = new Game::Cave::FloorInfo();
  info->mParms.mTekiMax.mValue = def.enemies;
  info->mParms.mItemMax.mValue = def.items;
  info->mParms.mGateMax.mValue = def.gates;
  info->mParms.mRoomNum.mValue = def.rooms;
  info->mParms.mCapMax.mValue = def.caps;
  info->mParms.mEscapeFountain.mValue = def.fountain;
  info->mParms.mRouteRatio.mValue = def.routeRatio;
  // Shared by the enemy list and the caps, whose records embed the same TekiInfo.
  auto fill = [](Game::Cave::TekiInfo& t, const TekiDef& d) {
    t.mTypeId = d.type;
    t.mWeight = d.weight;
    t.mSpawnType = d.spawnType;
    t.mDropMode = static_cast<std::uint8_t>(d.dropMode);
    t.mPelletCode = static_cast<std::uint16_t>(d.carried);
  };
  for (const TekiDef& d : def.teki) {
    auto* t = new Game::Cave::TekiInfo();
    fill(*t, d);
    info->mTekiList.add(t);
  }
  for (const ItemDef& d : def.itemList) {
    auto* t = new Game::Cave::ItemInfo();
    t->mPelletCode = d.code;
    t->mWeight = d.weight;
    info->mItemList.add(t);
  }
  for (const GateDef& d : def.gateList) {
    auto* t = new Game::Cave::GateInfo();
    t->mKind = d.kind;
    t->mLife = d.life;
    t->mWeight = d.weight;
    info->mGateList.add(t);
  }
  for (const CapDef& d : def.capList) {
    auto* c = new Game::Cave::CapInfo();
    c->mNoTeki = d.noTeki ? 1 : 0;
    // The enemy is filled in even when noTeki is set, so a cap without one carries whatever its
    // definition holds, zeros in syntheticFloor.
    fill(c->mTekiInfo, d.teki);
    info->mCapList.add(c);
  }
  return info;
}

// A floor of the synthetic set with every kind of list.
inline FloorDef syntheticFloor() {
  FloorDef f;
  f.enemies = 10;
  f.items = 3;
  f.gates = 2;
  f.rooms = 3;
  f.caps = 50;
  f.fountain = 1;
  f.routeRatio = 0.3f;
  // Each row reads type, weight, spawn type, drop mode, carried code; the second enemy is the one
  // that carries something, 0x301.
  f.teki = {{2, 32, 0, 0, 0}, {14, 5, 1, 0, 0x301}, {27, 12, 5, 0, 0}, {41, 3, 8, 0, 0}, {13, 1, 6, 0, 0}, {0, 30, 0, 0, 0}};
  f.itemList = {{0x300, 12}, {0x302, 3}};
  f.gateList = {{0, 10.0f, 5}, {-1, 300.0f, 2}};
  f.capList = {{false, {4, 10, 0, 1, 0}}, {false, {34, 3, 1, 2, 0}}, {true, {0, 0, 0, 0, 0}}};
  return f;
}

}  // namespace cave_units
