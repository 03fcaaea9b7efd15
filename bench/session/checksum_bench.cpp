// The per-tick state checksum over a synthetic world of 4 captains, 300
// plant creatures, 150 enemies and 200 pellets, beside a plain walk that
// sums the same words in the same run: microseconds per call.
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "qstl/session/state_checksum.h"

namespace {

using namespace qstl::checksum;

// Holds fixed contents, filled once in the constructor and only read afterwards, so repeated
// rounds walk identical data. The checksum reaches it through the view's virtual methods, while
// plain_sum reads the vectors directly.
class World final : public GameStateView {
 public:
  World() {
    for (int i = 0; i < 4; ++i) {
      navis.push_back({static_cast<std::uint16_t>(i), 1.0f * i, 2.0f, 3.0f * i, 100.0f, true, 3, {i, 1}});
    }
    for (int i = 0; i < 300; ++i) {
      tuff_list.push_back({0.5f * i, 1.0f, -0.25f * i, static_cast<std::uint8_t>(i % 3),
                           static_cast<std::uint8_t>(i % 3), i % 7, true, static_cast<std::uint8_t>(i % 4)});
    }
    for (int i = 0; i < 150; ++i) {
      // Every fifth enemy is dead, which leaves 120 of the 150 alive.
      enemy_list.push_back({static_cast<std::uint32_t>(i % 20), 3.0f * i, 0.0f, 1.5f * i, 50.0f, i % 5 != 0});
    }
    for (int i = 0; i < 200; ++i) pellet_list.push_back({static_cast<std::uint8_t>(i % 5), 1.0f * i, 4.0f, 2.0f});
    system.has_time_mgr = true;
    camera_state.has_matrix = true;
  }
  // Hands the items to the visitor in vector order, with the caller's context passed through
  // untouched. An empty list still returns true.
  template <class T>
  static bool walk(const std::vector<T>& items, Visit<T> visit, void* context) {
    for (const T& item : items) visit(context, item);
    return true;
  }
  bool captains(Visit<CaptainState> v, void* c) const override { return walk(navis, v, c); }
  bool tuffs(Visit<TuffState> v, void* c) const override { return walk(tuff_list, v, c); }
  bool enemies(Visit<EnemyState> v, void* c) const override { return walk(enemy_list, v, c); }
  bool pellets(Visit<PelletState> v, void* c) const override { return walk(pellet_list, v, c); }
  const GameSystemState* game_system() const override { return &system; }
  // This world has no versus section, so the pointer is null and the tallies below keep their
  // defaults.
  const VsSectionState* vs_section() const override { return nullptr; }
  VsTallies vs_tallies() const override { return {}; }
  bool play_data_sprays(std::int32_t out[2]) const override {
    out[0] = out[1] = 0;
    return true;
  }
  bool camera_table() const override { return true; }
  // Any index gets the same camera.
  const CameraState* camera(int) const override { return &camera_state; }
  // Has to match the number of captains the constructor adds.
  int captain_count() const override { return 4; }
  std::int32_t team_current_captain(int team) const override { return team; }

  std::vector<CaptainState> navis;
  std::vector<TuffState> tuff_list;
  std::vector<EnemyState> enemy_list;
  std::vector<PelletState> pellet_list;
  GameSystemState system;
  CameraState camera_state;
};

// Takes the float's bit pattern, not its value: 1.0f gives 1,065,353,216, where a numeric
// conversion would give 1.
std::uint32_t w(float f) { return std::bit_cast<std::uint32_t>(f); }

// The same words, summed: what the walk alone costs.
std::uint32_t plain_sum(const World& world) {
  // Unsigned addition wraps modulo 2^32, so overflow is well defined. The walk adds 36 + 2,400 +
  // 900 + 800 = 4,136 words; the game system and camera states are left out.
  std::uint32_t s = 0;
  for (const CaptainState& c : world.navis) {
    s += c.index + w(c.x) + w(c.y) + w(c.z) + w(c.health) + c.alive + static_cast<std::uint32_t>(c.state_id) +
         static_cast<std::uint32_t>(c.sprays[0]) + static_cast<std::uint32_t>(c.sprays[1]);
  }
  for (const TuffState& t : world.tuff_list) {
    s += w(t.x) + w(t.y) + w(t.z) + t.colour + t.head + static_cast<std::uint32_t>(t.state_id) + t.alive + t.owner;
  }
  for (const EnemyState& e : world.enemy_list) s += e.type_id + w(e.x) + w(e.y) + w(e.z) + w(e.health) + e.alive;
  for (const PelletState& p : world.pellet_list) s += p.kind + w(p.x) + w(p.y) + w(p.z);
  return s;
}

// Reads the clock once before and once after all rounds, so its own cost is spread thin. The
// division needs rounds above 0, which main checks first.
template <class F>
double micros_per_call(int rounds, F&& f) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) f();
  const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / rounds;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 20000;
  // atoi gives 0 for text that is not a number, so such an argument ends here too.
  if (rounds <= 0) {
    std::fprintf(stderr, "usage: checksum_bench [rounds > 0]\n");
    return 2;
  }
  World world;
  // The hash functions take no world argument and find it through this registered view, so it has
  // to be set before the first call. It is cleared again at the end, before world is destroyed.
  set_game_state_view(&world);
  // Adding every result to a volatile keeps the compiler from removing either measured loop.
  volatile std::uint32_t sink = 0;
  const double hashes = micros_per_call(rounds, [&] {
    // A new set of hashes in each round keeps one call's results out of the next.
    StateHashes h;
    hash_captains(h);
    hash_tuffs(h);
    hash_enemies(h);
    hash_pellets(h);
    hash_time(h);
    hash_mode(h);
    hash_cameras(h);
    sink = sink + h.navi + h.tuff + h.enemy + h.pellet + h.time + h.mode + h.cam;
  });
  const double plain = micros_per_call(rounds, [&] { sink = sink + plain_sum(world); });
  std::printf("state checksum (4 captains, 300 plant creatures, 150 enemies, 200 pellets): %.2f us per call\n",
              hashes);
  std::printf("plain walk summing the same words: %.2f us per call (%.1fx)\n", plain,
              plain > 0 ? hashes / plain : 0.0);
  set_game_state_view(nullptr);
  return 0;
}
