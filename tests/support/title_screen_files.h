// The title, prompt and banner screens' files for their tests and GPU
// checks: the floor-name archive (the letter font with capitals, space,
// hyphen and "err" in distinct widths and colours, the name screen with
// its title, sublevel, "kaisuu" and floor-digit panes, the versus rule
// window with six tips and its two animations, the digit font) and the
// message data with the cave, stage, tip and prompt texts the screens
// name, in place of the message fixture's own.
//
//   files.emplace_back("/new_screen/eng/res_floor_name_eng_pal.szs", floor_name_archive());
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/hud_files.h"

namespace test_support {

// The width of capital letter c's pane in the test font.
float title_letter_width(char c);
// The colour texture of capital letter c's pane.
int title_letter_texture(char c);
inline constexpr float kErrLetterWidth = 12.0f;

// The letter font: capitals A ... Z, space, hyphen, and "err" unless left
// out.
std::vector<HudNode> title_font_nodes(bool withErr = true);
std::vector<HudNode> floor_name_nodes();
std::vector<HudNode> rule_window_nodes();
std::vector<uint8_t> floor_name_archive(bool withErr = true);

// The cave prompts' archive ("res_ana_demo.szs"): "ana_demo.blo" (cave
// name, four icons, treasure and tufflet counters, two numbered choices,
// the error panel), "info_window.blo" and "warning_me_tuff.blo" (question,
// yes and no with their arrows, the acknowledgement title, the error
// pane), the balloon "anim_text.blo" and the animations.
std::vector<HudNode> ana_demo_nodes();
std::vector<HudNode> info_window_nodes();
std::vector<uint8_t> ana_demo_archive();
// The final message's archive ("res_final_message.szs"): "info_window.blo"
// and the balloon.
std::vector<uint8_t> final_message_archive();
// Layouts, colour textures, the digit font and the balloon, for any
// screen archive of the tests.
void add_screen_basics(class RarcWriter& archive);
// The animated text balloon every screen with animated texts loads:
// "anim_text.blo" and "anim_text.bck". Without `texts` its body and back
// are plain panes, for screens tested without the message system (a text
// box draws through it).
std::vector<std::pair<std::string, std::vector<uint8_t>>> anim_text_files(bool texts = true);

// The banners' archives: "ready_go.szs" (both banners, their animations
// of `frames` frames) and "final_floor.szs"; each banner a red "NALL"
// of 200 x 80 centred under a "ROOT" of the picture's size.
inline constexpr int kReadyGoFrames = 100;
inline constexpr int kFinalFloorFrames = 60;
std::vector<HudNode> banner_nodes(int texture);
std::vector<uint8_t> ready_go_archive();
std::vector<uint8_t> final_floor_archive();

// A course name's archive ("res_course_name0N.szs"): "course_name0N.blo"
// (the name picture placed 10 units further right per course, the two
// effect pictures and, with the cut-out, a "nuki_tex" picture first in
// the file) and its three animations.
std::vector<HudNode> course_name_nodes(int course, bool cutOut);
std::vector<uint8_t> course_name_archive(int course, bool cutOut = true);
// The special item's archive ("res_special_item.szs"):
// "ok_bg_tokushu.blo" with the "item" picture and the "Notsetp" area at
// (70, 50) under a frame at (100, 60): globally (170, 110) - (470, 370).
std::vector<uint8_t> special_item_archive();

// The appraisal's archive ("res_kantei.szs"): the backdrop
// "ok_bg_normal.blo" ("item", the model area "Notsetp" at (100, 80) of
// 240 x 180), both windows ("ok_message_window.blo" grey,
// "ok_message_window2.blo" green: the nine total digits "PShsa1" ... from
// x 560 leftwards, the four value digits "PSota1" ... from x 560 at y
// 200, the label "Tzukan", "NMsha" and "NMzukan"), "item_name.blo"
// ("ItemName"), "otakara_kantei_button.blo" (the treasure picture's host
// "ota3dl" and "Ncstick") with the treasure picture's layout.
inline constexpr float kKanteiDigitPitch = 24.0f;
std::vector<HudNode> kantei_window_nodes(int backdrop);
std::vector<uint8_t> kantei_archive();

// What a program run's disc adds (game_boot_files_with) for the versus
// start to show its ready-go banner and the caves their prompts and
// final-floor banner: "ready_go.szs", "final_floor.szs",
// "res_ana_demo.szs", the versus HUD's "res_vs.szs" (its captain panels,
// marbles and ghost; the banner opens only with its HUD) and the sound's
// stream list with the banners' jingles.
std::vector<std::pair<std::string, std::vector<uint8_t>>> title_screen_disc_files();

// What a story run's disc adds for a course's name to show while the
// course loads: the four course names' archives
// ("res_course_name00.szs" ... "res_course_name03.szs", course 1 without
// its cut-out).
std::vector<std::pair<std::string, std::vector<uint8_t>>> course_name_disc_files();

// Message texts by id text ("8395_00").
std::vector<std::pair<std::string, std::string>> title_messages();
// "/message/mesRes_eng.szs" with those messages (and a colour table).
std::pair<std::string, std::vector<uint8_t>> title_message_archive();

}  // namespace test_support
