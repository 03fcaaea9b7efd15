// The boot's ARAM preload on the synthetic boot disc with every preloaded
// archive present (13 screen archives of 256 KiB, 4 map images of 128 KiB,
// 19 cut scenes of 64 KiB, 24 object archives of 32 KiB), copied into ARAM
// in loading mode 1, beside plain reads of the same files through the disc
// layer, in one run. With --write-disc PATH it only writes that disc (the
// program-run scripts use it).
//   boot_bench [rounds]
//   boot_bench --write-disc PATH
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "Quarto/QKernel/QKRAram.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "os/testing.h"
#include "support/disc_image_builder.h"
#include "support/game_boot_files.h"
#include "sysVTU/AramMgr.h"
#include "sysVTU/MemoryCardMgr.h"
#include "sysVTU/System.h"
#include "vesper/ar/aram.h"
#include "vesper/dvd/dvd.h"
#include "vesper/os/memory.h"
#include "../host_arena.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Fills a file with repeatable bytes, each 31 above the last modulo 256: seed 1 gives 1, 32, 63.
// As 31 is odd, all 256 values appear before the run repeats.
std::vector<std::uint8_t> pattern(std::size_t size, unsigned seed) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + seed);
  return bytes;
}

// The archives the preload lists, as the disc spells them.
std::vector<std::pair<std::string, std::size_t>> preloadFiles() {
  // One list serves both writeDisc and plainReads, so the names and sizes written are the ones
  // read back. It comes to 60 files and 5,824 KiB.
  std::vector<std::pair<std::string, std::size_t>> files;
  const char* screens[] = {"res_ground",       "res_cave",         "res_s_menu_map",
                           "res_s_menu_pause", "res_s_menu_item",  "res_challenge_1p",
                           "res_challenge_2p", "res_vs",           "res_s_menu_pause_doukutu",
                           "res_s_menu_pause_VS", "res_ana_demo",  "res_contena",
                           "res_ufo"};
  for (const char* s : screens) files.emplace_back(std::string("/new_screen/eng/") + s + ".szs", 256u << 10);
  for (const char* m : {"tutorial", "forest", "yakushima", "last"}) {
    files.emplace_back(std::string("/new_screen/cmn/res_map_image_") + m + ".szs", 128u << 10);
  }
  const char* scenes[] = {"s00_coursein",        "s0B_cv_coursein",       "s09_holein",
                          "g2F_appear_hole",     "g30_appear_fountain",   "s10_suck_treasure",
                          "s17_suck_equipment",  "s22_cv_suck_equipment", "s22_cv_suck_treasure",
                          "s01_dayend",          "s02_dayend_result",     "s03_veskdown",
                          "s04_dayend_veskdown", "s05_tuffletzero",       "s06_dayend_tuffletzero",
                          "s0C_cv_escape",       "s0E_return_cave",       "s12_cv_giveup",
                          "s21_dayend_takeoff"};
  for (const char* s : scenes) files.emplace_back(std::string("/user/Jossi/movie/") + s + "/demo.szs", 64u << 10);
  const char* objects[] = {"onyon", "pod", "pod_gold", "ufo", "ufo_gold", "objects/dungeon_hole",
                           "objects/tuffhead", "bridge/s_bridge", "bridge/slope_u", "bridge/l_bridge"};
  // Each object has two archives, so these 10 names give 20 files; the two gates below add 4 more,
  // with a dash in place of the folder.
  for (const char* o : objects) {
    files.emplace_back(std::string("/user/Arvell/") + o + "/arc.szs", 32u << 10);
    files.emplace_back(std::string("/user/Arvell/") + o + "/texts.szs", 32u << 10);
  }
  for (const char* g : {"gate", "e-gate"}) {
    files.emplace_back(std::string("/user/Arvell/objects/gates/") + g + "-arc.szs", 32u << 10);
    files.emplace_back(std::string("/user/Arvell/objects/gates/") + g + "-texts.szs", 32u << 10);
  }
  return files;
}

// Builds the whole image in memory and returns whether it was written to path.
bool writeDisc(const std::string& path) {
  test_support::DiscImageBuilder builder;
  builder.game_code("ZTKE99").title("Tufflet 2");
  test_support::add_game_boot_files(builder);
  unsigned seed = 1;
  const std::vector<std::string>& boot = test_support::game_boot_manifest();
  for (const auto& [name, size] : preloadFiles()) {
    // The boot files already hold some of them (the onyon archive).
    if (std::find(boot.begin(), boot.end(), name) != boot.end()) continue;
    // The seed moves on only for files added here. With at most 60 of them it stays below 256, so
    // no two get the same pattern.
    builder.add_file(name, pattern(size, seed++));
  }
  return test_support::write_file(path, builder.build());
}

// Every preloaded file read whole through the disc layer.
double plainReads(std::uint64_t* bytes) {
  // Kept outside the loop so that its storage is reused; it only has to grow when a larger file
  // comes along.
  std::vector<std::uint8_t> buffer;
  const Clock::time_point start = Clock::now();
  for (const auto& [name, size] : preloadFiles()) {
    vesper::dvd::FileInfo file{};
    // A file that does not open is skipped and leaves the byte count alone, so the printed total
    // shows if some were left out.
    if (!vesper::dvd::open(name.c_str(), &file)) continue;
    // Rounds up to a multiple of 32, the unit of disc reads: 100 would become 128. The listed
    // sizes are multiples already and stay as they are.
    buffer.resize((size + 31) & ~std::size_t{31});
    vesper::dvd::read_prio(&file, buffer.data(), static_cast<std::uint32_t>(buffer.size()), 0, 2);
    vesper::dvd::close(&file);
    *bytes += size;
  }
  return msSince(start);
}

}  // namespace

int main(int argc, char** argv) {
  // Handled before anything else is set up, so writing the disc needs no heap, ARAM or card. The
  // exit code is 0 when the disc was written.
  if (argc > 2 && std::strcmp(argv[1], "--write-disc") == 0) return writeDisc(argv[2]) ? 0 : 1;
  // Text that is not a number gives 0 rounds: the preload still runs, but no result line is
  // printed.
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
  // The process id in the name keeps benchmarks running at the same time off each other's disc.
  const std::string disc = (std::filesystem::temp_directory_path() /
                            ("boot-bench-" + std::to_string(::getpid()) + ".iso"))
                               .string();
  // The disc is opened only if it was written, as the second test is skipped when the first fails.
  if (!writeDisc(disc) || !vesper::dvd::initialize(disc.c_str())) {
    std::fprintf(stderr, "boot_bench: cannot write or open %s\n", disc.c_str());
    return 1;
  }
  qstl::os::testing::reset(nullptr);
  // The arena has to be in place before createRoot, which takes the root heap from it.
  bench::give_kit_arena(40u << 20);
  static std::uint32_t aramStack[8];
  vesper::ar::aram().init(aramStack, 8, 16u << 20);
  QKRHeap* root = QKRExpHeap::createRoot(2, false);
  QKRHeap::makeCurrent(root);
  if (QKRAram::create(0x100000, 0xA00000, 8, 7, 6) == nullptr) {
    std::fprintf(stderr, "boot_bench: no ARAM\n");
    return 1;
  }
  // The card calls are replaced before System is made, so that its card manager finds these stubs
  // instead of starting on a real card folder.
  MemoryCardInterface::get().init = [](const char*, const char*) {};
  MemoryCardInterface::get().probe = [](std::int32_t) { return 0; };
  new System();
  // Makes the root heap current again whatever System's constructor left current, so the preload
  // starts from a known heap.
  QKRHeap::makeCurrent(root);

  // The preload once (it registers each file once), then the plain reads.
  Tufflet2ARAM::gMgr->setLoadMode(1);
  // The clock starts after the mode is set, so the time covers load alone.
  const Clock::time_point start = Clock::now();
  Tufflet2ARAM::gMgr->load();
  const double preload = msSince(start);
  int listed = 0;
  // Counts the entries the preload registered, after its time was taken, so the walk is not part
  // of the result.
  for (CNode* node = ARAM::gAramMgr->mRoot.getChild(); node != nullptr; node = node->getNext()) ++listed;
  // Only the plain reads are repeated. Each line prints the same preload time beside a new plain
  // time.
  for (int round = 0; round < rounds; ++round) {
    // plainReads adds to this count, so it starts from 0 in each round.
    std::uint64_t bytes = 0;
    const double plain = plainReads(&bytes);
    std::printf("preload %d files: %8.2f ms   plain reads of %llu bytes through the disc layer: %8.2f ms\n",
                listed, preload, static_cast<unsigned long long>(bytes), plain);
  }
  // The disc layer lets go of the image before the file is removed.
  vesper::dvd::shutdown();
  std::filesystem::remove(disc);
  return 0;
}
