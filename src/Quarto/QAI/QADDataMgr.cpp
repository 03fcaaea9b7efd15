/*
 * Keeps a data block together with its load state. load() runs parse() with the heap from
 * getParseHeap() current, then keeps the block on success or forgets it on failure.
 * processUntilDone() repeats process() until it reports false.
 */
#include "Quarto/QAI/QADDataMgr.h"

#include <cstring>

namespace QADUtility {

DataMgrBase::~DataMgrBase() {
  if (mData != nullptr) QKRHeap::free(mData, nullptr);
  mData = nullptr;
}

void DataMgrBase::releaseData() {
  if (mData != nullptr) QKRHeap::free(mData, nullptr);
  mData = nullptr;
}

DataLoadMgrNode::DataLoadMgrNode() = default;

DataLoadMgrNode::~DataLoadMgrNode() {
  // The pointer is cleared so that the base destructor does not free a block taken by load();
  // releaseData() does free it.
  if (mState == kLoaded) mData = nullptr;
}

bool DataLoadMgrNode::process() { return false; }
QKRHeap* DataLoadMgrNode::getParseHeap() { return nullptr; }
QKRHeap* DataLoadMgrNode::getDataHeap() { return nullptr; }
bool DataLoadMgrNode::prepare() { return false; }

void DataLoadMgrNode::releaseData() {
  mState = kIdle;
  DataMgrBase::releaseData();
}

bool DataLoadMgrNode::load(void* data, std::uint32_t size) {
  QKRHeap* parseHeap = getParseHeap();
  QKRHeap* previous = nullptr;
  if (parseHeap != nullptr) previous = QKRHeap::makeCurrent(parseHeap);
  const bool ok = parse(data, size);
  // Restored whatever parse() returned, so the parse heap does not stay current for later
  // allocations.
  if (parseHeap != nullptr) QKRHeap::makeCurrent(previous);
  if (ok) {
    mData = data;
    mState = kLoaded;
  } else {
    mState = kIdle;
    mData = nullptr;
  }
  return ok;
}

bool DataLoadMgrNode::processUntilDone() {
  bool result;
  do {
    result = process();
  } while (result);
  return result;
}

DataMgrNode::DataMgrNode() : mNamePrm(nullptr, mName, 0, sizeof mName) {}
DataMgrNode::~DataMgrNode() = default;

const char* DataMgrNode::getName() { return mName; }

void DataMgrNode::setName(const char* text) {
  if (text == nullptr) return;
  const std::size_t length = std::strlen(text);
  // A name that does not fit with its terminator is ignored whole: the old one stays.
  if (length < sizeof mName) std::memcpy(mName, text, length + 1);
}

}  // namespace QADUtility
