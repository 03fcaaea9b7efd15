// File: vesper/card/card_paths.h
//
// Where a card slot's card lives: the default location inside a base
// folder and the cards of the Dolphin emulator. Pure path arithmetic except
// find_dolphin_card, which looks at the file system.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vesper::card {

// "JAP" (fourth character J), "EUR" (P) or "USA" for a 4-character game
// code; none for other lengths.
std::optional<std::string> region_of(std::string_view game_code);

// 1 for the VTI-folder kind, 2 for card images.
inline constexpr int kPathKindFolder = 1;
inline constexpr int kPathKindImage = 2;
// The path kind of the back-end kind chosen for the slots.
int path_kind();

// base / region / "Card A" for folders, base / "MemoryCardA.USA.raw" for
// images; empty when the base is empty or the game code has no region.
std::filesystem::path default_path(const std::filesystem::path& base, std::string_view game_code,
                                   int path_kind, int slot);

// The emulator's card for the slot under its user folder when something
// exists there; else empty, with an error logged.
std::filesystem::path find_dolphin_card(int slot, std::string_view region, bool folder_kind);

}  // namespace vesper::card
