// The title screens' preloaded archives.
#include "cw/TitleArchive.h"

#include <cstring>

#include "Quarto/QKernel/QKRArchive.h"
#include "cw/DispMember.h"
#include "qstl/dvd/dvd.h"
#include "sysCommonU/SysPanic.h"

namespace cw::Screen {

// Looks the node up under the path that makeScreenPath builds, the same way load() names it, so
// the archive must already be loaded. Each failure panics and yields null.
QKRArchive* mountPreloadedArchive(const char* archiveName, const char* file) {
  char path[128];
  makeScreenPath(path, sizeof path, archiveName);
  Resource::Node* node = Resource::gResMgr2D != nullptr ? Resource::gResMgr2D->findNode(path) : nullptr;
  if (node == nullptr) {
    Sys::panic(file, __LINE__, "node is NULL!!\n");
    return nullptr;
  }
  // The size comes from the heap holding the data. Without data or heap it is 0, and the mount is
  // skipped.
  const std::int32_t size = node->mData != nullptr && node->mHeap != nullptr ? node->mHeap->getSize(node->mData) : 0;
  QKRArchive* archive =
      size > 0 ? QKRArchive::mountMemory(node->mData, static_cast<std::uint32_t>(size), QKRHeap::getCurrentHeap(), 1)
               : nullptr;
  if (archive == nullptr) Sys::panic(file, __LINE__, "arc is NULL!!\n");
  return archive;
}

bool TitleArchive::load(const char* archiveName) {
  char path[sizeof mPath];
  makeScreenPath(path, sizeof path, archiveName);
  // Asking again for the held archive keeps it. Any other request drops the old one first, so a
  // failed load leaves the path empty.
  if (isLoaded() && std::strcmp(path, mPath) == 0) return true;
  release();
  if (Resource::gResMgr2D == nullptr || qstl::dvd::path_to_entry(path) < 0) return false;
  // The node keeps the name it was loaded by.
  std::memcpy(mPath, path, sizeof mPath);
  Resource::gResMgr2D->loadResource(&mCommand, mPath);
  // The sync has to come before getData(), which decides whether the load worked.
  Resource::gResMgr2D->sync(&mCommand, true);
  if (mCommand.getData() == nullptr) {
    release();
    return false;
  }
  return true;
}

void TitleArchive::release() {
  // Once the resource manager is gone its nodes went with it.
  if (Resource::gResMgr2D != nullptr && mCommand.getData() != nullptr) mCommand.release();
  // Emptied even when there was nothing to release.
  mPath[0] = '\0';
}

}  // namespace cw::Screen
