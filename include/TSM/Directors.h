// File: TSM/Directors.h
//
// The game's music directors: each changes a group of tracks of the playing
// music while a game situation lasts. Track-on directors fade their group
// in and out (silent until switched on); scaled ones also follow how near
// the nearest linked object is to the nearest captain, the enemy kinds by
// distance tables of the enemy's sound kind; the damage director bends the
// pitch once, the tempo director slows the music while life is low, the
// number director masks channels (or, in adaptive music, switches the
// melody arrangers on). Actors tell the directors when to act: a list
// actor holds the game objects linked to a director and switches it on
// while the list is not empty. Game thread.
#pragma once

#include "Quarto/QKernel/QKRHeap.h"
#include <cstdint>

#include "Quarto/support/QSUPtrList.h"
#include "TSSystem/Director.h"
#include "TSSystem/SeqTrack.h"
#include "sysCommonU/Vector3.h"

namespace TSAutoBgm {
class AutoBgm;
}

namespace TSM {

class OneShotDirector : public TSSystem::OneShotDirector {
 public:
  using TSSystem::OneShotDirector::OneShotDirector;
};

class SwitcherDirector : public TSSystem::SwitcherDirector {
 public:
  using TSSystem::SwitcherDirector::SwitcherDirector;
};

class ListDirectorActor;

// What a game object links into a director's list: its position and, for
// enemies, the sound kind (2 to 8) that picks the distance table. The
// kinds of link name their director's list; an event start links, an
// event end unlinks. Without a current sound scene, or a list, linking
// and unlinking do nothing. A link made on its own lives in the kit's
// current heap, beside the sound object that owns it.
class DirectorLink : public QKRHeapObject {
 public:
  DirectorLink() : mLink(this) {}
  virtual ~DirectorLink();
  // The list of the director this link belongs to (none here).
  virtual ListDirectorActor* getActorList() { return nullptr; }
  virtual void onEventStart() { link(); }
  virtual void link();
  virtual void unlink();
  virtual void onEventEnd() { unlink(); }
  bool isLinked() const { return mLink.getList() != nullptr; }

  QSUPtrLink mLink;
  const Vector3f* mPosition = nullptr;
  std::uint8_t mSoundKind = 2;
  void* mOwner = nullptr;
};

// The list actor behind a director (a scaled director's object list or a
// track-on director's list actor), or null.
ListDirectorActor* getActorList(TSSystem::DirectorBase* director);
// Whether the sound layer has a current scene (the director accessors
// need one).
bool hasCurrentSoundScene();

// A copy actor with a list of linked game objects: its master is on while
// the list holds one.
class ListDirectorActor : public TSSystem::DirectorCopyActor {
 public:
  ~ListDirectorActor() override;
  void link(DirectorLink* object);
  void unlink(DirectorLink* object);
  void onMasterChange(TSSystem::DirectorBase* director) override;

  QSUPtrList mObjects;
};

// A director's frame hands it to its actor when it has one.
inline void tellActor(TSSystem::DirectorActorBase* actor, TSSystem::DirectorBase* director) {
  if (actor != nullptr) actor->onDirectorChange(director);
}

// The root's pitch wobbles once when a captain is hurt.
class DamageDirector : public OneShotDirector {
 public:
  explicit DamageDirector(const char* name = nullptr) : OneShotDirector(1, name) {}
  void execReady() override { tellActor(mActor, this); }
  void directOnTrack(TSSystem::SeqTrackBase* track) override;
  void directOffTrack(TSSystem::SeqTrackBase*) override {}

  TSSystem::DirectorActorBase* mActor = nullptr;
  float mAmplitude = 0.1f;
  float mSpeed = 5.0f;
  std::int32_t mFrames = 225;
};

class TempoChangeDirectorBase : public SwitcherDirector {
 public:
  TempoChangeDirectorBase(float ratio, std::int32_t fade, const char* name = nullptr)
      : SwitcherDirector(1, name), mRatio(ratio), mFade(fade) {}
  void directOnTrack(TSSystem::SeqTrackBase* track) override;
  void directOffTrack(TSSystem::SeqTrackBase* track) override;

  float mRatio;
  std::int32_t mFade;
};

// Slows the music to 0.7 over 100 frames while life is low.
class ActorDirector_TempoChange : public TempoChangeDirectorBase {
 public:
  explicit ActorDirector_TempoChange(const char* name = nullptr) : TempoChangeDirectorBase(0.7f, 100, name) {}
  void execReady() override { tellActor(mActor, this); }

  TSSystem::DirectorActorBase* mActor = nullptr;
};

// Masks channels of the flagged tracks while few plant creatures are left.
class TuffletNumberDirector : public SwitcherDirector {
 public:
  TuffletNumberDirector(std::uint8_t tracks, std::uint8_t mask, const char* name = nullptr)
      : SwitcherDirector(tracks, name), mMask(mask) {}
  void execReady() override { tellActor(mActor, this); }
  void directOnTrack(TSSystem::SeqTrackBase* track) override;
  void directOffTrack(TSSystem::SeqTrackBase* track) override;

  TSSystem::DirectorActorBase* mActor = nullptr;
  std::uint8_t mMask;
};

// The adaptive form: switches the melody arrangers of the track instead.
class TuffletNumberDirector_AutoBgm : public TuffletNumberDirector {
 public:
  TuffletNumberDirector_AutoBgm(std::uint8_t tracks, std::uint8_t mask, TSAutoBgm::AutoBgm* music,
                                const char* name = nullptr)
      : TuffletNumberDirector(tracks, mask, name), mMusic(music) {}
  void directOnTrack(TSSystem::SeqTrackBase* track) override;
  void directOffTrack(TSSystem::SeqTrackBase* track) override;

  TSAutoBgm::AutoBgm* mMusic;
};

// Fades its tracks in and out; they are muted until it is switched on.
class TrackOnDirectorBase : public SwitcherDirector {
 public:
  TrackOnDirectorBase(std::uint8_t tracks, std::int32_t onFade, std::int32_t offFade, const char* name = nullptr)
      : SwitcherDirector(tracks, name), mOnFade(onFade), mOffFade(offFade) {}
  void onTrackBound(QASTrack* track) override;
  void directOnTrack(TSSystem::SeqTrackBase* track) override;
  void directOffTrack(TSSystem::SeqTrackBase* track) override;

  std::int32_t mOnFade;
  std::int32_t mOffFade;
  std::uint8_t mScaled = 0;
};

// On for a frame in which anyone voted (each fighting plant creature).
class TrackOnDirector_Voting : public TrackOnDirectorBase {
 public:
  using TrackOnDirectorBase::TrackOnDirectorBase;
  void execReady() override;
  void vote() { ++mVotes; }

  std::uint8_t mVotes = 0;
};

class ActorDirector_TrackOn : public TrackOnDirectorBase {
 public:
  using TrackOnDirectorBase::TrackOnDirectorBase;
  void execReady() override { tellActor(mActor, this); }

  TSSystem::DirectorActorBase* mActor = nullptr;
};

// The ground group of caves with adaptive music: stays muted.
class GroundDirector_Cave : public ActorDirector_TrackOn {
 public:
  using ActorDirector_TrackOn::ActorDirector_TrackOn;
  void directOn() override {}
  void directOff() override {}
};

class TufAttackDirector : public TrackOnDirectorBase {
 public:
  using TrackOnDirectorBase::TrackOnDirectorBase;
};

class ExiteDirector : public TrackOnDirectorBase {
 public:
  using TrackOnDirectorBase::TrackOnDirectorBase;
};

// While on, the volume follows the distance of the nearest linked object
// from the far distance (0) to the near distance (1).
class TrackOnDirector_Scaled : public TrackOnDirectorBase {
 public:
  TrackOnDirector_Scaled(std::uint8_t tracks, float nearDistance, float farDistance, std::int32_t onFade,
                         std::int32_t offFade, std::int32_t scaleFade, const char* name = nullptr);
  void execOn() override;
  virtual float measure() = 0;
  virtual void noteNearest(DirectorLink*, float) {}
  // The linear map of d from far (0) to near (1), clamped.
  static float scale(float d, float nearDistance, float farDistance);
  void setVolumes(float volume);

  float mNear;
  float mFar;
  float mLastDistance = 100000.0f;
  std::int32_t mScaleFade;
  ListDirectorActor* mList = nullptr;
};

class ActorDirector_Scaled : public TrackOnDirector_Scaled {
 public:
  using TrackOnDirector_Scaled::TrackOnDirector_Scaled;
  void execReady() override { tellActor(mList, this); }
  // The smallest distance of a linked object from the listening captain
  // (split screen: the nearer of both), from 1,000,000.
  float measure() override;
};

class ActorDirector_Enemy : public ActorDirector_Scaled {
 public:
  ActorDirector_Enemy(std::uint8_t tracks, std::int32_t onFade, std::int32_t offFade, std::int32_t scaleFade,
                      const char* name = nullptr)
      : ActorDirector_Scaled(tracks, 1.0f, 0.0f, onFade, offFade, scaleFade, name) {}
  // Full volume in the picture book; else by the nearest enemy's table.
  void execOn() override;
  void noteNearest(DirectorLink* object, float) override { mNearest = object; }
  virtual float getFarDistance(const DirectorLink* object) const = 0;
  virtual float getNearDistance(const DirectorLink* object) const = 0;

  DirectorLink* mNearest = nullptr;
};

// The distances by sound kind 2 to 8 (others are fatal).
float presenceFarDistance(std::uint8_t kind);
float presenceNearDistance(std::uint8_t kind);

class ActorDirector_Kehai : public ActorDirector_Enemy {
 public:
  using ActorDirector_Enemy::ActorDirector_Enemy;
  float getFarDistance(const DirectorLink* object) const override;
  float getNearDistance(const DirectorLink* object) const override;
};

// The battle distances are 1.4 times the presence distances.
class ActorDirector_Battle : public ActorDirector_Enemy {
 public:
  using ActorDirector_Enemy::ActorDirector_Enemy;
  float getFarDistance(const DirectorLink* object) const override;
  float getNearDistance(const DirectorLink* object) const override;
};

}  // namespace TSM
