// File: cw/TitleArchive.h
//
// The archives the title screens take from the 2D resource manager
// instead of loading their own: the floor names and the course names.
// The game loads one before it opens the screen and keeps it while the
// screen may run (`TitleArchive`); the screen mounts the loaded image
// (`mountPreloadedArchive`). Game thread.
#pragma once

#include "sysVTU/ResourceMgr.h"

class QKRArchive;

namespace cw::Screen {

// Mounts, on the current heap, the image loaded under the screens' path
// of `archiveName`; the mount does not own the image. Stops the game with
// "node is NULL!!\n" when nothing of that name was loaded and with "arc
// is NULL!!\n" when the image is no archive (null then).
QKRArchive* mountPreloadedArchive(const char* archiveName, const char* file);

// One archive of the screens' path held in the 2D resource manager.
class TitleArchive {
 public:
  TitleArchive() = default;
  ~TitleArchive() { release(); }
  TitleArchive(const TitleArchive&) = delete;
  TitleArchive& operator=(const TitleArchive&) = delete;

  // Loads the archive and waits for it; true at once when it is the one
  // held. Another archive held is released first, so the screen that
  // mounted it must be gone. False, with nothing loaded, when the disc
  // lacks the file or there is no 2D resource manager.
  bool load(const char* archiveName);
  void release();
  // The resource manager may have freed the node meanwhile.
  bool isLoaded() { return mPath[0] != '\0' && mCommand.getData() != nullptr; }

 private:
  Resource::MgrCommand mCommand{"title archive"};
  char mPath[128] = {};
};

}  // namespace cw::Screen
