// File: Quarto/QStudio/QStudioStb.h
//
// The studio's sequence layer: cut-scene sequence files ("STB") hold one
// block per scripted object, each with a sequence of timed elements (wait,
// jump, flag changes, suspension, paragraphs). The parser makes objects
// for blocks through a factory; the control advances them all frame by
// frame. The file is read in place (big-endian) and must outlive the
// objects. Every read stays inside the object's block; a sequence that
// leaves its block ends there, and a run of elements that never waits is
// cut off for the frame after kMaxElementsPerAdvance elements.
// Threads: the one playing the cut scene.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/gadget/QGadget.h"

namespace QStudio::stb {

class TControl;

constexpr std::uint32_t kControlBlockType = 0xFFFFFFFF;
constexpr std::uint32_t kMaxElementsPerAdvance = 4096;

// Creation flags.
constexpr std::uint32_t kFindExisting = 0x10;
constexpr std::uint32_t kNeverCreate = 0x20;
constexpr std::uint32_t kIgnoreUncreated = 0x40;

// A view of one object block, bounded by the file.
struct TBlock {
  const std::uint8_t* mData;
  std::uint32_t mSize;
  std::uint32_t type() const;
  std::uint16_t flags() const;
  std::uint16_t identifierLength() const;
  const char* identifier() const { return reinterpret_cast<const char*>(mData + 12); }
  std::uint32_t sequenceStart() const { return (12u + identifierLength() + 3u) & ~3u; }
};

class TObject : public QKRHeapObject {
 public:
  enum TState : std::uint32_t { kNew = 0, kEnded = 1, kRunning = 2, kSuspended = 4, kDisabled = 8 };
  static constexpr std::uint16_t kFlagDisabled = 0x8000;

  explicit TObject(const TBlock& block);
  explicit TObject(std::uint32_t type);  // an object without a block
  virtual ~TObject();
  virtual void onBegin() {}
  virtual void onEnd() {}
  virtual void onParagraph(std::uint32_t /*type*/, const void* /*data*/, std::uint32_t /*size*/) {}
  virtual void onWait(std::uint32_t /*frames*/) {}
  virtual void onData(const void* /*identifier*/, std::uint32_t /*identifierLength*/, const void* /*data*/,
                      std::uint32_t /*size*/) {}

  // Points at the first element of a sequence that ends (at the latest) at
  // `end`; clears begun, wait and state.
  void setSequence(const std::uint8_t* first, const std::uint8_t* end);
  void setSequence(const TBlock& block);
  // False once the sequence has ended.
  bool advance(std::uint32_t frames);

  const char* getIdentifier() const { return mIdentifier; }
  std::uint32_t getIdentifierLength() const { return mIdentifierLength; }
  std::uint32_t getType() const { return mType; }
  TControl* getControl() const { return mControl; }
  std::uint32_t getState() const { return mState; }

  const char* mIdentifier = nullptr;
  std::uint32_t mIdentifierLength = 0;
  TObject* mNext = nullptr;
  TObject* mPrev = nullptr;
  TControl* mControl = nullptr;
  std::uint32_t mType;
  std::uint16_t mFlags = 0;
  bool mBegun = false;
  std::int32_t mSuspend = 0;
  const std::uint8_t* mCurrent = nullptr;
  const std::uint8_t* mNextElement = nullptr;
  const std::uint8_t* mSequenceBegin = nullptr;
  const std::uint8_t* mSequenceEnd = nullptr;
  std::uint32_t mWait = 0;
  std::uint32_t mState = kNew;

 private:
  void process();
  void processParagraphs(const std::uint8_t* data, std::uint32_t size);
  // The element at current + offset, or null outside the sequence.
  const std::uint8_t* jumpTarget(std::int64_t offset) const;
};

class TObject_control : public TObject {
 public:
  TObject_control() : TObject(kControlBlockType) {}
};

class TFactory {
 public:
  virtual ~TFactory();
  virtual TObject* create(const TBlock& block);
  virtual void destroy(TObject* object);
};

class TControl {
 public:
  TControl();
  virtual ~TControl();
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  void setFactory(TFactory* factory) { mFactory = factory; }
  TFactory* getFactory() const { return mFactory; }
  void appendObject(TObject* object);
  // Unlinks a listed object (not destroyed).
  void removeObject(TObject* object);
  TObject* findObject(const char* identifier, std::uint32_t length) const;
  bool advance(std::uint32_t frames);
  // Destroys every listed object through the factory.
  void destroyObjects();

  std::uint32_t getStatus() const { return mStatus; }
  std::uint32_t getObjectCount() const { return mCount; }
  TObject* begin() const { return mHead; }
  TObject_control& getControlObject() { return mControlObject; }
  std::int32_t getSceneSuspend() const { return mSceneSuspend; }

 private:
  void updateStatus();

  TFactory* mFactory = nullptr;
  std::uint32_t mCount = 0;
  TObject* mHead = nullptr;
  TObject* mTail = nullptr;
  std::uint32_t mStatus = 15;
  TObject_control mControlObject;
  std::int32_t mSceneSuspend = 0;
};

class TParse : public QGadget::binary::TParse_header_block {
 public:
  explicit TParse(TControl* control) : mControl(control) {}
  ~TParse() override;

  // Parses a whole file of `size` bytes.
  bool parse(const std::uint8_t* data, std::uint32_t size, std::uint32_t flags);

  bool parseHeader(QGadget::binary::TParseCursor* cursor, std::uint32_t* blockCount, std::uint32_t flags) override;
  bool parseBlock(QGadget::binary::TParseCursor* cursor, void* state, std::uint32_t flags) override;
  virtual bool parseHeaderNext(const std::uint8_t* header, std::uint32_t flags);
  virtual bool parseBlockNext(const TBlock& block, std::uint32_t flags);
  virtual bool parseObjectBlock(const TBlock& block, std::uint32_t flags);

  TControl* getControl() const { return mControl; }

 protected:
  const std::uint8_t* mFile = nullptr;
  std::uint32_t mFileSize = 0;

 private:
  TControl* mControl;
};

}  // namespace QStudio::stb
