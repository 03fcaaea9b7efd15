// Fuzz target: archives read from the disc file by file. The input is an
// archive file put on a small disc as stored and, when it is small, also
// Yaz0-compressed; each is mounted in disc mode and in compressed mode
// (without ARAM) on a kit heap, and every entry is loaded, read into a small
// buffer before and after loading, sized and released. A malformed archive
// must be refused, and no read may leave its buffer, its block or the file.
// The stops the kit makes on purpose are left out: a Yay0 stream where the
// disc reader would meet it at an offset (the archive file itself, its info
// block, a Yay0 file of a plain archive, any disc file of a Yay0 archive
// file) and compressed-mode files placed in none of the three parts.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QKernel/QKRTestHooks.h"
#include "support/disc_image_builder.h"
#include "support/lz_writers.h"
#include "support/scratch_dir.h"
#include "vesper/dvd/dvd.h"
#include "vesper/os/memory.h"

namespace {

constexpr std::uint32_t kArena = 8u << 20;

bool isYay0(const std::uint8_t* p, std::size_t left) {
  return left >= 4 && std::memcmp(p, "Yay0", 4) == 0;
}

// Whether reading the entry would stop the program on purpose.
bool stops(QKRArchive* archive, const QKRArchive::SEntry* entry, const std::vector<std::uint8_t>& file,
           std::uint32_t dataBase, bool wholeYaz0) {
  const std::uint8_t flags = static_cast<std::uint8_t>(entry->flags_and_name >> 24);
  const bool comp = archive->getMountMode() == QKRArchive::kMountComp;
  if (comp && (flags & 0x70) == 0) return true;
  const bool fromDisc = !comp || ((flags & 0x30) == 0 && (flags & 0x40) != 0);
  if (!fromDisc || wholeYaz0) return false;
  // A plain archive file: a compressed entry's stream is read at its offset.
  if ((flags & 0x04) == 0) return false;
  const std::uint64_t at = std::uint64_t{dataBase} + entry->data_offset;
  return at >= file.size() || isYay0(file.data() + at, file.size() - at) ||
         QKRArchive::compressionOf(entry) == 1;
}

void exercise(QKRArchive* archive, const std::vector<std::uint8_t>& file, std::uint32_t dataBase,
              bool wholeYaz0) {
  for (std::uint32_t i = 0; i < archive->getFileCount() && i < 64; ++i) {
    QKRArchive::SEntry* entry = archive->entryAt(i);
    if (entry == nullptr || stops(archive, entry, file, dataBase, wholeYaz0)) continue;
    alignas(32) std::uint8_t before[96];
    archive->fetchInto(before, sizeof before, entry, nullptr);
    std::uint32_t size = 0;
    void* loaded = archive->fetch(entry, &size);
    archive->fetch(entry, &size);
    archive->expandedSize(loaded);
    alignas(32) std::uint8_t after[80];
    archive->fetchInto(after, sizeof after, entry, nullptr);
    if (loaded != nullptr && (i & 1) != 0) archive->release(loaded);
  }
  archive->releaseAll();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (64u << 10)) return 0;
  static char* arena = static_cast<char*>(std::aligned_alloc(4096, kArena));
  static const std::string iso =
      (std::filesystem::temp_directory_path() /
       ("archive_disc_fuzz." + std::to_string(getpid()) + ".iso"))
          .string();
  static const bool removed = [] {
    test_support::ScratchDir::remove_at_exit(iso);
    return true;
  }();
  (void)removed;

  // The archive file, or its info block, as a Yay0 stream: a stop.
  if (isYay0(data, size) || (size >= 0x24 && isYay0(data + 0x20, size - 0x20))) return 0;
  const std::vector<std::uint8_t> plain(data, data + size);
  const auto be32 = [&](std::size_t at) {
    return at + 4 <= size ? std::uint32_t{data[at]} << 24 | std::uint32_t{data[at + 1]} << 16 |
                                std::uint32_t{data[at + 2]} << 8 | data[at + 3]
                          : 0u;
  };
  const std::uint32_t dataBase = be32(0x08) + be32(0x0C);
  test_support::DiscImageBuilder builder;
  builder.game_code("GTFE01");
  builder.add_file("/a.arc", plain);
  if (size <= (8u << 10)) builder.add_file("/a.szs", test_support::yaz0_compress(plain));
  if (!test_support::write_file(iso, builder.build()) || !vesper::dvd::initialize(iso.c_str())) {
    return 0;
  }

  QKRTestHooks::resetProcessState();
  vesper::os::set_arena_lo(arena);
  vesper::os::set_arena_hi(arena + kArena);
  if (QKRExpHeap::createRoot(2, false) == nullptr) return 0;
  for (const char* path : {"/a.arc", "/a.szs"}) {
    for (const QKRArchive::MountMode mode : {QKRArchive::kMountDvd, QKRArchive::kMountComp}) {
      QKRArchive* archive = QKRArchive::mount(path, mode, nullptr, 1);
      if (archive == nullptr) continue;
      exercise(archive, plain, dataBase, std::strcmp(path, "/a.szs") == 0);
      archive->dismount();
    }
  }
  QKRTestHooks::resetProcessState();
  vesper::dvd::shutdown();
  return 0;
}
