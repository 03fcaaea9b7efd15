// The game-flow hooks of a forced stage, the start of each game tick's
// update, the captain stats and the port menus' questions.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "qstl/game/navi_rules.h"
#include "qstl/game_hooks.h"
#include "qstl/harness.h"
#include "qstl/runtime/pacing.h"
#include "qstl/session/test_aids.h"

namespace qstl::game_hooks {
namespace {

constexpr std::uint32_t kStatsEvery = 1800;
constexpr float kKillDamage = 10000.0f;

// One captain's running totals. Until has_previous is set there is no earlier position, so the
// first reading adds no distance.
struct CaptainStats {
  bool has_previous = false;
  float x = 0.0f;
  float z = 0.0f;
  double walked = 0.0;
  int squad_max = 0;
};

// State shared by the hooks in this namespace. The function pointers in ops may be null, and each
// use tests for that first.
struct FlowRecord {
  FlowOps ops;
  std::uint32_t starts = 0;  // stages started this run
  int stats_switch = -1;     // -1 not read
  void* stats_mgr = nullptr;
  int stats_count = 0;
  CaptainStats stats[4];
  std::uint32_t stats_printed = 0;
};

FlowRecord& flow() {
  static FlowRecord r;
  return r;
}

// Starts the forced stage in a fixed order: mode, stage data, handicaps, timer, harness session,
// reseed, and loading last. False without a message means that no stage was asked for; the other
// failures are reported through fail_start().
bool apply_stage(const StageTarget& target, bool versus) {
  const int forced = versus ? qstl::harness::vs_stage() : qstl::harness::ch_stage();
  if (forced < 0) return false;
  // -1 stands for a missing list, kept apart from an empty one so that each gets its own message.
  // Both must be caught before the modulo below.
  const int size = target.context != nullptr && target.list_size != nullptr ? target.list_size(target.context) : -1;
  if (size < 0) {
    qstl::harness::fail_start(versus ? "--vs-stage: no VS stage list" : "--ch-stage: no Challenge course list");
    return false;
  }
  if (size == 0) {
    qstl::harness::fail_start(versus ? "--vs-stage: the VS stage list is empty"
                                     : "--ch-stage: the Challenge course list is empty");
    return false;
  }
  if (target.set_game_mode != nullptr) target.set_game_mode(target.context, versus ? 1 : 3);
  // Numbers past the end wrap round: stage 7 of a list of 5 becomes 2.
  if (target.store_stage == nullptr || !target.store_stage(target.context, forced % size)) {
    qstl::harness::fail_start(versus ? "--vs-stage: no data for the stage" : "--ch-stage: no data for the course");
    return false;
  }
  if (versus && target.handicaps != nullptr) {
    if (std::int32_t* handicap = target.handicaps(target.context)) apply_handicaps(handicap);
  }
  if (target.start_timer != nullptr) target.start_timer(target.context);
  qstl::harness::start_session();
  // The first stage of the run passes 0 and the next passes 1, so each start hands over its own
  // number.
  qstl::harness::floor_reseed(flow().starts++);
  if (target.enter_loading != nullptr) target.enter_loading(target.context);
  return true;
}

}  // namespace

// Also forgets the cached statistics switch, so the environment is read again.
void reset_flow_for_test() { flow() = FlowRecord{}; }

void sleep_ns(std::int64_t n) { qstl::frame::sleep_until(qstl::frame::now_ns() + n); }

bool apply_vs_stage(const StageTarget& target) { return apply_stage(target, true); }
bool apply_ch_stage(const StageTarget& target) { return apply_stage(target, false); }

void set_flow_ops(const FlowOps& ops) { flow().ops = ops; }

// Begins a tick's work. A replay event takes effect before the cameras update and the statistics
// are read, so both run after it.
void section_update_begin() {
  FlowRecord& r = flow();
  qstl::harness::perf_tick_begin();
  const int event = qstl::harness::replay_event();
  // Events 1 to 4 name captains 0 to 3, and the manager must hold that many: event 3 needs a size
  // of at least 3.
  if (event >= 1 && event <= 4 && r.ops.captain_mgr != nullptr && r.ops.captain_mgr() != nullptr &&
      r.ops.captain_mgr_size != nullptr && r.ops.captain_mgr_size() >= event && r.ops.kill_captain != nullptr) {
    r.ops.kill_captain(event - 1);
  }
  if (r.ops.update_cameras != nullptr) r.ops.update_cameras();
  stats_tick();
}

bool stats_enabled() {
  FlowRecord& r = flow();
  // The environment is read once and the answer kept. Any value but exactly "1" counts as off.
  if (r.stats_switch < 0) {
    const char* text = std::getenv("QSTL_NPLAYER_STATS");
    r.stats_switch = text != nullptr && std::strcmp(text, "1") == 0 ? 1 : 0;
  }
  return r.stats_switch == 1;
}

// Gathers distance and squad size on each call, but prints on every 1800th tick only.
void stats_tick() {
  FlowRecord& r = flow();
  if (!stats_enabled() || r.ops.captain_mgr == nullptr || r.ops.captain == nullptr) return;
  void* mgr = r.ops.captain_mgr();
  if (mgr == nullptr) return;
  const int count = t2_navi_count();
  // A new manager or captain count clears the totals; otherwise the jump to the new positions
  // would count as walking.
  if (mgr != r.stats_mgr || count != r.stats_count) {
    for (CaptainStats& c : r.stats) c = CaptainStats{};
    r.stats_mgr = mgr;
    r.stats_count = count;
  }
  const int size = r.ops.captain_mgr_size != nullptr ? r.ops.captain_mgr_size() : 0;
  int squads[4] = {};
  bool alive[4] = {};
  // The count, the manager's size and the four array slots each bound the index.
  for (int i = 0; i < count && i < size && i < 4; ++i) {
    float x = 0.0f;
    float z = 0.0f;
    // A captain that is not alive or cannot be read keeps its totals and last position.
    if (!r.ops.captain(i, &x, &z, &alive[i], &squads[i]) || !alive[i]) continue;
    CaptainStats& c = r.stats[i];
    if (c.has_previous) {
      const double dx = static_cast<double>(x) - c.x;
      const double dz = static_cast<double>(z) - c.z;
      // Adds up the length of the path, not the net distance: from (0, 0) to (3, 4) and back adds
      // 10.
      c.walked += std::sqrt(dx * dx + dz * dz);
    }
    c.has_previous = true;
    c.x = x;
    c.z = z;
    if (squads[i] > c.squad_max) c.squad_max = squads[i];
  }
  const std::uint32_t tick = qstl::harness::current_tick();
  // stats_printed stops a second report if this runs again within the same tick.
  if (tick == 0 || tick % kStatsEvery != 0 || tick == r.stats_printed) return;
  r.stats_printed = tick;
  for (int i = 0; i < count && i < size && i < 4; ++i) {
    const CaptainStats& c = r.stats[i];
    std::printf("qstl: nplayer: tick=%u captain=%d team=%d alive=%d walked=%d squad=%d squadmax=%d x=%d z=%d\n", tick,
                i, t2_navi_team(i), alive[i] ? 1 : 0, static_cast<int>(c.walked), squads[i], c.squad_max,
                static_cast<int>(c.x), static_cast<int>(c.z));
  }
  // Flushed so that the lines appear at once even when the output goes to a file or pipe.
  std::fflush(stdout);
}

bool game_in_progress() { return flow().ops.game_in_progress != nullptr && flow().ops.game_in_progress(); }

bool game_menu_open() {
  return flow().ops.current_scene != nullptr && is_game_menu_scene(flow().ops.current_scene());
}

}  // namespace qstl::game_hooks
