// File: Quarto/QStudio/QStudioFvb.h
//
// Function-value blocks ("FVB"): the resource of a cut scene's curves, one
// block per function value. The parser converts the resource's paragraph
// contents to host order in place, then makes one object per block through
// a factory and appends it to a control, which finds objects by identifier
// or index. Objects point into the resource, which must outlive them; the
// control never frees its objects (the owner destroys them through the
// factory).
// Threads: the one playing the cut scene.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QStudio/QStudioFunctionValue.h"
#include "Quarto/gadget/QGadget.h"

namespace QStudio::fvb {

class TControl;

// Parse flags of the studio's block parsers.
constexpr std::uint32_t kSkipKnownIdentifier = 0x10;  // with an identifier present: skip the block
constexpr std::uint32_t kSkipBlock = 0x20;            // with 0x10: skip every block; alone: skip every block
constexpr std::uint32_t kIgnoreUnknownKind = 0x40;    // a kind the factory lacks is not a failure

// Limits that keep one evaluation bounded: a composite that would visit
// more function values, or nest deeper, is refused.
constexpr std::uint32_t kMaxEvaluationCost = 1u << 16;
constexpr std::uint32_t kMaxEvaluationDepth = 64;

// A view of one block inside the resource (big-endian head).
struct TBlock {
  const std::uint8_t* mData;
  std::uint32_t mSize;  // the block's size, bounded by the resource
  std::uint32_t kind() const { return static_cast<std::uint32_t>(mData[4] << 8 | mData[5]); }
  std::uint16_t identifierLength() const { return static_cast<std::uint16_t>(mData[6] << 8 | mData[7]); }
  const char* identifier() const {
    return identifierLength() != 0 ? reinterpret_cast<const char*>(mData + 8) : nullptr;
  }
  std::uint32_t paragraphStart() const { return 8 + ((identifierLength() + 3u) & ~3u); }
};

// One paragraph: a type and data, bounded by its block.
struct TParagraph {
  std::uint32_t mType;
  const std::uint8_t* mData;
  std::uint32_t mSize;
};

class TObject : public QKRHeapObject {
 public:
  TObject(const TBlock& block, TFunctionValue* value);
  virtual ~TObject();
  // Reads paragraph 1; false when its data does not hold what it names.
  virtual bool prepareData(const TParagraph& paragraph, TControl* control) = 0;

  const char* getIdentifier() const { return mIdentifier; }
  std::uint16_t getIdentifierLength() const { return mIdentifierLength; }
  TFunctionValue* getFunctionValue() const { return mFunctionValue; }

  const char* mIdentifier;
  std::uint16_t mIdentifierLength;
  TObject* mNext = nullptr;
  TFunctionValue* mFunctionValue;
};

class TObject_composite : public TObject {
 public:
  explicit TObject_composite(const TBlock& block) : TObject(block, &mValue) {}
  bool prepareData(const TParagraph& paragraph, TControl* control) override;
  TFunctionValue_composite mValue;
};

class TObject_constant : public TObject {
 public:
  explicit TObject_constant(const TBlock& block) : TObject(block, &mValue) {}
  bool prepareData(const TParagraph& paragraph, TControl* control) override;
  TFunctionValue_constant mValue;
};

class TObject_transition : public TObject {
 public:
  explicit TObject_transition(const TBlock& block) : TObject(block, &mValue) {}
  bool prepareData(const TParagraph& paragraph, TControl* control) override;
  TFunctionValue_transition mValue;
};

class TObject_list : public TObject {
 public:
  explicit TObject_list(const TBlock& block) : TObject(block, &mValue) {}
  bool prepareData(const TParagraph& paragraph, TControl* control) override;
  TFunctionValue_list mValue;
};

class TObject_list_parameter : public TObject {
 public:
  explicit TObject_list_parameter(const TBlock& block) : TObject(block, &mValue) {}
  bool prepareData(const TParagraph& paragraph, TControl* control) override;
  TFunctionValue_list_parameter mValue;
};

class TObject_hermite : public TObject {
 public:
  explicit TObject_hermite(const TBlock& block) : TObject(block, &mValue) {}
  bool prepareData(const TParagraph& paragraph, TControl* control) override;
  TFunctionValue_hermite mValue;
};

class TFactory {
 public:
  virtual ~TFactory();
  // A new, empty object of the block's kind; null for another kind or a
  // full heap.
  virtual TObject* create(const TBlock& block);
  // Null is ignored.
  virtual void destroy(TObject* object);
};

class TControl {
 public:
  TControl() = default;
  virtual ~TControl();  // leaves the objects alone
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  void setFactory(TFactory* factory) { mFactory = factory; }
  TFactory* getFactory() const { return mFactory; }
  void appendObject(TObject* object);
  // The first object with the same identifier length and bytes.
  TObject* findObject(const char* identifier, std::uint32_t length) const;
  TObject* findObjectByIndex(std::uint32_t index) const;
  std::uint32_t getObjectCount() const { return mCount; }
  TObject* begin() const { return mHead; }
  // Destroys every object through the factory and empties the list.
  void destroyObjects();

 private:
  TFactory* mFactory = nullptr;
  std::uint32_t mCount = 0;
  TObject* mHead = nullptr;
  TObject* mTail = nullptr;
};

class TParse : public QGadget::binary::TParse_header_block {
 public:
  explicit TParse(TControl* control) : mControl(control) {}
  ~TParse() override;

  // Parses a whole resource of `size` bytes held in writable memory (its
  // paragraph contents are converted in place once). False when the header
  // or a block is refused, as the flags decide.
  bool parse(std::uint8_t* data, std::uint32_t size, std::uint32_t flags);

  bool parseHeader(QGadget::binary::TParseCursor* cursor, std::uint32_t* blockCount, std::uint32_t flags) override;
  bool parseBlock(QGadget::binary::TParseCursor* cursor, void* state, std::uint32_t flags) override;

 private:
  bool readBlock(const TBlock& block, TObject* object);

  TControl* mControl;
  std::uint8_t* mResource = nullptr;
  std::uint32_t mResourceSize = 0;
};

}  // namespace QStudio::fvb
