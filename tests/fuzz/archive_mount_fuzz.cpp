// Fuzz target: archives come from the user's disc image and from mods. The
// input is a whole archive image, mounted in memory mode on a kit heap;
// every directory, file and name is then looked up, loaded and read. A
// malformed archive must be refused, never read outside its image or
// tables.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QKernel/QKRTestHooks.h"
#include "vesper/os/memory.h"

namespace {

constexpr std::uint32_t kArena = 8u << 20;

void walk(QKRArchive* archive, const std::string& path, int depth) {
  QKRFileFinder* finder = archive->openFinder(path.c_str());
  if (finder == nullptr) return;
  for (int n = 0; finder->mFound && n < 64; finder->findNext(), ++n) {
    if (finder->mName == nullptr) continue;
    const std::string name = finder->mName;
    const std::string child = path == "/" ? "/" + name : path + "/" + name;
    if (finder->mIsDirectory) {
      if (depth < 4 && name != "." && name != "..") walk(archive, child, depth + 1);
    } else {
      archive->loadByPath(child.c_str());
      char buffer[64];
      archive->readByName(buffer, sizeof buffer, 0, name.c_str());
    }
  }
  QKRDelete(finder);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  static char* arena = static_cast<char*>(std::aligned_alloc(4096, kArena));
  QKRTestHooks::resetProcessState();
  vesper::os::set_arena_lo(arena);
  vesper::os::set_arena_hi(arena + kArena);
  if (QKRExpHeap::createRoot(2, false) == nullptr) return 0;
  void* image = QKRHeap::alloc(static_cast<std::uint32_t>(size), 32, nullptr);
  if (image == nullptr) return 0;
  if (size != 0) std::memcpy(image, data, size);
  QKRArchive* archive = QKRArchive::mountMemory(image, static_cast<std::uint32_t>(size), nullptr, 1);
  if (archive != nullptr) {
    walk(archive, "/", 0);
    for (std::uint32_t i = 0; i < archive->getFileCount() && i < 256; ++i) {
      void* loaded = archive->loadByIndex(i);
      archive->expandedSize(loaded);
      archive->findEntryById(i);
    }
    archive->changeDirectory("/");
    archive->dismount();
  }
  QKRTestHooks::resetProcessState();
  return 0;
}
