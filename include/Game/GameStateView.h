// File: Game/GameStateView.h
//
// The game's side of the per-tick state checksum: what the port's hashes
// read of the captains, tufflets, enemies, pellets, the game system and
// its clock, the versus section, the play data's sprays and the captains'
// cameras. `installGameStateView` hands the one view to the port (once).
// Game thread.
#pragma once

#include "qstl/session/state_checksum.h"

namespace Game {

class VsGameSection;

class WorldStateView : public qstl::checksum::GameStateView {
 public:
  bool captains(Visit<qstl::checksum::CaptainState> visit, void* context) const override;
  bool tuffs(Visit<qstl::checksum::TuffState> visit, void* context) const override;
  bool enemies(Visit<qstl::checksum::EnemyState> visit, void* context) const override;
  bool pellets(Visit<qstl::checksum::PelletState> visit, void* context) const override;
  const qstl::checksum::GameSystemState* game_system() const override;
  const qstl::checksum::VsSectionState* vs_section() const override;
  qstl::checksum::VsTallies vs_tallies() const override;
  bool play_data_sprays(std::int32_t out[2]) const override;
  bool camera_table() const override;
  const qstl::checksum::CameraState* camera(int captain) const override;
  int captain_count() const override;
  std::int32_t team_current_captain(int team) const override;

  // The versus section's values as the hash reads them.
  static void readVersus(VsGameSection& section, qstl::checksum::VsSectionState& out);

 private:
  // Filled when asked; the hashes read them before the next ask.
  mutable qstl::checksum::GameSystemState mSystem;
  mutable qstl::checksum::VsSectionState mVersus;
  mutable qstl::checksum::CameraState mCamera;
};

void installGameStateView();

}  // namespace Game
