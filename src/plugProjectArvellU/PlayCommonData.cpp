// The play common data and its stream form.
#include "Game/PlayCommonData.h"

#include "qstl/bindings/game_config.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"

namespace Game {

PlayCommonData::PlayCommonData() { reset(); }

void PlayCommonData::reset() {
  mChallengeFlags = 0;
  for (auto& tables : mHighscores) {
    for (Highscore& table : tables) table.clear();
  }
}

Highscore& PlayCommonData::getHighscore(int table, int stage) {
  if (table < 0 || table >= kHighscoreTables || stage < 0 || stage >= kHighscoreStages) {
    Sys::panic("playCommonData", __LINE__, "T2Assert");
    return mHighscores[0][0];
  }
  return mHighscores[table][stage];
}

void PlayCommonData::write(Stream& stream) {
  stream.writeInt(kVersion);
  stream.writeByte(mChallengeFlags);
}

void PlayCommonData::read(Stream& stream) {
  const std::int32_t version = stream.readInt();
  const std::uint8_t flags = stream.readByte();
  if (version != kVersion || stream.hasFailed()) return;
  mChallengeFlags = flags;
}

bool PlayCommonData::isChallengeOpen() const {
  return qstl::game_config().unlock_challenge || (mChallengeFlags & 1) != 0;
}

bool PlayCommonData::areAllCoursesFlagged() const { return (mChallengeFlags & 4) != 0; }

}  // namespace Game
