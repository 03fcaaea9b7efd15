// Fuzz target: the Delvane screens' layout-derived readers. The first byte
// picks what runs: the screen objects (hurry-up, day-end count, a
// game-over picture and the confirm window over a ground record with
// fuzzed sun values), the scale-up counter's digit-pane scan, or a scroll
// list over the layout's row panes. The second byte picks one of the test
// layouts (or, past them, takes the rest of the input as the layout), the
// next bytes give tags, counts and a script of held and tapped input, and
// the bytes after them overwrite the picked layout at chosen offsets. The
// layout goes into the screens' archive under every name they load. Every
// input ends in its panic or a bounded run whose indices stay in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Delvane/HurryUp2D.h"
#include "Delvane/dvUtil.h"
#include "Delvane/dvWindows.h"
#include "Delvane/gameOver2D.h"
#include "Delvane/scrollList.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/support/QSUInputStream.h"
#include "Screen/screenScene.h"
#include "cw/DispMembers.h"
#include "fuzz/game_input_heap.h"
#include "support/delvane_files.h"
#include "support/archive_copy.h"

namespace {

constexpr std::size_t kParams = 24;

std::uint8_t at(const std::uint8_t* data, std::size_t size, std::size_t i) { return i < size ? data[i] : 0; }

class Scene : public Screen::SceneBase {
 public:
  explicit Scene(cw::Screen::DispMemberBase* member) { mDispMember = member; }
  std::uint32_t getSceneType() const override { return 10030; }
  std::uint32_t getOwnerID() const override { return cw::Screen::makeId("DLDL"); }
  std::uint32_t getMemberID() const override { return cw::Screen::makeId("RYUP"); }
  const char* getResName() const override { return ""; }
  void doCreateObj(QKRArchive*) override {}
};

class List : public Delvane::TScrollList {
 public:
  explicit List(int entries) : TScrollList("fuzz list"), mEntries(entries) {}
  cw::Screen::DispMemberBase* getDispMemberRecord() override { return nullptr; }
  void setupList() override {}
  void refreshSelection() override {}
  int getEntryCount() override { return mEntries; }
  std::uint64_t getEntryMsgId(int) override { return 0; }
  int mEntries;
};

void checkList(const List& l) {
  if (l.mRowCount == 0) return;
  for (int i : {l.mTopRow, l.mCursorRow, l.mBottomRow}) {
    if (i < 0 || i >= l.mRowCount) std::abort();
  }
}

float unit(const std::uint8_t* data, std::size_t size, std::size_t i) {
  return static_cast<float>(at(data, size, i)) / 128.0f - 0.5f;
}

void runObjects(QKRArchive* archive, const std::uint8_t* data, std::size_t size) {
  cw::Screen::DispMemberGround ground;
  ground.mHurryUp.mRatio = unit(data, size, 4);
  ground.mHurryUp.mCurrent = unit(data, size, 5);
  ground.mDayEndCount.mStart = unit(data, size, 6);
  ground.mDayEndCount.mCurrent = unit(data, size, 7);
  Scene scene(&ground);
  Screen::ObjBase* objects[4] = {new Delvane::THurryUp2D(), new Delvane::TDayEndCount(),
                                 new Delvane::TVeskDown2D("VeskDown"), new Delvane::TConfirmEndWindow("endWindow")};
  for (Screen::ObjBase* o : objects) {
    scene.addObject(o, archive);
    o->start(nullptr);
  }
  const float step = static_cast<float>(at(data, size, 8)) * 0.0005f;
  for (int frame = 0; frame < 60; ++frame) {
    const bool paused = (at(data, size, 9 + frame % 8) & 1) != 0;
    if (!paused) {
      ground.mHurryUp.mCurrent += step;
      ground.mDayEndCount.mCurrent += step;
    }
    for (Screen::ObjBase* o : objects) o->update();
    if (frame == 40) objects[3]->end(nullptr);
  }
  auto* hurry = static_cast<Delvane::THurryUp2D*>(objects[0]);
  if (hurry->mPhase < 0 || hurry->mPhase > 4) std::abort();
  auto* count = static_cast<Delvane::TDayEndCount*>(objects[1]);
  if (count->mCurrentDigit < -1 || count->mCurrentDigit > 10) std::abort();
}

void runCounter(T2DScreen::Mgr* screen, QKRArchive* archive, const std::uint8_t* data, std::size_t size) {
  static const char* const kTags[] = {"Pdig1", "Ppair_a", "row0", "cd01", "hurr", "efect_01", "Tm01y", "gath"};
  std::uint32_t value = static_cast<std::uint32_t>(at(data, size, 4)) << 8 | at(data, size, 5);
  const int capacity = static_cast<std::int8_t>(at(data, size, 6));
  Delvane::TScaleUpCounter* c =
      (at(data, size, 3) & 1) != 0
          ? Delvane::attachScaleUpCounter(screen, Q2DTag(kTags[at(data, size, 2) % 8]), &value, capacity, archive)
          : Delvane::attachScaleUpCounterPair(screen, Q2DTag(kTags[at(data, size, 2) % 8]),
                                              Q2DTag(kTags[at(data, size, 7) % 8]), &value, capacity, archive);
  if (c == nullptr) return;
  if (c->mPaneCount < 2 || c->mPaneCount > 10 || c->mMaxDigits < 2 || c->mMaxDigits > 10) std::abort();
  for (int frame = 0; frame < 30; ++frame) {
    if ((at(data, size, 9 + frame % 8) & 3) == 0) c->requestScaleUp((frame & 1) != 0);
    value = value * 1664525u + 1013904223u;
    screen->update();
    if (c->mDigits < 1 || c->mDigits > 10) std::abort();
  }
  c->setDigitScale(unit(data, size, 8) * 4.0f, 1.0f);
}

void runList(T2DScreen::Mgr* screen, const std::uint8_t* data, std::size_t size) {
  const int rows = 2 + at(data, size, 2) % 4;
  Q2DPane* panes[5];
  for (int i = 0; i < rows; ++i) panes[i] = screen->findByTag(Q2DTag(("row" + std::to_string(i)).c_str()));
  List list(at(data, size, 3) % 40);
  list.mIndicesPerRow = 1 + at(data, size, 4) % 3;
  list.mFollowWindow = (at(data, size, 5) & 1) != 0;
  list.setupRows(panes, rows);
  list.mWindowMin = static_cast<float>(at(data, size, 6)) * 2.0f;
  list.mWindowMax = list.mWindowMin + static_cast<float>(at(data, size, 7));
  if (list.mMotion != nullptr) list.mMotion->mMaxSpeed = 1.0f + static_cast<float>(at(data, size, 8));
  // Two bits a frame: rest, hold toward later or earlier entries, or a tap.
  for (int frame = 0; frame < 120; ++frame) {
    const int input = at(data, size, 9 + (frame / 4) % 15) >> (2 * (frame % 4)) & 3;
    if (list.mMotion != nullptr && input == 1) list.mMotion->startTowardNext();
    if (list.mMotion != nullptr && input == 2) list.mMotion->startTowardPrevious();
    if (list.mMotion != nullptr && input == 3 && frame % 16 == 0) list.mMotion->startTowardNext();
    list.updateScroll();
    checkList(list);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_kit::InputHeap input(4u << 20);
  std::vector<std::string> names = test_support::delvane_layout_names();
  names.push_back("list.blo");
  const std::size_t pick = at(data, size, 1);
  std::vector<std::uint8_t> layout;
  if (pick < names.size()) {
    layout = names[pick] == "list.blo" ? test_support::hud_layout(test_support::list_nodes(40.0f))
                                       : test_support::hud_layout(test_support::delvane_nodes(names[pick]));
    // Patches: (offset u16, byte) triples.
    for (std::size_t i = kParams; i + 2 < size; i += 3) {
      const std::size_t offset = static_cast<std::size_t>(data[i]) << 8 | data[i + 1];
      if (offset < layout.size()) layout[offset] = data[i + 2];
    }
  } else if (size > kParams) {
    layout.assign(data + kParams, data + size);
  }
  // The layout under every name the screens load.
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> replace;
  for (const char* name : {"sund.blo", "count.blo", "gameover_vesk.blo", "info_window.blo"}) {
    replace.emplace_back(name, layout);
  }
  const std::vector<std::uint8_t> image = test_support::delvane_archive("", replace);
  QKRArchive* archive = test_support::mount_archive_copy(image);
  if (archive == nullptr) return 0;
  switch (at(data, size, 0) % 3) {
    case 0: runObjects(archive, data, size); break;
    default: {
      auto* screen = new (4) T2DScreen::Mgr_tuning();
      if (screen == nullptr) break;
      if (!layout.empty()) {
        QSUMemoryInputStream stream(layout.data(), static_cast<std::int32_t>(layout.size()));
        screen->setResource(&stream, 0x1040000, archive);
      }
      if (at(data, size, 0) % 3 == 1) {
        runCounter(screen, archive, data, size);
      } else {
        runList(screen, data, size);
      }
      break;
    }
  }
  archive->dismount();
  return 0;
}
