// The sound data of synthetic boot discs.
#include "support/sound_disc.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "support/audio_writers.h"
#include "support/conductor_writer.h"
#include "support/rarc_writer.h"
#include "support/sound_setup_writer.h"

namespace test_support {

namespace {

std::vector<std::uint8_t> text(const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); }

std::vector<std::uint8_t> waveArchive() {
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < 64; ++i) {
    const auto v = static_cast<std::int16_t>(std::lround(std::sin(2.0 * 3.14159265358979323846 * i / 64.0) * 8192.0));
    bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8));
    bytes.push_back(static_cast<std::uint8_t>(v));
  }
  return bytes;
}

std::vector<std::uint8_t> waveBank() {
  WaveSpec w;
  w.format = 3;
  w.baseKey = 60;
  w.rate = 32028.5f;
  w.size = 128;
  w.loopFlag = 1;
  w.loopEnd = 64;
  w.samples = 64;
  // Wave groups 0, 1 and 2, one archive each.
  return write_wave_bank({{"t.aw", {w}}, {"u.aw", {w}}, {"v.aw", {w}}});
}

std::vector<std::uint8_t> instBank() {
  InstSpec inst;
  OscSpec osc;
  osc.attack = {{0, 0, 32767}, {14, 0, 0}};
  osc.release = {{0, 60, 0}, {15, 0, 0}};
  inst.oscillators = {osc};
  return write_bank(0, {inst});
}

// The code written so far ends where a jump or a track open points.
void placedAt(const SeqWriter& s, std::size_t offset) {
  if (s.size() != offset) throw std::logic_error("sequence code placed at the wrong offset");
}

// The music: the root track opens one child that plays 60 short notes on
// the test wave, one every 12 ticks (about 7.5 s in all), and waits for it.
// The notes sound on a child, as in the game's music, so the volumes and
// fades set on the sequence reach them through the root.
std::vector<std::uint8_t> music() {
  constexpr std::uint32_t kChild = 9;
  SeqWriter s;
  s.openTrack(0, kChild).waitLong(800).end();
  placedAt(s, kChild);
  s.program(0, 0);
  for (int i = 0; i < 60; ++i) s.note(60, 127, 100, 10).wait(12);
  s.end();
  return s.data();
}

// The effect sequence: the root opens one group track holding the 16
// effect voices (the kit drives effect track i as child i of the group).
// Each voice waits for the effect control's port 0 (interrupt 3): 1 starts
// the effect, which takes the values the effect control recorded for it
// and marks the voice busy (port 2). An entry of data number
// 0 (port 4) clears the start and plays one short note a fifth above the
// music's, then marks the voice free at once (the note rings out alone).
// Any other data number is a loop: the start is kept and the note (which
// holds the track for its 24 ticks) repeats until the effect is stopped
// (port 0 cleared), so the effect's handle lives and steers the voice while
// it sounds. 0 stops it.
// The root rests about 27 s.
std::vector<std::uint8_t> effects() {
  constexpr std::uint8_t kReg = 20;
  constexpr std::uint32_t kGroup = 26;
  constexpr std::uint32_t kVoice = kGroup + 16 * 5 + 21;
  // The voice's code with its branches at the given offsets; the first
  // pass finds the offsets (the jumps' sizes do not depend on them).
  struct Offsets {
    std::uint32_t waitLoop = 0, handler = 0, loop = 0, once = 0, free = 0, stop = 0;
  };
  const auto build = [&](const Offsets& at, Offsets& found) {
    SeqWriter s;
    s.openTrack(0, kGroup);
    for (int i = 0; i < 10; ++i) s.wait(255);
    s.end();
    placedAt(s, kGroup);
    for (std::uint8_t v = 0; v < 16; ++v) s.openTrack(v, kVoice);
    for (int i = 0; i < 10; ++i) s.wait(255);
    s.end();
    placedAt(s, kVoice);
    // The voice's pan is the effect's: taken from the parameter block the
    // effect control writes (mode 3), with the usual calculation (13).
    s.program(0, 0).bytes({0xEF, 0x6D, 0x0D, 0x0D}).onInterrupt(3, at.handler);
    found.waitLoop = static_cast<std::uint32_t>(s.size());
    s.waitLong(0xFFFF).jump(at.waitLoop);
    found.handler = static_cast<std::uint32_t>(s.size());
    s.regFromPort(kReg, 0).jumpIfZero(at.stop);
    // The effect's values as the effect control last sent them (callback 1).
    s.bytes({0xE7, 0x00, 0x01});
    s.setReg(kReg, 1).portFromReg(2, kReg);
    s.regFromPort(kReg, 4).jumpIfZero(at.once);
    found.loop = static_cast<std::uint32_t>(s.size());
    s.note(67, 127, 100, 24);
    s.regFromPort(kReg, 0).jumpIfZero(at.free);
    s.jump(at.loop);
    found.once = static_cast<std::uint32_t>(s.size());
    s.setReg(kReg, 0).portFromReg(0, kReg);
    s.note(67, 127, 100, 24);
    found.free = static_cast<std::uint32_t>(s.size());
    s.setReg(kReg, 0).portFromReg(2, kReg).returnFromInterrupt();
    found.stop = static_cast<std::uint32_t>(s.size());
    s.setReg(kReg, 0).portFromReg(2, kReg).returnFromInterrupt();
    return s.data();
  };
  Offsets offsets;
  Offsets placed;
  build(offsets, placed);
  offsets = placed;
  std::vector<std::uint8_t> code = build(offsets, placed);
  if (placed.stop != offsets.stop) throw std::logic_error("effect code placed at the wrong offset");
  return code;
}

const char* const kMusic[] = {"se.bms", "n_tutorial.bms", "forest.bms", "yakushima.bms", "last.bms",
                              "m_boss.bms", "l_boss.bms", "battle_t.bms", "worldmap.bms", "worldmap_intro.bms",
                              "book.bms", "comp_result.bms", "f_result.bms", "c_menu.bms", "hiscore.bms",
                              "n_tutorial_1stday.bms", "kuro_pre.bms", "kuro_post.bms", "caverelax.bms",
                              "caveconc.bms", "cavekeyget.bms", "cavesoil.bms", "newbgm.bms"};

// Tracks 0 to 12: the highest track the track maps name is the number
// director's 12.
constexpr std::size_t kMappedTracks = 13;

}  // namespace

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> sound_disc_files() {
  return sound_disc_files(SoundDiscChanges{});
}

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> sound_disc_files(const SoundDiscChanges& changes) {
  // A member of `changed` by that name, or the usual one.
  const auto memberOr = [](const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& changed,
                           const std::string& name, std::vector<std::uint8_t> usual) {
    for (const auto& member : changed) {
      if (member.first == name) return member.second;
    }
    return usual;
  };
  const auto isUsual = [](const char* const* names, std::size_t count, const std::string& name) {
    for (std::size_t i = 0; i < count; ++i) {
      if (name == names[i]) return true;
    }
    return false;
  };
  SoundInfoTableSpec info;
  // Category 0: creature effects of distinct priorities (entries 0..2 at
  // 50, 3 at 40, 4 at 60); 5 and 6 cut their volume at random (bits 4-7 of
  // the first word all set, bit 7 alone); 7 and 8 are loops that sound
  // until stopped.
  info.rows[0] = {{0, 50, 0, 0, 1.0f, 127, 0},    {0, 50, 0, 0, 1.0f, 127, 0}, {0, 50, 0, 0, 1.0f, 127, 0},
                  {0, 40, 0, 0, 1.0f, 127, 0},    {0, 60, 0, 0, 1.0f, 127, 0}, {0xF0, 50, 0, 0, 1.0f, 127, 0},
                  {0x80, 50, 0, 0, 1.0f, 127, 0}, {0, 50, 0, 1, 1.0f, 127, 0}, {0, 50, 0, 1, 1.0f, 127, 0}};
  // Category 1: the system effects from 6144 (entries 0..15).
  info.rows[1].assign(16, SoundInfoSpec{0, 64, 0, 0, 1.0f, 127, 0});
  // Category 3: an ambience loop (data number 1).
  info.rows[3] = {{0, 50, 0, 1, 1.0f, 127, 0}};
  info.rows[16] = {{0, 10, 0, 0, 1.0f, 127, 0}};
  for (std::uint32_t id : changes.effects) {
    std::vector<SoundInfoSpec>& row = info.rows[(id >> 12) & 0xF];
    const std::size_t number = id & 0x3FF;
    if (row.size() <= number) row.resize(number + 1, SoundInfoSpec{0, 50, 0, 0, 1.0f, 127, 0});
  }
  for (std::uint32_t id : changes.loops) {
    std::vector<SoundInfoSpec>& row = info.rows[(id >> 12) & 0xF];
    const std::size_t number = id & 0x3FF;
    if (row.size() <= number) row.resize(number + 1, SoundInfoSpec{0, 50, 0, 0, 1.0f, 127, 0});
    row[number].dataNumber = 1;
  }
  // Streams: entry n of the stream row plays data number n, whose name the
  // stream table gives (a 4-byte count, a 16-bit offset per number, 0 for
  // none, then the names).
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> streamFiles;
  std::vector<std::uint8_t> streamTable;
  if (!changes.streams.empty()) {
    std::uint16_t top = 0;
    for (const auto& stream : changes.streams) top = std::max(top, stream.first);
    info.rows[17].assign(top + 1u, SoundInfoSpec{0, 10, 0, 0, 1.0f, 127, 0});
    for (std::uint16_t n = 0; n <= top; ++n) info.rows[17][n].dataNumber = n;
    const std::size_t count = top + 1u;
    streamTable.assign(4 + 2 * count, 0);
    streamTable[3] = static_cast<std::uint8_t>(count);
    streamTable[2] = static_cast<std::uint8_t>(count >> 8);
    for (const auto& [number, file] : changes.streams) {
      const std::string name = "s" + std::to_string(number) + ".ast";
      const std::size_t at = streamTable.size();
      streamTable[4 + 2 * number] = static_cast<std::uint8_t>(at >> 8);
      streamTable[5 + 2 * number] = static_cast<std::uint8_t>(at);
      streamTable.insert(streamTable.end(), name.begin(), name.end());
      streamTable.push_back(0);
      streamFiles.emplace_back("/AudioRes/Stream/" + name, file);
    }
  }
  SetupFileWriter setup;
  setup.block(1, write_sound_info_table(info));
  if (!streamTable.empty()) setup.block(5, streamTable);
  setup.bankList(3, {{waveBank(), 0, 0}});
  setup.bankList(2, {{instBank(), 0, 0}});
  RarcWriter seqs("seqs");
  for (const char* name : kMusic) {
    seqs.add(name, memberOr(changes.sequences, name, std::string(name) == "se.bms" ? effects() : music()), 0x10, 0);
  }
  for (const auto& member : changes.sequences) {
    if (!isUsual(kMusic, std::size(kMusic), member.first)) seqs.add(member.first, member.second, 0x10, 0);
  }
  // Every conductor the scene choice names: a track of one module for each
  // track the track maps name (the groups on 0 to 7, the number director
  // on 9 and 12), so every director finds its conductor track.
  ConductorSpec conductor;
  conductor.tracks.assign(kMappedTracks, ConductorTrackSpec{});
  for (ConductorTrackSpec& track : conductor.tracks) track.modules = {ConductorModuleSpec{}};
  RarcWriter conductors("conductor");
  const char* const kConductors[] = {"caverelax.cnd",     "caverelax_00.cnd",  "cavesoil_00_0.cnd",
                                     "caveconc_05_0.cnd", "caveconc_00_0.cnd", "cavekeyget.cnd"};
  for (const char* name : kConductors) conductors.add(name, memberOr(changes.conductors, name, write_conductor(conductor)));
  for (const auto& member : changes.conductors) {
    if (!isUsual(kConductors, std::size(kConductors), member.first)) conductors.add(member.first, member.second);
  }
  RarcWriter keys("key");
  keys.add("key.txt", text("key\n"));
  for (const auto& [path, bytes] : changes.keys) keys.add(path, bytes);
  std::string bgmList;
  for (const char* name : kMusic) bgmList += std::string(name) + " 100\n";
  bgmList += "endoffile\n";
  std::string streamList;
  for (int id = 0; id < 32; ++id) streamList += "stream" + std::to_string(id) + " " + std::to_string(id) + " 90\n";
  streamList += "endoffile\n";
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files = {
      {"/AudioRes/TSound.aaf", setup.finish()},
      {"/AudioRes/Banks/t.aw", waveArchive()},
      {"/AudioRes/Banks/u.aw", waveArchive()},
      {"/AudioRes/Banks/v.aw", waveArchive()},
      {"/AudioRes/Seqs/Seq.arc", seqs.build()},
      {"/AudioRes/Conductor.arc", conductors.build()},
      {"/AudioRes/Key.arc", keys.build()},
      {"/user/Dresmer/BgmList.txt", text(bgmList)},
      {"/user/Dresmer/StreamList.txt", text(streamList)},
  };
  for (auto& file : streamFiles) files.push_back(std::move(file));
  return files;
}

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> sound_track_map_files() {
  // Basic 2, event, treasure and presence 1, battle 2, ground 1 (tracks 0
  // to 7); the number director on tracks 9 and 12 with mask bits 0 and 3.
  const std::string groups = " 2 1 1 1 2 1  0 0 0 0 0 0 0 0 0 1 0 0 1 0 0 0  1 0 0 1 0 0 0 0\n";
  std::string map = "# name, group counts, number flags, number mask\n";
  for (const char* name : kMusic) map += std::string(name) + groups;
  for (const char* name : {"caverelax.cnd", "caverelax_00.cnd", "cavesoil_00_0.cnd", "caveconc_05_0.cnd",
                           "caveconc_00_0.cnd", "cavekeyget.cnd"}) {
    map += std::string(name) + groups;
  }
  map += "endoffile\n";
  return {
      {"/user/Dresmer/trackMap_Seq_D.txt", text(map)},
      {"/user/Dresmer/trackMap_Cond_D.txt", text(map)},
      {"/user/Lunt/trackMap_Cond_L.txt", text(map)},
      {"/user/Lunt/trackMap_Seq_L.txt", text(map)},
  };
}

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> sound_scene_files() {
  // Rows by cave (or challenge stage), one conductor a row. A cave's row is
  // its code's first character less '1': rows 0 to 3 for the caves "1..."
  // to "4...", and row 67 for the synthetic caves whose codes begin with
  // 't' (the rows between hold the relaxed conductor).
  std::string conductors = "68\n1 caverelax_00.cnd\n1 cavesoil_00_0.cnd\n1 caveconc_05_0.cnd\n1 caveconc_00_0.cnd\n";
  for (int row = 4; row < 67; ++row) conductors += "1 caverelax_00.cnd\n";
  conductors += "1 cavesoil_00_0.cnd\n";
  return {
      {"/user/Dresmer/ChallengeBgmList.txt", text(conductors)},
      {"/user/Dresmer/BgmList_Tutorial.txt", text(conductors)},
      {"/user/Dresmer/BgmList_Forest.txt", text(conductors)},
      {"/user/Dresmer/BgmList_Yakushima.txt", text(conductors)},
      {"/user/Dresmer/BgmList_Last.txt", text(conductors)},
      {"/user/Dresmer/BgmList_BgmTest.txt", text(conductors)},
  };
}

}  // namespace test_support
