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

}  // namespace QADUtility
