// File: Quarto/QAS/QASWaveBank.h
//
// Wave banks: the big-endian wave-bank files that describe wave archives
// (plain files in the wave directory loaded whole into auxiliary RAM) and
// the waves inside them, parsed into a simple bank (one archive) or a basic
// bank (several archives whose loaded waves are found through a table of
// chains by wave id). Archives load on the audio task thread; their states
// change with interrupts disabled; the basic bank's table only under its
// mutex. The registry holds 256 wave-bank slots.
#pragma once

#include <cstdint>

#include "Quarto/QAS/QASKernel.h"
#include "qstl/os/sync.h"

class QKRHeap;

struct QASWaveInfo {
  std::uint8_t mFormat;
  std::uint8_t mBaseKey;
  float mSampleRate;
  std::uint32_t mDataOffset;
  std::uint32_t mDataSize;
  std::uint32_t mLoopFlag;
  std::uint32_t mLoopStart;
  std::uint32_t mLoopEnd;
  std::uint32_t mSampleCount;
  std::int16_t mHistory[2];
  const std::int32_t* mLoadedFlag;
};

class QASWaveArc : public QASDisposer {
 public:
  QASWaveArc();
  ~QASWaveArc() override;
  void onDispose() override;
  virtual void onLoadDone();
  virtual void onEraseDone();

  // False without a disc entry, while loading or loaded, or without room.
  bool load(QASAramHeap* heap);
  bool loadTail(QASAramHeap* heap);
  bool erase();
  void setFileName(const char* name);
  void setEntryNum(std::int32_t entry);

  std::uint32_t getAddress() const { return mBlock.getBase(); }
  std::int32_t getLoadState() const { return mLoadState; }
  const std::int32_t* getLoadedFlag() const { return &mLoaded; }
  std::int32_t getEntry() const { return mEntry; }
  std::uint32_t getFileSize() const { return mFileSize; }

 private:
  struct LoadTask {
    QASWaveArc* mArc;
    std::int32_t mEntry;
    std::uint32_t mAddress;
    std::int32_t mId;
  };
  bool startLoad();
  static void loadTask(void* argument);

  QASAramHeap mBlock;
  std::int32_t mLoaded = 0;
  std::int32_t mLoadState = 0;  // 0 idle, 1 loading, 2 loaded
  std::int32_t mEntry = -1;
  std::uint32_t mFileSize = 0;
  std::int32_t mLoadCounter = 0;
};

class QASWaveHandle {
 public:
  virtual ~QASWaveHandle();
  const QASWaveInfo* getWaveInfo() const { return &mInfo; }
  // The archive block's address plus the wave's offset; 0 without a block.
  std::uint32_t getWavePtr() const;

  QASWaveInfo mInfo{};
  const QASWaveArc* mArc = nullptr;
};

class QASWaveBank {
 public:
  virtual ~QASWaveBank();
  virtual QASWaveHandle* getWaveHandle(std::uint32_t id) = 0;
  virtual QASWaveArc* getWaveArc(std::uint32_t index) = 0;
};

class QASSimpleWaveBank : public QASWaveBank, public QASWaveArc {
 public:
  ~QASSimpleWaveBank() override;
  QASWaveHandle* getWaveHandle(std::uint32_t id) override;
  QASWaveArc* getWaveArc(std::uint32_t index) override;
  bool setHandleCount(std::uint32_t count, QKRHeap* heap);
  void setWaveInfo(std::uint32_t id, const QASWaveInfo& info);

 private:
  QASWaveHandle* mHandles = nullptr;
  std::uint32_t mCount = 0;
};

class QASBasicWaveBank : public QASWaveBank {
 public:
  class TWaveHandle : public QASWaveHandle {
   public:
    std::uint32_t mId = 0;
    TWaveHandle* mNext = nullptr;
    TWaveHandle* mPrev = nullptr;
    bool mLinked = false;
  };
  class TWaveGroup : public QASWaveArc {
   public:
    void onLoadDone() override;
    void onEraseDone() override;
    bool setWaveCount(std::uint32_t count, QKRHeap* heap);
    void setWaveInfo(std::uint32_t j, std::uint32_t id, const QASWaveInfo& info);

    QASBasicWaveBank* mBank = nullptr;
    TWaveHandle* mHandles = nullptr;
    std::uint32_t mCount = 0;
  };

  QASBasicWaveBank();
  ~QASBasicWaveBank() override;
  QASWaveHandle* getWaveHandle(std::uint32_t id) override;
  QASWaveArc* getWaveArc(std::uint32_t index) override;
  bool setGroupCount(std::uint32_t count, QKRHeap* heap);
  bool setWaveTableSize(std::uint32_t size, QKRHeap* heap);
  void incWaveTable(TWaveGroup* group);
  void decWaveTable(TWaveGroup* group);
  TWaveGroup* getGroup(std::uint32_t i) { return i < mGroupCount ? &mGroups[i] : nullptr; }

 private:
  qstl::os::Mutex mMutex{};
  TWaveHandle** mTable = nullptr;
  std::uint32_t mTableSize = 0;
  TWaveGroup* mGroups = nullptr;
  std::uint32_t mGroupCount = 0;
};

namespace QASWaveBankParser {
// Group count of a wave-bank file of `size` bytes, or -1 when the file is
// malformed.
std::int32_t getGroupCount(const void* file, std::uint32_t size);
// Null when the file is malformed (every offset, count and name is checked
// against `size`) or the heap is full.
QASWaveBank* createBasicWaveBank(const void* file, std::uint32_t size, QKRHeap* heap);
QASWaveBank* createSimpleWaveBank(const void* file, std::uint32_t size, QKRHeap* heap);
}  // namespace QASWaveBankParser
