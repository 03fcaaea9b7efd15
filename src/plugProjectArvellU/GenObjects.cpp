// The generator objects of the registered kinds: their record bodies and
// settings, and the births through the kinds' managers.
#include "Game/GenObjects.h"

#include <cstdio>

#include "Game/BaseItem.h"
#include "Game/EnemyMgr.h"
#include "Game/GameStat.h"
#include "Game/Navi.h"
#include "Game/Pellet.h"
#include "Game/PlayData.h"
#include "Game/Tuff.h"
#include "qstl/os/rng.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"

namespace Game {

namespace {

// Degrees to radians as the generators convert.
constexpr float kDegrees = 0.0055555557f * kPi;

Vector3f radians(const Vector3f& degrees) { return degrees * kDegrees; }

float random01() { return static_cast<float>(qstl::rng::rand()) / 32768.0f; }

}  // namespace

GenItem::GenItem() : GenObject(makeFourCharId("item"), "ITEM をセット") {}

GenItem::~GenItem() { delete mParm; }

void GenItem::writeBody(Stream& stream) {
  char title[8] = "none";
  if (mMgr != nullptr) mMgr->mItemID.toString(title);
  stream.beginTextGroup(title);
  FourCharId id(mMgr != nullptr ? mMgr->mItemID.mId : makeFourCharId("none"));
  id.write(stream);
  stream.printf("\t# item id\r\n");
  stream.writeFloat(mRotation.x);
  stream.writeFloat(mRotation.y);
  stream.writeFloat(mRotation.z);
  stream.printf("\t# rotation\r\n");
  FourCharId local(mMgr != nullptr ? mMgr->getGenLocalVersion() : makeFourCharId("0000"));
  local.write(stream);
  stream.printf("\t# item local version\r\n");
  if (mMgr != nullptr) mMgr->writeGenParm(stream, mParm);
  stream.endTextGroup();
}

void GenItem::readBody(Stream& stream) {
  FourCharId id;
  id.read(stream);
  if (stream.hasFailed()) return;
  mMgr = BaseGenItemMgr::getMgrByKey(id.mId, mMgrIndex);
  if (mMgr == nullptr) {
    char text[8];
    id.toString(text);
    Sys::panic("genItem", __LINE__, "no baseItemMgr for %s\n", text);
    mBodyFailed = 1;
    return;
  }
  delete mParm;
  mParm = mMgr->makeGenParm();
  stream.readVector3(mRotation);
  FourCharId local;
  if (mVersion.mId >= makeFourCharId("0002")) {
    local.read(stream);
  } else {
    local.setText("0000");
  }
  mMgr->readGenParm(stream, mParm, local.mId);
}

void GenItem::parmChanged(void* value) {
  if (value != &mMgrIndex) return;
  mMgr = BaseGenItemMgr::getMgrByIndex(mMgrIndex);
  delete mParm;
  mParm = mMgr != nullptr ? mMgr->makeGenParm() : nullptr;
}

int GenItem::managerQuery() { return mMgr != nullptr && mParm != nullptr ? mMgr->queryGenParm(mParm) : 0; }

void GenItem::registerUse(Generator*, bool) { mMgr = BaseGenItemMgr::getMgrByIndex(mMgrIndex); }

Creature* GenItem::generate(Generator* generator) {
  GenArg arg;
  arg.mPosition = generator->getBirthPosition();
  return birth(arg);
}

Creature* GenItem::birth(GenArg& arg) {
  if (mMgr == nullptr) return nullptr;
  return mMgr->birthFromGenerator(arg.mPosition, radians(mRotation), mParm);
}

GenPellet::GenPellet() : GenObject(makeFourCharId("pelt"), "PELLET をセット") {}

GenPellet::~GenPellet() { delete mParm; }

void GenPellet::writeBody(Stream& stream) {
  stream.beginTextGroup(mMgr != nullptr ? mMgr->mName : "none");
  stream.writeByte(mMgrID);
  stream.printf("\t# mgr id\r\n");
  stream.writeFloat(mRotation.x);
  stream.writeFloat(mRotation.y);
  stream.writeFloat(mRotation.z);
  stream.printf("\t# rotation\r\n");
  FourCharId local(mMgr != nullptr ? mMgr->getGenLocalVersion() : makeFourCharId("0000"));
  local.write(stream);
  stream.printf("\t# pellet local version\r\n");
  if (mMgr != nullptr) mMgr->writeGenParm(stream, mParm);
  stream.endTextGroup();
}

void GenPellet::readBody(Stream& stream) {
  mMgrID = stream.readByte();
  if (stream.hasFailed()) return;
  mMgr = mMgrID == 255 ? nullptr : BasePelletMgr::getMgrByID(mMgrID);
  if (mMgr == nullptr) {
    Sys::panic("genPellet", __LINE__, "no basePelletMgr for %d\n", mMgrID);
    mBodyFailed = 1;
    return;
  }
  delete mParm;
  mParm = mMgr->makeGenParm();
  stream.readVector3(mRotation);
  FourCharId local;
  local.read(stream);
  mMgr->readGenParm(stream, mParm, local.mId);
}

void GenPellet::parmChanged(void* value) {
  if (value != &mMgrID) return;
  mMgr = BasePelletMgr::getMgrByID(mMgrID);
  delete mParm;
  mParm = mMgr != nullptr ? mMgr->makeGenParm() : nullptr;
}

int GenPellet::managerQuery() { return mMgr != nullptr && mParm != nullptr ? mParm->mConfigIndex : 0; }

void GenPellet::registerUse(Generator*, bool) {
  if (mMgr != nullptr && mParm != nullptr) mMgr->setUse(mParm->mConfigIndex);
}

Creature* GenPellet::generate(Generator* generator) {
  GenArg arg;
  arg.mPosition = generator->getBirthPosition();
  return birth(arg);
}

Creature* GenPellet::birth(GenArg& arg) {
  if (mMgr == nullptr) return nullptr;
  Pellet* pellet = mMgr->birthFromGenerator(arg.mPosition, radians(mRotation), mParm);
  if (pellet == nullptr) {
    Sys::panic("genPellet", __LINE__, "GENERATOR ERR\n");
    return nullptr;
  }
  pellet->setupAppear();
  return pellet;
}

void GenPellet::debugText(char* buffer) {
  std::snprintf(buffer, 512, "mgr%d:%d", mMgrID, mParm != nullptr ? mParm->mConfigIndex : -1);
}

GenObjectTuff::GenObjectTuff()
    : GenObject(makeFourCharId("tuff"), "TUFFLET をセット"),
      mColour(this, makeFourCharId("p000"), "色", 0, 0, 7),
      mCount(this, makeFourCharId("p001"), "数", 1, 1, 100),
      mSelfSustaining(this, makeFourCharId("p002"), "自活(1=yes)", 0, 0, 1) {}

void GenObjectTuff::writeCompactParms(Stream& stream) { stream.writeByte(static_cast<std::uint8_t>(mColour())); }

void GenObjectTuff::readCompactParms(Stream& stream) { mColour.mValue = stream.readByte(); }

Creature* GenObjectTuff::generate(Generator* generator) {
  const Vector3f base = generator->getBirthPosition();
  const bool atOnePoint = mColour() == 2 && mSelfSustaining() == 1;
  Creature* last = nullptr;
  const int count = mCount() < 0 ? 0 : (mCount() > 100 ? 100 : mCount());
  for (int i = 0; i < count; ++i) {
    const float angle = random01() * kTwoPi;
    const float drawn = random01() * 10.0f;
    const float radius = atOnePoint ? 0.0f : drawn;
    GenArg arg;
    arg.mPosition = Vector3f(base.x + radius * sinByTable(angle), base.y, base.z + radius * cosByTable(angle));
    if (Creature* tuff = birth(arg)) last = tuff;
  }
  return last;
}

Creature* GenObjectTuff::birth(GenArg& arg) {
  if (tuffMgr == nullptr) return nullptr;
  const int colour = mColour();
  if (mSelfSustaining() == 1) {
    if (playData != nullptr && (playData->hasBootContainer(colour) || playData->isTuffColorMet(colour))) return nullptr;
    Tuff* tuff = tuffMgr->birth();
    if (tuff == nullptr) return nullptr;
    tuff->init(nullptr);
    tuff->setPosition(arg.mPosition, false);
    tuff->changeShape(colour);
    tuff->changeHappa(0);
    tuff->setSelfSustaining(true);
    GameStat::generatedTuffs.inc(colour);
    return tuff;
  }
  if (playData == nullptr || playData->mVersusOrChallenge == 0) return nullptr;
  Tuff* tuff = tuffMgr->birth();
  if (tuff == nullptr) return nullptr;
  tuff->init(nullptr);
  tuff->setPosition(arg.mPosition, false);
  tuff->changeShape(colour);
  tuff->changeHappa(0);
  if (tuff->isSelfSustaining()) {
    Sys::panic("genTuff", __LINE__, "dame\n");
    return nullptr;
  }
  return tuff;
}

GenObjectNavi::GenObjectNavi()
    : GenObject(makeFourCharId("navi"), "NAVI をセット"),
      mStartDirection(this, makeFourCharId("p000"), "スタート向き", 0.0f, 0.0f, 360.0f) {}

Creature* GenObjectNavi::generate(Generator* generator) {
  GenArg arg;
  arg.mPosition = generator->getBirthPosition();
  return birth(arg);
}

Creature* GenObjectNavi::birth(GenArg& arg) {
  if (naviMgr == nullptr) return nullptr;
  Navi* navi = naviMgr->birth();
  if (navi == nullptr) return nullptr;
  navi->init(nullptr);
  navi->setPosition(arg.mPosition, false);
  navi->setFaceDir(mStartDirection() * kDegrees);
  return navi;
}

GenObjectEnemy::GenObjectEnemy()
    : GenObject(makeFourCharId("teki"), "敵を発生"),
      mEnemyType(this, makeFourCharId("p000"), "敵の種類", 0, 0, GeneralEnemyMgr::kTypeCount - 1),
      mDirection(this, makeFourCharId("p001"), "向き", 0.0f, 0.0f, 360.0f) {}

Creature* GenObjectEnemy::generate(Generator* generator) {
  GenArg arg;
  arg.mPosition = generator->getBirthPosition();
  return birth(arg);
}

Creature* GenObjectEnemy::birth(GenArg& arg) {
  if (generalEnemyMgr == nullptr) return nullptr;
  EnemyBirthArg birthArg;
  birthArg.mPosition = arg.mPosition;
  birthArg.mFaceDir = mDirection() * kDegrees;
  EnemyBase* enemy = generalEnemyMgr->birth(mEnemyType(), birthArg);
  if (enemy == nullptr) return nullptr;
  enemy->init(nullptr);
  enemy->setPosition(arg.mPosition, false);
  enemy->setFaceDir(birthArg.mFaceDir);
  return enemy;
}

}  // namespace Game
