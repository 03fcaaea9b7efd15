// Adds to a synthetic disc (DiscImageBuilder) the files the game reads
// while it boots: the sound system's setup stand-in, the message font,
// button icons and English messages, the pellet lists, the stage list, the
// enemy resource list, the boot archive with its pictures and the archives
// the title loads (its high-score pictures and the resident tuff and onyon
// archives), and the files a game section reads for its world (the day
// clock's hours, the water texture and archives, the rumble and camera
// texts), and the synthetic map units of the generated cave floors with
// their unit list, and the archives of the gates, obstacles and ways out
// (support/obstacle_files.h), and the files the story reads between its
// days (support/story_files.h). Every container is an uncompressed archive. The icon,
// font and message files are the same for every disc, so program runs on
// any such disc print the same lines.
//
//   test_support::DiscImageBuilder b;
//   b.game_code("ZTKE99").title("Tufflet 2");
//   test_support::add_game_boot_files(b);
//   // or leave one out: add_game_boot_files(b, {"/enemy/enemyResList.txt"});
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace test_support {

class DiscImageBuilder;

// The disc paths add_game_boot_files writes, in the order written.
const std::vector<std::string>& game_boot_manifest();

// Adds every file of the manifest except those named in `skip`.
void add_game_boot_files(DiscImageBuilder& builder, const std::vector<std::string>& skip = {});
// The same files as (path, bytes) pairs, for the kit harness's test discs.
std::vector<std::pair<std::string, std::vector<uint8_t>>> game_boot_files(
    const std::vector<std::string>& skip = {});
// The same files with `files` added, each in place of a boot file of its
// path (the sound scenes' conductor lists over the boot disc's).
std::vector<std::pair<std::string, std::vector<uint8_t>>> game_boot_files_with(
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files);

// The tufflets' and captains' texts ("/user/Arvell/tuff/texts.szs") with
// the key frames of the motions in `keys` (motion number to its "frame
// kind ..." pairs) in place of the boot disc's.
std::vector<uint8_t> tuff_texts_with_keys(const std::map<int, std::string>& keys);

// The pellet lists' archive ("pelletlist_us.szs") with the given number,
// treasure and fruit lists (each a count, then "name ... end" entries);
// the carcass and item lists empty.
std::vector<uint8_t> pellet_lists_of(const std::string& numbers, const std::string& treasures,
                                     const std::string& fruit);

// The tuffs' archive with the captain's cursor folder: the ring model
// "cursor/cursor.bmd" (a flat magenta square of 24 by 24, unlit), the
// marker "cursor/marker.bmd" and the ring's and arrow's colour animations
// of both kinds ("wakka_vesk.brk", "wakka_vorn.brk", "arrow_vesk.brk",
// "arrow_vorn.brk"; the ring's play on its material "wakka"). It replaces
// the boot file of its path (game_boot_files_with); the boot disc itself
// has no cursor.
std::vector<std::pair<std::string, std::vector<uint8_t>>> cursor_files();

// The files that turn the boot disc's versus stage into one where the
// tuffs carry number pellets home: the number-pellet list with "number1"
// (one carrier), the cave information placing two of them on the rooms'
// item spots, and the tuffs' pellet search widened to 150 so the start
// tufflets at the nests reach them. Each replaces the boot file of its
// path (game_boot_files_with).
std::vector<std::pair<std::string, std::vector<uint8_t>>> pellet_carry_files();

// The files that turn the boot disc's versus stage into one with a buried
// treasure: a treasure "buried_crown" (half buried, depth 10 of 20, one or
// two carriers, worth 30) added to the treasure list, the cave
// information placing one on the rooms' item spots, mounds whose every
// quarter takes 20 damage, and the tuffs' pellet and buried-treasure
// searches widened to `tuffReach`. Each replaces the boot file of its path
// (game_boot_files_with).
std::vector<std::pair<std::string, std::vector<uint8_t>>> buried_treasure_files(int tuffReach);

// The files that give the boot disc's challenge course its key: the item
// list's "key" (one to four carriers, worth `money` when above 0) with its
// model archive ("key.szs" with "key.bmd"), and the cave information
// placing it on the rooms' item spots. Each replaces the boot file of its
// path (game_boot_files_with).
std::vector<std::pair<std::string, std::vector<uint8_t>>> challenge_key_files(int money = 0);

// The files of a story disc with the same crown as the only treasure, one
// fruit "fruit_a" that rots after `rotSeconds` on the ground, the same
// mounds and the tuffs' searches reaching `tuffReach`.
std::vector<std::pair<std::string, std::vector<uint8_t>>> story_treasure_files(int tuffReach, int rotSeconds);

// The enemy families' files a disc adds for floors with enemies: the
// preload list naming the shared parameter archive, that archive with each
// family's animation list, and each family's model (its joints named as
// the family needs) and motions: the pellet plant, the Kovodizo and the
// Vodizo. The preload list replaces the boot files' own.
std::vector<std::pair<std::string, std::vector<uint8_t>>> enemy_family_files();
// The same with the family of folder `folder` ("Kovodizo") reading `parms`
// as its "enemyParm.txt".
std::vector<std::pair<std::string, std::vector<uint8_t>>> enemy_family_files_with_parms(std::string_view folder,
                                                                                      std::string_view parms);
// The same with each family of the (folder, parms) pairs reading its parms
// as its "enemyParm.txt" (a folder of no family on the disc, such as a kind
// that shares another's files, gets its own parms file there).
std::vector<std::pair<std::string, std::vector<uint8_t>>> enemy_family_files_with_parms(
    const std::vector<std::pair<std::string_view, std::string_view>>& parms);
// The same with each family of `colls` (folder, text) reading its text as
// its "enemyColl.txt" (a part whose attribute starts with 's' takes the
// tufflets thrown at it).
std::vector<std::pair<std::string, std::vector<uint8_t>>> enemy_family_files_with_colls(
    const std::vector<std::pair<std::string, std::string>>& colls);
// Both at once: `folder`'s parms (none with an empty folder), or each of
// the pairs', and the collision texts of `colls`.
std::vector<std::pair<std::string, std::vector<uint8_t>>> enemy_family_files_with(
    std::string_view folder, std::string_view parms, const std::vector<std::pair<std::string, std::string>>& colls);
std::vector<std::pair<std::string, std::vector<uint8_t>>> enemy_family_files_with(
    const std::vector<std::pair<std::string_view, std::string_view>>& parms,
    const std::vector<std::pair<std::string, std::string>>& colls);

// A picture file of `width` x `height` 8-bit intensity pixels, all `fill`,
// with its 32-byte header.
std::vector<uint8_t> intensity_picture(uint16_t width, uint16_t height, uint8_t fill);

// The message font used on these discs: 24-pixel cells, 16 glyphs from
// character 0x20.
std::vector<uint8_t> boot_message_font();

}  // namespace test_support
