// A music that binds the directors' tracks, for the runs that watch the
// music's switches: its root binds itself to the root track object (the
// tempo director's), opens two children (9 and 12 by default, the
// tufflet-number part; the versus music opens 11 and 12, the two teams'
// tension) and runs its task list every tick; each child binds itself to
// its track object and sounds a note every 12 ticks, running its task list
// every tick.
#pragma once

#include <cstdint>
#include <vector>

namespace test_support {

std::vector<std::uint8_t> directed_cave_music(std::uint8_t firstChild = 9, std::uint8_t secondChild = 12);

}  // namespace test_support
