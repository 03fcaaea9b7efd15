// File: TSSystem/TSGame.h
//
// The game's sound-effect manager: the message sounds of typing and page
// waits. One instance once the sound scene exists. Game thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "TSSystem/SysIF.h"

namespace TSGame {

class SeMgr : public QKRHeapObject {
 public:
  static constexpr std::uint32_t kFirstCharacter = 6214;
  static constexpr std::uint32_t kNextCharacter = 6224;
  static constexpr std::uint32_t kWaitBegin = 6239;

  virtual ~SeMgr() = default;
  // 6214 and 6239 always; 6224 always with the flag and otherwise every
  // second time on average; other ids nothing. The sound layer keeps the
  // handle of the last one.
  virtual void playMessageSe(std::uint32_t id, bool flag) {
    if (id == kFirstCharacter || id == kWaitBegin || id == kNextCharacter) {
      (void)flag;
      mLastMessageSe = id;
    }
  }
  // Stops the message sound started last; nothing when there is none.
  virtual void stopMessageSe() { mLastMessageSe = 0; }

  std::uint32_t mLastMessageSe = 0;

  static SeMgr* sInstance;
};

}  // namespace TSGame
