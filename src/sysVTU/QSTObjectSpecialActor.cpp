// The special cut-scene actor (studio commands as game actions), the
// particle actor (a game particle effect that may follow a creature's
// joint) and the audio creator that admits "#" sound objects only for
// creatures that exist.
#include <cstdio>
#include <cstring>

#include "Game/BaseGameSection.h"
#include "Game/CameraMgr.h"
#include "Game/Creature.h"
#include "Game/GameSystem.h"
#include "Game/MoviePlayer.h"
#include "Game/QSTObject.h"
#include "Quarto/QPA/QPAEmitter.h"
#include "Quarto/QStudio/QStudioDataItem.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ModelEffect.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace Game::T2QST {

namespace {
// Holds cut-scene objects that act on the game instead of showing a model. The special actor
// queues command numbers and its update turns them into section, camera, wipe and screen calls.
// The particle actor notes requests in mPending, which its update turns into creating or fading
// one emitter; while that emitter lives, its callback asks the actor for the current placement
// before each calculation. The sound creator rewrites a "#" identifier as a "*" name and looks it
// up through findCreature before any object is made.
constexpr const char* kFile = "src\\sysVTU\\QSTObjectSpecialActor";
// The game's time per frame.

BaseGameSection* section() { return gameSystem != nullptr ? gameSystem->mSection : nullptr; }
}  // namespace

// ---- Special actor ----

ObjectSpecialActor::ObjectSpecialActor(const char* name, MoviePlayer* player) : ObjectActor(name, player) {
  ObjectSpecialActor::reset();
}

void ObjectSpecialActor::reset() {
  ObjectActor::reset();
  for (std::int32_t& c : mCommands) c = -1;
  mCommandCount = 0;
  mBlackScreen = 0;
  mTimer = 0.0f;
}

void ObjectSpecialActor::setAnimation(std::int32_t command) {
  if (mCommandCount >= kMaxCommands) {
    Sys::panic(kFile, __LINE__, "too many commands !\n");
    return;
  }
  mCommands[mCommandCount++] = command;
}

void ObjectSpecialActor::update() {
  // Command 301 sets this timer to the length of the wipe-out, so the black screen takes over just
  // as the wipe finishes.
  if (mTimer > 0.0f) {
    mTimer -= frameTime();
    if (mTimer <= 0.0f) mBlackScreen = 1;
  }
  // Asked for again on each update, so the screen stays black until command 302 or a reset clears
  // the flag.
  if (mBlackScreen == 1 && gameSystem != nullptr) gameSystem->setBlackScreen();
  const bool skipping = mPlayer != nullptr && mPlayer->isSkipping();
  for (int i = 0; i < mCommandCount; ++i) {
    const std::int32_t id = mCommands[i];
    // Ids up to 100 are left to the running section. Ids from 101 to 400 that have no branch below
    // are dropped silently; only those above 400 are reported.
    if (id <= 100) {
      if (BaseGameSection* s = section()) s->onMovieCommand(id);
    } else if (id == 101) {
      if (cameraMgr != nullptr) cameraMgr->applyCloseView(2, 0);
    } else if (id == 102) {
      if (cameraMgr != nullptr) cameraMgr->applyLevelView(2);
    } else if (id == 201 || id == 203) {
      // The appraisal screen is not opened while the player is skipping the scene.
      if (!skipping) {
        if (BaseGameSection* s = section()) s->openAppraisal();
      }
    } else if (id == 301) {
      mTimer = 1.0f;
      if (gameSystem != nullptr) gameSystem->startWipeOut(1.0f);
    } else if (id == 302) {
      if (gameSystem != nullptr) gameSystem->startWipeIn(1.0f);
      mBlackScreen = 0;
    } else if (id > 400) {
      Sys::panic(kFile, __LINE__, "comand %d not implemented !\n", static_cast<int>(id));
    }
  }
  for (std::int32_t& c : mCommands) c = -1;
  mCommandCount = 0;
}

// ---- Particle actor ----

std::uint8_t particleCourseMask(const char* name) {
  if (name == nullptr || name[0] == '\0') return 0;
  // The search starts at the second character, so an "@" that opens the name is not taken for a
  // course suffix, and the last "@" wins.
  const char* at = std::strrchr(name + 1, '@');
  if (at == nullptr) return 0;
  const char* course = at + 1;
  if (std::strcmp(course, "tutorial") == 0) return 14;
  if (std::strcmp(course, "forest") == 0) return 13;
  if (std::strcmp(course, "yakushima") == 0) return 11;
  if (std::strcmp(course, "last") == 0) return 7;
  return 0;
}

// The emitter's per-frame hook: the emitter follows the placement.
class ParticleFollow : public QPAEmitterCallBack {
 public:
  explicit ParticleFollow(ObjectParticleActor* actor) : mActor(actor) {}
  // The callback holds a bare pointer to the actor, so it must be off the emitter before the actor
  // goes away; fadeOut sees to that.
  void beforeCalc(QPAEmitter*) override { mActor->followPlacement(); }
  ObjectParticleActor* mActor;
};

ObjectParticleActor::ObjectParticleActor(const char* name, MoviePlayer* player, Creature* creature)
    : ObjectActor(name, player), mCreature(creature), mCourseMask(particleCourseMask(name)) {
  mFollow = new ParticleFollow(this);
  ObjectParticleActor::reset();
}

ObjectParticleActor::~ObjectParticleActor() {
  // Has to come before the delete, since a fading emitter may outlive this actor and would
  // otherwise still call mFollow.
  fadeOut();
  delete mFollow;
}

void ObjectParticleActor::getTranslation(QStage::TVec3* out) const {
  out->x = mOwnTranslation.x;
  out->y = mOwnTranslation.y;
  out->z = mOwnTranslation.z;
}

void ObjectParticleActor::setTranslation(const QStage::TVec3& value) {
  mOwnTranslation = Vector3f(value.x, value.y, value.z);
}

void ObjectParticleActor::setShape(std::int32_t value) {
  // The number packs two values: the low 16 bits are the effect id and the top 8 the group, so
  // 0x02000123 is effect 0x123 in group 2. Bits 16 to 23 are not used.
  mEmitterId = static_cast<std::uint16_t>(value & 0xFFFF);
  mGroup = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> 24);
  mPending |= kEmit;
  // The old emitter is released at once, because update creates a new one only while mEmitter is
  // null.
  fadeOut();
}

void ObjectParticleActor::reset() {
  ObjectActor::reset();
  mEmitterId = 0;
  mEmitter = nullptr;
  mJoint = kBaseMatrix;
  mOwnTranslation = Vector3f(0, 0, 0);
}

void ObjectParticleActor::fadeOut() {
  // The emitter dies out on its own; nothing of this actor is reached.
  if (mEmitter != nullptr) mEmitter->mEmitterCallBack = nullptr;
  ParticleMgr::fadeEmitter(mEmitter);
  mEmitter = nullptr;
}

// Tries the creature's joint first, then its base matrix, and otherwise uses the studio's own
// position turned by the scene's angle. "@ground" with a creature takes that last way; without a
// creature there is no placement and the result is false.
bool ObjectParticleActor::placement(Matrix34& out) const {
  if (mCreature != nullptr && mCreature->mModel != nullptr && mJoint >= 0) {
    if (Matrix34* joint = mCreature->mModel->getMatrix(mJoint)) {
      out = *joint;
      return true;
    }
  }
  if (mCreature != nullptr && mJoint == kBaseMatrix) {
    out = mCreature->mBaseTrMatrix;
    return true;
  }
  if (mCreature == nullptr && mJoint == kGround) return false;
  const float angle = mPlayer != nullptr ? mPlayer->mOriginAngle : 0.0f;
  out.makeRT(mOwnTranslation, Vector3f(0.0f, angle, 0.0f));
  return true;
}

namespace {
// Rotation with each axis' scale divided out, and the translation.
void handPlacement(QPAEmitter* emitter, const Matrix34& m) {
  for (int column = 0; column < 3; ++column) {
    const Vector3f axis = m.getColumn(column);
    const float len = length(axis);
    // A column (0, 0, 2) has length 2 and becomes (0, 0, 1). A zero column stays zero instead of
    // being divided by zero.
    const float inv = len > 0.0f ? 1.0f / len : 0.0f;
    for (int row = 0; row < 3; ++row) emitter->mGlobalRotation[row][column] = m.mMatrix[row][column] * inv;
    // Here the loop variable serves as the row: the translation column is cleared because the
    // position goes into mGlobalTranslate.
    emitter->mGlobalRotation[column][3] = 0.0f;
  }
  for (int row = 0; row < 3; ++row) emitter->mGlobalTranslate[row] = m.mMatrix[row][3];
}
}  // namespace

void ObjectParticleActor::createEmitter() {
  Matrix34 m;
  // Without a placement nothing is created, and as update clears mPending anyway, the request is
  // not tried again.
  if (!placement(m)) return;
  mPlacement = m;
  const float position[3] = {m.mMatrix[0][3], m.mMatrix[1][3], m.mMatrix[2][3]};
  if (ParticleMgr::sInstance == nullptr) return;
  mEmitter = ParticleMgr::sInstance->createInGroup(mEmitterId, Vector3f(position[0], position[1], position[2]), mGroup,
                                                   ParticleMgr::kMovieSlot, mFollow);
  if (mEmitter == nullptr) return;
  mEmitter->mFlags |= 0x40;
  // Handed over now, so the emitter is already in place before its first callback.
  handPlacement(mEmitter, m);
}

void ObjectParticleActor::followPlacement() {
  if (mEmitter == nullptr) return;
  Matrix34 m;
  // When there is no placement, the emitter stays where it was last put.
  if (!placement(m)) return;
  mPlacement = m;
  handPlacement(mEmitter, m);
}

void ObjectParticleActor::update() {
  const int course = section() != nullptr ? section()->getCurrentCourseIndex() : -1;
  // The range test keeps the shift within the eight bits of the mask. Requests are thrown away in
  // a masked course, so they do not pile up.
  if (mCourseMask != 0 && course >= 0 && course < 8 && (mCourseMask & (1u << course)) != 0) {
    mPending = 0;
    return;
  }
  // Creation comes before the kill test, so when both were asked for since the last update, the
  // kill wins and the new emitter is faded out at once.
  if ((mPending & kEmit) != 0 && mEmitter == nullptr) createEmitter();
  if ((mPending & kKill) != 0) fadeOut();
  mPending = 0;
}

void ObjectParticleActor::end() { fadeOut(); }

// The first string is "kill" or the name of the creature to follow, the second "@ground" or one of
// its joints. The creature has to come first, as the joint is looked up in its model.
void ObjectParticleActor::parseUserData(std::uint32_t, const void* data) {
  mJoint = kBaseMatrix;
  QStudio::TDataItem item;
  if (!QStudio::readDataItem(data, mDataSize, &item) || item.mType != 0x60) return;
  for (std::uint32_t i = 0; i < item.mCount; ++i) {
    const char* s = item.string(i);
    std::printf("string:%u,%s\n", i, s);
    if (i == 0) {
      if (std::strcmp(s, "kill") == 0) {
        mPending |= kKill;
      } else {
        // A name that findCreature does not know leaves mCreature null, and the effect then uses
        // the studio's own position.
        mCreature = findCreature(s, mPlayer);
      }
    } else if (i == 1) {
      if (std::strcmp(s, "@ground") == 0) {
        mJoint = kGround;
      } else if (mCreature != nullptr && mCreature->mModel != nullptr) {
        SysShape::Joint* joint = mCreature->mModel->getJoint(s);
        // A joint the model does not have falls back to the creature's base matrix.
        mJoint = joint != nullptr ? static_cast<std::int16_t>(mCreature->mModel->getJointIndex(s)) : kBaseMatrix;
      } else {
        mJoint = kBaseMatrix;
      }
    }
  }
}

}  // namespace Game::T2QST

// ---- Audio creator ----

bool Tufflet_TCreateObject_QAudio::creatureKey(const char* name, std::uint32_t length, char* out,
                                               std::uint32_t outSize) {
  // A buffer below two bytes is refused, as outSize - 2 further down would wrap around.
  if (name == nullptr || length == 0 || name[0] != '#' || outSize < 2) return false;
  std::uint32_t n = length < 100 ? length : 100;
  std::uint32_t end = length;
  for (std::uint32_t i = 1; i < n; ++i) {
    // The loop does not stop at a match, so the last "_" among the first 100 characters ends the
    // key: "#theVesk_2" becomes "*theVesk", and "#veskAlive_1_a" becomes "*veskAlive_1", which
    // keeps its index.
    if (name[i] == '_') end = i;
  }
  std::uint32_t keyLength = end - 1;
  // Leaves room for the "*" and the closing NUL: a 128-byte buffer takes at most 126 characters of
  // the name.
  if (keyLength > outSize - 2) keyLength = outSize - 2;
  out[0] = '*';
  std::memcpy(out + 1, name + 1, keyLength);
  out[keyLength + 1] = '\0';
  return true;
}

bool Tufflet_TCreateObject_QAudio::create(QStudio::stb::TObject** object, const QStudio::stb::TBlock& block) {
  *object = nullptr;
  char key[128];
  std::uint32_t length = block.identifierLength();
  const char* name = block.identifier();
  // The identifier may carry its NUL.
  const void* nul = std::memchr(name, 0, length);
  // The length is cut to the text before the NUL, so "#pod" stored with its NUL counts 4, not 5.
  if (nul != nullptr) length = static_cast<std::uint32_t>(static_cast<const char*>(nul) - name);
  if (!creatureKey(name, length, key, sizeof key)) return false;
  if (Game::T2QST::findCreature(key, mObjectSystem != nullptr ? mObjectSystem->mPlayer : nullptr) == nullptr) {
    return false;
  }
  // The base creator gets the block unchanged; the "*" key serves only for the lookup.
  return QStudio_QAudio::TCreateObject::create(object, block);
}
