// Range-adjusted fog: the per-column factor table and its cache.
#include <algorithm>
#include <cmath>
#include <deque>

#include "gfx/renderer.h"
#include "vx/fifo/draw.h"
#include "vx/state.h"

namespace vesper::vx::cmd {
namespace {

constexpr size_t kMaxTables = 32;

struct FogTable {
  FogRangeKey key;
  std::vector<float> table;
};

std::deque<FogTable>& tables() {
  static auto* t = new std::deque<FogTable>;  // kept across frames, until exit
  return *t;
}

}  // namespace

FogRangeKey make_fog_range_key() {
  const VxState& s = state();
  FogRangeKey key;
  std::copy(s.fog.range_adjust.begin(), s.fog.range_adjust.end(), key.factors);
  const float eff_width = std::max(1.0f, s.effective_viewport[2]);
  const float game_width = std::max(1.0f, s.game_viewport[2]);
  key.center = (s.effective_viewport[0] / eff_width) * 2.0f +
               ((static_cast<float>(s.fog.range_center) - s.game_viewport[0]) / game_width) * 2.0f -
               1.0f;
  key.width = eff_width;
  uint32_t height;
  gfx::current_target_size(key.columns, height);
  return key;
}

std::vector<float> build_fog_range_table(const FogRangeKey& key) {
  // Each register holds a pair of factors in the other order.
  float k[10];
  for (int i = 0; i < 10; ++i) k[i] = static_cast<float>(key.factors[i ^ 1]) / 64.0f;
  std::vector<float> table(key.columns);
  for (uint32_t i = 0; i < key.columns; ++i) {
    const float x = ((static_cast<float>(i) + 0.5f) / key.width) * 2.0f - 1.0f - key.center;
    float e = std::clamp(9.0f - 9.0f * std::fabs(x), 0.0f, 9.0f);
    if (!(e >= 0.0f)) e = 0.0f;  // a NaN centre from a malformed viewport
    const int j = static_cast<int>(e);
    const int j1 = std::min(j + 1, 9);
    const float t = e - static_cast<float>(j);
    const float kk = std::max((1.0f - t) * k[j] + t * k[j1], 0.000001f);
    table[i] = std::sqrt(x * x + kk * kk) / kk;
  }
  return table;
}

const std::vector<float>& find_fog_range_table(const FogRangeKey& key) {
  auto& cache = tables();
  for (const FogTable& entry : cache) {
    if (entry.key == key) return entry.table;
  }
  if (cache.size() == kMaxTables) cache.pop_front();
  cache.push_back({key, build_fog_range_table(key)});
  return cache.back().table;
}

void clear_fog_range_tables() { tables().clear(); }

size_t fog_range_table_count() { return tables().size(); }

}  // namespace vesper::vx::cmd
