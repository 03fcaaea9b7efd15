// Generators and their managers: the factory table of object kinds, the
// generator record in its full and compact forms, generation by day with
// expiry and revival, the creature's save and load for the cache, and the
// generator file.
#include "Game/Generator.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "Game/Creature.h"
#include "Game/GenObjects.h"
#include "Game/GeneratorCache.h"
#include "Game/Pellet.h"
#include "Game/TimeMgr.h"
#include "qstl/os/report.h"
#include "sysCommonU/IntConversion.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeModel.h"
#include "vesper/mtx/mtx.h"

namespace Game {

namespace {
constexpr const char* kGeneratorFile = "src\\plugProjectArvellU\\gameGenerator";
}  // namespace

bool Generator::sCompactMode = false;
GenObjectFactory* GenObjectFactory::sFactory = nullptr;

namespace {

constexpr std::uint32_t kVersion00 = makeFourCharId("v0.0");
constexpr std::uint32_t kVersion01 = makeFourCharId("v0.1");
constexpr std::uint32_t kVersion02 = makeFourCharId("v0.2");

constexpr std::uint32_t kEndKey = makeFourCharId("_eof");

// A position from the generator file may lie past the int's range.
std::int16_t truncated(float value) { return static_cast<std::int16_t>(toIntSaturated(value)); }

// Up to `count` tokens of the text from the stream's position, read as
// the stream would read them (separators and comments skipped), without
// moving the stream; fewer at the end of the text.
int tokensAhead(const RamStream& stream, std::string* out, int count) {
  const int bound = stream.mBound;
  const std::uint8_t* text = stream.mRamBuffer;
  int found = 0;
  int pos = stream.mPosition;
  while (found < count && pos < bound) {
    const char c = static_cast<char>(text[pos]);
    if (c == '#') {
      while (pos < bound && text[pos] != '\n' && text[pos] != '\r') ++pos;
      continue;
    }
    if (Stream::isSpace(c)) {
      ++pos;
      continue;
    }
    const int start = pos;
    while (pos < bound && !Stream::isSpace(static_cast<char>(text[pos])) && text[pos] != '\0') ++pos;
    // A token needs its end before the bound, as the stream reads it.
    if (pos >= bound) break;
    out[found++].assign(reinterpret_cast<const char*>(text + start), static_cast<std::size_t>(pos - start));
    if (text[pos] == '#') {
      while (pos < bound && text[pos] != '\n' && text[pos] != '\r') ++pos;
    } else {
      ++pos;
    }
  }
  return found;
}

bool isInt(const std::string& token) {
  int value = 0;
  return std::sscanf(token.c_str(), "%d", &value) == 1;
}

bool isFloat(const std::string& token) {
  float value = 0.0f;
  return std::sscanf(token.c_str(), "%f", &value) == 1;
}

// Whether the text ahead begins a full text record: a record version
// ("v0.0" to "v9.9"), the head's numbers (flags, revival days from "v0.1",
// the 32 name bytes, position and offset) and a kind's key. A record whose
// end mark was lost ends where one begins.
bool startsRecord(const RamStream& stream) {
  constexpr int kMostHead = 1 + 1 + 1 + Generator::kNameLength + 6 + 1;
  std::string tokens[kMostHead];
  if (tokensAhead(stream, tokens, 1) != 1) return false;
  const std::string& version = tokens[0];
  if (version.size() != 4 || version[0] != 'v' || version[2] != '.' || std::isdigit(static_cast<unsigned char>(version[1])) == 0 ||
      std::isdigit(static_cast<unsigned char>(version[3])) == 0) {
    return false;
  }
  const bool revival = version >= "v0.1";
  const int head = kMostHead - (revival ? 0 : 1);
  if (tokensAhead(stream, tokens, head) != head) return false;
  int i = 1;
  if (!isInt(tokens[i++])) return false;
  if (revival && !isInt(tokens[i++])) return false;
  for (int k = 0; k < Generator::kNameLength; ++k) {
    if (!isInt(tokens[i++])) return false;
  }
  for (int k = 0; k < 6; ++k) {
    if (!isFloat(tokens[i++])) return false;
  }
  return true;
}

// Whether the next token of the text is the end mark, without moving the
// stream.
bool endMarkAhead(RamStream& stream) {
  std::string token;
  return tokensAhead(stream, &token, 1) == 1 && token.size() >= 4 && token.compare(0, 4, "_eof") == 0;
}

// A text record's object ends with "{_eof}" after its parameters, which
// are read up to there. Tokens that are neither one of the object's
// parameters nor the end (what a body or its settings left unread, or a
// refused body) are dropped with one report line, so one bad entry costs
// only itself and the records after it stay in step. A record that lost
// its end mark ends where the next record begins, with one report line.
void readTextParms(Stream& stream, Parameters* parms, const FourCharId& kind) {
  int skipped = 0;
  // A text that ends before the object's end (a cut file) ends the search
  // quietly, as the end of the data.
  auto* memory = dynamic_cast<RamStream*>(&stream);
  while (!stream.atEnd() && (memory == nullptr || memory->isTokenAhead())) {
    if (memory != nullptr && startsRecord(*memory)) {
      qstl::os::report("Generator: a {%s} record has no {_eof}; it ends where the next entry begins\n", kind.mStr);
      break;
    }
    FourCharId id;
    id.read(stream);
    if (stream.hasFailed() || id.match(kEndKey)) break;
    BaseParm* parm = parms != nullptr ? parms->findParm(id.mId) : nullptr;
    if (parm == nullptr) {
      ++skipped;
      continue;
    }
    stream.readInt();
    parm->read(stream);
  }
  if (skipped > 0) {
    qstl::os::report("Generator: a {%s} record left %d tokens before its {_eof}; they are skipped\n", kind.mStr,
                     skipped);
  }
}

// Reads a text record's tokens up to and with its "{_eof}" (or the end of
// the text, or where the next record begins), quietly: its reader tells
// why. With `strayEnds`, an end mark that neither the next record, another
// end mark nor the end of the text follows lies inside the body and is
// passed over.
void skipToRecordEnd(Stream& stream, bool strayEnds) {
  auto* memory = dynamic_cast<RamStream*>(&stream);
  while (!stream.atEnd() && (memory == nullptr || memory->isTokenAhead())) {
    if (memory != nullptr && startsRecord(*memory)) break;
    FourCharId id;
    id.read(stream);
    if (stream.hasFailed()) break;
    if (!id.match(kEndKey)) continue;
    if (!strayEnds || memory == nullptr || !memory->isTokenAhead() || endMarkAhead(*memory)) break;
  }
}
}  // namespace

int generatorDay() { return timeMgr != nullptr ? static_cast<int>(timeMgr->mDayCount) : 0; }

GenBase::GenBase(std::uint32_t typeID, const char* name, const char* display)
    : Parameters("gen base"), mTypeID(typeID), mObjectName(name), mDisplay(display) {
  mVersion.setText("____");
}

std::uint32_t GenObject::currentVersion() {
  const GenObjectFactory::Entry* entry = GenObjectFactory::find(mTypeID.mId);
  return entry != nullptr ? entry->mVersion : mTypeID.mId;
}

void GenObject::placementMatrix(Matrix34& matrix, const Vector3f& position) {
  vesper::mtx::identity(matrix.mMatrix);
  matrix.mMatrix[0][3] = position.x;
  matrix.mMatrix[1][3] = position.y;
  matrix.mMatrix[2][3] = position.z;
}

void GenObjectFactory::createInstance() {
  if (sFactory == nullptr) sFactory = new GenObjectFactory();
}

void GenObjectFactory::deleteInstance() {
  delete sFactory;
  sFactory = nullptr;
}

void GenObjectFactory::registerKind(std::uint32_t typeID, GenObjectCreate create, const char* display,
                                    std::uint32_t version) {
  if (sFactory == nullptr || sFactory->mCount >= kCapacity) return;
  sFactory->mEntries[sFactory->mCount++] = Entry{typeID, create, display, version};
}

void GenObjectFactory::registerStandardKinds() {
  registerKind(makeFourCharId("teki"), &GenObjectEnemy::create, "敵を発生", makeFourCharId("0005"));
  registerKind(makeFourCharId("item"), &GenItem::create, "アイテムを発生", makeFourCharId("0002"));
  registerKind(makeFourCharId("pelt"), &GenPellet::create, "PELLETを発生", makeFourCharId("0000"));
  registerKind(makeFourCharId("tuff"), &GenObjectTuff::create, "タフレットを発生", makeFourCharId("0001"));
  registerKind(makeFourCharId("navi"), &GenObjectNavi::create, "ナビを発生", makeFourCharId("0000"));
}

const GenObjectFactory::Entry* GenObjectFactory::find(std::uint32_t typeID) {
  if (sFactory == nullptr) return nullptr;
  for (int i = 0; i < sFactory->mCount; ++i) {
    if (sFactory->mEntries[i].mTypeID == typeID) return &sFactory->mEntries[i];
  }
  return nullptr;
}

Generator::Generator() : CNode("Generator") {
  mIdentifier.setText("    ");
  mVersion.setID(kCurrentVersion);
}

Generator::~Generator() { delete mObject; }

void Generator::read(Stream& stream) {
  const int badBefore = stream.badNumberCount();
  mVersion.read(stream);
  const std::uint32_t v = mVersion.mId;
  mFlags = v < kVersion00 ? static_cast<std::uint16_t>(stream.readInt()) : stream.readShort();
  if (v > kVersion02) {
    mRevivalDays = static_cast<std::int16_t>(stream.readShort());
  } else if (v >= kVersion01) {
    mRevivalDays = stream.readInt();
  } else {
    mRevivalDays = 0;
  }
  if (!sCompactMode) {
    for (int i = 0; i < kNameLength; ++i) mName[i] = static_cast<char>(stream.readByte());
    mName[kNameLength] = '\0';
    stream.readVector3(mPosition);
    stream.readVector3(mOffset);
  } else {
    if (v > kVersion01 && stream.readByte() != 0) {
      for (int i = 0; i < kNameLength; ++i) mName[i] = static_cast<char>(stream.readByte());
      mName[kNameLength] = '\0';
    } else {
      mName[0] = '\0';
    }
    mDeathCount = static_cast<std::int16_t>(stream.readShort());
    mLastGenerationDay = static_cast<std::int16_t>(stream.readShort());
    mExpiryDay = static_cast<std::int16_t>(stream.readShort());
    mPosition.x = static_cast<std::int16_t>(stream.readShort());
    mPosition.y = static_cast<std::int16_t>(stream.readShort());
    mPosition.z = static_cast<std::int16_t>(stream.readShort());
    mOffset = Vector3f(0.0f, 0.0f, 0.0f);
  }
  // The head's values are all numbers: a word among them is a broken
  // record (a value lost or one too many), read no further than its end.
  const bool headBroken = stream.badNumberCount() != badBefore;
  FourCharId type;
  type.read(stream);
  if (stream.hasFailed()) return;
  const bool textRecord = stream.isText() && !sCompactMode;
  if (headBroken) {
    mHeadBroken = 1;
    if (textRecord) skipToRecordEnd(stream, false);
    return;
  }
  const GenObjectFactory::Entry* entry = GenObjectFactory::find(type.mId);
  GenObject* object = entry != nullptr ? entry->mCreate() : nullptr;
  if (object == nullptr) {
    // A kind with no reader leaves the generator without an object; a text
    // record is read to its end, so that the next record starts in step.
    if (textRecord) {
      qstl::os::report("Generator: a {%s} record is of a kind with no reader; it is skipped to its {_eof}\n",
                       type.mStr);
      skipToRecordEnd(stream, true);
    }
    return;
  }
  delete mObject;
  mObject = object;
  if (!sCompactMode) {
    object->mVersion.read(stream);
  } else {
    object->mVersion.setID(object->currentVersion());
  }
  object->readBody(stream);
  if (object->mBodyFailed != 0) {
    delete mObject;
    mObject = nullptr;
    if (textRecord) readTextParms(stream, nullptr, type);
    return;
  }
  if (textRecord) {
    readTextParms(stream, object, type);
  } else if (!sCompactMode) {
    object->read(stream);
  } else {
    object->readCompactParms(stream);
  }
  mTypeID = type;
}

void Generator::write(Stream& stream) {
  mVersion.setID(kCurrentVersion);
  mVersion.write(stream);
  stream.printf("\t# version\r\n");
  stream.writeShort(static_cast<std::int16_t>(mFlags));
  stream.printf("\t# reserved\r\n");
  stream.writeShort(static_cast<std::int16_t>(mRevivalDays));
  stream.printf("\t# 復活日数\r\n");
  if (!sCompactMode) {
    for (int i = 0; i < kNameLength; ++i) stream.writeByte(static_cast<std::uint8_t>(mName[i]));
    stream.printf("\t# <%s>\r\n", mName);
    stream.writeFloat(mPosition.x);
    stream.writeFloat(mPosition.y);
    stream.writeFloat(mPosition.z);
    stream.printf("\t# pos\r\n");
    stream.writeFloat(mOffset.x);
    stream.writeFloat(mOffset.y);
    stream.writeFloat(mOffset.z);
    stream.printf("\t# offset\r\n");
  } else {
    stream.writeByte(0);
    stream.writeShort(static_cast<std::int16_t>(mDeathCount));
    stream.writeShort(static_cast<std::int16_t>(mLastGenerationDay));
    stream.writeShort(static_cast<std::int16_t>(mExpiryDay));
    stream.writeShort(truncated(static_cast<float>(truncated(mPosition.x)) + mOffset.x));
    stream.writeShort(truncated(static_cast<float>(truncated(mPosition.y)) + mOffset.y));
    stream.writeShort(truncated(static_cast<float>(truncated(mPosition.z)) + mOffset.z));
  }
  if (mObject == nullptr) {
    stream.writeInt(0);
    return;
  }
  mObject->mTypeID.write(stream);
  if (!sCompactMode) {
    FourCharId version(mObject->currentVersion());
    version.write(stream);
  }
  mObject->writeBody(stream);
  if (!sCompactMode) {
    mObject->write(stream);
  } else {
    mObject->writeCompactParms(stream);
  }
}

bool Generator::isExpired() {
  return mExpiryDay != -1 && static_cast<std::uint32_t>(mExpiryDay) < static_cast<std::uint32_t>(generatorDay());
}

void Generator::generate() {
  if (isExpired()) {
    mCreature = nullptr;
    return;
  }
  const int day = generatorDay();
  if (sCompactMode) {
    if ((mFlags & kRegenerate) == 0) return;
    if (day >= mRevivalDays + mLastGenerationDay) {
      mLastGenerationDay = day;
      mDeathCount = 0;
    }
  } else {
    mDeathCount = 0;
    mLastGenerationDay = day;
  }
  if (mObject == nullptr) return;
  mCreature = mObject->generate(this);
  if (mCreature != nullptr) mCreature->mGenerator = this;
}

bool Generator::loadCreature(Stream& stream) {
  if (mObject == nullptr) return false;
  mCreature = mObject->generate(this);
  if (mCreature == nullptr) return false;
  mCreature->mGenerator = this;
  mCreature->load(stream, (mFlags & kSavePosition) != 0);
  return true;
}

void Generator::saveCreature(Stream& stream) {
  if (mCreature == nullptr) {
    Sys::panic(kGeneratorFile, __LINE__, "Generaotr::saveCreature creature is 0\n");
    return;
  }
  mCreature->save(stream, (mFlags & kSavePosition) != 0);
}

bool Generator::needsSave() {
  if (mCreature == nullptr || mCreature->isAlive()) return true;
  return dynamic_cast<Pellet*>(mCreature) == nullptr;
}

void Generator::registerUse() {
  if (!isExpired() && mObject != nullptr) mObject->registerUse(this, true);
}

void Generator::informDeath(Creature* creature) {
  if (creature == mCreature) mCreature = nullptr;
  ++mDeathCount;
}

GeneratorMgr::GeneratorMgr() : CNode("genMgr") {
  GenObjectFactory::createInstance();
  mVersion.setText("    ");
  mSecondVersion.setText("v0.1");
  setName("GeneratorMgr");
}

GeneratorMgr::~GeneratorMgr() { clearGenerators(); }

void GeneratorMgr::clearGenerators() {
  Generator* generator = mFirstGenerator;
  while (generator != nullptr) {
    Generator* next = generator->mNextGen;
    generator->remove();
    delete generator;
    generator = next;
  }
  mFirstGenerator = nullptr;
  mGeneratorCount = 0;
}

void GeneratorMgr::addGenerator(Generator* generator) {
  generator->mMgr = this;
  generator->mNextGen = nullptr;
  if (mFirstGenerator == nullptr) {
    generator->mPrevGen = nullptr;
    mFirstGenerator = generator;
  } else {
    Generator* last = mFirstGenerator;
    while (last->mNextGen != nullptr) last = last->mNextGen;
    last->mNextGen = generator;
    generator->mPrevGen = last;
  }
  ++mGeneratorCount;
}

void GeneratorMgr::read(Stream& stream) {
  clearGenerators();
  mVersion.read(stream);
  stream.readVector3(mStartPosition);
  if (mVersion.mId == kVersion01) mStartDirection = stream.readFloat();
  const int count = stream.readInt();
  // Every record takes more than one byte: a count the rest of the stream
  // cannot hold is cut to what it can.
  const int remaining = stream.getRemaining();
  const int limit = remaining >= 0 ? remaining : 0x7FFFFFFF;
  auto* memory = stream.isText() ? dynamic_cast<RamStream*>(&stream) : nullptr;
  int i = 0;
  for (; i < count && i < limit && !stream.atEnd(); ++i) {
    if (memory != nullptr) {
      // An end mark where an entry begins belongs to no record.
      while (memory->isTokenAhead() && endMarkAhead(*memory)) {
        qstl::os::report("Generator: a stray {_eof} before entry %d of %d is passed over\n", i + 1, count);
        stream.getNextToken();
      }
      // The text ends before the count's entries.
      if (!memory->isTokenAhead()) break;
    }
    auto* generator = new Generator();
    generator->mMgr = this;
    generator->read(stream);
    if (generator->mHeadBroken != 0) {
      // Read up to its end, the entry is dropped and the next one is read
      // in step.
      qstl::os::report("Generator: entry %d of %d has a word where a number belongs; it is skipped\n", i + 1,
                       count);
      delete generator;
      if (stream.hasFailed()) break;
      continue;
    }
    addGenerator(generator);
    if (stream.hasFailed()) break;
    if (generatorCache != nullptr) generatorCache->addGenerator(generator);
  }
  if (i < count && !stream.hasFailed()) {
    qstl::os::report("Generator: the file ends after %d of its %d entries\n", i, count);
  }
}

void GeneratorMgr::addMgr(GeneratorMgr* child) {
  child->mParentMgr = this;
  if (mChildMgr == nullptr) {
    mChildMgr = child;
    return;
  }
  GeneratorMgr* last = mChildMgr;
  while (last->mNextMgr != nullptr) last = last->mNextMgr;
  last->mNextMgr = child;
}

void GeneratorMgr::setDayLimit(int day) {
  for (Generator* g = mFirstGenerator; g != nullptr; g = g->mNextGen) g->mExpiryDay = day;
}

void GeneratorMgr::generate() {
  for (Generator* g = mFirstGenerator; g != nullptr; g = g->mNextGen) g->generate();
}

void GeneratorMgr::registerUse() {
  for (Generator* g = mFirstGenerator; g != nullptr; g = g->mNextGen) g->registerUse();
}

void GeneratorMgr::setRefPosition(const Vector3f& position) {
  for (GeneratorMgr* mgr = this; mgr != nullptr; mgr = mgr->mNextMgr) {
    mgr->mReferencePosition = position;
    if (mgr->mChildMgr != nullptr) mgr->mChildMgr->setRefPosition(position);
  }
}

void GeneratorMgr::update() {
  for (GeneratorMgr* mgr = this; mgr != nullptr; mgr = mgr->mNextMgr) {
    for (Generator* g = mgr->mFirstGenerator; g != nullptr; g = g->mNextGen) {
      if (g->mObject != nullptr && g->mObject->mMarkerModel != nullptr) g->mObject->update();
    }
    if (mgr->mChildMgr != nullptr) mgr->mChildMgr->update();
  }
}

void GeneratorMgr::draw(Graphics& graphics) {
  for (GeneratorMgr* mgr = this; mgr != nullptr; mgr = mgr->mNextMgr) {
    for (Generator* g = mgr->mFirstGenerator; g != nullptr; g = g->mNextGen) {
      if (g->mObject != nullptr && g->mObject->mMarkerModel != nullptr) g->mObject->draw(graphics, g);
    }
    if (mgr->mChildMgr != nullptr) mgr->mChildMgr->draw(graphics);
  }
}

void GeneratorMgr::setView(int viewport) {
  for (GeneratorMgr* mgr = this; mgr != nullptr; mgr = mgr->mNextMgr) {
    for (Generator* g = mgr->mFirstGenerator; g != nullptr; g = g->mNextGen) {
      if (g->mObject != nullptr && g->mObject->mMarkerModel != nullptr) {
        g->mObject->mMarkerModel->setCurrentViewNo(static_cast<std::uint32_t>(viewport));
      }
    }
    if (mgr->mChildMgr != nullptr) mgr->mChildMgr->setView(viewport);
  }
}

void GeneratorMgr::viewCalc() {
  for (GeneratorMgr* mgr = this; mgr != nullptr; mgr = mgr->mNextMgr) {
    for (Generator* g = mgr->mFirstGenerator; g != nullptr; g = g->mNextGen) {
      if (g->mObject != nullptr && g->mObject->mMarkerModel != nullptr) g->mObject->mMarkerModel->viewCalc();
    }
    if (mgr->mChildMgr != nullptr) mgr->mChildMgr->viewCalc();
  }
}

}  // namespace Game
