// The scene choice: which music, wave data and extra sequences a new sound
// scene gets, the global scene, and the conductor lists.
#include <cstdio>
#include <cstring>

#include "TSSystem/BankMgr.h"
#include "TSSystem/TSGame.h"
#include "sysCommonU/Stream.h"
#include "qstl/os/report.h"

namespace TSGame {

namespace {

constexpr const char* kFile = "src/plugProjectFaldrinU/TSTufSceneMgr";
// One buffer serves all names starting with "new". An entry's sequence pointing here holds good
// until mapName meets the next such name.
char gNewName[32];
// At -1 the launcher scene falls to its default page in chooseMainMusic.
int gLauncherPage = -1;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Characters `from`..`from+1` (1-based) of a name.
bool twoChars(const char* name, int from, const char* what) {
  // Length is checked first, so short names fail without a read past their end: from 10 needs at
  // least 11 characters.
  const std::size_t length = std::strlen(name);
  return length >= static_cast<std::size_t>(from + 1) && name[from - 1] == what[0] && name[from] == what[1];
}

}  // namespace

int launcherSoundPage() { return gLauncherPage; }
void setLauncherSoundPage(int page) { gLauncherPage = page; }

// Frees the name blocks of the counted rows, then the row array. Pointers returned by getName end
// here.
ConductorList::~ConductorList() {
  unregisterInstance(this);
  if (mRows != nullptr) {
    for (int r = 0; r < mRowCount; ++r) {
      if (mRows[r].names != nullptr) QKRHeap::freeFromAnyHeap(mRows[r].names);
    }
    QKRHeap::freeFromAnyHeap(mRows);
  }
}

// Reads a row count, then for each row a name count and that many names. An mRowCount of 255 marks
// a list that has not been read, which is why 254 rows is the limit and why one list reads once.
bool ConductorList::read(RamStream& stream) {
  TS_ASSERT(kFile, mRowCount == 255);
  if (mRowCount != 255) return false;
  std::int32_t rows = 0;
  if (!TSSystem::readListInt(stream, &rows) || rows < 0 || rows > 254) return false;
  QKRHeap* heap = QKRHeap::getCurrentHeap();
  // The extra row keeps the size above zero for an empty list; the name blocks below do the same.
  mRows = static_cast<Row*>(QKRHeap::alloc(static_cast<std::uint32_t>(sizeof(Row)) * (rows + 1), -4, heap));
  if (mRows == nullptr) return false;
  mRowCount = 0;
  for (int r = 0; r < rows; ++r) {
    std::int32_t count = 0;
    if (!TSSystem::readListInt(stream, &count) || count < 0 || count > 255) return false;
    Row& row = mRows[r];
    row.count = 0;
    row.names = static_cast<char (*)[kNameLength]>(
        QKRHeap::alloc(static_cast<std::uint32_t>(kNameLength) * (count + 1), -4, heap));
    // Counted once the row's fields are set, so after a failed read the destructor walks just the
    // rows that were filled in.
    mRowCount = static_cast<std::uint8_t>(r + 1);
    if (row.names == nullptr) return false;
    for (int n = 0; n < count; ++n) {
      char name[kNameLength];
      if (!TSSystem::readListToken(stream, name, kNameLength)) return false;
      // A number or the end mark in place of a name means the row holds fewer names than its count
      // promised, so the whole read fails.
      if (std::strcmp(name, "endoffile") == 0 || isDigit(name[0])) {
        Sys::panic(kFile, __LINE__, "T2Assert");
        return false;
      }
      std::memcpy(row.names[n], name, kNameLength);
      // Raised name by name, so getName reaches just the names already copied.
      row.count = static_cast<std::uint8_t>(n + 1);
    }
  }
  return true;
}

// Out of range gives an empty string and not null. mapName matches no prefix for it and returns an
// entry without a sequence.
const char* ConductorList::getName(int row, int column) const {
  TS_ASSERT(kFile, row >= 0 && row < mRowCount && mRowCount != 255);
  if (row < 0 || row >= mRowCount || mRowCount == 255) return "";
  TS_ASSERT(kFile, column >= 0 && column < mRows[row].count);
  if (column < 0 || column >= mRows[row].count) return "";
  return mRows[row].names[column];
}

// The entry keeps a pointer to the name stored in this list, so it must be used before the list is
// deleted.
ConductorList::Entry ConductorList::getEntry(int row, int column) const { return mapName(getName(row, column)); }

// The prefix picks the sequence file, and for some families two digits in the name pick the wave
// number. The name itself is passed through as the conductor.
ConductorList::Entry ConductorList::mapName(const char* name) {
  auto starts = [name](const char* prefix) { return std::strncmp(name, prefix, std::strlen(prefix)) == 0; };
  auto pick = [name](int from, std::uint8_t zero, std::uint8_t five, std::uint8_t other) {
    return twoChars(name, from, "00") ? zero : (twoChars(name, from, "05") ? five : other);
  };
  // For "cavesoil_05" the characters 10 and 11 are "05", which gives 33; "00" gives 22 and
  // anything else 34. The cavemetal prefix is one letter longer, so its digits begin at 11.
  if (starts("cavesoil")) return {name, "cavesoil.bms", pick(10, 22, 33, 34)};
  if (starts("cavemetal")) return {name, "cavemetal.bms", pick(11, 10, 29, 30)};
  if (starts("caveconc")) return {name, "caveconc.bms", pick(10, 26, 31, 32)};
  if (starts("new")) {
    // Just the first six characters are kept: "new_12" and "new_12_3" both become "new_12.bms".
    std::snprintf(gNewName, sizeof gNewName, "%.6s.bms", name);
    const std::size_t length = std::strlen(name);
    const char c5 = length >= 5 ? name[4] : '\0';
    const char c6 = length >= 6 ? name[5] : '\0';
    // Characters 5 and 6 form a number added to 37: "new_12" gives 10 + 39 = 49. A tens character
    // that is no digit adds 246, which is -10 in eight bits, so without both digits the sum is
    // 282, kept as 26.
    const int tens = isDigit(c5) ? 10 * (c5 - '0') : 246;
    const int ones = isDigit(c6) ? 37 + (c6 - '0') : 36;
    return {name, gNewName, static_cast<std::uint8_t>((tens + ones) & 0xFF)};
  }
  if (starts("cavetile")) return {name, "cavetile.bms", 24};
  if (starts("caveglass")) return {name, "caveglass.bms", 23};
  if (starts("cavetsumiki")) return {name, "cavetsumiki.bms", 25};
  if (starts("caverelax")) return {name, "caverelax.bms", 28};
  Sys::panic(kFile, __LINE__, "%s", name);
  // The null sequence tells chooseMainMusic to make no music from this entry.
  return {name, nullptr, 255};
}

TufSceneMgr::TufSceneMgr() = default;

TSSystem::BgmSeq* TufSceneMgr::newInitialisedBgm(const char* name, const TSSystem::SeqInfo& info) {
  auto* seq = new TSSystem::BgmSeq(name, info);
  seq->init();
  return seq;
}

// Meant to run once, before newScene, which refuses to work without the global scene. A second
// call panics and keeps the first scene.
void TufSceneMgr::newGlobalScene() {
  if (mGlobal != nullptr) {
    Sys::panic(kFile, __LINE__, "2重にグローバルシーンを作成しようとした");
    return;
  }
  SceneInfo info;
  info.mKind = 0;
  info.setFlag(0, SceneInfo::kTwoPlayer);
  // The info lives on this stack frame, so the scene is given a clone.
  TSSystem::Scene* global = newSceneObj(0, info.clone());
  TS_ASSERT(kFile, global != nullptr);
  if (global == nullptr) return;
  mGlobal = global;
  global->attach(&mGlobal);
  mDeepest = global;

  TS_ASSERT(kFile, TSSystem::StreamDataList::sInstance == nullptr);
  auto* streams = new TSSystem::StreamDataList();
  // The result is stored first, so the load does not depend on how TS_ASSERT treats its argument.
  const bool streamsLoaded = streams->load("/user/Dresmer/StreamList.txt", 1);
  TS_ASSERT(kFile, streamsLoaded);
  TS_ASSERT(kFile, TSSystem::SeqDataList::sInstance == nullptr);
  auto* seqs = new TSSystem::SeqDataList();
  const bool seqsLoaded = seqs->load("/user/Dresmer/BgmList.txt", 1);
  TS_ASSERT(kFile, seqsLoaded);

  auto* se = new TSSystem::SeSeq("se.bms", TSSystem::seSeqInfo());
  se->init();
  global->appendSeq(se);
  auto* jingle = new TSSystem::StreamBgm(0xC0011011u, TSSystem::otherSeqInfo());
  jingle->init();
  global->appendSeq(jingle);
}

// Cave floors go through several choices: the kind, then the floor's music type, then a special
// row, then a conductor list. Other scenes go by kind alone. Where no wave is named, *wave keeps
// the caller's value; null means no music was found.
TSSystem::SeqBase* TufSceneMgr::chooseMainMusic(const SceneInfo& info, std::uint8_t* wave) {
  const TSSystem::SeqInfo main = TSSystem::mainSeqInfo();
  const TSSystem::SeqInfo other = TSSystem::otherSeqInfo();
  const int kind = info.mKind;
  if (info.isCaveFloor()) {
    // The cast relies on isCaveFloor having returned true.
    const auto& cave = static_cast<const CaveFloorInfo&>(info);
    TSSystem::SeqBase* music = nullptr;
    if (kind == 7) {
      music = newBossBgm("battle_t.bms", main);
      *wave = 6;
    } else if (kind == 6) {
      auto* list = new ConductorList();
      const bool loaded = list->loadAndRead("/user/Dresmer/ChallengeBgmList.txt", 2);
      TS_ASSERT(kFile, loaded);
      if (loaded) {
        const ConductorList::Entry entry = list->getEntry(cave.getChallengeStage(), cave.mFloorIndex);
        *wave = entry.waveScene;
        // Made before the list is deleted, because the entry's conductor points into it. A null
        // sequence leaves music null, so the choices below still get their turn.
        if (entry.sequence != nullptr) music = newAutoBgm(entry.conductor, entry.sequence, main, mAutoBgmParam, &info, nullptr);
      }
      delete list;
    }
    // Runs when the kind gave no music. The relax music sets its own wave, while the concentration
    // music leaves *wave unchanged.
    if (music == nullptr) {
      if (cave.mFloorMusic == CaveFloorInfo::kRelax) {
        music = newAutoBgm("caverelax.cnd", "caverelax.bms", main, mAutoBgmParam, &info, nullptr);
        *wave = 28;
      } else if (cave.mFloorMusic == CaveFloorInfo::kConcentration) {
        music = newAutoBgm("caveconc_00_0.cnd", "caveconc.bms", main, mAutoBgmParam, &info, nullptr);
      }
    }
    // This row replaces whatever was chosen above, relax music included, so that music is deleted
    // first; deleting null does nothing. newScene adds the matching kuro_post.bms under the same
    // condition.
    if (kind == 3 && cave.getCaveRow() == 3 && !cave.isConcentrationFloor()) {
      delete music;
      music = newInitialisedBgm("kuro_pre.bms", main);
      *wave = 48;
    }
    if (music == nullptr) {
      TS_ASSERT(kFile, cave.mFloorMusic == CaveFloorInfo::kNormal);
      const char* path = nullptr;
      // Kinds without a list leave path null, and the function then returns null.
      switch (kind) {
        case 1:
        case 20: path = "/user/Dresmer/BgmList_Tutorial.txt"; break;
        case 2: path = "/user/Dresmer/BgmList_Forest.txt"; break;
        case 3: path = "/user/Dresmer/BgmList_Yakushima.txt"; break;
        case 4: path = "/user/Dresmer/BgmList_Last.txt"; break;
        case 5: path = "/user/Dresmer/BgmList_BgmTest.txt"; break;
        default: break;
      }
      TS_ASSERT(kFile, path != nullptr);
      if (path == nullptr) return nullptr;
      qstl::os::report("caveID==%d\n", cave.getCaveRow());
      auto* list = new ConductorList();
      const bool loaded = list->loadAndRead(path, 2);
      TS_ASSERT(kFile, loaded);
      if (loaded) {
        // The cave selects the row and the floor index the column, so each floor has its own name
        // in the list.
        const ConductorList::Entry entry = list->getEntry(cave.getCaveRow(), cave.mFloorIndex);
        *wave = entry.waveScene;
        if (entry.sequence != nullptr) music = newAutoBgm(entry.conductor, entry.sequence, main, mAutoBgmParam, &info, nullptr);
      }
      delete list;
      TS_ASSERT(kFile, music != nullptr);
    }
    return music;
  }

  auto stream = [&other](std::uint32_t id) {
    auto* s = new TSSystem::StreamBgm(id, other);
    s->init();
    return s;
  };
  // Kinds 9, 10, 16 and 19 return a stream without naming a wave, so the caller's 255 stays.
  switch (kind) {
    case 1:
    case 20: *wave = 15; return newMainBgm("n_tutorial.bms", main);
    case 2: *wave = 2; return newMainBgm("forest.bms", main);
    case 3:
    case 4: {
      *wave = kind == 3 ? 3 : 4;
      TSSystem::DirectedBgm* music = newMainBgm(kind == 3 ? "yakushima.bms" : "last.bms", main);
      TS_ASSERT(kFile, music != nullptr && music->tracksMade());
      if (music != nullptr && music->getRootTrack() != nullptr) music->getRootTrack()->mBeatValue = 30;
      return music;
    }
    case 8: *wave = 21; return stream(0xC0011000u);
    case 9: return stream(0xC0011013u);
    case 10: return stream(0xC001101Eu);
    case 11: *wave = 16; return newInitialisedBgm("worldmap.bms", main);
    case 12: *wave = 16; return newInitialisedBgm("worldmap_intro.bms", main);
    case 13: *wave = 36; return newInitialisedBgm("book.bms", main);
    case 14: *wave = 19; return newInitialisedBgm("comp_result.bms", main);
    case 15: *wave = 19; return newInitialisedBgm("f_result.bms", main);
    case 16: return stream(0xC0011014u);
    case 17: *wave = 20; return newInitialisedBgm("c_menu.bms", main);
    case 18:
      // Pages 2 to 4 take the music of other scenes; any other page, the initial -1 included,
      // plays the same as kind 13.
      switch (launcherSoundPage()) {
        case 2: *wave = 16; return newInitialisedBgm("worldmap.bms", main);
        case 3: *wave = 20; return newInitialisedBgm("c_menu.bms", main);
        case 4: *wave = 21; return newInitialisedBgm("hiscore.bms", main);
        default: *wave = 36; return newInitialisedBgm("book.bms", main);
      }
    case 19: return stream(0xC001100Fu);
    default:
      Sys::panic(kFile, __LINE__, "T2Assert");
      return nullptr;
  }
}

// Picks the main music, adds boss music where wanted, builds the scene and appends the extra
// sequences for its kind. Kinds 1 to 20 are accepted. The failure returns come before setChild, so
// they leave the global scene without a child.
TSSystem::Scene* TufSceneMgr::newScene(const SceneInfo& info) {
  const int kind = info.mKind;
  TS_ASSERT(kFile, kind != 0);
  if (kind == 0) return nullptr;
  if (kind > 20) {
    Sys::panic(kFile, __LINE__, "scene noが不正");
    return nullptr;
  }
  TS_ASSERT(kFile, mGlobal != nullptr);
  if (mGlobal == nullptr) return nullptr;
  // One scene at a time: the previous child has to be gone from the global scene before the next
  // is made.
  if (mGlobal->getChild() != nullptr) {
    Sys::panic(kFile, __LINE__, "前回のmCurrentSceneの後処理が不正");
    return nullptr;
  }
  info.applyListeners();
  // Stays 255 unless the main music or a big boss names a wave.
  std::uint8_t wave = 255;
  mAutoBgmHeap = QKRHeap::getCurrentHeap();

  TSSystem::SeqBase* main = chooseMainMusic(info, &wave);
  TS_ASSERT(kFile, main != nullptr);
  if (main == nullptr) return nullptr;

  const bool cave = info.isCaveFloor();
  // Kinds 1 to 4, 6 and 7 want boss music, and so does a cave floor of another kind, such as 20.
  bool bossWanted = (kind >= 1 && kind <= 4) || kind == 6 || kind == 7 || cave;
  const auto* floor = cave ? static_cast<const CaveFloorInfo*>(&info) : nullptr;
  const bool kuro = floor != nullptr && kind == 3 && floor->getCaveRow() == 3;
  // On this row the rule above is overruled: boss music is made just for a concentration floor.
  if (kuro) bossWanted = floor->isConcentrationFloor();
  TSSystem::DirectedBgm* boss = nullptr;
  if (bossWanted) {
    if (isBigBoss()) {
      boss = newBossBgm("l_boss.bms", TSSystem::bossSeqInfo());
      // Replaces the wave chosen with the main music. This has to happen before newSceneObj, which
      // is given the number.
      wave = 35;
    } else {
      boss = newBossBgm("m_boss.bms", TSSystem::bossSeqInfo());
    }
    TS_ASSERT(kFile, boss != nullptr && boss->tracksMade());
    if (boss != nullptr && boss->getRootTrack() != nullptr) boss->getRootTrack()->mBeatValue = 60;
  }

  // The caller keeps its info; the scene gets a clone.
  TSSystem::Scene* scene = newSceneObj(wave, info.clone());
  TS_ASSERT(kFile, scene != nullptr);
  if (scene == nullptr) return nullptr;
  // The order of appending matters: main music, then boss music, then extras. Kind 6 wants a boss
  // as well, which is how its key-get music comes to be number 2, as asserted below.
  scene->appendSeq(main);
  if (boss != nullptr) scene->appendSeq(boss);

  const TSSystem::SeqInfo other = TSSystem::otherSeqInfo();
  if (kind == 6) {
    // The key-get music is directed together with the main music.
    auto* directed = dynamic_cast<TSSystem::DirectedBgm*>(main);
    // If the main music is not a DirectedBgm the cast gives null, and the key-get music is made
    // without shared directors.
    auto* keyGet = newAutoBgm("cavekeyget.cnd", "cavekeyget.bms", TSSystem::keyGetSeqInfo(), mAutoBgmParam, &info,
                              directed != nullptr ? directed->mDirectors : nullptr);
    scene->appendSeq(keyGet);
    if (scene->getWaveLoader() != nullptr) scene->getWaveLoader()->mNumbers[1] = 5;
    TS_ASSERT(kFile, scene->getSeqMgr().getSeq(2) == keyGet);
  } else if (kind == 20) {
    scene->appendSeq(newInitialisedBgm("n_tutorial_1stday.bms", other));
  } else if (kind == 8) {
    auto* a = new TSSystem::StreamBgm(0xC0011011u, other);
    a->init();
    scene->appendSeq(a);
    scene->appendSeq(newInitialisedBgm("hiscore.bms", other));
    auto* b = new TSSystem::StreamBgm(0xC0011010u, other);
    b->init();
    scene->appendSeq(b);
  }
  // Second half of the pair begun by kuro_pre.bms in chooseMainMusic, added under the same
  // condition.
  if (kuro && !floor->isConcentrationFloor()) scene->appendSeq(newInitialisedBgm("kuro_post.bms", other));

  // Linked last, so the global scene receives a child that already has its sequences.
  mGlobal->setChild(scene);
  return scene;
}

}  // namespace TSGame
