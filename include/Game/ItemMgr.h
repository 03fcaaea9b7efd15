// File: Game/ItemMgr.h
//
// The section's item manager: the list of the item-family managers it
// drives through their object-manager face (animation, entry, view,
// simulation, drawing), and the set-up that builds the sixteen families
// of a map in their fixed order, each kept in its family's process-wide
// pointer. Which families exist depends on the map: bit 0 of the flags the
// families only underground, bit 1 those only above ground (3 for versus
// and challenge stages). Game thread only.
#pragma once

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/ObjectMgr.h"

#include <cstdint>

namespace Game {

class BaseItemMgr;

class ItemMgr : public NodeObjectMgr<GenericObjectMgr>, public QKRHeapObject {
 public:
  static constexpr int kUnderground = 1 << 0;
  static constexpr int kAboveGround = 1 << 1;
  static constexpr int kFamilyCount = 16;
  // The families' labels in building order.
  static const char* const kFamilyLabels[kFamilyCount];

  ItemMgr() { mNode.setName("アイテムマネージャ"); }

  void addMgr(GenericObjectMgr* mgr) { add(mgr); }
  // Unlinks the list node holding the manager; false without one.
  bool removeMgr(GenericObjectMgr* mgr) { return delNode(mgr); }
  void delMgr(GenericObjectMgr* mgr) { delNode(mgr); }

  // The set-up calls of every manager, in list order.
  void resolveDependencies();
  void setupDone();
  // The manager's place in the list from 0, or -1.
  int getIndex(BaseItemMgr* mgr);
  BaseItemMgr* getMgrByIndex(int index);
  // The first manager, in list order, whose code matches (a '*' of the
  // code matches any character); null when none.
  BaseItemMgr* getMgrByID(std::uint32_t code);

  // The frame hooks go to the managers in list order; direct drawing is
  // not forwarded. Forgetting the managers only clears the list.
  void doDirectDraw(Graphics&) override {}
  void doViewportDraw(Viewport* viewport) override {
    forEach([viewport](GenericObjectMgr& mgr) { mgr.doViewportDraw(viewport); });
  }
  void resetMgr() override { mNode.mChild = nullptr; }

  // Builds the families the flags select, in order, and registers each;
  // the others' pointers become null.
  static void createManagers(ItemMgr* itemMgr, int flags);
  // Every family pointer back to null (the section's map is torn down).
  static void clearManagerPointers();
  // The plant, rock and honey families end with the day: each present
  // one is killed with its items, leaves the game system's and the item
  // manager's lists, and its pointer becomes null.
  static void killGroundResultManagers(ItemMgr* itemMgr);
};

// The section's item manager of the day or floor (null between them).
extern ItemMgr* itemMgr;

}  // namespace Game
