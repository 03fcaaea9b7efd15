// File: qstl/session/state_checksum.h
//
// The per-tick fingerprint of the simulated game state: one raw random
// state, seven 32-bit part hashes (32-bit FNV-1a, every value fed as one
// little-endian word) and four item counts, and the tick checksum (CRC-32
// over the tick and the eight words) that the checksum log and the online
// session compare between runs and machines.
//
// The game's objects are reached through `GameStateView`, which the game
// installs once its managers exist; every part is optional and a missing
// one contributes its fixed word (the FNV start value, nothing, or the
// stated placeholder). The hashes read and never change anything.
//
// Threads: the game thread, inside the section's update.
#pragma once

#include <cstdint>

namespace qstl::checksum {

struct StateHashes {
  std::uint32_t rng = 0;
  std::uint32_t navi = 0;
  std::uint32_t tuff = 0;
  std::uint32_t enemy = 0;
  std::uint32_t pellet = 0;
  std::uint32_t time = 0;
  std::uint32_t mode = 0;
  std::uint32_t cam = 0;
  std::uint16_t n_navi = 0;
  std::uint16_t n_tuff = 0;
  std::uint16_t n_enemy = 0;
  std::uint16_t n_pellet = 0;
};

constexpr std::uint32_t kFnvStart = 0x811C9DC5u;

// One 32-bit word, least significant byte first, into an FNV-1a hash.
std::uint32_t fnv_word(std::uint32_t hash, std::uint32_t word);
std::uint32_t fnv_float(std::uint32_t hash, float value);
// Counts saturate at 65535.
std::uint16_t clamp_count(std::uint64_t count);
// CRC-32 (IEEE 802.3) over the tick and rng, navi, ..., cam as 36
// little-endian bytes; the counts are not part of it.
std::uint32_t tick_checksum(std::uint32_t tick, const StateHashes& h);

// What the hashes read of each game object.
struct CaptainState {
  std::uint16_t index = 0;
  float x = 0, y = 0, z = 0;
  float health = 0;
  bool alive = false;
  std::int32_t state_id = -1;
  std::int32_t sprays[2] = {0, 0};
};
struct TuffState {
  float x = 0, y = 0, z = 0;
  std::uint8_t colour = 0;
  std::uint8_t head = 0;
  std::int32_t state_id = -1;
  bool alive = false;
  std::uint8_t owner = 255;  // owning captain with more than two captains
};
struct EnemyState {
  std::uint32_t type_id = 0;
  float x = 0, y = 0, z = 0;
  float health = 0;
  bool alive = false;
};
struct PelletState {
  std::uint8_t kind = 0;
  float x = 0, y = 0, z = 0;
};
struct GameSystemState {
  std::uint32_t frame = 0;
  std::int32_t mode = 0;
  std::uint8_t flags = 0;
  std::uint8_t pause_delay = 0;
  bool paused = false;
  bool movie = false;
  bool frozen = false;
  bool has_time_mgr = false;
  float day_timer = 0;
  float hour = 0;
  std::uint32_t clock_running = 0;
};
struct VsTeamState {
  float balance = 0;
  float bonus_nearness = 0;
  float marble_score = 0;
  float marble_ratio = 0;
  std::int32_t sprays[2] = {0, 0};
  std::int32_t treasures = 0;
  std::int32_t deliveries = 0;
  std::int32_t extra = 0;  // the word cleared beside the sprays at battle start
  std::int32_t handicap = 0;
};
struct VsSectionState {
  float battle_timer = 0;
  float spray_timers[2] = {0, 0};
  std::int32_t collected = 0;
  std::int32_t cave_holes = 0;
  std::int32_t last_winner = -1;
  VsTeamState teams[2];
  std::int32_t bonus_items = 0;
  float bonus_timer = 0;
  std::int32_t tuffs_lost = 0;
  bool has_state = false;
  std::int32_t state_id = 0;
  std::uint8_t lost[2] = {0, 0};  // in the battle state (id 2)
};
struct VsTallies {
  std::int32_t won[2] = {0, 0};
  std::int32_t draws = 0;
};
struct CameraState {
  bool has_matrix = false;
  float matrix[12] = {};
  float view_angle = 30.0f;
};

// The game's side. Each walk hands its items to `visit` in the managers'
// own order and answers whether the manager exists.
class GameStateView {
 public:
  template <class T>
  using Visit = void (*)(void* context, const T& item);

  virtual ~GameStateView();
  virtual bool captains(Visit<CaptainState> visit, void* context) const = 0;
  virtual bool tuffs(Visit<TuffState> visit, void* context) const = 0;
  virtual bool enemies(Visit<EnemyState> visit, void* context) const = 0;
  virtual bool pellets(Visit<PelletState> visit, void* context) const = 0;
  // Null when absent.
  virtual const GameSystemState* game_system() const = 0;
  virtual const VsSectionState* vs_section() const = 0;
  virtual VsTallies vs_tallies() const = 0;
  // The play data's spray stock; false without play data.
  virtual bool play_data_sprays(std::int32_t out[2]) const = 0;
  // Whether the camera manager and its per-captain table exist, and
  // captain i's camera (null when it has none).
  virtual bool camera_table() const = 0;
  virtual const CameraState* camera(int captain) const = 0;
  // Captains in play (2 to 4) and the current captain of each team (-1
  // when unset).
  virtual int captain_count() const = 0;
  virtual std::int32_t team_current_captain(int team) const = 0;
};

// Installs the game's view (not owned); null: no game objects.
void set_game_state_view(const GameStateView* view);

// The part hashes; each fills its own field (and count).
void hash_captains(StateHashes& h);
void hash_tuffs(StateHashes& h);
void hash_enemies(StateHashes& h);
void hash_pellets(StateHashes& h);
void hash_time(StateHashes& h);
void hash_mode(StateHashes& h);
void hash_cameras(StateHashes& h);

// The game's hook at the very end of a game section's update: marks the
// end of the tick's simulation for the perf sampler and, on a checksummed
// tick, fills a record and hands it to the checksum log.
void take_tick_checksum();

}  // namespace qstl::checksum
