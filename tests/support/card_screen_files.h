// The memory-card screens' archives for test discs: the card-message
// dialog's "memory_card.szs" ("memory_card.blo" and its five animations)
// and the save menu's "info_window.szs" ("info_window.blo" with its answer
// and message texts, cursor anchors and pendulum, and the animated text
// balloon "anim_text.blo" / "anim_text.bck").
// The layout carries exactly the panes the dialog looks up, with the no
// answer's and the highlight's text colours distinct, the yes and no
// cursor anchors at distinct places, and a solid backdrop picture.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

inline constexpr uint32_t kCardTextColour = 0xD0E0F0FF;
inline constexpr uint32_t kCardTextGradient = 0xC0D0E0FF;
inline constexpr uint32_t kCardHighlightColour = 0xFF8020FF;
inline constexpr uint32_t kCardHighlightGradient = 0xFF6010FF;
inline constexpr uint32_t kCardBackdropColour = 0x2040A0FF;
// Anchor centres: left cursor yes (150, 300), no (350, 300); right cursor
// yes (250, 300), no (450, 300).
inline constexpr float kCardAnchorY = 300.0f;
inline constexpr float kCardLeftYesX = 150.0f, kCardLeftNoX = 350.0f;
inline constexpr float kCardRightYesX = 250.0f, kCardRightNoX = 450.0f;

inline constexpr uint32_t kSaveWindowColour = 0xE0C040FF;
// The save menu's window picture: (154, 100) to (454, 300) before the
// slide and the tuning transform.
inline constexpr float kSaveWindowX = 154.0f, kSaveWindowY = 100.0f;
inline constexpr float kSaveWindowWidth = 300.0f, kSaveWindowHeight = 200.0f;
// Cursor anchors: yes at y 180, no at y 240; left x 180, right x 420.
inline constexpr float kSaveYesY = 180.0f, kSaveNoY = 240.0f;

// The file select's plate icons' colours.
inline constexpr uint32_t kDataIconColour = 0x40C040FF;
inline constexpr uint32_t kNewIconColour = 0xC0C0C0FF;
inline constexpr uint32_t kBrokenIconColour = 0xC04040FF;
// Plate i's selection pane is centred at (100 + 200 i, 200), its mirrored
// one at (100 + 200 i, 400); its copy markers at x 60 / 140 + 200 i, y 200.
inline float file_plate_x(int file) { return 100.0f + 200.0f * static_cast<float>(file); }

// "file_select.szs": the main layout, the two data windows, the screen's
// animation and colour animation, and the plate icons.
std::vector<uint8_t> file_select_archive();

std::vector<uint8_t> memory_card_layout();
std::vector<uint8_t> info_window_archive();
// `without` leaves one file of the archive out.
std::vector<uint8_t> memory_card_archive(const std::string& without = "");
// The archives at their disc paths (with the file select's particle file).
std::vector<std::pair<std::string, std::vector<uint8_t>>> card_screen_files();

}  // namespace test_support
