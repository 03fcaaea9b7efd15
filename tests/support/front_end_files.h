// The front end's archives for test discs: the option screen's
// "option_us.szs" ("option.blo", "option.bck"), the extras menu's
// "omake.szs" ("omake.blo", "omake.bck") and the card banner archive
// "/memoryCard/memoryCardHeader.szs" (with the card screens' archives of
// card_screen_files.h on the disc). Layouts carry exactly the panes the
// screens look up (the volume bars and the extras cursor solid pictures),
// with distinct places
// and text colours: the chosen
// colours of "Tsin_y", the other colours of "Thscolor" and the blink
// colours of "Tscolor" differ from each other.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

// The option screen's colours as the layout holds them.
inline constexpr uint32_t kOptionChosenColour = 0xF0E0D0FF;
inline constexpr uint32_t kOptionChosenGradient = 0xE0D0C0FF;
inline constexpr uint32_t kOptionOtherColour = 0x30405080;
inline constexpr uint32_t kOptionOtherGradient = 0x40506080;
inline constexpr uint32_t kOptionBlinkColour = 0xFF2020FF;
// The volume bars' solid picture.
inline constexpr uint32_t kOptionBarColour = 0x20C040FF;
// The extras menu's selection window "Wselctw".
inline constexpr uint32_t kExtrasCursorColour = 0xE08020FF;
// The anchor of option row r is at y = 60 + 40 r (x 100, 400 x 32).
float option_anchor_y(int row);

std::vector<uint8_t> option_layout();
std::vector<uint8_t> option_archive();
// The extras' entry texts carry the message ids "omk0N_00".
std::vector<uint8_t> omake_layout();
std::vector<uint8_t> omake_archive();
std::vector<uint8_t> memory_card_header_archive();
// The high-score screen's "res_hiscore.szs": "hi_score_main.blo" (the
// picture, headings and the six result groups' digit panes 1, 2, 4 and
// 5), "hi_score_list.blo" (the frame "Nlist1" with "Pmap_l"; five rows
// "Nmenu00" ... 40 apart, each with its 30 x 10 mark pane "Nmark0N" (over
// the row's picture "Pmpic0N"), its
// name text "Tmenu0N" and the name's shadow text, styled red in the top
// row, blue in the bottom row and green between; the selection marks' group
// "Nselicon" with "Psel_lu", "Psel_ru", "Psel_ll", "Psel_rl"), their
// animations, the scroll arrow "tga_3d_anim_otah_32.blo" ("ota3ds") with
// its 41-frame "tga_3d_anim_otah_32.btp", the first
// course picture and the large digit font. `without` leaves one file or
// pane tag out.
std::vector<uint8_t> hiscore_archive(const std::string& without = "");
// The courses' pictures "timg/hi_score_00.bti" ... "_15.bti", picture e
// of colour 0x10 e.
std::vector<std::pair<std::string, std::vector<uint8_t>>> hiscore_pictures();
// Every file at its disc path.
std::vector<std::pair<std::string, std::vector<uint8_t>>> front_end_files();

}  // namespace test_support
