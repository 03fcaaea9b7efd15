// The director managers, the director accessors and the voter.
#include "TSM/DirectorMgr.h"

#include "TSM/BossBgmFader.h"
#include "TSM/EnemyBoss.h"
#include "TSM/SceneMgr.h"
#include "TSSystem/AutoBgm.h"
#include "TSSystem/SceneMgr.h"
#include "TSSystem/TSCommon.h"
#include "TSSystem/TSGame.h"

namespace TSM {

namespace {

// Builds the directors that switch and shade the tracks of the running music, and hands them out
// by role. A scene manager first reads a track map into mRecord, and newDirector then uses its
// counts to give out runs of child tracks and to tie a director to its actor. The battle and
// two-player managers work with fixed track numbers instead. The accessors reach a manager through
// the current music and turn a role into an index, which can differ between versus and other
// scenes. The voter gathers votes for a round and switches its director when decide is called.
constexpr const char* kFile = "src/TSM/TSMDirectorMgr";
constexpr std::int32_t kFade = 100;
constexpr int kVersusKind = 7;

// The unchecked casts to AutoBgm below rely on this type check, so test it before casting. A null
// music counts as not adaptive.
bool isAdaptive(const TSSystem::DirectedBgm* music) { return music != nullptr && music->getSeqType() == 3; }

// `count` child tracks of the music from `first` into the director.
bool setTracks(TSSystem::DirectorBase* director, TSSystem::DirectedBgm* music, int first, int count) {
  for (int i = 0; i < count; ++i) {
    const int number = first + i;
    // Child tracks past 15 are refused. With first 14 and count 3, slots 0 and 1 receive tracks 14
    // and 15, then number 16 ends the loop and the director keeps the two it has.
    if (number > 15) {
      Sys::panic(kFile, __LINE__, "T2Assert");
      return false;
    }
    director->setTrack(i, music->getChildTrack(number));
  }
  return true;
}

TSSystem::SeqTrackRoot* rootOf(TSSystem::DirectedBgm* music) {
  TSSystem::SeqTrackRoot* root = music != nullptr ? music->getRootTrack() : nullptr;
  TS_ASSERT(kFile, root != nullptr);
  return root;
}

}  // namespace

// Without a source the manager creates its actors and owns them. With one it borrows the source's
// actors, so the directors of both managers meet in the same actor.
DirectorMgr_Scene::DirectorMgr_Scene(DirectorMgr_Scene* source) : DirectorMgrBase(kDirectors), mSource(source) {
  if (source == nullptr) {
    for (int i = 0; i < kDirectors; ++i) {
      // newDirector casts the actors of indices 0, 2, 3 and 4 to ListDirectorActor without a
      // check, so this bound has to cover them.
      mActors[i] = i <= 4 ? new ListDirectorActor() : new TSSystem::DirectorCopyActor();
    }
    return;
  }
  for (int i = 0; i < kDirectors; ++i) {
    mActors[i] = source->getActor(i);
    TS_ASSERT(kFile, mActors[i] != nullptr);
  }
}

DirectorMgr_Scene::~DirectorMgr_Scene() {
  // Borrowed actors belong to the source, so only a manager without one deletes them. The source
  // must outlive any use of them here.
  if (mSource != nullptr) return;
  for (TSSystem::DirectorCopyActor*& actor : mActors) {
    delete actor;
    actor = nullptr;
  }
}

// Must run before newDirector, which gives up while mRecord.basicTracks is zero. The map is chosen
// by the name of the music and, when that is adaptive, by its conductor's name as well.
void DirectorMgr_Scene::readTrackMap(TSSystem::DirectedBgm* music) {
  TS_ASSERT(kFile, music != nullptr);
  if (music == nullptr) return;
  const bool adaptive = isAdaptive(music);
  const char* conductor = adaptive ? static_cast<TSAutoBgm::AutoBgm*>(music)->getConductorName() : nullptr;
  const TrackMapChoice choice = chooseTrackMap(music->getName(), adaptive, conductor);
  auto* map = new BgmTrackMapFile();
  map->load(choice.path, 2);
  map->find(&mRecord, choice.name);
  delete map;
}

// newDirector casts the result to TuffletNumberDirector without a check, so an override has to
// return that type or one derived from it.
TSSystem::DirectorBase* DirectorMgr_Scene::newNumberDirector(std::uint8_t tracks, std::uint8_t mask,
                                                             TSSystem::DirectedBgm*) {
  return new TuffletNumberDirector(tracks, mask, "tuffletD  ");
}

// The adaptive variant gives its director the music, through which it reaches the melody
// arrangers. Music of another type is passed on as null, and the director then leaves its tracks
// alone.
TSSystem::DirectorBase* DirectorMgr_Scene_AutoBgm::newNumberDirector(std::uint8_t tracks, std::uint8_t mask,
                                                                     TSSystem::DirectedBgm* music) {
  TS_ASSERT(kFile, isAdaptive(music));
  auto* autoBgm = isAdaptive(music) ? static_cast<TSAutoBgm::AutoBgm*>(music) : nullptr;
  return new TuffletNumberDirector_AutoBgm(tracks, mask, autoBgm, "tuffletD  ");
}

// Indices 0 to 4 take consecutive runs of child tracks behind the basic ones. With 4 basic, 2
// event, 1 treasure, 1 presence, 2 battle and 2 ground tracks, event gets 4 and 5, treasure 6,
// presence 7, battle 8 and 9, ground 10 and 11. Index 5 picks its tracks by flag, and 6 and 7 work
// on the root track.
TSSystem::DirectorBase* DirectorMgr_Scene::newDirector(int index, TSSystem::DirectedBgm* music) {
  TS_ASSERT(kFile, music != nullptr);
  if (music == nullptr) return nullptr;
  const TrackMapRecord& r = mRecord;
  // Zero basic tracks is taken as the sign of an unfilled record, so a usable map entry needs at
  // least one.
  if (r.basicTracks == 0) {
    Sys::panic(kFile, __LINE__, "track map is\nnot initialized\n");
    return nullptr;
  }
  const int b = r.basicTracks;
  const int e = r.eventTracks;
  const int t = r.treasureTracks;
  const int p = r.presenceTracks;
  const int a = r.battleTracks;
  const int g = r.groundTracks;
  auto list = [&]() { return static_cast<ListDirectorActor*>(mActors[index]); };
  TSSystem::DirectorBase* director = nullptr;
  switch (index) {
    case 0: {
      auto* d = new ActorDirector_Scaled(static_cast<std::uint8_t>(e), 200.0f, 1500.0f, kFade, kFade, kFade, "eventD");
      // If the run passes track 15, the director is returned at once, without its list and without
      // being entered in its actor below.
      if (!setTracks(d, music, b, e)) return d;
      d->mList = list();
      director = d;
      break;
    }
    case 1: {
      auto* d = new ActorDirector_TrackOn(static_cast<std::uint8_t>(t), kFade, kFade, "OtakaraD");
      if (!setTracks(d, music, b + e, t)) return d;
      // This director holds its list as a plain actor; getActorList recovers the list type with a
      // dynamic cast.
      d->mActor = mActors[index];
      director = d;
      break;
    }
    case 2:
    case 3: {
      ActorDirector_Enemy* d = nullptr;
      if (index == 2) {
        d = new ActorDirector_Kehai(static_cast<std::uint8_t>(p), kFade, kFade, kFade, "kehaiD   ");
        if (!setTracks(d, music, b + e + t, p)) return d;
      } else {
        d = new ActorDirector_Battle(static_cast<std::uint8_t>(a), kFade, kFade, kFade, "battleD  ");
        if (!setTracks(d, music, b + e + t + p, a)) return d;
      }
      d->mList = list();
      director = d;
      break;
    }
    case 4: {
      if (isAdaptive(music)) {
        // The cave's ground group acts on nothing and stays muted.
        auto* d = new GroundDirector_Cave(static_cast<std::uint8_t>(g), kFade, kFade, "GroundD  ");
        setTracks(d, music, b + e + t + p + a, g);
        // Returning here skips the hookup at the end, so the actor never learns of this director
        // and linked objects cannot switch it through the actor.
        return d;
      }
      auto* d = new ActorDirector_Scaled(static_cast<std::uint8_t>(g), 300.0f, 600.0f, 200, 200, 10, "GroundD  ");
      if (!setTracks(d, music, b + e + t + p + a, g)) return d;
      d->mList = list();
      director = d;
      break;
    }
    case 5: {
      // Bit k is set for a nonzero numberMask[k], so entries 0 and 2 give a mask of 5.
      std::uint8_t mask = 0;
      for (int k = 0; k < 8; ++k) {
        if (r.numberMask[k] != 0) mask = static_cast<std::uint8_t>(mask | (1u << k));
      }
      // The director needs its track count when it is built, hence two passes over the flags. With
      // entries 3 and 9 set, count is 2, flags is 0x0208, and slots 0 and 1 receive child tracks 3
      // and 9.
      std::uint8_t count = 0;
      std::uint16_t flags = 0;
      for (int n = 0; n < 16; ++n) {
        if (r.numberFlags[n] != 0) {
          ++count;
          flags = static_cast<std::uint16_t>(flags | (1u << n));
        }
      }
      TSSystem::DirectorBase* d = newNumberDirector(count, mask, music);
      int slot = 0;
      for (int n = 0; n < 16; ++n) {
        if (r.numberFlags[n] != 0) d->setTrack(slot++, music->getChildTrack(n));
      }
      if (isAdaptive(music)) static_cast<TSAutoBgm::AutoBgm*>(music)->mMeloArr.mTrackMask = flags;
      static_cast<TuffletNumberDirector*>(d)->mActor = mActors[index];
      director = d;
      break;
    }
    case 6: {
      auto* d = new DamageDirector("damageD  ");
      // DamageDirector looks for a root track when it is directed on, so a child track would not
      // do here.
      d->setTrack(0, rootOf(music));
      d->mActor = mActors[index];
      director = d;
      break;
    }
    case 7: {
      auto* d = new ActorDirector_TempoChange("lifeD    ");
      d->setTrack(0, rootOf(music));
      d->mActor = mActors[index];
      director = d;
      break;
    }
    default:
      Sys::panic(kFile, __LINE__, "T2Assert");
      return nullptr;
  }
  TSSystem::DirectorCopyActor* actor = mActors[index];
  if (actor != nullptr) {
    // An actor has a slot for each side. A follower fills mSlave and leaves mMaster as it was, so
    // two directors can hang on one shared actor.
    if (isFollower()) {
      actor->mSlave = director;
    } else {
      actor->mMaster = director;
    }
  }
  return director;
}

// The voter is cleared only if it still drives this manager's first director, because another
// battle manager may have put its own in place since. Left behind, it would go on calling a
// director whose manager is gone.
DirectorMgr_Battle::~DirectorMgr_Battle() {
  BossBgmFader::Mgr* fader = BossBgmFader::Mgr::sInstance;
  DirectorVoter* voter = fader != nullptr ? fader->getVoter() : nullptr;
  if (voter != nullptr && mDirectors != nullptr && voter->mDirector == mDirectors[0]) fader->setVoter(nullptr);
}

TSSystem::DirectorBase* DirectorMgr_Battle::newDirector(int index, TSSystem::DirectedBgm* music) {
  TS_ASSERT(kFile, music != nullptr);
  if (music == nullptr) return nullptr;
  auto* scenes = dynamic_cast<TSGame::TufSceneMgr*>(TSSystem::SceneMgr::sInstance);
  // Big boss scenes use child tracks 14 and 15, the others 10 and 11.
  const int d = scenes != nullptr && scenes->isBigBoss() ? 4 : 0;
  switch (index) {
    case 0: {
      auto* director = new TufAttackDirector(1, kFade, kFade, "tufatkD  ");
      director->setTrack(0, music->getChildTrack(10 + d));
      BossBgmFader::Mgr* fader = BossBgmFader::Mgr::sInstance;
      const std::uint32_t bosses = fader != nullptr ? fader->midBossCount() : 0;
      // The voter takes at most 8 bosses: with ten registered, the votes of numbers 8 and 9 are
      // ignored. With none, the fader's voter is left as it is.
      if (bosses != 0) {
        fader->setVoter(new DirectorVoter(static_cast<std::uint8_t>(bosses < 8 ? bosses : 8), director,
                                          DirectorVoter::kAny));
      }
      return director;
    }
    case 1: {
      auto* director = new ExiteDirector(1, kFade, kFade, "tentionD ");
      director->setTrack(0, music->getChildTrack(11 + d));
      return director;
    }
    default:
      Sys::panic(kFile, __LINE__, "T2Assert");
      return nullptr;
  }
}

DirectorMgr_2PBattle::~DirectorMgr_2PBattle() {
  for (ListDirectorActor*& list : mLists) {
    delete list;
    list = nullptr;
  }
}

// Index n takes child track 8 + n, so the eight directors cover tracks 8 to 15. Indices 0, 1, 2, 5
// and 6 also get a list actor, which this manager keeps in mLists and deletes in its destructor.
TSSystem::DirectorBase* DirectorMgr_2PBattle::newDirector(int index, TSSystem::DirectedBgm* music) {
  TS_ASSERT(kFile, music != nullptr);
  if (music == nullptr || index < 0 || index > 7) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return nullptr;
  }
  static const char* const kNames[] = {"eventD   ", "kehaiD   ", "battleD  ", "marble1D ",
                                       "marble2D ", "second1D ", "second2D ", "TufBattlD"};
  TSSystem::DirectorBase* director = nullptr;
  switch (index) {
    case 0: {
      auto* d = new ActorDirector_Scaled(1, 200.0f, 1500.0f, kFade, kFade, kFade, kNames[index]);
      d->mList = mLists[index] = new ListDirectorActor();
      mLists[index]->mMaster = d;
      director = d;
      break;
    }
    case 1:
    case 2: {
      ActorDirector_Enemy* d = index == 1
                                   ? static_cast<ActorDirector_Enemy*>(
                                         new ActorDirector_Kehai(1, kFade, kFade, kFade, kNames[index]))
                                   : new ActorDirector_Battle(1, kFade, kFade, kFade, kNames[index]);
      d->mList = mLists[index] = new ListDirectorActor();
      mLists[index]->mMaster = d;
      director = d;
      break;
    }
    case 3:
    case 4:
      director = new ActorDirector_TrackOn(1, kFade, kFade, kNames[index]);
      break;
    case 5:
    case 6: {
      auto* d = new ActorDirector_TrackOn(1, kFade, kFade, kNames[index]);
      d->mActor = mLists[index] = new ListDirectorActor();
      mLists[index]->mMaster = d;
      director = d;
      break;
    }
    default:
      director = new TrackOnDirector_Voting(1, kFade, kFade, kNames[index]);
      break;
  }
  director->setTrack(0, music->getChildTrack(8 + index));
  return director;
}

namespace {

SceneBase* currentScene() { return getCurrentScene(); }

TSSystem::DirectorBase* mainDirector(int index) {
  TSSystem::DirectedBgm* music = TSGame::getMainDirectedBgm();
  TSSystem::DirectorMgrBase* directors = music != nullptr ? music->mDirectors : nullptr;
  if (directors == nullptr) return nullptr;
  TS_ASSERT(kFile, index < directors->getCount());
  return directors->getDirector(index);
}

bool versus(SceneBase* scene) { return scene != nullptr && scene->mInfo != nullptr && scene->mInfo->mKind == kVersusKind; }

// A negative index means that this kind of scene has no such director, and gives null without
// asking the manager. Presence, for example, is index 1 in versus and 2 elsewhere, so the numbers
// must follow the switches in newDirector.
TSSystem::DirectorBase* byKind(int versusIndex, int otherIndex) {
  SceneBase* scene = currentScene();
  if (scene == nullptr) return nullptr;
  const int index = versus(scene) ? versusIndex : otherIndex;
  return index < 0 ? nullptr : mainDirector(index);
}

}  // namespace

TSSystem::DirectorBase* getEventDirector() { return byKind(0, 0); }
TSSystem::DirectorBase* getTreasureDirector() { return byKind(-1, 1); }
TSSystem::DirectorBase* getPresenceDirector() { return byKind(1, 2); }
TSSystem::DirectorBase* getBattleDirector() { return byKind(2, 3); }
TSSystem::DirectorBase* getGroundDirector() {
  SceneBase* scene = currentScene();
  // In a versus scene index 4 is marble2D, so versus has to be ruled out before the lookup.
  if (scene == nullptr || versus(scene) || (scene->mInfo != nullptr && scene->mInfo->isCaveFloor())) return nullptr;
  return mainDirector(4);
}
TSSystem::DirectorBase* getNumberDirector() { return byKind(-1, 5); }
TSSystem::DirectorBase* getDamageDirector() { return byKind(-1, 6); }
TSSystem::DirectorBase* getTempoDirector() { return byKind(-1, 7); }
TSSystem::DirectorBase* getVersusDirector(int index) {
  TS_ASSERT(kFile, index >= 3 && index <= 6);
  if (index < 3 || index > 6) return nullptr;
  return byKind(index, -1);
}
TSSystem::DirectorBase* getTufBattleDirector() { return byKind(7, -1); }

TSSystem::DirectorBase* getBossDirector(int index) {
  TSSystem::SceneMgr* scenes = TSSystem::SceneMgr::sInstance;
  TSSystem::Scene* scene = scenes != nullptr ? scenes->getCurrentScene() : nullptr;
  if (scene == nullptr) return nullptr;
  TSSystem::SeqBase* boss = TSGame::getBossBgm(scene);
  if (boss == nullptr) return nullptr;
  const std::int32_t type = boss->getSeqType();
  TS_ASSERT(kFile, type == 2 || type == 4);
  // The cast to DirectedBgm below is unchecked and relies on the type being one of these two.
  if (type != 2 && type != 4) return nullptr;
  TSSystem::DirectorMgrBase* directors = static_cast<TSSystem::DirectedBgm*>(boss)->mDirectors;
  if (directors == nullptr) return nullptr;
  TS_ASSERT(kFile, index >= 0 && index < directors->getCount());
  return directors->getDirector(index);
}

bool isVersusScene() {
  TSSystem::SceneMgr* scenes = TSSystem::SceneMgr::sInstance;
  auto* scene = scenes != nullptr ? dynamic_cast<SceneBase*>(scenes->getCurrentScene()) : nullptr;
  return versus(scene);
}

// Votes are kept as bits of one byte, hence the limit of 8 voters.
DirectorVoter::DirectorVoter(std::uint8_t count, TSSystem::DirectorBase* director, Mode mode)
    : mCount(count), mMode(mode), mDirector(director) {
  TS_ASSERT(kFile, count >= 1 && count <= 8);
  if (mCount > 8) mCount = 8;
}

// A voter's first vote in a round counts, and later ones are dropped until decide clears mVoted.
// Numbers outside 0 to mCount - 1 are ignored.
void DirectorVoter::voteOn(int voter) {
  if (voter < 0 || voter >= mCount) return;
  const auto bit = static_cast<std::uint8_t>(1u << voter);
  if ((mVoted & bit) != 0) return;
  mVoted = static_cast<std::uint8_t>(mVoted | bit);
  mVotes = static_cast<std::uint8_t>(mVotes | bit);
}

// A vote against also uses up the voter's turn, so a voteOn after it in the same round has no
// effect.
void DirectorVoter::voteOff(int voter) {
  if (voter < 0 || voter >= mCount) return;
  const auto bit = static_cast<std::uint8_t>(1u << voter);
  if ((mVoted & bit) != 0) return;
  mVoted = static_cast<std::uint8_t>(mVoted | bit);
  mVotes = static_cast<std::uint8_t>(mVotes & ~bit);
}

// Closes the round. Three voters give the mask 7; votes of 5 turn the director on in kAny mode but
// not in the other, which needs all three. A voter that stayed silent counts as against.
void DirectorVoter::decide() {
  const std::uint8_t all = static_cast<std::uint8_t>((1u << mCount) - 1u);
  const std::uint8_t votes = mVotes & all;
  const bool on = mMode == kAny ? votes != 0 : votes == all;
  if (mDirector != nullptr) {
    if (on && !mDirector->isOn()) {
      mDirector->directOn();
    } else if (!on && mDirector->isOn()) {
      mDirector->directOff();
    }
  }
  mVotes = 0;
  mVoted = 0;
}

}  // namespace TSM
