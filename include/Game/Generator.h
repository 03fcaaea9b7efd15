// File: Game/Generator.h
//
// Generators place what a ground course holds at the start of a day:
// items, pellets, tuffs, the captains' start and enemies. A generator file
// ("defaultgen.txt", "initgen.txt", the limit and day files) is read into
// a `GeneratorMgr`: the captains' start position and direction and a list
// of `Generator`s. Each generator has a position, an offset, a revival
// period, an optional expiry day and one `GenObject`, which reads and
// writes its own settings and births the creature it stands for. The
// object kinds register in a factory table under four-character keys. A
// second, compact record form (`Generator::sCompactMode`) carries
// generators and their creatures from day to day in the generator cache.
// Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/CNode.h"
#include "sysCommonU/Matrix34.h"
#include "sysCommonU/Parameters.h"
#include "sysCommonU/Vector3.h"

class Graphics;
class Stream;

namespace SysShape {
class Model;
}

namespace Game {

class Creature;
class Generator;
class GeneratorMgr;

struct GenArg {
  virtual ~GenArg() = default;
  virtual const char* getName() { return "GenArg"; }
  Vector3f mPosition{0.0f, 0.0f, 0.0f};
};

class GenBase : public Parameters, public QKRHeapObject {
 public:
  GenBase(std::uint32_t typeID, const char* name, const char* display);
  virtual ~GenBase() = default;

  // The record's kind part and parameters, in the order the record keeps.
  virtual void writeBody(Stream&) {}
  virtual void writeCompactParms(Stream& stream) { write(stream); }
  virtual void readCompactParms(Stream& stream) { read(stream); }
  // A parameter editor changed the value at this address.
  virtual void parmChanged(void*) {}
  virtual void readBody(Stream&) {}
  virtual void update() {}
  virtual void draw(Graphics&, Generator*) {}
  // The latest version of the type key ("udef" for the bare base).
  virtual std::uint32_t currentVersion() { return makeFourCharId("udef"); }

  FourCharId mTypeID;
  FourCharId mVersion;
  const char* mObjectName;
  const char* mDisplay;
};

class GenObject : public GenBase {
 public:
  GenObject(std::uint32_t typeID, const char* display) : GenBase(typeID, "object type", display) {}

  std::uint32_t currentVersion() override;
  // A query about the object's parameter object, answered by its manager.
  virtual int managerQuery() { return 0; }
  // Tells the object's manager that its resources will be needed.
  virtual void registerUse(Generator*, bool) {}
  virtual Creature* generate(Generator*) { return nullptr; }
  virtual Creature* birth(GenArg&) = 0;
  virtual void placementMatrix(Matrix34& matrix, const Vector3f& position);
  virtual void debugText(char*) {}

  // A model that marks the generator in the world (none is set by the
  // kinds here); the managers' traversals act on it.
  SysShape::Model* mMarkerModel = nullptr;
  // Set by a body that could not be read (after its panic): the record
  // keeps no object.
  std::uint8_t mBodyFailed = 0;
};

using GenObjectCreate = GenObject* (*)();

// The factory table: at most 12 kinds.
class GenObjectFactory : public QKRHeapObject {
 public:
  static constexpr int kCapacity = 12;
  struct Entry {
    std::uint32_t mTypeID;
    GenObjectCreate mCreate;
    const char* mDisplay;
    std::uint32_t mVersion;
  };

  static void createInstance();
  static void deleteInstance();
  // Appends when the table is not full.
  static void registerKind(std::uint32_t typeID, GenObjectCreate create, const char* display, std::uint32_t version);
  // The five kinds: "teki", "item", "pelt", "tuff" and "navi".
  static void registerStandardKinds();
  static const Entry* find(std::uint32_t typeID);

  static GenObjectFactory* sFactory;
  int mCount = 0;
  Entry mEntries[kCapacity] = {};
};

class Generator : public CNode, public QKRHeapObject {
 public:
  static constexpr std::uint16_t kCacheGenerator = 1 << 0;
  static constexpr std::uint16_t kCacheCreature = 1 << 1;
  static constexpr std::uint16_t kRegenerate = 1 << 2;
  static constexpr std::uint16_t kSavePosition = 1 << 3;
  static constexpr int kNameLength = 32;

  // The record form the cache reads and writes.
  static bool sCompactMode;
  static constexpr std::uint32_t kCurrentVersion = makeFourCharId("v0.3");

  Generator();
  ~Generator() override;

  void read(Stream& stream);
  void write(Stream& stream);
  // Births the day's creature (see the rules of full and compact mode).
  void generate();
  // The creature's state after a generation from the cache; false when no
  // creature exists.
  bool loadCreature(Stream& stream);
  void saveCreature(Stream& stream);
  bool isExpired();
  bool needsSave();
  void registerUse();
  void informDeath(Creature* creature);
  Vector3f getBirthPosition() const { return mPosition + mOffset; }

  GenObject* mObject = nullptr;
  FourCharId mTypeID;
  char mName[kNameLength + 1] = "unset";
  FourCharId mIdentifier;
  FourCharId mVersion;
  std::uint16_t mFlags = 0;
  GeneratorMgr* mMgr = nullptr;
  Generator* mPrevGen = nullptr;
  Generator* mNextGen = nullptr;
  Creature* mCreature = nullptr;
  std::int32_t mRevivalDays = 0;
  std::int32_t mDeathCount = 0;
  std::int32_t mLastGenerationDay = 0;
  std::int32_t mExpiryDay = -1;
  Vector3f mPosition{0.0f, 0.0f, 0.0f};
  Vector3f mOffset{0.0f, 0.0f, 0.0f};
  std::uint8_t mFromFile = 1;
  std::int32_t mCacheIndex = 0;
  // Set by read when the record's head held a word where a number belongs.
  std::uint8_t mHeadBroken = 0;
};

class GeneratorMgr : public CNode, public QKRHeapObject {
 public:
  GeneratorMgr();
  ~GeneratorMgr() override;

  // Reads a generator file: version, start position (and direction from
  // "v0.1"), then the generators, each offered to the generator cache.
  void read(Stream& stream);
  void addMgr(GeneratorMgr* child);
  void setDayLimit(int day);
  void generate();
  void registerUse();
  void setRefPosition(const Vector3f& position);
  // The marker models' steps over this manager's generators, then its
  // child managers, then the managers after it.
  void update();
  void draw(Graphics& graphics);
  void setView(int viewport);
  void viewCalc();
  void addGenerator(Generator* generator);
  // Deletes the generators.
  void clearGenerators();
  int getGeneratorCount() const { return mGeneratorCount; }

  GeneratorMgr* mNextMgr = nullptr;
  GeneratorMgr* mChildMgr = nullptr;
  GeneratorMgr* mParentMgr = nullptr;
  Vector3f mReferencePosition{0.0f, 0.0f, 0.0f};
  Generator* mFirstGenerator = nullptr;
  FourCharId mVersion;
  FourCharId mSecondVersion;
  int mGeneratorCount = 0;
  Vector3f mStartPosition{0.0f, 0.0f, 0.0f};
  float mStartDirection = 0.0f;
  std::uint8_t mIsLimit = 0;
};

// The current day of the time manager (0 without one).
int generatorDay();

// The five standing managers of a day or floor, made by the game section:
// "Generator(Default)", "Generator(Init)", "Generator(Limit)" (the parent
// of the day's limited files), "Generator(植物)" and "Generator(DAY)".
extern GeneratorMgr* defaultGenMgr;
extern GeneratorMgr* initGenMgr;
extern GeneratorMgr* limitGenMgr;
extern GeneratorMgr* plantsGenMgr;
extern GeneratorMgr* dayGenMgr;

}  // namespace Game
