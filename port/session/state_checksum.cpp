// The per-tick state hashes and the tick checksum.
#include "qstl/session/state_checksum.h"

#include <algorithm>
#include <bit>

#include "qstl/bindings/game_config.h"
#include "qstl/harness.h"
#include "qstl/os/rng.h"
#include "qstl/session/test_aids.h"

namespace qstl::checksum {
namespace {

// Hashes a tick's simulation state into separate 32-bit values, one per area, so that a difference
// between two runs can be placed. take_tick_checksum fills a StateHashes from the random state and
// the hash functions and hands it to the checksum log. Game objects arrive through the one shared
// view, whose walkers get a feed function and a Walk that carries hash and count. The hashes
// depend on order, so adding, dropping or swapping a fed field changes them and breaks comparison
// with earlier logs. Without a view the object hashes keep their start value.
const GameStateView* g_view = nullptr;

constexpr std::uint32_t kVersus = 1;
constexpr std::int32_t kBattleState = 2;

std::uint32_t word_of(bool flag) { return flag ? 1u : 0u; }

struct Walk {
  std::uint32_t hash = kFnvStart;
  std::uint64_t count = 0;
  bool owners = false;
};

// The fields are chained onto the hash left by the captain before, so the order in which the view
// visits the captains counts as well.
void feed_captain(void* context, const CaptainState& c) {
  Walk& w = *static_cast<Walk*>(context);
  std::uint32_t h = fnv_word(w.hash, c.index);
  h = fnv_float(h, c.x);
  h = fnv_float(h, c.y);
  h = fnv_float(h, c.z);
  h = fnv_float(h, c.health);
  h = fnv_word(h, word_of(c.alive));
  h = fnv_word(h, static_cast<std::uint32_t>(c.state_id));
  h = fnv_word(h, static_cast<std::uint32_t>(c.sprays[0]));
  w.hash = fnv_word(h, static_cast<std::uint32_t>(c.sprays[1]));
  ++w.count;
}

void feed_tuff(void* context, const TuffState& t) {
  Walk& w = *static_cast<Walk*>(context);
  std::uint32_t h = fnv_float(w.hash, t.x);
  h = fnv_float(h, t.y);
  h = fnv_float(h, t.z);
  h = fnv_word(h, t.colour);
  h = fnv_word(h, t.head);
  h = fnv_word(h, static_cast<std::uint32_t>(t.state_id));
  h = fnv_word(h, word_of(t.alive));
  if (w.owners) h = fnv_word(h, t.owner);
  w.hash = h;
  ++w.count;
}

void feed_enemy(void* context, const EnemyState& e) {
  Walk& w = *static_cast<Walk*>(context);
  std::uint32_t h = fnv_word(w.hash, e.type_id);
  h = fnv_float(h, e.x);
  h = fnv_float(h, e.y);
  h = fnv_float(h, e.z);
  h = fnv_float(h, e.health);
  w.hash = fnv_word(h, word_of(e.alive));
  ++w.count;
}

void feed_pellet(void* context, const PelletState& p) {
  Walk& w = *static_cast<Walk*>(context);
  std::uint32_t h = fnv_word(w.hash, p.kind);
  h = fnv_float(h, p.x);
  h = fnv_float(h, p.y);
  w.hash = fnv_float(h, p.z);
  ++w.count;
}

bool many_captains() { return g_view != nullptr && g_view->captain_count() > 2; }

std::uint32_t feed_team(std::uint32_t h, const VsTeamState& t) {
  h = fnv_float(h, t.balance);
  h = fnv_float(h, t.bonus_nearness);
  h = fnv_float(h, t.marble_score);
  h = fnv_float(h, t.marble_ratio);
  h = fnv_word(h, static_cast<std::uint32_t>(t.sprays[0]));
  h = fnv_word(h, static_cast<std::uint32_t>(t.sprays[1]));
  h = fnv_word(h, static_cast<std::uint32_t>(t.treasures));
  return fnv_word(h, static_cast<std::uint32_t>(t.deliveries));
}

}  // namespace

GameStateView::~GameStateView() = default;

// Keeps only the pointer, so the view must live until another one or null is set.
void set_game_state_view(const GameStateView* view) { g_view = view; }

// 32-bit FNV-1a, fed low byte first by shifting, so the result does not depend on the host's byte
// order: 0x00000102 goes in as 02, 01, 00, 00.
std::uint32_t fnv_word(std::uint32_t hash, std::uint32_t word) {
  for (int i = 0; i < 4; ++i) hash = (hash ^ ((word >> (8 * i)) & 0xFFu)) * 0x01000193u;
  return hash;
}

// Hashes the exact bits and not the value: 0.0 and -0.0 compare equal but hash differently, and
// the smallest rounding difference shows.
std::uint32_t fnv_float(std::uint32_t hash, float value) { return fnv_word(hash, std::bit_cast<std::uint32_t>(value)); }

// Held at 65535 instead of wrapping: 70,000 gives 65535 and not 4,464.
std::uint16_t clamp_count(std::uint64_t count) {
  return count < 65535 ? static_cast<std::uint16_t>(count) : std::uint16_t{65535};
}

void hash_captains(StateHashes& h) {
  Walk w;
  if (g_view != nullptr) g_view->captains(feed_captain, &w);
  // With more than two captains, each team's current captain is hashed after the walk; these two
  // words do not add to n_navi.
  if (many_captains()) {
    w.hash = fnv_word(w.hash, static_cast<std::uint32_t>(g_view->team_current_captain(0)));
    w.hash = fnv_word(w.hash, static_cast<std::uint32_t>(g_view->team_current_captain(1)));
  }
  h.navi = w.hash;
  h.n_navi = clamp_count(w.count);
}

void hash_tuffs(StateHashes& h) {
  Walk w;
  // Must be set before the walk starts, as feed_tuff reads it for each tuff to decide whether the
  // owner is hashed.
  w.owners = many_captains();
  if (g_view != nullptr) g_view->tuffs(feed_tuff, &w);
  h.tuff = w.hash;
  h.n_tuff = clamp_count(w.count);
}

void hash_enemies(StateHashes& h) {
  Walk w;
  if (g_view != nullptr) g_view->enemies(feed_enemy, &w);
  h.enemy = w.hash;
  h.n_enemy = clamp_count(w.count);
}

void hash_pellets(StateHashes& h) {
  Walk w;
  if (g_view != nullptr) g_view->pellets(feed_pellet, &w);
  h.pellet = w.hash;
  h.n_pellet = clamp_count(w.count);
}

void hash_time(StateHashes& h) {
  std::uint32_t x = kFnvStart;
  if (const GameSystemState* gs = g_view != nullptr ? g_view->game_system() : nullptr) {
    x = fnv_word(x, gs->frame);
    x = fnv_word(x, static_cast<std::uint32_t>(gs->mode));
    x = fnv_word(x, gs->flags);
    x = fnv_word(x, gs->pause_delay);
    x = fnv_word(x, word_of(gs->paused));
    x = fnv_word(x, word_of(gs->movie));
    x = fnv_word(x, word_of(gs->frozen));
    if (gs->has_time_mgr) {
      x = fnv_float(x, gs->day_timer);
      x = fnv_float(x, gs->hour);
      x = fnv_word(x, gs->clock_running);
    }
  }
  // These settings are hashed even with no view or game system, so runs that differ in one of them
  // differ in h.time too.
  const GameConfig& cheats = game_config();
  x = fnv_float(x, cheats.time_scale);
  x = fnv_word(x, word_of(cheats.sunset_on_day_one));
  x = fnv_word(x, word_of(cheats.unlock_challenge));
  x = fnv_word(x, word_of(cheats.invincible_captains));
  h.time = fnv_word(x, word_of(cheats.infinite_sprays));
}

void hash_mode(StateHashes& h) {
  std::uint32_t x = kFnvStart;
  const GameSystemState* gs = g_view != nullptr ? g_view->game_system() : nullptr;
  if (gs != nullptr) x = fnv_word(x, static_cast<std::uint32_t>(gs->mode));
  // gs is non-null only when g_view is, so the view can be called here without a test of its own.
  // Outside versus mode only the mode and the sprays at the end are hashed.
  const VsSectionState* vs = gs != nullptr && static_cast<std::uint32_t>(gs->mode) == kVersus ? g_view->vs_section()
                                                                                              : nullptr;
  if (vs != nullptr) {
    x = fnv_float(x, vs->battle_timer);
    x = fnv_float(x, vs->spray_timers[0]);
    x = fnv_float(x, vs->spray_timers[1]);
    x = fnv_word(x, static_cast<std::uint32_t>(vs->collected));
    x = fnv_word(x, static_cast<std::uint32_t>(vs->cave_holes));
    x = fnv_word(x, static_cast<std::uint32_t>(vs->last_winner));
    x = feed_team(x, vs->teams[0]);
    x = feed_team(x, vs->teams[1]);
    x = fnv_word(x, static_cast<std::uint32_t>(vs->teams[1].extra));
    x = fnv_word(x, static_cast<std::uint32_t>(vs->teams[0].extra));
    x = fnv_word(x, static_cast<std::uint32_t>(vs->bonus_items));
    x = fnv_float(x, vs->bonus_timer);
    x = fnv_word(x, static_cast<std::uint32_t>(vs->tuffs_lost));
    x = fnv_word(x, static_cast<std::uint32_t>(vs->teams[0].handicap));
    x = fnv_word(x, static_cast<std::uint32_t>(vs->teams[1].handicap));
    const VsTallies tallies = g_view->vs_tallies();
    x = fnv_word(x, static_cast<std::uint32_t>(tallies.won[0]));
    x = fnv_word(x, static_cast<std::uint32_t>(tallies.won[1]));
    x = fnv_word(x, static_cast<std::uint32_t>(tallies.draws));
    if (vs->has_state) {
      x = fnv_word(x, static_cast<std::uint32_t>(vs->state_id));
      if (vs->state_id == kBattleState) {
        x = fnv_word(x, vs->lost[0]);
        x = fnv_word(x, vs->lost[1]);
      }
    } else {
      // A section without a state feeds this one word in place of the state id.
      x = fnv_word(x, 0xFFFFFFFFu);
    }
  }
  std::int32_t sprays[2] = {0, 0};
  // When the view reports no play data, nothing is fed, which differs from feeding two zero
  // counts.
  if (g_view != nullptr && g_view->play_data_sprays(sprays)) {
    x = fnv_word(x, static_cast<std::uint32_t>(sprays[0]));
    x = fnv_word(x, static_cast<std::uint32_t>(sprays[1]));
  }
  h.mode = x;
}

void hash_cameras(StateHashes& h) {
  // 0 is set directly when there is no camera table; no hashing takes place.
  if (g_view == nullptr || !g_view->camera_table()) {
    h.cam = 0;
    return;
  }
  std::uint32_t x = kFnvStart;
  const int n = std::clamp(g_view->captain_count(), 2, 4);
  for (int i = 0; i < n; ++i) {
    const CameraState* c = g_view->camera(i);
    if (c != nullptr && c->has_matrix) {
      for (const float v : c->matrix) x = fnv_float(x, v);
      x = fnv_float(x, c->view_angle);
    } else {
      // A missing camera still feeds one word, so the same matrix at camera 0 or at camera 1 gives
      // different hashes.
      x = fnv_word(x, 0);
    }
  }
  h.cam = x;
}

// perf_sim_end runs on each call, also when no checksum is due; the state is walked and hashed
// only when one is.
void take_tick_checksum() {
  qstl::harness::perf_sim_end();
  if (!qstl::harness::checksum_due()) return;
  StateHashes h;
  h.rng = qstl::rng::get_sim_state();
  hash_captains(h);
  hash_tuffs(h);
  hash_enemies(h);
  hash_pellets(h);
  hash_time(h);
  hash_mode(h);
  hash_cameras(h);
  qstl::harness::log_checksum(&h);
}

}  // namespace qstl::checksum
