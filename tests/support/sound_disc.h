// File: tests/support/sound_disc.h
//
// The sound data a boot loads, for synthetic discs: the audio description
// "/AudioRes/TSound.aaf" (an info table with system effects in category 1,
// sequences and streams; one instrument bank playing from one wave bank),
// the wave archive, the sequence archive "/AudioRes/Seqs/Seq.arc" with
// "se.bms" and short-note music files under the names the scene choice uses,
// the sequence and stream lists and the conductor and key archives; and
// the conductor lists the cave scenes read.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> sound_disc_files();
// The same with some members of the sequence and conductor archives
// replaced or added (by member name).
struct SoundDiscChanges {
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> sequences;
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> conductors;
  // Stream files by sound number (the id's low 10 bits): each gets its
  // info entry, its name "s<number>.ast" in the stream table and its file
  // in "/AudioRes/Stream/" (the usual disc has no streams).
  std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>> streams;
  // Effect ids the usual table lacks: each id's category row is padded
  // with plain one-shot entries up to the id's number (the usual entries
  // keep their places).
  std::vector<std::uint32_t> effects;
  // Effect ids made loops that sound until stopped (data number 1), added
  // as `effects` are.
  std::vector<std::uint32_t> loops;
  // More members of the key archive "/AudioRes/Key.arc" by path inside it
  // ("kovodizo/ki.bas", names in lower case: an enemy animation's sound table).
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> keys;
};
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> sound_disc_files(const SoundDiscChanges& changes);
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> sound_scene_files();
// The four track maps, each with a record for every music and conductor
// of the disc (read when a directed music is made, not at boot).
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> sound_track_map_files();

}  // namespace test_support
