// File: bos/bosScreenFileSelect.h
//
// The file select's file records: one per player file, built from the
// card's player headers, and what the screen shows of them: the plate's
// colour mixed from the file's tufflet counts, the plate's icon, and the
// values and choices of the data window under the plates (pokos paid,
// treasures, the cave and floor of the save, the play time) or the
// empty-file window's message. Values beyond what a window's digits can
// show are held at all nines. Game thread.
#pragma once

#include <cstdint>

#include "efx2d/efx2dBase.h"
#include "sysVTU/Tufflet2MemoryCardMgr.h"

namespace bos::Screen::FileSelect {

inline constexpr int kFileCount = 3;

struct TFileRecord {
  // A file is empty when it was never saved and reads fine; it has data
  // when it is neither broken nor new.
  bool isEmpty() const { return mNew == 1 && mBroken == 0; }
  bool hasData() const { return mBroken != 1 && mNew != 1; }

  std::uint8_t mBroken = 0;
  std::uint8_t mNew = 0;
  std::uint32_t mDay = 0;
  std::uint32_t mColours[5] = {};  // tufflets of colour index 0-4
  std::uint32_t mPokosPaid = 0;
  std::uint32_t mTreasures = 0;
  std::uint32_t mCaveId = 0;
  std::uint32_t mFloor = 0;
  std::uint32_t mPlayHours = 0;
  std::uint32_t mPlayMinutes = 0;
};

// The three records from the card's headers.
void setPlayerHeaders(TFileRecord* records, const Game::MemoryCard::PlayerHeader* headers);

// The plate's colour from the counts, in single precision (counts near
// 2^32 neither wrap nor overflow); opaque.
efx2d::Colour calcFileColor(const TFileRecord& record);

// The plate's icon texture and whether its glow and day counters show.
struct TFileIcon {
  const char* mTexture;
  bool mShowsData;
};
TFileIcon fileIcon(const TFileRecord& record);

// What the data window (a file with data) or the empty-file window
// (broken or new) shows for a record.
struct TDataWindow {
  static constexpr std::uint32_t kTotalTreasures = 201;

  bool mEmptyWindow = false;
  std::uint64_t mEmptyMessage = 0;  // "5508_00" broken, "5484_00" new
  std::uint32_t mPokosPaid = 0;
  std::uint32_t mTreasures = 0;
  std::uint32_t mTotal = kTotalTreasures;
  std::uint32_t mPlayHours = 0;
  std::uint32_t mPlayMinutes = 0;
  std::uint32_t mCaveId = 0;
  std::uint32_t mFloor = 0;
  // 10000 pokos or more: the slash and the total show, the treasures'
  // group at x 0; else hidden with the group at x 50.
  bool mShowsTotal = false;
  float mTreasureGroupX = 50.0f;
  // The cave name's message ("Tananame"), 0 when the name is hidden.
  std::uint64_t mCaveNameId = 0;
};
void fillDataWindow(const TFileRecord& record, TDataWindow* window);

// The largest value a counter of that many digits shows.
std::uint32_t counterCapacity(int digits);
// The day as the plate's six-digit counters show it.
std::uint32_t shownDay(const TFileRecord& record);

}  // namespace bos::Screen::FileSelect
