// The per-tick state hashes on a fake world, the tick checksum, and the C
// lines a checksummed run writes and verifies.
#include "qstl/session/state_checksum.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "port/session/harness_fixture.h"
#include "port/session/harness_run_support.h"
#include "qstl/bindings/game_config.h"
#include "qstl/harness.h"
#include "qstl/os/rng.h"
#include "session/run_state.h"
#include "support/scratch_dir.h"

namespace {

using qstl::checksum::CaptainState;
using qstl::checksum::EnemyState;
using qstl::checksum::PelletState;
using qstl::checksum::StateHashes;
using qstl::checksum::TuffState;

// Compares the game's state hashes and checksum lines with values computed independently here. A
// fake world supplies captains, tuffs, enemies, pellets, time, mode and cameras through the
// installed view; each part is hashed into its own field, and the tick checksum then combines
// those fields with the tick number. The first fixture tests the hashing directly, the second runs
// harness ticks and checks the written, verified and reported lines. The view is a global pointer
// into the fixture, so both fixtures clear it in TearDown. The value on this line is what a hash
// holds before any word is fed.
constexpr std::uint32_t kBasis = 0x811C9DC5u;

// A plain byte-wise FNV-1a over words, least significant byte first.
std::uint32_t reference_fnv(const std::vector<std::uint32_t>& words) {
  std::uint32_t h = 0x811C9DC5u;
  for (const std::uint32_t w : words) {
    // The XOR comes before the multiply, which is what makes it FNV-1a, and the 32-bit product
    // wraps by design. For the word 1 the first byte changes the hash and the three zero bytes
    // only multiply it.
    for (int i = 0; i < 4; ++i) h = (h ^ ((w >> (8 * i)) & 0xFF)) * 16777619u;
  }
  return h;
}

// A bit-by-bit CRC-32 (IEEE) over words, least significant byte first.
std::uint32_t reference_crc(const std::vector<std::uint32_t>& words, bool complement = true) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (const std::uint32_t w : words) {
    for (int i = 0; i < 4; ++i) {
      c ^= (w >> (8 * i)) & 0xFF;
      // Subtracting the low bit from 0 gives a mask of all ones or all zeros, so the polynomial is
      // applied only when the bit shifted out was 1.
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
  }
  // Passing false returns the raw register, which is the form needed to compare with a CRC that is
  // still being fed.
  return complement ? ~c : c;
}

// Hashes take a float's exact bit pattern, so 1.0f goes in as 0x3F800000 and no rounding or text
// form is involved.
std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// A world the hashes walk: every manager present unless switched off.
class FakeWorld final : public qstl::checksum::GameStateView {
 public:
  template <class T>
  static bool walk(const std::vector<T>& items, bool present, Visit<T> visit, void* context) {
    // False reports a missing manager, which is a different answer from a manager with an empty
    // list: that one returns true without a visit.
    if (!present) return false;
    for (const T& item : items) visit(context, item);
    return true;
  }
  bool captains(Visit<CaptainState> v, void* c) const override { return walk(navis, true, v, c); }
  bool tuffs(Visit<TuffState> v, void* c) const override { return walk(tuff_list, true, v, c); }
  bool enemies(Visit<EnemyState> v, void* c) const override { return walk(enemy_list, true, v, c); }
  bool pellets(Visit<PelletState> v, void* c) const override { return walk(pellet_list, true, v, c); }
  const qstl::checksum::GameSystemState* game_system() const override { return has_system ? &system : nullptr; }
  const qstl::checksum::VsSectionState* vs_section() const override { return has_vs ? &vs : nullptr; }
  qstl::checksum::VsTallies vs_tallies() const override { return tallies; }
  bool play_data_sprays(std::int32_t out[2]) const override {
    // When this returns false, out is left untouched, so a caller must look at the result first.
    if (!has_play_data) return false;
    out[0] = sprays[0];
    out[1] = sprays[1];
    return true;
  }
  bool camera_table() const override { return has_cameras; }
  const qstl::checksum::CameraState* camera(int i) const override {
    // A camera past the end of the list and one without a matrix both come back as null. Raising
    // count above the list's size is therefore enough to add a missing camera.
    return i < static_cast<int>(cameras.size()) && cameras[i].has_matrix ? &cameras[i] : nullptr;
  }
  int captain_count() const override { return count; }
  std::int32_t team_current_captain(int team) const override { return current[team]; }

  std::vector<CaptainState> navis;
  std::vector<TuffState> tuff_list;
  std::vector<EnemyState> enemy_list;
  std::vector<PelletState> pellet_list;
  bool has_system = false;
  qstl::checksum::GameSystemState system;
  bool has_vs = false;
  qstl::checksum::VsSectionState vs;
  qstl::checksum::VsTallies tallies;
  bool has_play_data = false;
  std::int32_t sprays[2] = {0, 0};
  bool has_cameras = false;
  std::vector<qstl::checksum::CameraState> cameras;
  int count = 2;
  // The default -1 enters a hash as the word 0xFFFFFFFF.
  std::int32_t current[2] = {-1, -1};
};

// Starts from a fresh record each time, so a test can change the world and call it again to see
// the effect of that one change.
StateHashes hash_all() {
  StateHashes h;
  qstl::checksum::hash_captains(h);
  qstl::checksum::hash_tuffs(h);
  qstl::checksum::hash_enemies(h);
  qstl::checksum::hash_pellets(h);
  qstl::checksum::hash_time(h);
  qstl::checksum::hash_mode(h);
  qstl::checksum::hash_cameras(h);
  return h;
}

class StateChecksum : public testing::Test {
 protected:
  void TearDown() override {
    // The view points at world_, which is destroyed with the fixture, and the config is shared by
    // all tests, so both go back to their defaults here.
    qstl::checksum::set_game_state_view(nullptr);
    qstl::game_config() = qstl::GameConfig{};
  }
  FakeWorld world_;
};

TEST_F(StateChecksum, WordsAndTheEmptyWorld) {
  EXPECT_EQ(qstl::checksum::fnv_word(kBasis, 0), 0x4b95f515u);
  EXPECT_EQ(qstl::checksum::fnv_word(kBasis, 1), 0xfb69b604u);
  // Feeding the word 0 XORs nothing in, leaving four multiplications by the FNV prime. Their
  // product modulo 2^32 is 0x502C3F11, so one multiplication can replace the four.
  EXPECT_EQ(qstl::checksum::fnv_word(kBasis, 0), kBasis * 0x502C3F11u);

  // No view has been installed, so these are the values for a game with no world at all.
  const StateHashes h = hash_all();
  EXPECT_EQ(h.navi, kBasis);
  EXPECT_EQ(h.tuff, kBasis);
  EXPECT_EQ(h.enemy, kBasis);
  EXPECT_EQ(h.pellet, kBasis);
  EXPECT_EQ(h.mode, kBasis);
  // Without a camera table the field is a plain 0, not the starting value the other parts keep.
  EXPECT_EQ(h.cam, 0u);
  EXPECT_EQ(h.n_navi + h.n_tuff + h.n_enemy + h.n_pellet, 0);
  EXPECT_EQ(h.time, 0xe5b74c98u);  // day-speed factor 1.0
  qstl::game_config().time_scale = 0.0f;
  EXPECT_EQ(hash_all().time, 0xb9fee455u);
  // The time part still feeds five words without a game system. The first is the day-speed factor,
  // and 0.0f has an all-zero bit pattern, so the five words are all 0.
  EXPECT_EQ(hash_all().time, reference_fnv({0, 0, 0, 0, 0}));
}

TEST_F(StateChecksum, TickValueCoversTheTickAndTheWordsButNotTheCounts) {
  StateHashes h;
  h.rng = 1;
  h.navi = h.tuff = h.enemy = h.pellet = h.time = h.mode = kBasis;
  h.cam = 0;
  EXPECT_EQ(qstl::checksum::tick_checksum(30, h), 0x89556947u);
  // Nine words go in: the tick, the random state, then navi, tuff, enemy, pellet, time, mode and
  // cam. Changing this order changes every checksum.
  EXPECT_EQ(qstl::checksum::tick_checksum(30, h), reference_crc({30, 1, kBasis, kBasis, kBasis, kBasis, kBasis, kBasis, 0}));
  EXPECT_NE(qstl::checksum::tick_checksum(60, h), 0x89556947u);
  // The counts are printed for the reader of a line, so changing them must leave the checksum as
  // it was.
  h.n_navi = 4;
  h.n_pellet = 65535;
  EXPECT_EQ(qstl::checksum::tick_checksum(30, h), 0x89556947u);
}

TEST_F(StateChecksum, EachPartFeedsItsWordsInOrder) {
  world_.navis = {{2, 1.5f, -2.0f, 3.25f, 0.5f, false, 7, {3, 4}}};
  world_.tuff_list = {{10.0f, 11.0f, 12.0f, 2, 1, 5, true, 3}};
  world_.enemy_list = {{0x21, 4.0f, 5.0f, 6.0f, -1.0f, false}, {0x22, 7.0f, 8.0f, 9.0f, 30.0f, true}};
  world_.pellet_list = {{3, 13.0f, 14.0f, 15.0f}};
  world_.has_system = true;
  // The fourth flag is has_time_mgr. It is not hashed itself but decides whether the three values
  // after it are.
  world_.system = {0x3FFFFFFF, 2, 0x81, 6, true, false, true, true, 120.5f, 9.75f, 1};
  world_.has_play_data = true;
  world_.sprays[0] = 8;
  world_.sprays[1] = 9;
  qstl::game_config().infinite_sprays = true;
  qstl::checksum::set_game_state_view(&world_);

  const StateHashes h = hash_all();
  EXPECT_EQ(h.navi, reference_fnv({2, bits(1.5f), bits(-2.0f), bits(3.25f), bits(0.5f), 0, 7, 3, 4}));
  EXPECT_EQ(h.tuff, reference_fnv({bits(10.0f), bits(11.0f), bits(12.0f), 2, 1, 5, 1}));  // no owner byte
  // Both enemies run on in one stream with no count or separator between them, six words each.
  EXPECT_EQ(h.enemy, reference_fnv({0x21, bits(4.0f), bits(5.0f), bits(6.0f), bits(-1.0f), 0, 0x22, bits(7.0f),
                                    bits(8.0f), bits(9.0f), bits(30.0f), 1}));
  EXPECT_EQ(h.pellet, reference_fnv({3, bits(13.0f), bits(14.0f), bits(15.0f)}));
  // The first ten words come from the game system. After them come the day-speed factor 1.0 and
  // four config words, the last being the 1 from infinite_sprays.
  EXPECT_EQ(h.time, reference_fnv({0x3FFFFFFF, 2, 0x81, 6, 1, 0, 1, bits(120.5f), bits(9.75f), 1, bits(1.0f), 0, 0,
                                   0, 1}));
  EXPECT_EQ(h.mode, reference_fnv({2, 8, 9}));  // not versus: mode and the spray stock only
  EXPECT_EQ(h.n_navi, 1);
  EXPECT_EQ(h.n_tuff, 1);
  EXPECT_EQ(h.n_enemy, 2);
  EXPECT_EQ(h.n_pellet, 1);

  // With three captains the team current captains and the owner bytes join.
  world_.count = 3;
  // Team 1 keeps its default of -1, which is the 0xFFFFFFFF at the end of the captain words below.
  world_.current[0] = 2;
  const StateHashes three = hash_all();
  EXPECT_EQ(three.navi, reference_fnv({2, bits(1.5f), bits(-2.0f), bits(3.25f), bits(0.5f), 0, 7, 3, 4, 2,
                                       0xFFFFFFFFu}));
  EXPECT_EQ(three.tuff, reference_fnv({bits(10.0f), bits(11.0f), bits(12.0f), 2, 1, 5, 1, 3}));

  // -0.0 and 0.0 differ; a game system without a time manager stops early.
  world_.navis[0].x = 0.0f;
  const std::uint32_t plus = hash_all().navi;
  // As floats the two zeros compare equal, but their bits are 0x00000000 and 0x80000000, so the
  // hash must tell them apart.
  world_.navis[0].x = -0.0f;
  EXPECT_NE(hash_all().navi, plus);
  world_.system.has_time_mgr = false;
  // The words for 120.5, 9.75 and 1 drop out, while the config words after them are still fed.
  EXPECT_EQ(hash_all().time, reference_fnv({0x3FFFFFFF, 2, 0x81, 6, 1, 0, 1, bits(1.0f), 0, 0, 0, 1}));
}

TEST_F(StateChecksum, VersusModeFeedsTheSectionInItsOrder) {
  world_.has_system = true;
  world_.system.mode = 1;
  world_.has_vs = true;
  qstl::checksum::VsSectionState& vs = world_.vs;
  // The fraction matters: the timer is hashed by its bits, not cut down to 300 whole seconds.
  vs.battle_timer = 300.999f;
  vs.spray_timers[0] = 1.5f;
  vs.spray_timers[1] = 2.5f;
  vs.collected = 11;
  vs.cave_holes = 12;
  vs.last_winner = -1;
  // The last two values of each team are fed apart from the rest. The eighth ones, 7 and 9, follow
  // both teams with team 1 first; the ninth ones, 5 and 6, come after tuffs_lost in team order.
  // Distinct numbers make a swap show up.
  vs.teams[0] = {0.25f, 0.5f, 0.75f, 1.25f, {1, 2}, 3, 4, 7, 5};
  vs.teams[1] = {2.25f, 2.5f, 2.75f, 3.25f, {21, 22}, 23, 24, 9, 6};
  vs.bonus_items = 13;
  vs.bonus_timer = 4.5f;
  vs.tuffs_lost = 14;
  vs.has_state = true;
  vs.state_id = 2;
  vs.lost[0] = 1;
  vs.lost[1] = 0;
  world_.tallies = {{15, 16}, 17};
  qstl::checksum::set_game_state_view(&world_);

  const std::vector<std::uint32_t> head = {1,  bits(300.999f), bits(1.5f), bits(2.5f), 11, 12, 0xFFFFFFFFu,
                                           bits(0.25f), bits(0.5f), bits(0.75f), bits(1.25f), 1, 2, 3, 4,
                                           bits(2.25f), bits(2.5f), bits(2.75f), bits(3.25f), 21, 22, 23, 24,
                                           9, 7,  // the cleared words: team 1 first
                                           13, bits(4.5f), 14, 5, 6, 15, 16, 17};
  std::vector<std::uint32_t> battle = head;
  // In state 2 the id is followed by the two lost flags, here 2, 1, 0.
  battle.insert(battle.end(), {2, 1, 0});
  EXPECT_EQ(hash_all().mode, reference_fnv(battle));

  // vs refers to the installed world's own section, so the next hash sees this without installing
  // the view again.
  vs.state_id = 4;  // another state: no lost flags
  std::vector<std::uint32_t> other = head;
  other.push_back(4);
  EXPECT_EQ(hash_all().mode, reference_fnv(other));

  vs.has_state = false;
  std::vector<std::uint32_t> none = head;
  // With no state, the word -1 stands where the id would be, so the absence is hashed too.
  none.push_back(0xFFFFFFFFu);
  EXPECT_EQ(hash_all().mode, reference_fnv(none));
}

TEST_F(StateChecksum, CamerasFeedAMatrixAndAngleOrOneZeroWord) {
  qstl::checksum::CameraState cam;
  cam.has_matrix = true;
  std::vector<std::uint32_t> words;
  for (int i = 0; i < 12; ++i) {
    // The twelve values run from -1.0 to 4.5 in steps of 0.5, all different, so a matrix read in
    // the wrong order gives another hash.
    cam.matrix[i] = static_cast<float>(i) * 0.5f - 1.0f;
    words.push_back(bits(cam.matrix[i]));
  }
  cam.view_angle = 45.0f;
  words.push_back(bits(45.0f));
  world_.has_cameras = true;
  world_.cameras = {cam, {}};  // captain 1's camera has no matrix
  qstl::checksum::set_game_state_view(&world_);

  std::vector<std::uint32_t> two = words;
  // The missing camera adds a single 0 where a present one adds thirteen words.
  two.push_back(0);
  EXPECT_EQ(hash_all().cam, reference_fnv(two));
  // A third captain has no entry in the camera list, so the walk meets a second missing camera and
  // feeds another 0.
  world_.count = 3;
  two.push_back(0);
  EXPECT_EQ(hash_all().cam, reference_fnv(two));  // two missing cameras differ from one
}

TEST_F(StateChecksum, CountsSaturateWhileTheHashCoversEveryItem) {
  // 70000 is more than 16 bits can hold. A count that wrapped would show 4464, while the saturated
  // one shows 65535.
  world_.pellet_list.resize(70000);
  std::vector<std::uint32_t> words;
  for (std::size_t i = 0; i < world_.pellet_list.size(); ++i) {
    world_.pellet_list[i] = {static_cast<std::uint8_t>(i % 5), static_cast<float>(i), 1.0f, 2.0f};
    words.insert(words.end(), {static_cast<std::uint32_t>(i % 5), bits(static_cast<float>(i)), bits(1.0f),
                               bits(2.0f)});
  }
  qstl::checksum::set_game_state_view(&world_);
  const StateHashes h = hash_all();
  EXPECT_EQ(h.n_pellet, 65535);
  // All 280000 words are covered, so a change in the last pellet still alters the hash after the
  // count has stopped growing.
  EXPECT_EQ(h.pellet, reference_fnv(words));
  EXPECT_EQ(qstl::checksum::clamp_count(65534), 65534);
  EXPECT_EQ(qstl::checksum::clamp_count(65535), 65535);
  // The low 32 bits of 2^40 are 0, so narrowing the value before clamping it would give 0 instead
  // of 65535.
  EXPECT_EQ(qstl::checksum::clamp_count(1ull << 40), 65535);
}

// A checksummed run with a game section: the section's update ends with
// the checksum hook, after the pad read that advanced the tick.
class ChecksumLines : public harness_test::HarnessTest {
 protected:
  void TearDown() override {
    // Cleared while world_ still exists, so nothing in the harness teardown can reach a destroyed
    // world.
    qstl::checksum::set_game_state_view(nullptr);
    HarnessTest::TearDown();
  }
  std::string path(const char* name) { return (dir_ / name).string(); }
  qstl::harness::Config config(std::uint32_t ticks) {
    qstl::harness::Config c;
    c.checksum_interval = 30;
    c.exit_after_given = true;
    c.exit_after = ticks;
    // A fixed seed makes two runs draw the same random numbers, which a verify run needs in order
    // to match.
    c.seed_given = true;
    c.seed = 9;
    return c;
  }
  static int run_section() {
    PadStatus pads[4];
    for (std::uint32_t t = 0; !qstl::harness::run_should_end(); ++t) {
      harness_test::pad_read(t, pads);
      // One draw per tick moves the random state on, so rng differs between lines even while the
      // world stands still.
      qstl::rng::rand();
      qstl::checksum::take_tick_checksum();
    }
    // The run is finished before the exit code is read, so the code reflects the whole run.
    qstl::harness::finish_run();
    return qstl::harness::exit_code();
  }
  test_support::ScratchDir dir_{"checksum-lines"};
  FakeWorld world_;
};

TEST_F(ChecksumLines, ASectionRunWritesCLinesAndTheEndLine) {
  world_.navis = {{0, 1.0f, 2.0f, 3.0f, 100.0f, true, 1, {0, 0}}, {1, 4.0f, 5.0f, 6.0f, 100.0f, true, 1, {0, 0}}};
  world_.pellet_list = {{1, 7.0f, 8.0f, 9.0f}};
  qstl::checksum::set_game_state_view(&world_);
  // With an interval of 30, 95 ticks give lines at 30, 60 and 90; the end line makes four.
  qstl::harness::Config c = config(95);
  c.checksum_path = path("c.log");
  apply(c);
  testing::internal::CaptureStderr();
  EXPECT_EQ(run_section(), 0);
  const std::string err = testing::internal::GetCapturedStderr();

  std::istringstream log(harness_test::read_text(path("c.log")));
  std::vector<std::string> data;
  for (std::string line; std::getline(log, line);) {
    // Lines starting with # are not data and are left out of the count.
    if (!line.empty() && line[0] != '#') data.push_back(line);
  }
  ASSERT_EQ(data.size(), 4u) << harness_test::read_text(path("c.log"));
  std::vector<std::uint32_t> values;
  for (int i = 0; i < 3; ++i) {
    unsigned tick = 0;
    unsigned value = 0;
    unsigned rng = 0;
    unsigned navi = 0;
    unsigned tuff = 0;
    unsigned enemy = 0;
    unsigned pellet = 0;
    unsigned time = 0;
    unsigned mode = 0;
    unsigned cam = 0;
    unsigned n[4] = {};
    // The fourteen fields are the tick, the checksum, eight hashes and four counts; a smaller
    // result means the line's layout has changed.
    ASSERT_EQ(std::sscanf(data[i].c_str(),
                          "C %u %08x rng=%08x navi=%08x tuff=%08x enemy=%08x pellet=%08x time=%08x mode=%08x "
                          "cam=%08x n=%u/%u/%u/%u",
                          &tick, &value, &rng, &navi, &tuff, &enemy, &pellet, &time, &mode, &cam, &n[0], &n[1],
                          &n[2], &n[3]),
              14)
        << data[i];
    EXPECT_EQ(tick, 30u * (i + 1));
    // The checksum can be rebuilt from the other fields of the same line, so a log can be checked
    // without the game.
    EXPECT_EQ(value, reference_crc({tick, rng, navi, tuff, enemy, pellet, time, mode, cam}));
    EXPECT_EQ(n[0], 2u);
    EXPECT_EQ(n[1], 0u);
    EXPECT_EQ(n[3], 1u);
    EXPECT_EQ(tuff, kBasis);
    EXPECT_EQ(cam, 0u);
    values.push_back(value);
  }
  char end[64];
  // The end value is a CRC over the three line checksums in order, complemented at the end, so it
  // depends on each line and on their order.
  std::snprintf(end, sizeof end, "E 95 %08x lines=3", reference_crc(values));
  EXPECT_EQ(data[3], end);
  char final_text[64];
  std::snprintf(final_text, sizeof final_text, "session end ticks=95 lines=3 final=%08x\n", reference_crc(values));
  EXPECT_NE(err.find(final_text), std::string::npos) << err;
}

TEST_F(ChecksumLines, AChangedWorldFailsTheVerifyRunAtItsFirstCLine) {
  qstl::checksum::set_game_state_view(&world_);
  // 65 ticks write lines at 30 and 60. The mismatch must be found at the first of them.
  qstl::harness::Config c = config(65);
  c.checksum_path = path("first.log");
  apply(c);
  testing::internal::CaptureStderr();
  EXPECT_EQ(run_section(), 0);
  testing::internal::GetCapturedStderr();

  clean();
  // Seed and length match the first run, so the one added pellet is what makes the lines differ,
  // and it shows as the last count going from 0 to 1.
  world_.pellet_list = {{4, 1.0f, 1.0f, 1.0f}};
  qstl::harness::Config v = config(65);
  v.verify_path = path("first.log");
  apply(v);
  // The statement ends its process, so EXPECT_EXIT runs it in a child process and checks the exit
  // code and the error output there.
  EXPECT_EXIT(qstl::harness::exit_now(run_section()), testing::ExitedWithCode(3),
              "qstl: net: CHECKSUM MISMATCH at tick 30\n"
              "qstl: net:   got:  C 30 [0-9a-f]{8} rng=[0-9a-f]{8} .* n=0/0/0/1\n"
              "qstl: net:   want: C 30 [0-9a-f]{8} rng=[0-9a-f]{8} .* n=0/0/0/0\n");
}

TEST_F(ChecksumLines, TicksAreDueOnlyInARunningLoggedSession) {
  qstl::harness::Config c = config(10);
  apply(c);
  qstl::harness::RunState& s = qstl::harness::run_state();
  s.session_running = true;
  s.tick = 30;
  EXPECT_FALSE(qstl::harness::checksum_due());  // no log open
  s.checksum_file = std::fopen(path("due.log").c_str(), "w");
  EXPECT_TRUE(qstl::harness::checksum_due());
  // 45 is not a multiple of 30. Tick 0 below is one, yet it is not due either.
  s.tick = 45;
  EXPECT_FALSE(qstl::harness::checksum_due());
  s.tick = 0;
  EXPECT_FALSE(qstl::harness::checksum_due());
  s.tick = 60;
  s.crash_stopped = true;
  EXPECT_FALSE(qstl::harness::checksum_due());
  s.crash_stopped = false;
  // The log is open again and tick 60 is due, so the missing record alone is what keeps a line
  // from being written.
  qstl::harness::log_checksum(nullptr);  // nothing for no record
  EXPECT_EQ(s.lines, 0u);
}


// A fake online session that keeps what the checksum lines hand on.
class ReportingSession : public harness_test::FakeSession {
 public:
  struct Report {
    std::uint32_t tick;
    std::uint32_t value;
    std::string line;
  };
  void report_checksum(std::uint32_t tick, std::uint32_t value, const std::string& line) override {
    // The line is copied into the report and stays readable after the call returns.
    reports.push_back({tick, value, line});
  }
  std::vector<Report> reports;
};

// A record whose every word and count is told apart by its value, with
// leading zeros that the fixed-width fields must keep.
StateHashes distinct_record() {
  StateHashes h;
  h.rng = 0x0000abcdu;
  h.navi = 0x11223344u;
  h.tuff = 0x00000001u;
  h.enemy = 0xfedcba98u;
  h.pellet = 0x0f0e0d0cu;
  h.time = 0x80000000u;
  h.mode = 0x7fffffffu;
  h.cam = 0x00c0ffeeu;
  h.n_navi = 4;
  // The counts are printed in decimal without padding, so widths from one to five digits are
  // covered.
  h.n_tuff = 300;
  h.n_enemy = 0;
  h.n_pellet = 65535;
  return h;
}

TEST_F(ChecksumLines, ACLineShowsEveryFieldInPlaceAndOnlyOncePerTick) {
  qstl::harness::Config c = config(100);
  c.checksum_path = path("format.log");
  apply(c);
  qstl::harness::RunState& s = qstl::harness::run_state();
  s.session_running = true;
  // The test fills in the run state by hand and calls the logger directly, with no ticks played,
  // so the file holds the C line and nothing else.
  s.checksum_file = std::fopen(path("format.log").c_str(), "w");
  ASSERT_NE(s.checksum_file, nullptr);
  s.tick = 60;
  const StateHashes h = distinct_record();
  qstl::harness::log_checksum(&h);
  StateHashes other = h;
  // One flipped bit makes this record's line different, so a second write or an overwrite would
  // show in the file.
  other.navi ^= 1;
  qstl::harness::log_checksum(&other);  // the same tick again: no second line
  // Closing flushes the buffered text before the file is read back. The pointer is cleared so that
  // later code does not use a closed file.
  std::fclose(s.checksum_file);
  s.checksum_file = nullptr;

  const std::uint32_t value = reference_crc({60, h.rng, h.navi, h.tuff, h.enemy, h.pellet, h.time, h.mode, h.cam});
  char want[256];
  std::snprintf(want, sizeof want,
                "C 60 %08x rng=0000abcd navi=11223344 tuff=00000001 enemy=fedcba98 pellet=0f0e0d0c time=80000000 "
                "mode=7fffffff cam=00c0ffee n=4/300/0/65535\n",
                value);
  EXPECT_EQ(harness_test::read_text(path("format.log")), want);
  EXPECT_EQ(s.lines, 1u);
  EXPECT_EQ(s.last_logged_tick, 60u);
  // The register is continued from line to line, so it has to stay raw; complementing happens only
  // for the printed end value.
  EXPECT_EQ(s.running_crc, reference_crc({value}, false)) << "the register is fed without complementing";
}

TEST_F(ChecksumLines, LinesAreTakenOnlyWhenWantedInARunningSession) {
  struct Case {
    const char* name;
    bool log_open;
    bool online;
    bool running;
    bool crash_stopped;
    bool written;
  };
  // A line needs a running session that has not crash-stopped, and somewhere to go: an open log or
  // a started online match. Each of the last three rows takes away one of these.
  const Case cases[] = {
      {"log open", true, false, true, false, true},
      {"online match without a log", false, true, true, false, true},
      {"neither log nor match", false, false, true, false, false},
      {"session not running", true, false, false, false, false},
      {"crash-stopped", true, false, true, true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Each case needs a fresh run state, since last_logged_tick and the line count would otherwise
    // carry over from the case before.
    clean();
    ReportingSession session;
    session.started = k.online;
    qstl::session::install(&session);
    qstl::harness::Config c = config(100);
    apply(c);
    qstl::harness::RunState& s = qstl::harness::run_state();
    s.session_running = k.running;
    s.crash_stopped = k.crash_stopped;
    if (k.log_open) s.checksum_file = std::fopen(path("wanted.log").c_str(), "w");
    s.tick = 90;
    const StateHashes h = distinct_record();
    qstl::harness::log_checksum(&h);
    EXPECT_EQ(s.lines, k.written ? 1u : 0u);
    // 0xFFFFFFFF means that no tick has been logged yet; 0 could not say so, being a real tick
    // number.
    EXPECT_EQ(s.last_logged_tick, k.written ? 90u : 0xFFFFFFFFu);
    if (s.checksum_file != nullptr) {
      std::fclose(s.checksum_file);
      s.checksum_file = nullptr;
      const std::string text = harness_test::read_text(path("wanted.log"));
      // In the cases that write nothing the file exists but is empty, so the prefix must be
      // absent.
      EXPECT_EQ(text.rfind("C 90 ", 0) == 0, k.written) << text;
    }
    // An open log alone does not reach the session: the first case writes its line but reports
    // nothing, because the match has not started.
    ASSERT_EQ(session.reports.size(), k.online && k.written ? 1u : 0u);
    if (!session.reports.empty()) {
      const ReportingSession::Report& r = session.reports[0];
      EXPECT_EQ(r.tick, 90u);
      EXPECT_EQ(r.value, reference_crc({90, h.rng, h.navi, h.tuff, h.enemy, h.pellet, h.time, h.mode, h.cam}));
      EXPECT_EQ(r.line.rfind("C 90 ", 0), 0u) << r.line;
      const std::vector<std::string> kept = qstl::harness::last_lines();
      ASSERT_FALSE(kept.empty());
      // The kept line and the reported one are the same text.
      EXPECT_EQ(kept.back(), r.line);
    }
    // The session is local to this loop round, so it must be uninstalled before it goes out of
    // scope.
    qstl::session::install(nullptr);
  }
}

TEST_F(ChecksumLines, AnOnlineMatchKeepsTheNewestSixtyFourLinesOldestFirst) {
  ReportingSession session;
  qstl::session::install(&session);
  apply(config(10000));
  qstl::harness::RunState& s = qstl::harness::run_state();
  s.session_running = true;
  StateHashes h = distinct_record();
  for (std::uint32_t k = 1; k <= 70; ++k) {
    // Steps of 30 make each tick due and new, so none of the 70 calls is dropped as a repeat.
    s.tick = 30 * k;
    h.rng = k;
    qstl::harness::log_checksum(&h);
  }
  ASSERT_EQ(session.reports.size(), 70u);
  const std::vector<std::string> kept = qstl::harness::last_lines();
  ASSERT_EQ(kept.size(), 64u);
  // 70 lines into 64 places push out the first 6, so the oldest kept is the seventh report, at
  // index 6, with tick 30 * 7 = 210.
  EXPECT_EQ(kept.front(), session.reports[6].line);
  EXPECT_EQ(kept.back(), session.reports[69].line);
  EXPECT_EQ(kept.front().rfind("C 210 ", 0), 0u) << kept.front();
  // The harness would otherwise still point at a session that is about to be destroyed.
  qstl::session::install(nullptr);
}

}  // namespace
