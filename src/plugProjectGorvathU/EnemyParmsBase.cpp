// The creature and enemy parameter blocks.
#include "Game/EnemyParmsBase.h"

#include "Quarto/QKernel/QKRArchive.h"
#include "sysCommonU/Stream.h"

namespace Game {

// Sets up the creature and enemy parameter blocks and fills them from a text file in an archive.
// Each entry is given its owning block, a four-character id, a label, a starting value and then
// the lower and upper limits. Loading runs from loadFromArchive() through readText() to read(),
// which takes the creature part first and the general enemy part second. Until a file is read, the
// starting values given in the constructors apply.
CreatureParms::Property::Property()
    : Parameters("Creature::Property"),
      mFriction(this, makeFourCharId("s000"), "friction(not used)", 0.5f, 0.0f, 1.0f),
      mWallReflection(this, makeFourCharId("s001"), "wallReflection", 0.5f, 0.0f, 1.0f),
      mFaceDirAdjust(this, makeFourCharId("s002"), "faceDirAdjust", 0.25f, 0.0f, 1.0f),
      mAccel(this, makeFourCharId("s003"), "accel", 0.1f, 0.01f, 2.0f),
      mBounceFactor(this, makeFourCharId("s004"), "bounceFactor", 0.3f, 0.01f, 2.0f) {}

// The Parameters base is built before the members, so each entry can be given this as its owner.
// The ids do not follow the order of the list: fp27 comes right after fp00, and fp07 is not used,
// so check a new id against the whole list. The ip entries at the end are whole numbers that
// alternate between hit and stuck values; the hit ones start at 3, 8, 15 and 30 and the stuck ones
// at 3, 5 and 10, each step higher than the one before.
EnemyParmsBase::Parms::Parms()
    : Parameters("EnemyParmsBase"),
      mLife(this, makeFourCharId("fp00"), "ライフ", 100.0f, 0.0f, 99999.0f),
      mLifeHeight(this, makeFourCharId("fp27"), "ライフの高さ", 50.0f, 0.0f, 1000.0f),
      mLifeRecoverRate(this, makeFourCharId("fp31"), "ライフ回復率", 0.01f, 0.0f, 1.0f),
      mAlertLife(this, makeFourCharId("fp30"), "警戒ライフ", 30.0f, 0.0f, 99999.0f),
      mMapCollRadius(this, makeFourCharId("fp01"), "マップとの当り", 40.0f, 0.0f, 100.0f),
      mCellRadius(this, makeFourCharId("fp33"), "マップとのあたりポリゴンの選定", 40.0f, 0.0f, 500.0f),
      mBodyRadius(this, makeFourCharId("fp34"), "タフレットとのあたり", 40.0f, 0.0f, 500.0f),
      mLodRadius(this, makeFourCharId("fp32"), "LOD半径", 40.0f, 0.0f, 500.0f),
      mDamageScaleXZ(this, makeFourCharId("fp02"), "ダメージスケールXZ", 0.2f, 0.0f, 1.0f),
      mDamageScaleY(this, makeFourCharId("fp03"), "ダメージスケールY", 0.25f, 0.0f, 1.0f),
      mDamageFrame(this, makeFourCharId("fp04"), "ダメージフレーム", 0.35f, 0.0f, 1.0f),
      mMass(this, makeFourCharId("fp05"), "質量", 1.0f, 0.0f, 100.0f),
      mSpeed(this, makeFourCharId("fp06"), "速度", 80.0f, 0.0f, 1000.0f),
      mTurnRate(this, makeFourCharId("fp08"), "回転速度率", 0.1f, 0.0f, 1.0f),
      mMaxTurnAngle(this, makeFourCharId("fp28"), "回転最大速度", 10.0f, 0.0f, 360.0f),
      mTerritory(this, makeFourCharId("fp09"), "テリトリー", 200.0f, 1.0f, 1000.0f),
      mHomeRange(this, makeFourCharId("fp10"), "ホーム範囲", 15.0f, 1.0f, 1000.0f),
      mPrivateDistance(this, makeFourCharId("fp11"), "プライベート距離", 70.0f, 0.0f, 1000.0f),
      mSightDistance(this, makeFourCharId("fp12"), "視界距離", 200.0f, 0.0f, 1000.0f),
      mSightHeight(this, makeFourCharId("fp25"), "視界高", 50.0f, 0.0f, 1000.0f),
      mSightAngle(this, makeFourCharId("fp13"), "視界角度", 90.0f, 0.0f, 180.0f),
      mSearchDistance(this, makeFourCharId("fp14"), "探索距離", 200.0f, 0.0f, 1000.0f),
      mSearchHeight(this, makeFourCharId("fp26"), "探索高", 50.0f, 0.0f, 1000.0f),
      mSearchAngle(this, makeFourCharId("fp15"), "探索角度", 120.0f, 0.0f, 180.0f),
      mShakeOffForce(this, makeFourCharId("fp17"), "振り払い力", 300.0f, 0.0f, 1000.0f),
      mShakeOffDamage(this, makeFourCharId("fp18"), "振り払いダメージ", 0.0f, 0.0f, 1000.0f),
      mShakeOffRange(this, makeFourCharId("fp19"), "振り払い範囲", 120.0f, 0.0f, 1000.0f),
      mShakeOffRate(this, makeFourCharId("fp16"), "振り払い率", 1.0f, 0.0f, 1.0f),
      mAttackRange(this, makeFourCharId("fp20"), "攻撃可能範囲", 70.0f, 0.0f, 1000.0f),
      mAttackAngle(this, makeFourCharId("fp21"), "攻撃可能角度", 15.0f, 0.0f, 180.0f),
      mAttackHitRange(this, makeFourCharId("fp22"), "攻撃ヒット範囲", 70.0f, 0.0f, 1000.0f),
      mAttackHitAngle(this, makeFourCharId("fp23"), "攻撃ヒット角度", 15.0f, 0.0f, 180.0f),
      mAttackDamage(this, makeFourCharId("fp24"), "攻撃力", 10.0f, 0.0f, 1000.0f),
      mAlertTime(this, makeFourCharId("fp29"), "警戒時間", 15.0f, 0.0f, 99.0f),
      mStoneTime(this, makeFourCharId("fp35"), "石化時間", 1.0f, 0.0f, 60.0f),
      mHipDropDamage(this, makeFourCharId("fp36"), "ヒップドロップダメージ", 10.0f, 0.0f, 1000.0f),
      mQuakeStunChance(this, makeFourCharId("fp37"), "地震気絶確立", 0.05f, 0.0f, 1.0f),
      mQuakeStunTime(this, makeFourCharId("fp38"), "地震気絶時間", 10.0f, 0.0f, 60.0f),
      mShakeHitA(this, makeFourCharId("ip01"), "振り払い打撃Ａ", 3, 0, 200),
      mShakeStuck1(this, makeFourCharId("ip02"), "振り払い張付１", 3, 0, 100),
      mShakeHitB(this, makeFourCharId("ip03"), "振り払い打撃Ｂ", 8, 0, 200),
      mShakeStuck2(this, makeFourCharId("ip04"), "振り払い張付２", 5, 0, 100),
      mShakeHitC(this, makeFourCharId("ip05"), "振り払い打撃Ｃ", 15, 0, 200),
      mShakeStuck3(this, makeFourCharId("ip06"), "振り払い張付３", 10, 0, 100),
      mShakeHitD(this, makeFourCharId("ip07"), "振り払い打撃Ｄ", 30, 0, 200) {}

void EnemyParmsBase::read(Stream& stream) {
  // Both parts come from one stream, so the creature part has to be read first to leave the stream
  // at the start of the general part.
  CreatureParms::read(stream);
  mGeneral.read(stream);
}

void EnemyParmsBase::readText(const void* data, int size) {
  // The cast is there because the stream takes a non-const pointer; the data is used for reading
  // here. size is the length in bytes.
  RamStream stream(const_cast<void*>(data), size);
  stream.setTextMode();
  read(stream);
}

// Returns false for a null archive or a path that is not found, and the block then keeps its
// values. True means the data was found and handed to readText(), which reports no result of its
// own.
bool EnemyParmsBase::loadFromArchive(QKRArchive* archive, const char* path) {
  if (archive == nullptr) return false;
  void* data = archive->loadByPath(path);
  if (data == nullptr) return false;
  // The size is asked from the same archive that returned the pointer.
  readText(data, archive->dataSize(data));
  return true;
}

}  // namespace Game
