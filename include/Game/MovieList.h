// File: Game/MovieList.h
//
// The cut-scene list: one entry per cut scene, read once at boot from
// "user/Jossi/movie/demos.txt" (a missing file gives an empty list), looked
// up by folder name when a cut scene starts. Kept for the run in
// `movieList`. Game thread, and the disc thread during the resident load.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/CNode.h"
#include "sysCommonU/Vector3.h"

class Stream;

namespace Game {

struct MovieConfig : public CNode, public QKRHeapObject {
  static constexpr int kNameSize = 32;

  MovieConfig() : CNode("MovieConfig") {}
  ~MovieConfig() override;

  // One entry in its file form (the version tag first).
  void read(Stream& stream);
  // Whether the folder begins with `name`.
  bool isFolder(const char* name) const;
  bool isSkipByButtons() const { return (mSkipFlags & 3) == 1; }
  bool isStartSkipDisabled() const { return (mSkipFlags & 2) != 0; }

  char mDemoName[kNameSize] = {};
  char mFolder[kNameSize] = {};
  std::uint8_t mStartFlags = 0;
  Vector3f mStartPosition{0.0f, 0.0f, 0.0f};
  float mStartAngle = 0.0f;
  std::uint16_t mSkipFlags = 1;
  std::uint16_t mWorldDisplayFlags = 0;
  std::uint16_t mScreenFlags = 3;
  std::int32_t mMessageSuspendLimit = 0;
  // The course the cut scene plays on; -1 for "nomap" or an unknown name.
  std::int32_t mCourseIndex = -1;
};

struct MovieList : public CNode, public QKRHeapObject {
  static constexpr const char* kPath = "user/Jossi/movie/demos.txt";

  struct FromText {};
  static constexpr FromText kFromText{};

  // Loads and reads the list file; empty when it is missing.
  MovieList();
  // An empty list for `read` to fill.
  explicit MovieList(FromText) : CNode("MovieList") {}
  ~MovieList() override;

  // The count, then that many entries, children of the root in file order.
  // A count beyond what the text can hold is refused (the list stays
  // empty); a text that ends early keeps the entries read whole.
  void read(Stream& stream);
  // The first entry whose folder begins with `folder` and, when a demo name
  // is given, whose demo name begins with it; null when none.
  MovieConfig* findConfig(const char* folder, const char* demoName);

  MovieConfig mRoot;
  int mCount = 0;
};

extern MovieList* movieList;

}  // namespace Game
