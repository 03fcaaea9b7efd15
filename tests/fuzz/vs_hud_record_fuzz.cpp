// Fuzz target: the versus HUD on hostile record values. The first 48 bytes
// give the record's fields (marble counts, own-marble and ghost flags, the
// ghost timers as raw floats, both captains' numbers) at any value; every
// byte after them is one update in which the counts step by -1, 0, +1 or
// +4 and the flags flip. Every input ends in a bounded result: the finish
// state stays 0, 1 or 2 and never goes back, the record carries it after
// each update, and each ghost's alpha stays within 0 ... 255.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Quarto/Q2D/Q2DPicture.h"
#include "cw/VsHud.h"
#include "fuzz/game_input_heap.h"
#include "support/archive_copy.h"
#include "support/hud_files.h"

namespace {

QKRArchive* hudArchive() {
  static QKRArchive* archive = test_support::mount_archive_copy(test_support::hud_archive(), fuzz_kit::rootHeap());
  if (archive == nullptr) std::abort();
  return archive;
}

std::uint32_t word(const std::uint8_t* data, std::size_t size, std::size_t i) {
  std::uint32_t v = 0;
  for (std::size_t k = 0; k < 4; ++k) v = v << 8 | (i + k < size ? data[i + k] : 0);
  return v;
}

float asFloat(std::uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// The HUD's steps without a scene: its own record, the main update.
struct Hud : cw::newScreen::ObjVs {
  using ObjVs::onCreate;
  using ObjVs::updateMain;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QKRArchive* archive = hudArchive();
  fuzz_kit::InputHeap input(1u << 20);
  auto* hud = new Hud();
  if (hud == nullptr) return 0;
  hud->onCreate(archive);
  cw::Screen::DispMemberVs& r = hud->mOwnMember;
  if (hud->mMember != &r) std::abort();
  for (int p = 0; p < 2; ++p) {
    const std::size_t at = static_cast<std::size_t>(p) * 24;
    r.mMarbles[p] = static_cast<std::int32_t>(word(data, size, at));
    r.mWonByMarble[p] = static_cast<std::uint8_t>(word(data, size, at + 4) & 0xFF);
    r.mHideRunning[p] = static_cast<std::uint8_t>(word(data, size, at + 4) >> 8 & 0xFF);
    r.mHideTimer[p] = asFloat(word(data, size, at + 8));
    r.mNavi[p].mLife = asFloat(word(data, size, at + 12));
    r.mNavi[p].mHeldKind = static_cast<std::int32_t>(word(data, size, at + 16));
    r.mNavi[p].mSpray0 = static_cast<std::int32_t>(word(data, size, at + 20));
    r.mNavi[p].mSpray1 = static_cast<std::int32_t>(word(data, size, at + 4) >> 16);
    r.mTeamTuffs[p] = static_cast<std::int32_t>(word(data, size, at + 2));
  }
  std::uint32_t finish = 0;
  constexpr std::size_t kFields = 48;
  const std::size_t frames = size > kFields ? size - kFields : 0;
  for (std::size_t f = 0; f < frames + 8 && f < 600; ++f) {
    const std::uint8_t b = kFields + f < size ? data[kFields + f] : 0;
    static const std::int32_t kSteps[4] = {0, 1, -1, 4};
    for (int p = 0; p < 2; ++p) {
      const std::int32_t step = kSteps[(b >> (2 * p)) & 3];
      r.mMarbles[p] = static_cast<std::int32_t>(static_cast<std::uint32_t>(r.mMarbles[p]) + static_cast<std::uint32_t>(step));
      if ((b & (0x10 << p)) != 0) r.mWonByMarble[p] ^= 1;
      if ((b & (0x40 << p)) != 0) r.mHideRunning[p] ^= 1;
      r.mHideTimer[p] -= 1.0f / 60.0f;
    }
    hud->updateMain();
    if (hud->mFinish > 2 || hud->mFinish < finish) std::abort();
    if (r.mFinishState != hud->mFinish) std::abort();
    finish = hud->mFinish;
    for (int p = 0; p < 2; ++p) {
      if (!(hud->mGhostAlpha[p] >= 0.0f && hud->mGhostAlpha[p] <= 1.0f)) std::abort();
    }
  }
  QKRDelete(hud);
  return 0;
}
