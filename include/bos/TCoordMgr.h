// File: bos/TCoordMgr.h
//
// One logo table of the title scene: five groups (one a colour) of up to
// 100 scene points, read from a text of tokens: per group a count, then
// that many "x y" pairs. A count above 100 keeps 100 points and skips the
// surplus pairs, so the next group starts after them; a count of 0 or
// below reads none; a truncated text or a token that is not a number ends
// the reading and keeps the points read so far. Game thread.
#pragma once

#include <cstdint>

#include "sysCommonU/CNode.h"

class QKRArchive;

namespace bos::title {

class TCoordMgr : public CNode {
 public:
  static constexpr int kGroups = 5;
  static constexpr int kPerGroup = 100;

  TCoordMgr() : CNode("TCoordMgr") {}
  // Nothing happens when the archive has no such file.
  void load(QKRArchive* archive, const char* name);
  // Reads a whole text; bounded by `size`.
  void read(const void* text, int size);
  // points[g * 100 + i] for every point i of group g; the rest unchanged.
  void copyTo(float (*points)[2]) const;
  int totalCount() const;

  std::int32_t mCounts[kGroups] = {};
  float mPoints[kGroups][kPerGroup][2] = {};
};

}  // namespace bos::title
