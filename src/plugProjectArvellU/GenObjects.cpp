// The generator objects of the registered kinds: their record bodies and
// settings, and the births through the kinds' managers.
#include "Game/GenObjects.h"
#include "Game/ItemMgr.h"

#include <cmath>
#include <cstdio>

#include "Game/BaseItem.h"
#include "Game/ElecHiba.h"
#include "Game/EnemyMgr.h"
#include "Game/MapMgr.h"
#include "Game/GameStat.h"
#include "Game/Navi.h"
#include "Game/Pellet.h"
#include "Game/PlayData.h"
#include "Game/Qurione.h"
#include "Game/Rock.h"
#include "Game/TuffMgr.h"
#include "qstl/os/rng.h"
#include "qstl/os/report.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"

namespace Game {

namespace {

// Degrees to radians as the generators convert.
constexpr float kDegrees = 0.0055555557f * kPi;

// Converts each component: 90 degrees gives about 1.5708.
Vector3f radians(const Vector3f& degrees) { return degrees * kDegrees; }

// A draw of 16384 gives 0.5. Each call advances the generator, so adding or dropping one changes
// the draws that follow.
float random01() { return static_cast<float>(qstl::rng::rand()) / 32768.0f; }

}  // namespace

GenItem::GenItem() : GenObject(makeFourCharId("item"), "ITEM をセット") {}

GenItem::~GenItem() { delete mParm; }

// Writes the fields in the order readBody() takes them: id, rotation, local version, then the
// manager's own parameters. Without a manager the id is "none", the version "0000", and no
// parameters follow.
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
  FourCharId local(mMgr != nullptr ? mMgr->generatorLocalVersion() : makeFourCharId("0000"));
  local.write(stream);
  stream.printf("\t# item local version\r\n");
  if (mMgr != nullptr) mMgr->generatorWrite(stream, mParm);
  stream.endTextGroup();
}

// The id chooses the manager, and the manager decides how the rest is laid out. With an unknown id
// the rest cannot be read, so the body is marked as failed and reading stops there.
void GenItem::readBody(Stream& stream) {
  FourCharId id;
  id.read(stream);
  if (stream.hasFailed()) return;
  mMgr = itemMgr != nullptr ? itemMgr->getMgrByID(id.mId) : nullptr;
  mMgrIndex = itemMgr != nullptr ? itemMgr->getIndex(mMgr) : -1;
  if (mMgr == nullptr) {
    char text[8];
    id.toString(text);
    Sys::panic("src\\plugProjectArvellU\\genItem", __LINE__, "no baseItemMgr for %s\n", text);
    mBodyFailed = 1;
    return;
  }
  // Reading again replaces the parameters, which this object owns and its destructor deletes.
  delete mParm;
  mParm = mMgr->createGenParm();
  stream.readVector3(mRotation);
  FourCharId local;
  // Bodies before "0002" hold no local version, so nothing is read for it and the manager is told
  // "0000". The test needs the packed ids to sort as their digits do.
  if (mVersion.mId >= makeFourCharId("0002")) {
    local.read(stream);
  } else {
    local.setText("0000");
  }
  mMgr->generatorRead(stream, mParm, local.mId);
}

// Reacts to a change of mMgrIndex alone, recognised by its address. The old parameters were made
// by the former manager, so they are replaced by a set from the new one.
void GenItem::parmChanged(void* value) {
  if (value != &mMgrIndex) return;
  mMgr = itemMgr != nullptr ? itemMgr->getMgrByIndex(mMgrIndex) : nullptr;
  delete mParm;
  mParm = mMgr != nullptr ? mMgr->createGenParm() : nullptr;
}

int GenItem::managerQuery() { return mMgr != nullptr && mParm != nullptr ? mMgr->queryGenParm(mParm) : 0; }

// Looks the manager up again by index and leaves the parameters as they are.
void GenItem::registerUse(Generator*, bool) { mMgr = itemMgr != nullptr ? itemMgr->getMgrByIndex(mMgrIndex) : nullptr; }

Creature* GenItem::generate(Generator* generator) {
  GenArg arg;
  arg.mPosition = generator->getBirthPosition();
  return birth(arg);
}

// The stored rotation is in degrees and is converted here; the position comes from the argument,
// so a caller can choose another place than the generator's.
Creature* GenItem::birth(GenArg& arg) {
  if (mMgr == nullptr) return nullptr;
  return mMgr->generatorBirth(arg.mPosition, radians(mRotation), mParm);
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
  FourCharId local(mMgr != nullptr ? mMgr->generatorLocalVersion() : makeFourCharId("0000"));
  local.write(stream);
  stream.printf("\t# pellet local version\r\n");
  if (mMgr != nullptr) mMgr->generatorWrite(stream, mParm);
  stream.endTextGroup();
}

// The manager is known by a single byte, where 255 stands for none. That value and an unknown id
// both mark the body as failed. Unlike an item's body, this one has a local version whatever
// mVersion says.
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
  mParm = mMgr->createGenParm();
  stream.readVector3(mRotation);
  FourCharId local;
  local.read(stream);
  mMgr->generatorRead(stream, mParm, local.mId);
}

// As in GenItem, a new manager needs a new set of parameters, and changes to other values are
// ignored.
void GenPellet::parmChanged(void* value) {
  if (value != &mMgrID) return;
  mMgr = BasePelletMgr::getMgrByID(mMgrID);
  delete mParm;
  mParm = mMgr != nullptr ? mMgr->createGenParm() : nullptr;
}

int GenPellet::managerQuery() { return mMgr != nullptr && mParm != nullptr ? mParm->mConfigIndex : 0; }

void GenPellet::registerUse(Generator*, bool) {
  // Passes on the configuration index that managerQuery() reports; a generator without a manager
  // or parameters registers nothing.
  if (mMgr != nullptr && mParm != nullptr) mMgr->setUse(mParm->mConfigIndex);
}

Creature* GenPellet::generate(Generator* generator) {
  GenArg arg;
  arg.mPosition = generator->getBirthPosition();
  return birth(arg);
}

Creature* GenPellet::birth(GenArg& arg) {
  if (mMgr == nullptr) return nullptr;
  Pellet* pellet = mMgr->generatorBirth(arg.mPosition, radians(mRotation), mParm);
  if (pellet == nullptr) {
    Sys::panic("genPellet", __LINE__, "GENERATOR ERR\n");
    return nullptr;
  }
  // Reached only with a pellet in hand: a failed birth has been reported and returned above. The
  // texture caster is set up for treasures and items alone, after the pellet's appearance.
  pellet->setupAppear();
  if (pellet->isTreasureOrItem()) pellet->setupTextureCaster();
  return pellet;
}

// The buffer must hold 512 bytes. The second number is -1 while there are no parameters.
void GenPellet::debugText(char* buffer) {
  std::snprintf(buffer, 512, "mgr%d:%d", mMgrID, mParm != nullptr ? mParm->mConfigIndex : -1);
}

GenObjectTuff::GenObjectTuff()
    : GenObject(makeFourCharId("tuff"), "TUFFLET をセット"),
      mColour(this, makeFourCharId("p000"), "色", 0, 0, 7),
      mCount(this, makeFourCharId("p001"), "数", 1, 1, 100),
      mSelfSustaining(this, makeFourCharId("p002"), "自活(1=yes)", 0, 0, 1) {}

// The compact record is the colour in one byte. The count and the self-sustaining setting are not
// part of it, and readCompactParms() leaves them as they were.
void GenObjectTuff::writeCompactParms(Stream& stream) { stream.writeByte(static_cast<std::uint8_t>(mColour())); }

void GenObjectTuff::readCompactParms(Stream& stream) { mColour.mValue = stream.readByte(); }

// Births the tufflets one by one and returns the last that succeeded, or null if none did. A
// failed birth does not end the loop.
Creature* GenObjectTuff::generate(Generator* generator) {
  const Vector3f base = generator->getBirthPosition();
  // Self-sustaining tufflets of colour 2 all stand on the generator's own point; the others are
  // scattered up to 10 units around it.
  const bool atOnePoint = mColour() == 2 && mSelfSustaining() == 1;
  Creature* last = nullptr;
  // Limits the count to 0 through 100, whatever value the parameter holds: 250 places 100 and -3
  // places none.
  const int count = mCount() < 0 ? 0 : (mCount() > 100 ? 100 : mCount());
  for (int i = 0; i < count; ++i) {
    const float angle = random01() * kTwoPi;
    // Drawn even when the radius is forced to 0, so each tufflet uses two random numbers and the
    // later draws do not depend on the colour or setting.
    const float drawn = random01() * 10.0f;
    const float radius = atOnePoint ? 0.0f : drawn;
    GenArg arg;
    arg.mPosition = Vector3f(base.x + radius * sinByTable(angle), base.y, base.z + radius * cosByTable(angle));
    if (Creature* tuff = birth(arg)) last = tuff;
  }
  return last;
}

// Two kinds of birth. A self-sustaining tufflet appears only while its colour is neither met nor
// kept in a boot container; without play data that test is passed over. An ordinary one needs play
// data with mAllOpen set.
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
    // It waits where it was placed, left to itself, until a whistle
    // calls it.
    tuff->setGenerated(true);
    // Only this branch adds to the wild count. It uses the generator's colour, the same one given
    // to changeShape above.
    GameStat::wildTuffs.incColor(colour);
    return tuff;
  }
  if (playData == nullptr || !playData->mAllOpen) return nullptr;
  Tuff* tuff = tuffMgr->birth();
  if (tuff == nullptr) return nullptr;
  tuff->init(nullptr);
  tuff->setPosition(arg.mPosition, false);
  tuff->changeShape(colour);
  tuff->changeHappa(0);
  // An ordinary tufflet must not carry the generated flag, which belongs to the self-sustaining
  // branch.
  if (tuff->isGenerated()) {
    Sys::panic("src\\plugProjectArvellU\\genTuff", __LINE__, "dame\n");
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

// The start direction is kept in degrees and turned to radians for the captain: 180 becomes about
// 3.1416.
Creature* GenObjectNavi::birth(GenArg& arg) {
  if (naviMgr == nullptr) return nullptr;
  Navi* navi = naviMgr->birth();
  if (navi == nullptr) return nullptr;
  navi->init(nullptr);
  navi->setPosition(arg.mPosition, false);
  navi->setFaceDir(mStartDirection() * kDegrees);
  return navi;
}

// Settings are made at once, so the object has a set that fits its type before any body is read.
GenObjectEnemy::GenObjectEnemy() : GenObject(makeFourCharId("teki"), "敵をセット") { makeSettings(); }

GenObjectEnemy::~GenObjectEnemy() { delete mSettings; }

// Must run after each change of mType, because the settings' class depends on it. The four types
// tested here have classes of their own; the others share the base class, made with the type's
// generator name.
void GenObjectEnemy::makeSettings() {
  delete mSettings;
  if (mType == 0) {
    mSettings = new Pelplant::Generator();
  } else if (mType == 16) {
    mSettings = new Qurione::Generator();
  } else if (mType == 19) {
    mSettings = new Rock::Generator();
  } else if (mType == 22) {
    mSettings = new ElecHiba::Generator();
  } else {
    mSettings = new EnemyGeneratorBase(EnemyInfoFunc::getGeneratorName(mType));
  }
}

// Follows the layout that readBody() expects for version "0005". The settings come last, led by
// their own version.
void GenObjectEnemy::writeBody(Stream& stream) {
  stream.writeShort(static_cast<std::int16_t>(mType));
  stream.printf("\t# teki\r\n");
  stream.writeByte(mBirthType);
  stream.printf("\t# teki_birth_type\r\n");
  stream.writeShort(mNum);
  stream.printf("\t# teki_num\r\n");
  stream.writeFloat(mFaceDir);
  stream.printf("\t# face direction\r\n");
  stream.writeByte(mShape);
  stream.printf("\t# 0:point 1:circle\r\n");
  stream.writeFloat(mRadius);
  stream.printf("\t# appear radius\r\n");
  stream.writeFloat(mEnemySize);
  stream.printf("\t# enemy size\r\n");
  stream.writeShort(static_cast<std::int16_t>(mTreasureCode));
  stream.printf("\t# treasure code\r\n");
  mPelletInfo.write(stream);
  if (mSettings != nullptr) {
    FourCharId version(mSettings->getVersion());
    version.write(stream);
    stream.printf("\t\t# Version \r\n");
    mSettings->write(stream);
  }
}

// The version must be read first, since a settings class may choose its layout by it, as
// Pelplant::Generator does.
void GenObjectEnemy::readSettings(Stream& stream) {
  if (mSettings == nullptr) return;
  mSettings->mVersion.read(stream);
  mSettings->read(stream);
}

// An infinite or NaN value would spread through the placement sums into every position, so the
// record is refused here. The callers then return before reading the settings or checking the
// treasure.
bool GenObjectEnemy::checkFloats() {
  if (std::isfinite(mRadius) && std::isfinite(mEnemySize) && std::isfinite(mFaceDir)) return true;
  Sys::panic("genObjectEnemy", __LINE__, "teki body: a radius, size or direction is not a number\n");
  mBodyFailed = 1;
  return false;
}

// Sets defaults first, because older bodies lack some of the fields: a "0000" body holds just the
// type and so keeps a count of 1 and a radius of 100. A version that matches no branch reads
// nothing.
void GenObjectEnemy::readBody(Stream& stream) {
  mType = 0;
  mShape = 1;
  mBirthType = 0;
  mNum = 1;
  mRadius = 100.0f;
  mFaceDir = 0.0f;
  mEnemySize = 0.0f;
  const std::uint32_t v = mVersion.mId;
  // The type's settings object follows the type read (the oldest body
  // reads no settings and keeps that object's defaults).
  auto readType = [&]() {
    mType = static_cast<std::int16_t>(stream.readShort());
    makeSettings();
  };
  auto readNum = [&]() {
    // The cast keeps the sign: a stored 65535 becomes -1, which is not above the limit and so is
    // not reported.
    const int num = static_cast<std::int16_t>(stream.readShort());
    mNum = boundEnemyRecordMembers(num);
    if (num > kMaxEnemyRecordMembers) {
      qstl::os::report("Generator: a {teki} record of type %d asks for %d; it places %d, the count's low 8 bits\n",
                       mType, num, mNum);
    }
  };
  if (v == makeFourCharId("0005")) {
    readType();
    mBirthType = stream.readByte();
    readNum();
    mFaceDir = stream.readFloat();
    mShape = stream.readByte();
    mRadius = stream.readFloat();
    mEnemySize = stream.readFloat();
    mTreasureCode = stream.readShort();
    mPelletInfo.read(stream);
    if (!checkFloats()) return;
    readSettings(stream);
    treasureCheck();
  } else if (v == makeFourCharId("0000")) {
    readType();
  } else if (v >= makeFourCharId("0001") && v <= makeFourCharId("0004")) {
    // The layouts grow by version: the enemy size comes with "0002", the treasure code with "0003"
    // and the pellet info with "0004". None of them holds the birth type byte that "0005" has
    // after the type.
    readType();
    if (v == makeFourCharId("0004")) mBirthType = 0;
    readNum();
    mFaceDir = stream.readFloat();
    mShape = stream.readByte();
    mRadius = stream.readFloat();
    if (v >= makeFourCharId("0002")) mEnemySize = stream.readFloat();
    if (v >= makeFourCharId("0003")) mTreasureCode = stream.readShort();
    if (v == makeFourCharId("0004")) mPelletInfo.read(stream);
    if (!checkFloats()) return;
    readSettings(stream);
    // Bodies up to "0003" add their count to the enemy manager while being read; later ones leave
    // that to a separate registerCount() call.
    if (v <= makeFourCharId("0003")) registerCount(nullptr);
    if (v >= makeFourCharId("0003")) treasureCheck();
  }
}

// Turns the treasure code into a pellet argument and claims it. An accepted claim is put in the
// birth buffer; a refused one clears the code, so births from here on pass 0. A code that gives no
// argument is left unchanged.
void GenObjectEnemy::treasureCheck() {
  if (pelletMgr == nullptr) return;
  PelletInitArg arg;
  if (!pelletMgr->setupInitArgFromCode(arg, mTreasureCode)) return;
  if (pelletMgr->setUse(arg)) {
    PelletBirthBuffer::addBuffer(arg);
  } else {
    mTreasureCode = 0;
  }
}

void GenObjectEnemy::registerCount(Generator* generator) {
  if (generalEnemyMgr == nullptr) return;
  // Only the object that registers itself is named (the old bodies' own
  // registration names none).
  generalEnemyMgr->addEnemyNum(mType, static_cast<std::uint8_t>(mNum), generator != nullptr ? this : nullptr);
}

Q3DModelData* GenObjectEnemy::getModelData() {
  return generalEnemyMgr != nullptr ? generalEnemyMgr->getModelData(mType) : nullptr;
}

void GenObjectEnemy::draw(Graphics& graphics, Generator* generator) {
  if ((mDrawFlags & 1) == 0) return;
  if (mSettings != nullptr) mSettings->draw(graphics, generator);
}

// Places the enemies that are still left, spreads them apart, sets them on the ground and births
// them. It returns null even when enemies were born; they are tied to the generator through their
// mGenerator.
Creature* GenObjectEnemy::generate(Generator* generator) {
  // The death count comes from the file or the save as it stands: one
  // below 0 (a damaged save) places no more than the record's count.
  const int deaths = generator->mDeathCount;
  // A count of 5 with 2 deaths places 3; with 5 or more deaths none are placed.
  const int n = deaths < 0 ? mNum : mNum - deaths;
  if (n <= 0) return nullptr;
  const Vector3f origin = generator->getBirthPosition();
  Vector3f* points = new (4) Vector3f[n];
  Vector3f* push = new (4) Vector3f[n];
  // One of the two arrays may have been allocated when the other failed, so both are handed back.
  if (points == nullptr || push == nullptr) {
    QKRHeap::freeFromAnyHeap(points);
    QKRHeap::freeFromAnyHeap(push);
    return nullptr;
  }
  for (int i = 0; i < n; ++i) {
    if (mShape == 1) {
      points[i] = origin;
      continue;
    }
    const float angle = random01() * kTwoPi;
    // The distance is drawn evenly along the radius, so the points lie denser near the centre.
    // With a radius of 100 a draw of 0.25 gives 25 units.
    const float distance = random01() * mRadius;
    points[i] = Vector3f(origin.x + sinByTable(angle) * distance, origin.y, origin.z + cosByTable(angle) * distance);
  }
  // A size of 0 or less falls back to a spacing of 35.
  const float spacing = mEnemySize > 0.0f ? mEnemySize : 35.0f;
  // Each pass collects the pushes of all pairs and applies them together, so no pair sees points
  // already moved in the same pass. In a crowd one push can cause a new overlap, hence several
  // passes; the full spacing is not guaranteed after the fifth.
  for (int pass = 0; pass < 5; ++pass) {
    for (int i = 0; i < n; ++i) push[i] = Vector3f(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < n; ++i) {
      for (int j = i + 1; j < n; ++j) {
        Vector3f d = points[i] - points[j];
        const float length = ::length(d);
        if (length >= spacing) continue;
        // Skips the division for two points on the same spot. Their direction stays zero, so they
        // get no push from each other.
        if (length > 0.0f) d = d / length;
        // Each point takes half of what is lacking: with a spacing of 35 and a distance of 15 both
        // move 10 units, which makes 35.
        const Vector3f step = d * ((spacing - length) * 0.5f);
        push[i] = push[i] + step;
        push[j] = push[j] - step;
      }
    }
    for (int i = 0; i < n; ++i) points[i] = points[i] + push[i];
  }
  for (int i = 0; i < n; ++i) {
    // The height is taken after the spreading, at the final place. Until then all points share the
    // origin's height, so the pushes are purely horizontal.
    if (mapMgr != nullptr) points[i].y = mapMgr->getHeight(points[i]);
    GenArg arg;
    arg.mPosition = points[i];
    if (Creature* enemy = birth(arg)) enemy->mGenerator = generator;
  }
  QKRHeap::freeFromAnyHeap(points);
  QKRHeap::freeFromAnyHeap(push);
  return nullptr;
}

// Hands over the record's values, with the face direction turned from degrees to radians. The
// settings go as a pointer and remain owned by this object. mGenerator is not set here; generate()
// does that for the enemies it places.
Creature* GenObjectEnemy::birth(GenArg& arg) {
  if (generalEnemyMgr == nullptr) return nullptr;
  EnemyBirthArg birthArg;
  birthArg.mPosition = arg.mPosition;
  birthArg.mFaceDir = mFaceDir * 0.0055555557f * 3.1415927f;
  birthArg.mBirthType = mBirthType;
  birthArg.mGeneratorSettings = mSettings;
  birthArg.mTreasureCode = mTreasureCode;
  birthArg.mPelletInfo = mPelletInfo;
  EnemyBase* enemy = generalEnemyMgr->birth(mType, birthArg);
  if (enemy != nullptr) enemy->init(nullptr);
  return enemy;
}

namespace Pelplant {

// Three single bytes, in the order that read() takes them for version "0001".
void Generator::write(Stream& stream) {
  stream.writeByte(mPelletType);
  stream.printf("\t# pellet type\r\n");
  stream.writeByte(mPelletSize);
  stream.printf("\t# pellet size\r\n");
  stream.writeByte(mSize);
  stream.printf("\t# size\r\n");
}

// A "0000" record has no size byte, so mSize keeps its value. Any other version reads nothing and
// leaves all three fields alone.
void Generator::read(Stream& stream) {
  if (mVersion.mId == makeFourCharId("0001")) {
    mPelletType = stream.readByte();
    mPelletSize = stream.readByte();
    mSize = stream.readByte();
  } else if (mVersion.mId == makeFourCharId("0000")) {
    mPelletType = stream.readByte();
    mPelletSize = stream.readByte();
  }
}

}  // namespace Pelplant

}  // namespace Game
