// File: Quarto/QAI/QADDataMgr.h
//
// Data managers for audio data the game loads at run time: a manager owns
// one loaded block and frees it; a load node hands a block to its parser
// on a chosen heap and keeps it when the parse succeeds. Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QAI/QADPrmSet.h"
#include "Quarto/QKernel/QKRHeap.h"

namespace QADUtility {

class DataMgrBase : public QKRDisposer {
 public:
  DataMgrBase() = default;
  // Frees the block (from whichever heap holds it).
  ~DataMgrBase() override;
  virtual void releaseData();

  void* mData = nullptr;
};

class DataLoadMgrNode : public virtual DataMgrBase {
 public:
  enum : std::uint32_t { kIdle = 0, kLoaded = 3 };

  DataLoadMgrNode();
  // A block still held as loaded is forgotten, not freed.
  ~DataLoadMgrNode() override;

  virtual bool process();
  virtual QKRHeap* getParseHeap();
  virtual QKRHeap* getDataHeap();
  virtual bool prepare();
  virtual bool parse(void* data, std::uint32_t size) = 0;
  void releaseData() override;

  // Parses on the parse heap (made current for the call, when there is
  // one); the block is kept on success, else the node is idle with none.
  bool load(void* data, std::uint32_t size);
  bool processUntilDone();

  std::uint32_t mState = kIdle;
  char mName[256] = {};
  std::uint8_t mFlag = 0;
};

class DataMgrNode : public DataLoadMgrNode {
 public:
  DataMgrNode();
  ~DataMgrNode() override;
  virtual const char* getName();
  // Copies a text shorter than 256 characters; a longer one leaves the name.
  virtual void setName(const char* text);

  // The name as a zero-terminated text parameter.
  StrPrm mNamePrm;
};

// A data manager node owning one parameter record of kind T, made for its
// owner on the first load on the manager's heap (all its allocations go
// there), and read from the loaded bytes. T is a parameter set built from
// an Owner pointer. The node does not keep the bytes it parses.
template <typename T, typename Owner>
class PrmDataMgrNode : public DataMgrNode {
 public:
  PrmDataMgrNode(Owner* owner, QKRHeap* heap) : mOwner(owner), mHeap(heap) {}
  ~PrmDataMgrNode() override { delete mRecord; }

  QKRHeap* getParseHeap() override { return getDataHeap(); }
  QKRHeap* getDataHeap() override { return mHeap != nullptr ? mHeap : QKRHeap::getCurrentHeap(); }
  // Makes the record when there is none; true when it made it now.
  bool prepare() override {
    if (mRecord != nullptr) return false;
    void* block = QKRHeap::alloc(static_cast<std::uint32_t>(sizeof(T)), alignof(T) < 4 ? 4 : static_cast<int>(alignof(T)),
                                 getDataHeap());
    if (block == nullptr) return false;
    mRecord = new (block) T(mOwner);
    return true;
  }
  // Reads the record from the bytes; false when they ran short.
  bool parse(void* data, std::uint32_t size) override {
    if (mRecord == nullptr) return false;
    QSUMemoryInputStream in(data, static_cast<std::int32_t>(size));
    mRecord->read(in);
    return in.isGood();
  }
  T* getRecord() const { return mRecord; }
  Owner* getOwner() const { return mOwner; }

 protected:
  Owner* mOwner;
  QKRHeap* mHeap;
  T* mRecord = nullptr;
};

}  // namespace QADUtility
