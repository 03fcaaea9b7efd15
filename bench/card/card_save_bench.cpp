// Creates the save file on a fresh card image and saves one player slot
// through the save manager, then writes the same number of bytes in the
// same 8 KiB steps to a plain file in the same folder, each step flushed
// to storage before the next, and prints both times.
//   card_save_bench [rounds]
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Game/PlayData.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "core/runtime_state.h"
#include "os/testing.h"
#include "sysVTU/MemoryCardMgr.h"
#include "sysVTU/System.h"
#include "sysVTU/Tufflet2MemoryCardMgr.h"
#include "vesper/card/card.h"
#include "vesper/os/memory.h"
#include "../host_arena.h"

namespace vesper::card {
void reset_card_module();
}

namespace {

namespace MC = Game::MemoryCard;
using Clock = std::chrono::steady_clock;

// Bytes the manager wrote, counted through the card interface.
std::uint64_t gWritten = 0;
std::int32_t (*gWrite)(vesper::card::FileInfo*, const void*, std::int32_t, std::uint32_t) = nullptr;

double runManager(const std::filesystem::path& folder) {
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  static std::string config;
  config = folder.string();
  vesper::card::reset_card_module();
  vesper::core::runtime().config.configPath = config.c_str();
  vesper::card::set_file_type(vesper::card::kFileTypeImage);
  auto* mgr = new MC::Mgr();
  mgr->init();
  mgr->checkCard();
  while (mgr->runQueuedCommand()) {
  }
  gWritten = 0;
  const auto start = Clock::now();
  mgr->requestCreateFile();
  while (mgr->runQueuedCommand()) {
  }
  mgr->requestSavePlayer(0);
  while (mgr->runQueuedCommand()) {
  }
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (mgr->getCardStatus() != 2) std::fprintf(stderr, "card status %d\n", mgr->getCardStatus());
  delete mgr;
  return ms;
}

double runPlain(const std::filesystem::path& folder, std::uint64_t bytes) {
  const std::filesystem::path path = folder / "plain.bin";
  std::vector<char> block(8192, 0x5A);
  const auto start = Clock::now();
  const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
  if (fd < 0) return -1;
  for (std::uint64_t done = 0; done < bytes; done += block.size()) {
    if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) break;
    ::fsync(fd);
  }
  ::close(fd);
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  qstl::os::testing::reset(nullptr);
  bench::give_kit_arena(40u << 20);
  QKRHeap* root = QKRExpHeap::createRoot(2, false);
  QKRHeap::makeCurrent(root);
  // System's own card manager stays on an empty card interface.
  MemoryCardInterface::get().init = [](const char*, const char*) {};
  new System();
  QKRHeap::makeCurrent(root);
  MemoryCardInterface::restoreDefaults();
  gWrite = MemoryCardInterface::get().write;
  MemoryCardInterface::get().write = [](vesper::card::FileInfo* info, const void* data,
                                        std::int32_t length, std::uint32_t offset) {
    gWritten += static_cast<std::uint64_t>(length);
    return gWrite(info, data, length, offset);
  };
  Game::playData = new Game::PlayData();
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("card-save-bench-" + std::to_string(::getpid()));
  for (int round = 0; round < rounds; ++round) {
    const double manager = runManager(folder);
    const std::uint64_t bytes = gWritten;
    const double plain = runPlain(folder, bytes);
    std::printf("create + save one slot: %8.2f ms (%llu bytes)   plain 8 KiB write+fsync: %8.2f ms\n",
                manager, static_cast<unsigned long long>(bytes), plain);
  }
  vesper::card::reset_card_module();
  std::filesystem::remove_all(folder);
  return 0;
}
