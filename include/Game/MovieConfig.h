// File: Game/MovieConfig.h
//
// The cut-scene list: one entry per cut scene read from
// "user/Jossi/movie/demos.txt" at start-up (version tag, names, start
// placement, skip, world display and screen flags, message suspend limit,
// course), looked up by the cut-scene player by folder. The list is a
// `CNode` tree: a root entry whose children are the entries in file order.
// Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/CNode.h"
#include "sysCommonU/Parameters.h"
#include "sysCommonU/TagParameters.h"
#include "sysCommonU/Vector3.h"

class Stream;

namespace Game {

struct MovieConfig : public CNode, public QKRHeapObject {
  // The names block of entries from "v0.2" on; used only while reading.
  struct TParms : public TagParameters {
    TParms();
    StringTagParm mDemoName;
    StringTagParm mFolder;
  };

  // Start flags: bit 0 no start position; bits 2-3 the position from the
  // play request; bit 3 the angle from the map; bit 4 follow the request's
  // creature.
  static constexpr std::uint8_t kDefaultStartFlags = 2;

  MovieConfig();
  ~MovieConfig() override;

  // Reads one entry of the list file (text stream).
  void read(Stream& stream);
  // Whether the folder begins with `name`.
  bool isFolder(const char* name) const;
  bool isSkipByButtons() const { return (mSkipFlags & 3) == 1; }
  bool isStartSkipDisabled() const { return (mSkipFlags & 2) != 0; }

  FourCharId mVersion;
  std::uint8_t mStartFlags = kDefaultStartFlags;
  char mDemoName[32] = {};
  char mFolder[32] = {};
  TParms mParms;
  Vector3f mStartPosition{0.0f, 0.0f, 0.0f};
  float mStartAngle = 0.0f;  // degrees
  std::int32_t mCourseIndex = -1;
  char mMapName[32] = "nomap";
  std::uint16_t mSkipFlags = 1;
  // Bit 0 tuffs, 1 enemies, 2 pellets, 3 captains: shown during the scene.
  std::uint16_t mDisplayFlags = 0;
  // Bit 0 fade out before loading; bits 1-2 how the screen comes back.
  std::uint16_t mScreenFlags = 3;
  std::int32_t mMessageSuspendLimit = 0;
};

struct MovieList : public CNode, public QKRHeapObject {
  static constexpr const char* kPath = "user/Jossi/movie/demos.txt";

  MovieList();
  ~MovieList() override;

  // Loads the list file whole and reads it; a missing file leaves the list
  // empty.
  void load();
  // An entry count, then that many entries appended in order.
  void read(Stream& stream);
  // The first entry whose folder begins with `folder` and, when `demoName`
  // is given, whose demo name begins with it; null when none.
  MovieConfig* findConfig(const char* folder, const char* demoName);
  int getEntryCount();

  MovieConfig mRoot;
};

// The one list, made by System at start-up; null before.
extern MovieList* movieList;

}  // namespace Game
