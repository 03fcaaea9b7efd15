// The files of the gates, obstacles and ways out on a synthetic disc: each
// kind's model archive (a model whose joints carry the names the kind looks
// for, and its animations) and texts archive (the animation list and, where
// the kind walks on it, a platform). The boot disc carries them, so the
// cave floors the program runs can place these kinds.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

// The geyser's "/user/Arvell/objects/kanketusen/arc.szs" ("kanketusen.bmd"
// and the shake and eruption animations, each with a key event halfway)
// and "texts.szs" ("animmgr.txt" naming them as animations 0 and 1, and an
// empty "platform.bin").
std::vector<std::pair<std::string, std::vector<uint8_t>>> geyser_files();

// A platform file of no triangles: its OBB root is one empty leaf.
std::vector<uint8_t> empty_platform();

// Every kind's files above, as the boot disc adds them.
std::vector<std::pair<std::string, std::vector<uint8_t>>> obstacle_files();

}  // namespace test_support
