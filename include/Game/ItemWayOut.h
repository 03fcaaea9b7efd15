// File: Game/ItemWayOut.h
//
// The shape the ways off a floor (the geyser, the exit hole, the cave
// entrance) give their first-state argument and their states.
#pragma once

#include "Game/BaseItem.h"

namespace Game {
namespace WarpItem {

// The state a way out starts in (named after its kind).
template <const char* Name>
struct InitArg : public CreatureInitArg {
  explicit InitArg(int state) : mValue(state) {}
  const char* getName() override { return Name; }
  int mValue;
};

// A way out's state: whether a captain may use the item in it.
template <typename Item>
class State : public ItemState<Item> {
 public:
  State(int id, const char* name) : ItemState<Item>(id, name) {}
  virtual bool isOpen() { return false; }
};

}  // namespace WarpItem
}  // namespace Game
