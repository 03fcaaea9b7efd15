// The boot preload of the ARAM file list.
#include <cstdio>
#include <cstring>

#include "Quarto/QKernel/QKRAram.h"
#include "Quarto/QKernel/QKRDvdFile.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "qstl/os/interrupt.h"
#include "qstl/os/thread.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/AramMgr.h"
#include "sysVTU/System.h"

namespace Tufflet2ARAM {
namespace {

// Hands the paths of the archives wanted in ARAM to the ARAM manager: the enemy resources read
// from a text file on the disc, then fixed tables of screens, map images, cut scenes and objects.
// Mgr::load() does all of it in one call and passes the same registerOnly flag with each path,
// taken from the load mode at the start. For the enemy list it builds a short-lived work heap, and
// it leaves the current heap as it found it.
constexpr const char* kFile = "src\\sysVTU\\tufflet2AramMgr";
constexpr std::uint32_t kWorkHeapSize = 30'880;
// What the spacer heap in load() leaves free. It is 160 bytes more than kWorkHeapSize, so the work
// heap fits in the gap with a little to spare.
constexpr std::uint32_t kWorkHeapReserve = 31'040;

// The screen folder of each language index (3 has none of its own).
const char* const kLanguageFolders[7] = {"eng/", "fra/", "ger/", "", "ita/", "jpn/", "spa/"};

const char* const kScreenArchives[] = {
    "res_ground.szs",          "res_cave.szs",           "res_s_menu_map.szs",
    "res_s_menu_pause.szs",    "res_s_menu_item.szs",    "res_challenge_1p.szs",
    "res_challenge_2p.szs",    "res_vs.szs",             "res_s_menu_pause_doukutu.szs",
    "res_s_menu_pause_VS.szs", "res_ana_demo.szs",       "res_contena.szs",
    "res_ufo.szs",
};

const char* const kMapImages[] = {
    "/new_screen/cmn/res_map_image_tutorial.szs",
    "/new_screen/cmn/res_map_image_forest.szs",
    "/new_screen/cmn/res_map_image_yakushima.szs",
    "/new_screen/cmn/res_map_image_last.szs",
};

const char* const kCutScenes[] = {
    "s00_coursein",        "s0B_cv_coursein",        "s09_holein",
    "g2F_appear_hole",     "g30_appear_fountain",    "s10_suck_treasure",
    "s17_suck_equipment",  "s22_cv_suck_equipment",  "s22_cv_suck_treasure",
    "s01_dayend",          "s02_dayend_result",      "s03_veskdown",
    "s04_dayend_veskdown", "s05_tuffletzero",        "s06_dayend_tuffletzero",
    "s0C_cv_escape",       "s0E_return_cave",        "s12_cv_giveup",
    "s21_dayend_takeoff",
};

const char* const kObjects[] = {"onyon", "pod", "pod_gold", "ufo", "ufo_gold"};

// Archive and texture names that do not follow the "arc.szs" and "texts.szs" pattern of the other
// objects, so both are spelled out.
const char* const kObjectPairs[][2] = {
    {"objects/gates/gate-arc.szs", "objects/gates/gate-texts.szs"},
    {"objects/gates/e-gate-arc.szs", "objects/gates/e-gate-texts.szs"},
};

const char* const kObjectFolders[] = {"objects/dungeon_hole", "objects/tuffhead", "bridge/s_bridge",
                                      "bridge/slope_u", "bridge/l_bridge"};

void queryAramFree() {
  if (QKRAramHeap* heap = QKRAram::getAramHeap()) heap->largestFreeSize();
}

void list(const char* path, bool registerOnly) { ARAM::gAramMgr->setFileList(path, registerOnly); }

}  // namespace

Mgr* gMgr = nullptr;

Mgr* Mgr::create() {
  T2_ASSERT(kFile, gMgr == nullptr);
  if (gMgr == nullptr) gMgr = new Mgr();
  return gMgr;
}

void Mgr::listEnemyResources(const char* text, int length, bool registerOnly) {
  RamStream stream(const_cast<char*>(text), length);
  stream.setTextMode();
  // The stream's own reader stops the game at the end of the text: a list
  // without its "EOF" line just ends there.
  while (stream.isTokenAhead()) {
    const char* token = stream.getNextToken();
    // A failed read is tested before the token is compared, so the text of a failed read is not
    // used. The "EOF" word itself is not listed.
    if (stream.hasFailed() || std::strcmp(token, "EOF") == 0) break;
    list(token, registerOnly);
  }
}

void Mgr::load() {
  // Mode 0 asks only for registration. The mode is read once, so a change during the load does not
  // split the list between two modes.
  const bool registerOnly = mLoadMode == 0;
  QKRHeap* previous = QKRHeap::getCurrentHeap();

  // Enemy resources: the list is read in a small work heap placed at the
  // far end of the system heap's largest free block.
  queryAramFree();
  QKRHeap* system = QKRHeap::getSystemHeap();
  // Nothing else may allocate between the measuring of free space and the making of both heaps, or
  // the spacer's size would no longer fit. So interrupts and the scheduler stay off for the whole
  // stretch and come back in reverse order.
  std::uint8_t level = qstl::os::disable_interrupts();
  qstl::os::disable_scheduler();
  const std::uint32_t largest = system->getFreeSize();
  QKRExpHeap* work = nullptr;
  if (largest > kWorkHeapReserve) {
    // The spacer fills the near part of the block. With 100,000 bytes free it takes 68,960 and
    // leaves 31,040, so the work heap can only land at the far end. The spacer then goes at once,
    // and its room is one free piece again.
    QKRExpHeap* spacer = QKRExpHeap::create(largest - kWorkHeapReserve, system, false);
    work = QKRExpHeap::create(kWorkHeapSize, system, false);
    if (spacer != nullptr) spacer->destroy();
  } else {
    // Too little room for the work heap: the list is skipped, never
    // carved out of a negative size.
    Sys::panic(kFile, __LINE__, "T2Assert");
  }
  qstl::os::enable_scheduler();
  qstl::os::restore_interrupts(level);
  if (work != nullptr) {
    QKRHeap::makeCurrent(work);
    std::uint32_t size = 0;
    auto* text = static_cast<char*>(QKRDvdRipper::loadToMainRam("/enemy/enemyResList.txt", nullptr, 1, 0,
                                                                work, 2, 0, nullptr, &size));
    // The text lies in the work heap, so its paths must be listed before that heap is destroyed.
    // If the file cannot be read, the enemy resources are skipped and the rest is still listed.
    if (text != nullptr) listEnemyResources(text, static_cast<int>(size), registerOnly);
    // The work heap must stop being the current one before it is destroyed below.
    QKRHeap::makeCurrent(previous);
    level = qstl::os::disable_interrupts();
    qstl::os::disable_scheduler();
    work->destroy();
    qstl::os::enable_scheduler();
    qstl::os::restore_interrupts(level);
  }

  // Screen archives in the language's folder, then the common map images.
  queryAramFree();
  // Without a system object, or with a language above 6, the first folder is used. Language 1
  // gives "/new_screen/fra/res_ground.szs"; language 3 has an empty folder name and gives
  // "/new_screen/res_ground.szs".
  const std::uint32_t language = sys != nullptr && sys->mLanguage < 7 ? sys->mLanguage : 0;
  char path[256];
  for (const char* name : kScreenArchives) {
    std::snprintf(path, sizeof path, "/new_screen/%s%s", kLanguageFolders[language], name);
    list(path, registerOnly);
  }
  for (const char* name : kMapImages) list(name, registerOnly);

  queryAramFree();
  for (const char* folder : kCutScenes) {
    std::snprintf(path, sizeof path, "/user/Jossi/movie/%s/demo.szs", folder);
    list(path, registerOnly);
  }

  queryAramFree();
  // Each object gives two paths, model archive first: "pod" becomes "user/Arvell/pod/arc.szs" and
  // "user/Arvell/pod/texts.szs".
  for (const char* object : kObjects) {
    std::snprintf(path, sizeof path, "user/Arvell/%s/arc.szs", object);
    list(path, registerOnly);
    std::snprintf(path, sizeof path, "user/Arvell/%s/texts.szs", object);
    list(path, registerOnly);
  }
  for (const auto& pair : kObjectPairs) {
    std::snprintf(path, sizeof path, "user/Arvell/%s", pair[0]);
    list(path, registerOnly);
    std::snprintf(path, sizeof path, "user/Arvell/%s", pair[1]);
    list(path, registerOnly);
  }
  for (const char* folder : kObjectFolders) {
    std::snprintf(path, sizeof path, "user/Arvell/%s/arc.szs", folder);
    list(path, registerOnly);
    std::snprintf(path, sizeof path, "user/Arvell/%s/texts.szs", folder);
    list(path, registerOnly);
  }

  ARAM::gAramMgr->dump();
  QKRHeap::makeCurrent(previous);
}

}  // namespace Tufflet2ARAM
