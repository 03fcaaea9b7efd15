// File: cw/CaveNames.h
//
// The HUD's cave table by four-character cave or stage id ('t_01',
// 'c_05', 'vs03', ...): the floor title's message, the entry prompt's
// name message, the entry prompt's four icon flags and the stage kind
// (0 story cave, 1 challenge stage, 2 versus stage); an id the table
// lacks is a kind-0 place named "8395_00" with no icons. Game thread.
#pragma once

#include <cstdint>

namespace cw::Screen {

struct CaveInfo {
  // The message id texts ("8395_00").
  char mTitle[8];
  char mName[8];
  std::uint8_t mIcons[4];
  int mKind;
  // Whether the table lists the id.
  bool mListed;
};

enum StageKind : int { kStoryCave = 0, kChallengeStage = 1, kVsStage = 2 };

CaveInfo getCaveInfo(std::uint32_t caveId);

// The story cave's name message id, 0 for an id that is not a story cave
// of the table (above ground is 0 as well).
std::uint64_t getCaveNameMsgId(std::uint32_t caveId);

}  // namespace cw::Screen
