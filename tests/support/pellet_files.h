// The pellet kinds' files a game section loads from the region's pellet
// folder ("/user/Tresh/Pellet/us/"): the number pellets' four sizes in
// the number list ("number1", "number5", "number10", "number20"), and the
// texts archives of the kinds that load the configs a floor uses
// ("pellet_texts.szs", "otakara_texts.szs", "item_texts.szs"), empty;
// they are read only for configs that name an animation list or a
// collision file, so the boot disc carries none.
//
//   files.emplace_back(test_support::kPelletTextsPath, test_support::pellet_texts_archive());
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

inline constexpr const char* kPelletTextsPath = "/user/Tresh/Pellet/us/pellet_texts.szs";
inline constexpr const char* kOtakaraTextsPath = "/user/Tresh/Pellet/us/otakara_texts.szs";
inline constexpr const char* kItemTextsPath = "/user/Tresh/Pellet/us/item_texts.szs";

// The number list: "number1" with the keys of `number1` (its body, say
// " radius 12 min 1 max 1"), then the three larger sizes, each a little
// wider and heavier.
std::string number_pellet_configs(
    const std::string& number1 = " radius 10 p_radius 10 height 14 numparticles 6 inertiascaling 1 friction 0.5 min 1 max 1");

// A kind's texts archive with nothing in it (named after the file).
std::vector<uint8_t> pellet_texts_archive();
std::vector<uint8_t> otakara_texts_archive();
std::vector<uint8_t> item_texts_archive();

}  // namespace test_support
