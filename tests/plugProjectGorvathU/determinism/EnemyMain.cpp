// Prints the enemy-services scene's state trace and its folded and last
// digests of 600 ticks (or the families' scene's of 1800, or the swarms'
// of 900, or the field hazards' of 1500, or the garden pond's of 2400,
// or the Queen's arena's of 2400, or the deep cave's bosses' of 2400, or
// the walled garden's of 2400, or the boss floor's of 3600, or the
// KingVodizo's cave's of 1800, or the lake cave's of 2400), for the tests
// that compare them with the optimised build's.
#include <cstdio>
#include <cstring>

#include "plugProjectGorvathU/determinism/EnemyScene.h"
#include "plugProjectDelvaneU/determinism/KingScene.h"
#include "plugProjectDelvaneU/determinism/SwarmScene.h"
#include "plugProjectEskelinU/determinism/HazardScene.h"
#include "plugProjectEskelinU/determinism/QueenScene.h"
#include "plugProjectEskelinU/determinism/CaveBossScene.h"
#include "plugProjectEskelinU/determinism/PondScene.h"
#include "plugProjectEskelinU/determinism/GardenScene.h"
#include "plugProjectEskelinU/determinism/BossFloorScene.h"
#include "plugProjectEskelinU/determinism/ForestCaveScene.h"
#include "plugProjectEskelinU/determinism/GunCaveScene.h"
#include "plugProjectGorvathU/determinism/FamilyScene.h"
#include "support/scene_run.h"

int main(int argc, char** argv) {
  QKRHeap::makeCurrent(test_support::startSceneKit(24u << 20));
  // "families": the enemy families' scene of 1800 ticks instead.
  if (argc > 1 && std::strcmp(argv[1], "families") == 0) {
    std::fputs(family_scene::print(family_scene::run(1800)).c_str(), stdout);
    return 0;
  }
  // "swarms": the swarming families' scene of 900 ticks.
  if (argc > 1 && std::strcmp(argv[1], "swarms") == 0) {
    std::fputs(swarm_scene::print(swarm_scene::run(900)).c_str(), stdout);
    return 0;
  }
  // "kings": the KingVodizo's cave, 1800 ticks.
  if (argc > 1 && std::strcmp(argv[1], "kings") == 0) {
    std::fputs(king_scene::print(king_scene::run(1800)).c_str(), stdout);
    return 0;
  }
  // "hazards": the field hazards' scene of 1500 ticks.
  if (argc > 1 && std::strcmp(argv[1], "hazards") == 0) {
    std::fputs(hazard_scene::print(hazard_scene::run(1500)).c_str(), stdout);
    return 0;
  }
  // "pond": the garden pond's scene of 2400 ticks.
  if (argc > 1 && std::strcmp(argv[1], "pond") == 0) {
    std::fputs(pond_scene::print(pond_scene::run(2400)).c_str(), stdout);
    return 0;
  }
  // "queen": the Queen's arena and the balloon's garden, 2400 ticks.
  if (argc > 1 && std::strcmp(argv[1], "queen") == 0) {
    std::fputs(queen_scene::print(queen_scene::run(2400)).c_str(), stdout);
    return 0;
  }
  // "caveboss": two Kurage, the Damagumo and the SnakeWhole, 2400 ticks.
  if (argc > 1 && std::strcmp(argv[1], "caveboss") == 0) {
    std::fputs(cave_boss_scene::print(cave_boss_scene::run(2400)).c_str(), stdout);
    return 0;
  }
  // "garden": the walled garden's scene of 2400 ticks.
  if (argc > 1 && std::strcmp(argv[1], "garden") == 0) {
    std::fputs(garden_scene::print(garden_scene::run(2400)).c_str(), stdout);
    return 0;
  }
  // "forestcave": the OniKurage, the SnakeCrow, the Mar, the BigFoot, the
  // fire Tank, the Demon, the Ruzoze kinds and the FireVodizo on the cave
  // floor "f_02", 2400 ticks.
  if (argc > 1 && std::strcmp(argv[1], "forestcave") == 0) {
    std::fputs(forest_cave_scene::print(forest_cave_scene::run(2400)).c_str(), stdout);
    return 0;
  }
  // "guncave": the Houdai, the BombSarai, the KumaVodizo, the LeafVodizo,
  // the Fuefuki, the Imomushi and the Armor on the cave floor "l_02", 2400
  // ticks.
  if (argc > 1 && std::strcmp(argv[1], "guncave") == 0) {
    std::fputs(gun_cave_scene::print(gun_cave_scene::run(2400)).c_str(), stdout);
    return 0;
  }
  // "bossfloor": the BigTreasure's floor, 3600 ticks.
  if (argc > 1 && std::strcmp(argv[1], "bossfloor") == 0) {
    std::fputs(boss_floor_scene::print(boss_floor_scene::run(3600)).c_str(), stdout);
    return 0;
  }
  std::fputs(enemy_scene::print(enemy_scene::run(600)).c_str(), stdout);
  return 0;
}
