// The sound data of synthetic boot discs.
#include "support/sound_disc.h"

#include <cmath>

#include "support/audio_writers.h"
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

// The music: 60 short notes on the test wave, one every 12 ticks (about
// 7.5 s in all); the effect sequence only rests (about 27 s).
std::vector<std::uint8_t> music() {
  SeqWriter s;
  s.program(0, 0);
  for (int i = 0; i < 60; ++i) s.note(60, 127, 100, 10).wait(12);
  s.end();
  return s.data();
}

std::vector<std::uint8_t> rests() {
  SeqWriter s;
  for (int i = 0; i < 10; ++i) s.wait(255);
  s.end();
  return s.data();
}

const char* const kMusic[] = {"se.bms", "n_tutorial.bms", "forest.bms", "yakushima.bms", "last.bms",
                              "m_boss.bms", "l_boss.bms", "battle_t.bms", "worldmap.bms", "worldmap_intro.bms",
                              "book.bms", "comp_result.bms", "f_result.bms", "c_menu.bms", "hiscore.bms",
                              "n_tutorial_1stday.bms", "kuro_pre.bms", "kuro_post.bms", "caverelax.bms",
                              "caveconc.bms", "cavekeyget.bms", "cavesoil.bms", "newbgm.bms"};

}  // namespace

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> sound_disc_files() {
  SoundInfoTableSpec info;
  // Category 1: the system effects from 6144 (entries 0..15).
  info.rows[1].assign(16, SoundInfoSpec{0, 64, 0, 0, 1.0f, 127, 0});
  info.rows[16] = {{0, 10, 0, 0, 1.0f, 127, 0}};
  SetupFileWriter setup;
  setup.block(1, write_sound_info_table(info));
  setup.bankList(3, {{waveBank(), 0, 0}});
  setup.bankList(2, {{instBank(), 0, 0}});
  RarcWriter seqs("seqs");
  for (const char* name : kMusic) {
    seqs.add(name, std::string(name) == "se.bms" ? rests() : music(), 0x10, 0);
  }
  std::string bgmList;
  for (const char* name : kMusic) bgmList += std::string(name) + " 100\n";
  bgmList += "endoffile\n";
  std::string streamList;
  for (int id = 0; id < 32; ++id) streamList += "stream" + std::to_string(id) + " " + std::to_string(id) + " 90\n";
  streamList += "endoffile\n";
  return {
      {"/AudioRes/TSound.aaf", setup.finish()},
      {"/AudioRes/Banks/t.aw", waveArchive()},
      {"/AudioRes/Banks/u.aw", waveArchive()},
      {"/AudioRes/Banks/v.aw", waveArchive()},
      {"/AudioRes/Seqs/Seq.arc", seqs.build()},
      {"/AudioRes/Conductor.arc", RarcWriter("conductor").add("caverelax.cnd", text("conductor\n")).build()},
      {"/AudioRes/Key.arc", RarcWriter("key").add("key.txt", text("key\n")).build()},
      {"/user/Dresmer/BgmList.txt", text(bgmList)},
      {"/user/Dresmer/StreamList.txt", text(streamList)},
  };
}

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> sound_scene_files() {
  // Rows by cave (or challenge stage), one conductor a row.
  const std::string conductors = "4\n1 caverelax_00.cnd\n1 cavesoil_00_0.cnd\n1 caveconc_05_0.cnd\n1 caveconc_00_0.cnd\n";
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
