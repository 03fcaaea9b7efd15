// File: vesper/card/card_module.h
//
// The memory-card interface's process-wide state: back-end kind, mode
// flag, slot paths and the two slots' card objects. Emulated console
// threads, one at a time.
#pragma once

#include <array>
#include <filesystem>
#include <memory>

#include "vesper/card/icard.h"

namespace vesper::card {

struct CardModule {
  bool initialized = false;
  int32_t kind = 0;
  bool mode_flag = false;
  std::array<std::filesystem::path, 2> slot_paths;
  // Destroyed slot B first, then A (reverse order), which flushes them.
  std::array<std::unique_ptr<ICard>, 2> slots;
  // When set, used instead of looking up the Dolphin emulator's user
  // folder. For tests.
  std::filesystem::path dolphin_user_folder;
};

CardModule& card_module();
// Destroys both cards (flushing them) and returns to the state before
// CARDInit. For tests.
void reset_card_module();

}  // namespace vesper::card
