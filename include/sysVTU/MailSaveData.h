// File: sysVTU/MailSaveData.h
//
// The 36-byte mail record the play data saves under "* メール/MailSaveData *":
// a block of 16 bytes (0 when new) and one of 20 (0xFF when new), one
// stream byte each. Game thread only.
#pragma once

#include <cstdint>

class Stream;

namespace Game {

struct MailSaveData {
  static constexpr int kFirstSize = 16;
  static constexpr int kSecondSize = 20;

  MailSaveData();
  void read(Stream& stream);
  void write(Stream& stream);

  std::uint8_t mFirst[kFirstSize];
  std::uint8_t mSecond[kSecondSize];
};

}  // namespace Game
