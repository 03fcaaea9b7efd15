// The game's music directors and the list actor.
#include "TSM/Directors.h"

#include "musl_math.h"

#include "Game/CameraMgr.h"
#include "Game/Navi.h"
#include "Quarto/QAS/QASTrack.h"
#include "TSM/ObjCalc.h"
#include "TSM/SceneMgr.h"
#include "TSSystem/AutoBgm.h"
#include "TSSystem/SceneMgr.h"
#include "TSSystem/TSCommon.h"

namespace TSM {

namespace {

// Turns the on and off of a director into changes on music tracks, such as volume, pitch, tempo or
// id masks. Game objects join a ListDirectorActor through a DirectorLink, and the actor keeps its
// director on while the list has members. In a scaled director, execOn then measures how far the
// nearest linked object is from the listener and sets the track volumes from that. The enemy
// directors take the range from that object's sound kind. For adaptive music, the number director
// works on the conductor's tracks and the melody arrangers instead.
constexpr const char* kFile = "src/TSM/TSMDirector";
// Returned by measure when it finds nothing to measure. It lies far past the ranges in use, so
// scale turns it into volume 0.
constexpr float kNoDistance = 1000000.0f;
constexpr int kPictureBookKind = 13;

// Volume is full up to the near distance and zero from the far one on. In every row near is half
// of far, and the battle pair is 1.4 times the presence pair.
struct Distances {
  float presenceFar, presenceNear, battleFar, battleNear;
};
// By sound kind 2 to 8.
constexpr Distances kDistances[] = {
    {300.0f, 150.0f, 420.0f, 210.0f},    {200.0f, 100.0f, 280.0f, 140.0f},   {1000.0f, 500.0f, 1400.0f, 700.0f},
    {1000.0f, 500.0f, 1400.0f, 700.0f},  {1200.0f, 600.0f, 1680.0f, 840.0f}, {1600.0f, 800.0f, 2240.0f, 1120.0f},
    {600.0f, 300.0f, 840.0f, 420.0f},
};

// Kinds start at 2, so kind 4 reads row 2: presence 1000 and 500, battle 1400 and 700. Other kinds
// panic and give null, which the callers turn into a distance of 0.
const Distances* distancesOf(std::uint8_t kind) {
  if (kind < 2 || kind > 8) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return nullptr;
  }
  return &kDistances[kind - 2];
}

float distance(const Vector3f& a, const Vector3f& b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  const float dz = a.z - b.z;
  return musl_sqrtf(dx * dx + dy * dy + dz * dz);
}

TSSystem::SeqTrackChild* asChild(TSSystem::SeqTrackBase* track) {
  auto* child = dynamic_cast<TSSystem::SeqTrackChild*>(track);
  TS_ASSERT(kFile, child != nullptr);
  return child;
}

TSSystem::SeqTrackRoot* asRoot(TSSystem::SeqTrackBase* track) {
  auto* root = dynamic_cast<TSSystem::SeqTrackRoot*>(track);
  TS_ASSERT(kFile, root != nullptr);
  return root;
}

}  // namespace

DirectorLink::~DirectorLink() = default;

// An object already in the wanted list is not appended again, so repeated calls are harmless.
// Without a current sound scene nothing is linked.
void DirectorLink::link() {
  if (!hasCurrentSoundScene()) return;
  ListDirectorActor* list = getActorList();
  if (list != nullptr && mLink.getList() != &list->mObjects) list->link(this);
}

void DirectorLink::unlink() {
  if (!isLinked() || !hasCurrentSoundScene()) return;
  if (ListDirectorActor* list = getActorList()) list->unlink(this);
}

// Scaled directors hold their list directly, while the track-on ones hold a general actor that
// need not be a list. A null director, or one of another type, gives null.
ListDirectorActor* getActorList(TSSystem::DirectorBase* director) {
  if (auto* scaled = dynamic_cast<TrackOnDirector_Scaled*>(director)) return scaled->mList;
  if (auto* trackOn = dynamic_cast<ActorDirector_TrackOn*>(director)) {
    return dynamic_cast<ListDirectorActor*>(trackOn->mActor);
  }
  return nullptr;
}

bool hasCurrentSoundScene() {
  TSSystem::SceneMgr* scenes = TSSystem::SceneMgr::sInstance;
  return scenes != nullptr && scenes->getCurrentScene() != nullptr;
}

// The list does not own its objects. Their links are taken out one by one, so that none stays
// attached to a list that is gone.
ListDirectorActor::~ListDirectorActor() {
  while (QSUPtrLink* link = mObjects.getFirst()) mObjects.remove(link);
}

void ListDirectorActor::link(DirectorLink* object) {
  if (object != nullptr) mObjects.append(&object->mLink);
}

void ListDirectorActor::unlink(DirectorLink* object) {
  if (object != nullptr) mObjects.remove(&object->mLink);
}

// Brings the director in line with the list: on while at least one object is linked, off when it
// is empty. The isOn tests keep it from being directed again when nothing has changed.
void ListDirectorActor::onMasterChange(TSSystem::DirectorBase* director) {
  if (director == nullptr) return;
  const bool any = mObjects.getFirst() != nullptr;
  if (any && !director->isOn()) {
    director->directOn();
  } else if (!any && director->isOn()) {
    director->directOff();
  }
}

void DamageDirector::directOnTrack(TSSystem::SeqTrackBase* track) {
  if (TSSystem::SeqTrackRoot* root = asRoot(track)) root->wobblePitch(mAmplitude, mSpeed, mFrames, this);
}

void TempoChangeDirectorBase::directOnTrack(TSSystem::SeqTrackBase* track) {
  if (TSSystem::SeqTrackRoot* root = asRoot(track)) root->changeTempo(mRatio, mFade, this);
}

// The ratio 1.0 undoes the change, over the same fade that brought it in.
void TempoChangeDirectorBase::directOffTrack(TSSystem::SeqTrackBase* track) {
  if (TSSystem::SeqTrackRoot* root = asRoot(track)) root->changeTempo(1.0f, mFade, this);
}

void TuffletNumberDirector::directOnTrack(TSSystem::SeqTrackBase* track) {
  if (TSSystem::SeqTrackChild* child = asChild(track)) child->setIdMask(mMask, this);
}

void TuffletNumberDirector::directOffTrack(TSSystem::SeqTrackBase* track) {
  if (TSSystem::SeqTrackChild* child = asChild(track)) child->setIdMask(0, this);
}

namespace {

// The conductor track of the same number as the music's child track.
TSAutoBgm::Track* conductorTrackOf(TSAutoBgm::AutoBgm* music, TSSystem::SeqTrackBase* track) {
  TS_ASSERT(kFile, music != nullptr);
  if (music == nullptr) return nullptr;
  // Stays -1 if the track is not a child of this music, and the lookup then ends in null.
  int number = -1;
  for (int i = 0; i < TSSystem::DirectedBgm::kChildTracks; ++i) {
    if (music->getChildTrack(i) == track) number = i;
  }
  TSAutoBgm::Conductor* conductor = music->getConductor();
  // The remainder folds numbers into 0 to 15, so 18 would become 2. The result must also lie below
  // the conductor's track count.
  const bool known = number >= 0 && conductor != nullptr &&
                     static_cast<std::uint32_t>(number % 16) < conductor->getTrackCount();
  TS_ASSERT(kFile, known);
  return known ? conductor->getTrack(static_cast<std::uint32_t>(number % 16)) : nullptr;
}

}  // namespace

// conductorTrackOf gives null for a null music, so the early return also guards the uses of mMusic
// below. mEnabled counts for the whole music, while the active arrangers are enabled for one
// conductor track at a time.
void TuffletNumberDirector_AutoBgm::directOnTrack(TSSystem::SeqTrackBase* track) {
  TSAutoBgm::Track* conductorTrack = conductorTrackOf(mMusic, track);
  if (conductorTrack == nullptr) return;
  mMusic->mMeloArr.mEnabled = 1;
  for (QSUPtrLink* l = mMusic->mMeloArr.mList.getFirst(); l != nullptr; l = l->getNext()) {
    auto* arranger = static_cast<TSAutoBgm::MeloArrBase*>(l->getObject());
    if (arranger->mActive != 0) arranger->enable(conductorTrack);
  }
}

void TuffletNumberDirector_AutoBgm::directOffTrack(TSSystem::SeqTrackBase* track) {
  TSAutoBgm::Track* conductorTrack = conductorTrackOf(mMusic, track);
  if (conductorTrack == nullptr) return;
  mMusic->mMeloArr.mEnabled = 0;
  for (QSUPtrLink* l = mMusic->mMeloArr.mList.getFirst(); l != nullptr; l = l->getNext()) {
    auto* arranger = static_cast<TSAutoBgm::MeloArrBase*>(l->getObject());
    if (arranger->mActive != 0) arranger->disable(conductorTrack);
  }
}

// Mutes a track as soon as it is bound, so that it is not heard before a director turns it on.
// Pause flags already set are kept.
void TrackOnDirectorBase::onTrackBound(QASTrack* track) {
  if (track == nullptr) return;
  track->mPauseFlags = static_cast<std::uint8_t>(track->mPauseFlags | 0x60);
  track->setMute(true);
}

void TrackOnDirectorBase::directOnTrack(TSSystem::SeqTrackBase* track) {
  TSSystem::SeqTrackChild* child = asChild(track);
  if (child == nullptr) return;
  // A scaled director starts at volume 0 with no fade, because execOn sets the volume by distance.
  // Starting at 1 would be heard at full volume however far away the object is.
  if (mScaled != 0) {
    child->trackOn(0.0f, 0, this);
  } else {
    child->trackOn(1.0f, mOnFade, this);
  }
}

void TrackOnDirectorBase::directOffTrack(TSSystem::SeqTrackBase* track) {
  if (TSSystem::SeqTrackChild* child = asChild(track)) child->trackOff(mOffFade, this);
}

// Votes last for one call only: they are cleared at the end, so someone must vote again before the
// next execReady to keep the director on.
void TrackOnDirector_Voting::execReady() {
  if (mVotes == 0) {
    if (isOn()) directOff();
  } else if (!isOn()) {
    directOn();
  }
  mVotes = 0;
}

TrackOnDirector_Scaled::TrackOnDirector_Scaled(std::uint8_t tracks, float nearDistance, float farDistance,
                                               std::int32_t onFade, std::int32_t offFade, std::int32_t scaleFade,
                                               const char* name)
    : TrackOnDirectorBase(tracks, onFade, offFade, name), mNear(nearDistance), mFar(farDistance),
      mScaleFade(scaleFade) {
  mScaled = 1;
}

// Falls evenly from 1 at the near distance to 0 at the far one. With near 200 and far 1500, a
// distance of 850 gives 650 / 1300 = 0.5. Equal distances would divide by zero and are treated as
// a step.
float TrackOnDirector_Scaled::scale(float d, float nearDistance, float farDistance) {
  if (farDistance == nearDistance) return d <= nearDistance ? 1.0f : 0.0f;
  float v = (farDistance - d) / (farDistance - nearDistance);
  if (v < 0.0f) v = 0.0f;
  if (v > 1.0f) v = 1.0f;
  return v;
}

void TrackOnDirector_Scaled::setVolumes(float volume) {
  for (int i = 0; i < getTrackCount(); ++i) {
    if (TSSystem::SeqTrackChild* child = asChild(getTrack(i))) child->setVolume(volume, mScaleFade, this);
  }
}

void TrackOnDirector_Scaled::execOn() {
  const float d = measure();
  mLastDistance = d;
  setVolumes(scale(d, mNear, mFar));
}

// A single listener is the active captain or, failing that, the camera. With two listeners an
// object is measured from both captains and the smaller distance counts.
float ActorDirector_Scaled::measure() {
  float best = kNoDistance;
  if (mList == nullptr) return best;
  ObjCalcBase* calc = ObjCalcBase::sInstance;
  const bool oneListener = calc == nullptr || calc->isOneListener();
  Vector3f reference{0.0f, 0.0f, 0.0f};
  bool haveReference = false;
  Game::Navi* captains[2] = {nullptr, nullptr};
  if (oneListener) {
    Game::Navi* active = Game::naviMgr != nullptr ? Game::naviMgr->getActiveNavi() : nullptr;
    if (active != nullptr) {
      reference = active->getPosition();
      haveReference = true;
    } else if (calc != nullptr && Game::cameraMgr != nullptr) {
      std::uint8_t listener = 0;
      calc->calcListener(static_cast<ObjBase*>(nullptr), &listener);
      if (Game::PlayCamera* camera = Game::cameraMgr->getCamera(listener)) {
        reference = camera->getPosition();
        haveReference = true;
      }
    }
    // Going on without a reference would measure from the origin of the world.
    if (!haveReference) return best;
  } else {
    for (int i = 0; i < 2; ++i) captains[i] = Game::naviMgr != nullptr ? Game::naviMgr->getAt(i) : nullptr;
    TS_ASSERT(kFile, captains[0] != nullptr && captains[1] != nullptr);
    if (captains[0] == nullptr || captains[1] == nullptr) return best;
  }
  const Vector3f first = captains[0] != nullptr ? captains[0]->getPosition() : reference;
  const Vector3f second = captains[1] != nullptr ? captains[1]->getPosition() : reference;
  for (QSUPtrLink* l = mList->mObjects.getFirst(); l != nullptr; l = l->getNext()) {
    auto* object = static_cast<DirectorLink*>(l->getObject());
    // An object without a position is passed over here, yet it still keeps the director on, since
    // the list counts it.
    if (object->mPosition == nullptr) continue;
    float d = oneListener ? distance(*object->mPosition, reference) : distance(*object->mPosition, first);
    if (!oneListener) {
      const float d2 = distance(*object->mPosition, second);
      if (d2 < d) d = d2;
    }
    // noteNearest runs at each improvement, so its last call names the nearest object. On equal
    // distances the earlier one in the list stays.
    if (d < best) {
      best = d;
      noteNearest(object, d);
    }
  }
  return best;
}

void ActorDirector_Enemy::execOn() {
  // Cleared first because measure reports an object only when it finds one. An old pointer could
  // name an object that has since left the list.
  mNearest = nullptr;
  float volume = 1.0f;
  TSSystem::SceneMgr* scenes = TSSystem::SceneMgr::sInstance;
  auto* scene = scenes != nullptr ? dynamic_cast<SceneBase*>(scenes->getCurrentScene()) : nullptr;
  const bool pictureBook = scene != nullptr && scene->mInfo != nullptr && scene->mInfo->mKind == kPictureBookKind;
  // In the picture book scene the tracks play at full volume and no distance is taken.
  if (!pictureBook) {
    const float d = measure();
    mLastDistance = d;
    // The nearest object alone decides. With presence, kind 3 at distance 150 gives (200 - 150) /
    // 100 = 0.5. A kind without a row has both distances 0 and is silent at any distance above 0.
    volume = mNearest != nullptr ? scale(d, getNearDistance(mNearest), getFarDistance(mNearest)) : 0.0f;
  }
  setVolumes(volume);
}

float presenceFarDistance(std::uint8_t kind) {
  const Distances* d = distancesOf(kind);
  return d != nullptr ? d->presenceFar : 0.0f;
}

float presenceNearDistance(std::uint8_t kind) {
  const Distances* d = distancesOf(kind);
  return d != nullptr ? d->presenceNear : 0.0f;
}

float ActorDirector_Kehai::getFarDistance(const DirectorLink* object) const {
  return presenceFarDistance(object->mSoundKind);
}

float ActorDirector_Kehai::getNearDistance(const DirectorLink* object) const {
  return presenceNearDistance(object->mSoundKind);
}

// Battle ranges reach further than presence ones: kind 3 at distance 210 is past its presence
// range of 200 but gives (280 - 210) / 140 = 0.5 here.
float ActorDirector_Battle::getFarDistance(const DirectorLink* object) const {
  const Distances* d = distancesOf(object->mSoundKind);
  return d != nullptr ? d->battleFar : 0.0f;
}

float ActorDirector_Battle::getNearDistance(const DirectorLink* object) const {
  const Distances* d = distancesOf(object->mSoundKind);
  return d != nullptr ? d->battleNear : 0.0f;
}

}  // namespace TSM
