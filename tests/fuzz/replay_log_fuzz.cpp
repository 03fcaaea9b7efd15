// Reads arbitrary bytes as a replay log. An accepted log's header and
// records must lie inside the input, and its values inside their ranges.
#include <cstdint>
#include <cstdlib>

#include "qstl/session/replay_log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parsed = qstl::harness::parse_replay(data, size);
  if (!parsed.error.empty()) return 0;
  const auto& h = parsed.header;
  const std::uint64_t end = h.header_size + std::uint64_t{h.tick_count} * qstl::harness::kReplayRecordSize;
  if (end > size || h.version < 2 || h.version > 5 || h.start_mode > 2 || h.tick_order > 1 ||
      (h.captains != 2 && h.captains != 4) || h.handicap[0] > 10 || h.handicap[1] > 10 ||
      h.mods_text.size() >= 1152) {
    std::abort();
  }
  return 0;
}
