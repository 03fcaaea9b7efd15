// The sequences' user commands and the captains' whistles as the music
// hears them.
#include "TSSystem/UserCommand.h"

#include <cmath>

#include "Game/PlayData.h"
#include "Quarto/QAI/QAIBasic.h"
#include "Quarto/QAI/QAIObject.h"
#include "Quarto/QAI/QAISeqControl.h"
#include "Quarto/QAS/QASTrack.h"
#include "TSSystem/AutoBgm.h"
#include "TSSystem/Director.h"
#include "TSSystem/ObjectHandles.h"
#include "TSSystem/SceneMgr.h"
#include "TSSystem/Seq.h"
#include "TSSystem/TSCommon.h"

namespace TSGame {

namespace {

constexpr const char* kRappaFile = "src/plugProjectFaldrinU/TSRappa";

}  // namespace

// One slot per captain, filled by setIndex and read by rappaCommand. The slots do not own the
// objects.
Rappa* Rappa::sCaptains[2] = {nullptr, nullptr};

// Clears the slot that points here, so a later whistle command finds null instead of a dead
// object.
Rappa::~Rappa() {
  for (Rappa*& slot : sCaptains) {
    if (slot == this) slot = nullptr;
  }
}

// Must run before update, which asserts that mSeId has been set.
void Rappa::setIndex(std::uint32_t index) {
  TS_ASSERT(kRappaFile, index <= 1);
  if (index > 1) return;
  mSeId = index == 0 ? 13 : 14;
  sCaptains[index] = this;
}

// Starts the whistle sound and turns the stick's tilt into the value that the music later fetches
// through exchange. When inactive or with the stick near its centre it returns null and leaves the
// last value standing.
QAISound* Rappa::update(bool active, float x, float y, QAInter::ObjectBase* object) {
  TS_ASSERT(kRappaFile, mSeId != -1);
  if (!active) return nullptr;
  const float ax = x < 0.0f ? -x : x;
  const float ay = y < 0.0f ? -y : y;
  // The larger of the two axes counts as the tilt, not the length of the vector: (0.3, -0.8) gives
  // 0.8.
  const float f = ax > ay ? ax : ay;
  if (!(f >= 0.1f)) return nullptr;
  QAISound* sound = object != nullptr && mSeId != -1 ? object->startSound(static_cast<std::uint32_t>(mSeId), 0) : nullptr;
  float out = 1.0f - f;
  if (out < 0.0f) out = 0.0f;
  if (out > 1.0f) out = 1.0f;
  // More tilt gives a smaller value, in the range 3 to 16: a tilt of 0.1 gives 13.5, cut to 13,
  // plus 3, so 16; a full tilt gives 3.
  mWhistleValue = static_cast<std::uint16_t>(static_cast<std::int32_t>(15.0f * out) + 3);
  return sound;
}

// A swap in one call: the sequence leaves its register 11 here and takes the whistle value away.
// Without a track the stored sequence value is unchanged.
std::uint16_t Rappa::exchange(QASTrack* track) {
  if (track != nullptr) mSequenceValue = track->mRegs[11];
  return mWhistleValue;
}

}  // namespace TSGame

namespace TSSystem {

namespace {

constexpr const char* kFile = "src/plugProjectFaldrinU/TSUserCommand";
constexpr std::uint32_t kPlayers = 5;
constexpr std::uint32_t kGrandchildTracks = 0x08;

// Command 0: the sequence's track slot set up with the channels of the
// sequence's own info record.
void registerTrack(QASTrack* track) {
  QAIBasic* system = QAIBasic::getCurrent();
  QAInter::SeqControl* control = system != nullptr ? system->getSeqControl() : nullptr;
  if (control == nullptr || track == nullptr) return;
  for (std::uint32_t i = 0; i < kPlayers && i < QAInter::SeqControl::kPlayers; ++i) {
    // Looks for the player whose root is the parent of this track, or its grandparent for sounds
    // with the flag set. The first match is set up and ends the search.
    QAInter::SeqControl::Player& player = control->getPlayer(i);
    QAISequence* sound = player.handle;
    if (sound == nullptr) continue;
    // The kit's own test for sounds whose tracks hang one level lower.
    const std::uint32_t flags = sound->mInfo != nullptr ? sound->mInfo->flags() : 0;
    const QASTrack* candidate = (flags & kGrandchildTracks) != 0 ? track->mParent : track;
    if (candidate == nullptr || candidate->mParent != &player.root) continue;
    SceneMgr* scenes = SceneMgr::sInstance;
    SeqBase* seq = scenes != nullptr ? scenes->findSeqBySoundTrack(track) : nullptr;
    TS_ASSERT(kFile, seq != nullptr);
    if (seq == nullptr) return;
    // Three bytes joined with the highest first: 1, 2, 3 become 0x010203.
    const std::uint32_t channels =
        (std::uint32_t{seq->mInfo.raw[0]} << 16) | (std::uint32_t{seq->mInfo.raw[1]} << 8) | seq->mInfo.raw[2];
    control->setupPlayerTrack(i, track, channels);
    return;
  }
}

// Bit 1 picks the captain and bit 0 the direction: 0x3000 reads back what captain 0's sequence
// stored last, and 0x3003 exchanges values with captain 1.
std::uint16_t rappaCommand(std::uint16_t command, QASTrack* track) {
  TSGame::Rappa* rappa = TSGame::Rappa::sCaptains[(command >> 1) & 1];
  TS_ASSERT(kFile, rappa != nullptr);
  if (rappa == nullptr) return 0;
  return (command & 1) == 0 ? rappa->getSequenceValue() : rappa->exchange(track);
}

// Answers for a sequence that is still registered with the scene but has no sound any more. They
// stand in for the conductor, module and track objects, which are then not touched.
std::uint16_t stoppedAnswer(std::uint16_t command) {
  switch (command) {
    case 0x0600:
    case 0x0800: return 10;
    case 0x0900: return 1;
    case 0x0C00: return 4;
    case 0x0D00: return 1;
    case 0x2E00: return 30;
    default: return 0;
  }
}

// The module is kept on the track itself as a handle, in place 20 with its own kind mark. Null is
// possible after the assert, so callers test the result.
TSAutoBgm::Module* moduleOf(QASTrack* track) {
  auto* module = static_cast<TSAutoBgm::Module*>(ObjectHandles::read(track, 20, ObjectHandles::kModule));
  TS_ASSERT(kFile, module != nullptr);
  return module;
}

// Reads the handle that bindTrack wrote in place 18; a track that has not yet sent 0x0E00 or
// 0x0F00 has nothing from there to find.
SeqTrackBase* trackObjectOf(QASTrack* track) {
  auto* object = static_cast<SeqTrackBase*>(ObjectHandles::read(track, 18, ObjectHandles::kTrackObject));
  TS_ASSERT(kFile, object != nullptr);
  return object;
}

// Commands 0x0E00 and 0x0F00: the track object takes the kit track.
void bindTrack(SeqBase* seq, QASTrack* track, SeqTrackBase* object) {
  // The handle is written first, so the track can already be resolved to its object when the
  // directors are told of it below.
  ObjectHandles::write(track, 18, object, ObjectHandles::kTrackObject);
  object->bindTrack(track);
  // The cast is unchecked; it holds because sceneCommand lets only sequence types 2, 3 and 4 get
  // this far.
  auto* music = static_cast<DirectedBgm*>(seq);
  if (music->mDirectors != nullptr) music->mDirectors->trackBound(track);
}

// Finds the sequence that owns the track and hands the command to its conductor, module or track
// object. A missing partner is asserted and then answered with 0, so the sequence always gets a
// value back.
std::uint16_t sceneCommand(QASTrack* track, std::uint16_t command) {
  SceneMgr* scenes = SceneMgr::sInstance;
  TS_ASSERT(kFile, scenes != nullptr);
  if (scenes == nullptr) return 0;
  // The scene knows its sequences by their root track, while a command may come from any depth, so
  // the parents are climbed first.
  QASTrack* top = track;
  while (top->mParent != nullptr) top = top->mParent;
  SeqBase* seq = scenes->findSeqByRootTrack(top);
  TS_ASSERT(kFile, seq != nullptr);
  if (seq == nullptr) return 0;
  // This test must stay ahead of the switch, whose cases work on objects of a sequence that is
  // playing.
  if (seq->getSound() == nullptr) return stoppedAnswer(command);

  const std::int32_t type = seq->getSeqType();
  // These types are the ones treated as DirectedBgm below; the flag guards that cast.
  const bool directed = type == 2 || type == 3 || type == 4;
  switch (command) {
    case 0x0300:
    case 0x0600:
    case 0x0800: {
      // Only type 3 is an AutoBgm with a conductor; for other types the pointer stays null and the
      // command answers 0.
      TSAutoBgm::Conductor* conductor =
          type == 3 ? static_cast<TSAutoBgm::AutoBgm*>(seq)->getConductor() : nullptr;
      TS_ASSERT(kFile, conductor != nullptr);
      if (conductor == nullptr) return 0;
      return conductor->command(track, command, track->mId, top);
    }
    case 0x0900: {
      TSAutoBgm::Module* module = moduleOf(track);
      return module != nullptr ? module->stepDecision() : 0;
    }
    case 0x0A00: {
      TSAutoBgm::Module* module = moduleOf(track);
      if (module != nullptr) module->currentCycle()->mPhraseIndex = 0;
      return 0;
    }
    case 0x0B00: {
      TSAutoBgm::Module* module = moduleOf(track);
      if (module != nullptr) module->mLastPhrase = 0xFFFF;
      return 0;
    }
    case 0x0C00: {
      TSAutoBgm::Module* module = moduleOf(track);
      return module != nullptr ? module->currentCycle()->step(track) : 0;
    }
    case 0x0D00: {
      TSAutoBgm::Module* module = moduleOf(track);
      return module != nullptr ? module->currentCycle()->endCheck() : 0;
    }
    case 0x0E00:
    case 0x0F00: {
      TS_ASSERT(kFile, directed);
      if (!directed) return 0;
      auto* music = static_cast<DirectedBgm*>(seq);
      // Binding needs the track objects to exist already; a sequence that asks earlier gets 0 and
      // stays unbound.
      TS_ASSERT(kFile, music->tracksMade());
      if (!music->tracksMade()) return 0;
      SeqTrackBase* object = nullptr;
      if (command == 0x0E00) {
        object = music->getRootTrack();
      } else {
        // The low four bits of the track's id choose the child: an id of 0x23 takes child 3.
        object = music->getChildTrack(static_cast<int>(track->mId & 15));
      }
      TS_ASSERT(kFile, object != nullptr);
      if (object != nullptr) bindTrack(seq, track, object);
      return 0;
    }
    case 0x1E00:
    case 0x1F00: {
      SeqTrackBase* object = trackObjectOf(track);
      return object != nullptr ? static_cast<std::uint16_t>(object->exec()) : 0;
    }
    case 0x2E00: {
      SeqTrackBase* object = trackObjectOf(track);
      // The beat is counted by the root object alone, so the type is checked at run time; a child
      // track's object gives null here and the answer 0.
      auto* root = dynamic_cast<SeqTrackRoot*>(object);
      TS_ASSERT(kFile, root != nullptr);
      return root != nullptr ? static_cast<std::uint16_t>(root->beat()) : 0;
    }
    case 0x4000:
    case 0x4001: {
      TS_ASSERT(kFile, type == 4);
      if (type != 4) return 0;
      auto* jumps = static_cast<JumpBgmSeq*>(seq);
      // 0x4000 reports a jump and 0x4001 takes it; both go to the same JumpBgmSeq.
      return static_cast<std::uint16_t>(command == 0x4000 ? jumps->reportJump() : jumps->takeJump());
    }
    default:
      return 0;
  }
}

}  // namespace

// The entry for commands sent by a sequence. Those that need no scene sequence are answered here;
// the rest go to sceneCommand. The returned number is the sequence's answer, 0 where there is
// nothing to say.
std::uint16_t userCommand(QASTrack* track, std::uint16_t command) {
  if (track == nullptr) return 0;
  switch (command) {
    case 0x0000:
      registerTrack(track);
      return 0;
    case 0x0001:
      return QAIBasic::seqCallback(track, command);
    case 0x3000:
    case 0x3001:
    case 0x3002:
    case 0x3003:
      return rappaCommand(command, track);
    case 0x5000:
      // Only the lowest bit is passed on, so the answer is 0 or 1, and 0 as well while there is no
      // play data.
      return Game::playData != nullptr ? (Game::playData->mByte87 & 1) : 0;
    default:
      return sceneCommand(track, command);
  }
}

}  // namespace TSSystem
