// Test helpers: a scene of recording stage objects and a studio scene
// built from a sequence file.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Quarto/QStage/QStage.h"
#include "Quarto/QStudio/QStudioControl.h"
#include "Quarto/QStudio/QStudioStageAdaptor.h"
#include "support/studio_writers.h"

namespace studio_test {

// A paragraph's data: a 32-bit word, or a float's bits, in disc order.
inline std::vector<std::uint8_t> word(std::uint32_t v) {
  // The highest byte comes first whatever the machine's own order is: word(0x01000001) gives 01 00
  // 00 01.
  return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
          static_cast<std::uint8_t>(v)};
}
inline std::vector<std::uint8_t> real(float f) {
  std::uint32_t bits;
  // Copying the bytes keeps the float's bits as they are, where a cast would convert the value:
  // real(1.0f) gives 3F 80 00 00.
  std::memcpy(&bits, &f, 4);
  return word(bits);
}


// The setters only change the current value, and commit adds it to the lists. The lists so have
// one entry for each commit, however many setters ran before it, and can be compared frame by
// frame.
class RecordingActor : public QStage::TActor {
 public:
  const char* getName() const override { return "actor"; }
  void commit() override {
    translations.push_back(translation);
    rotations.push_back(rotation);
  }
  std::uint32_t getFlags() const override { return flags; }
  void setFlags(std::uint32_t f) override { flags = f; }
  // Only the id and size are kept; the data itself is not copied.
  void setData(std::uint32_t id, const void*, std::uint32_t size) override { data.push_back({id, size}); }
  void setParent(QStage::TObject* p, std::int32_t node) override { parents.push_back({p, node}); }
  void getTranslation(QStage::TVec3* v) const override { *v = translation; }
  void setTranslation(const QStage::TVec3& v) override { translation = v; }
  void getScaling(QStage::TVec3* v) const override { *v = scaling; }
  void setScaling(const QStage::TVec3& v) override { scaling = v; }
  void getRotation(QStage::TVec3* v) const override { *v = rotation; }
  void setRotation(const QStage::TVec3& v) override { rotation = v; }
  void setAnimationFrame(float f) override { frame = f; }
  float getAnimationFrameMax() const override { return frameMax; }
  bool getNodeMatrix(std::int32_t, QStage::TMatrix34 m) const override {
    // Without a node matrix the question goes to the base class, so tests see what an actor
    // without nodes answers.
    if (!hasNode) return QStage::TActor::getNodeMatrix(0, m);
    std::memcpy(m, node, sizeof node);
    return true;
  }

  // The starting values are distinct and not 0, so a component that an adaptor leaves alone can be
  // told from one it has cleared.
  QStage::TVec3 translation{1, 2, 3};
  QStage::TVec3 rotation{10, 20, 30};
  QStage::TVec3 scaling{1, 1, 1};
  std::uint32_t flags = 0;
  float frame = -1;
  float frameMax = 0;
  bool hasNode = false;
  float node[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  std::vector<QStage::TVec3> translations;
  std::vector<QStage::TVec3> rotations;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> data;
  std::vector<std::pair<QStage::TObject*, std::int32_t>> parents;
};

// Position and target are listed at each commit, as for the actor. The roll is not listed; its
// calls are counted, which shows even a call that sets the value it already had.
class RecordingCamera : public QStage::TCamera {
 public:
  void commit() override {
    positions.push_back(position);
    targets.push_back(target);
  }
  std::uint32_t getFlags() const override { return flags; }
  void setFlags(std::uint32_t f) override { flags = f; }
  void setParent(QStage::TObject* p, std::int32_t node) override { parents.push_back({p, node}); }
  void getPosition(QStage::TVec3* v) const override { *v = position; }
  void setPosition(const QStage::TVec3& v) override { position = v; }
  void getTarget(QStage::TVec3* v) const override { *v = target; }
  void setTarget(const QStage::TVec3& v) override { target = v; }
  float getRoll() const override { return roll; }
  void setRoll(float r) override { roll = r; ++rollCalls; }

  QStage::TVec3 position{0, 0, 0};
  QStage::TVec3 target{0, 0, 1};
  float roll = 7;
  int rollCalls = 0;
  std::uint32_t flags = 0;
  std::vector<QStage::TVec3> positions;
  std::vector<QStage::TVec3> targets;
  std::vector<std::pair<QStage::TObject*, std::int32_t>> parents;
};

// Looks objects up by name in a map that the test fills. The map does not own them, so they must
// outlive the scene that uses them.
class RecordingSystem : public QStage::TSystem {
 public:
  std::int32_t QSGFindObject(QStage::TObject** object, const char* name, std::uint32_t kind) const override {
    // Every name asked for is noted, found or not. The list is mutable because the lookup is
    // const.
    lookups.push_back(name);
    *object = nullptr;
    auto it = objects.find(name);
    // skipMissing picks the answer for an unknown name: 2 lets the scene go on without that
    // object, and 1 is the answer also given for an object of the wrong kind.
    if (it == objects.end()) return skipMissing ? 2 : 1;
    // Kind 0 accepts an object of any type.
    if (kind != 0 && it->second->getType() != kind) return 1;
    *object = it->second;
    return 0;
  }
  std::map<std::string, QStage::TObject*> objects;
  bool skipMissing = true;
  mutable std::vector<std::string> lookups;
};

// A studio scene over a recording system: control, factory with the stage
// creator, and the parsed file kept writable.
class Scene {
 public:
  explicit Scene(RecordingSystem* system) : creator(system) {
    factory.appendCreateObject(&creator);
    control.setFactory(&factory);
    // Function values are made through their own container, which needs the factory as well as the
    // control.
    control.mFunctionValues.setFactory(&factory);
    // The division is done in float and then widened, so a test that works out times must do the
    // same to match.
    control.mSecondsPerFrame = static_cast<double>(1.0f / 30.0f);
  }
  ~Scene() {
    // files_ is declared last and is therefore freed first. Destroying the objects here means that
    // none is left when the file's bytes, the factory and the creator go.
    control.destroyObjects();
    control.mFunctionValues.destroyObjects();
  }
  bool parse(const std::vector<test_support::StbBlock>& blocks, std::uint32_t flags = 0x40) {
    const std::vector<std::uint8_t> bytes = test_support::write_stb(blocks);
    // Words instead of bytes give the file 4-byte alignment. The size is rounded up and one zero
    // word added: 10 bytes take 3 + 1 words.
    files_.emplace_back((bytes.size() + 3) / 4 + 1);
    std::memcpy(files_.back().data(), bytes.data(), bytes.size());
    return parser.parse(reinterpret_cast<std::uint8_t*>(files_.back().data()),
                        static_cast<std::uint32_t>(bytes.size()), flags);
  }
  QStudio::TObject* object(const std::string& id) {
    // Identifiers are compared with their closing zero, so the size is one more than the string's
    // length.
    return static_cast<QStudio::TObject*>(control.findObject(id.c_str(), static_cast<std::uint32_t>(id.size() + 1)));
  }

  QStudio_QStage::TCreateObject creator;
  QStudio::TFactory factory;
  QStudio::TControl control;
  QStudio::TParse parser{&control};

 private:
  // One buffer for each parsed file, kept as long as the scene. When the outer vector grows, the
  // inner ones are moved and their bytes stay where they are, so a second parse does not disturb
  // the first file.
  std::vector<std::vector<std::uint32_t>> files_;
};

}  // namespace studio_test
