// File: tests/support/zukan_files.h
//
// The picture books' archives for tests. The detail window
// "zukan_mess_window.blo" holds the panes the window looks up, at distinct
// places: the frame "Wwincap" (100, 80, 400 x 300) with the text box
// "mg_demo" (message "zk01_00") inside it, the bobbing icon group "Nicon"
// with the icon frame picture "P_icon_l" (material with TEV colours) and
// the two icons "P_icon_a" and "P_icon_b", the map picture "Pwinmap", and
// the name scroll "mg_yaji"; "zukan_mess_window.bck" runs 100 frames.
// "ota3ds", "P3dcap", "Pbtn_cup" and "Pbtn_cu1" are the books' arrow and
// cap panes. `without` leaves out the pane with that tag.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

std::vector<uint8_t> zukan_window_layout(const std::string& without = "");
std::vector<uint8_t> zukan_window_archive(const std::string& without = "");

// The creature book's archive ("res_enemyZukan.szs"): its main, background,
// effect, list, counter and arrow layouts, the detail window, the marker
// layout "newicon.blo", the end window "info_window.blo", the arrow
// animation, the digit and colour
// textures. The list's fourteen rows are 40 apart in ring order from y 40
// ("Tmenu12", "Tmenu13", "Tmenu00" ...), each with its three cells 62
// apart. `without` leaves out the pane or file with that name.
std::vector<uint8_t> enemy_zukan_archive(const std::string& without = "");

// The treasure book's archive ("res_itemZukan.szs"), laid out as the
// creature book's with ten rows ("Tmenu00" ... in ring order), the title
// "Tlmenu1" with "Pzbtn2"/"Pzbtn3", the captain icon and the series tint
// texture.
std::vector<uint8_t> item_zukan_archive(const std::string& without = "");

// The pellet lists ("/user/Tresh/Pellet/us/pelletlist_us.szs") of the
// treasure book's tests: sixteen treasures listed in reverse dictionary
// order (dictionary numbers 0 to 15 at list indices 15 to 0, value
// 10 x (n + 1), weight n + 1 but 128 for number 5) and four items
// (numbers 16 to 19, value 200 + i, weight 2).
std::vector<uint8_t> zukan_pellet_lists();

}  // namespace test_support
