// The file select's file records: from the card's headers, the plate's
// colour and icon, and the data window's values.
#include "bos/bosScreenFileSelect.h"

#include "Quarto/Q2D/Q2DPane.h"
#include "cw/CaveNames.h"

namespace bos::Screen::FileSelect {
namespace {

// The counters' digits: day 6, pokos 10, treasures 3, hours 5, minutes 2,
// floor 3.
constexpr int kDayDigits = 6, kTreasureDigits = 3, kHourDigits = 5, kFloorDigits = 3;

std::uint32_t held(std::uint32_t value, int digits) {
  const std::uint32_t most = counterCapacity(digits);
  return value > most ? most : value;
}

std::uint8_t channel(float value) {
  if (!(value > 0.0f)) return 0;
  if (value >= 255.0f) return 255;
  return static_cast<std::uint8_t>(value);
}

}  // namespace

std::uint32_t counterCapacity(int digits) {
  std::uint64_t most = 1;
  for (int i = 0; i < digits && most <= 0xFFFFFFFFull; ++i) most *= 10;
  --most;
  return most > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(most);
}

void setPlayerHeaders(TFileRecord* records, const Game::MemoryCard::PlayerHeader* headers) {
  for (int i = 0; i < kFileCount; ++i) {
    const Game::MemoryCard::PlayerHeader& h = headers[i];
    TFileRecord& r = records[i];
    r.mBroken = h.mBroken != 0 ? 1 : 0;
    r.mNew = h.mBroken == 0 && h.mSaveCounter == 0 ? 1 : 0;
    r.mDay = h.mDay;
    // The header holds colours 1, 0, 2, 4, 3 in that order.
    r.mColours[1] = h.mTuffs[0];
    r.mColours[0] = h.mTuffs[1];
    r.mColours[2] = h.mTuffs[2];
    r.mColours[4] = h.mTuffs[3];
    r.mColours[3] = h.mTuffs[4];
    r.mPokosPaid = h.mMoney;
    r.mTreasures = h.mTreasures;
    r.mCaveId = h.mCaveId;
    r.mFloor = h.mCaveIndexPlusOne;
    r.mPlayHours = h.mPlayMinutes / 60u;
    r.mPlayMinutes = h.mPlayMinutes % 60u;
  }
}

efx2d::Colour calcFileColor(const TFileRecord& record) {
  float c[5];
  for (int i = 0; i < 5; ++i) c[i] = record.hasData() ? static_cast<float>(record.mColours[i]) : 0.0f;
  float most = c[0];
  if (c[1] > most) most = c[1];
  if (c[2] > most) most = c[2];
  if (most == 0.0f) most = 1.0f;
  // Every sum in floating point: counts near 2^32 must not wrap.
  const float sum = c[0] + c[1] + c[2] + c[3] + c[4] + 1.0f;
  const float bias = 60.0f * (c[4] - c[3]) / sum;
  efx2d::Colour colour;
  colour.r = channel(190.0f * c[1] / most + bias);
  colour.g = channel(190.0f * c[2] / most + bias);
  colour.b = channel(190.0f * c[0] / most + bias);
  colour.a = 255;
  return colour;
}

TFileIcon fileIcon(const TFileRecord& record) {
  if (record.mBroken == 1) return {"break_new_icon.bti", false};
  if (record.mNew == 1) return {"new_icon.bti", false};
  return {"dicon_icon.bti", true};
}

std::uint32_t shownDay(const TFileRecord& record) { return held(record.mDay, kDayDigits); }

void fillDataWindow(const TFileRecord& record, TDataWindow* window) {
  *window = TDataWindow{};
  if (record.mBroken == 1 || record.mNew == 1) {
    window->mEmptyWindow = true;
    window->mEmptyMessage = Q2DTag(record.mBroken == 1 ? "5508_00" : "5484_00");
    return;
  }
  // Pokos take ten digits: every 32-bit value fits.
  window->mPokosPaid = record.mPokosPaid;
  window->mTreasures = held(record.mTreasures, kTreasureDigits);
  window->mPlayHours = held(record.mPlayHours, kHourDigits);
  window->mPlayMinutes = record.mPlayMinutes;
  window->mCaveId = record.mCaveId;
  window->mFloor = held(record.mFloor, kFloorDigits);
  window->mShowsTotal = record.mPokosPaid >= 10000;
  window->mTreasureGroupX = window->mShowsTotal ? 0.0f : 50.0f;
  const std::uint64_t name = cw::Screen::getCaveNameMsgId(record.mCaveId);
  window->mCaveNameId = name != 0 ? name + 2 : 0;
}

}  // namespace bos::Screen::FileSelect
