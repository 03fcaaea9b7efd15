// Message processors (text walking, inserts, selects, jumps and branches)
// and the message control.
#include "Quarto/QMessage/QMessageControl.h"

namespace QMessage {
namespace {

constexpr std::uint8_t kTagStart = 0x1A;
constexpr std::uint32_t kNoMessageFrom = 0xFF00;

std::uint32_t be16(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0] << 8 | p[1]); }
std::uint32_t be32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}
const std::uint8_t* bytes(const void* p) { return static_cast<const std::uint8_t*>(p); }

const char kEmptyText[] = "";

}  // namespace

TProcessor::~TProcessor() = default;

std::uint8_t TProcessor::byteAt(const char* p) const {
  if (p == nullptr || (mLimit != nullptr && p >= mLimit)) return 0;
  return static_cast<std::uint8_t>(*p);
}

void TProcessor::reset(const char* text, const char* limit) {
  mPosition = text;
  mLimit = limit;
  mStackCount = 0;
  mSelecting = false;
  onResetText(text);
  onReset();
}

const TResource* TProcessor::getResource(std::uint32_t group) {
  if (mResource != nullptr && mResource->getGroup() == group) return mResource;
  mResource = mReference != nullptr && mReference->mContainer != nullptr ? mReference->mContainer->findResource(group)
                                                                         : nullptr;
  return mResource;
}

std::uint32_t TProcessor::getMessageCodeFromID(std::uint32_t a, std::uint32_t b) {
  if (mResource != nullptr) {
    const std::uint32_t index = mResource->getMessageIndexFromID(a, b, nullptr);
    if (index != 0xFFFF) return mResource->getGroup() << 16 | index;
  }
  if (mReference == nullptr || mReference->mContainer == nullptr) return 0xFFFFFFFFu;
  for (const TResource* r = mReference->mContainer->mResources.begin(); r != nullptr; r = r->mNext) {
    if (r == mResource) continue;
    const std::uint32_t index = r->getMessageIndexFromID(a, b, nullptr);
    if (index != 0xFFFF) {
      mResource = r;
      return r->getGroup() << 16 | index;
    }
  }
  return 0xFFFFFFFFu;
}

bool TProcessor::findMessage(std::uint32_t group, std::uint32_t index, const std::uint8_t** entry, const char** text,
                             const char** limit) {
  const TResource* r = getResource(group);
  if (r == nullptr) return false;
  std::uint32_t available = 0;
  const char* t = r->getMessageText(index, &available);
  if (t == nullptr) return false;
  *entry = r->getMessageEntry(index);
  *text = t;
  *limit = t + available;
  return true;
}

bool TProcessor::jumpToMessage(std::uint32_t group, std::uint32_t index) {
  const std::uint8_t* entry;
  const char* text;
  const char* limit;
  if (!findMessage(group, index, &entry, &text, &limit)) return false;
  reset(text, limit);
  begin(entry, text);
  return true;
}

bool TProcessor::jumpToMessageID(std::uint32_t a, std::uint32_t b) {
  const std::uint32_t code = getMessageCodeFromID(a, b);
  return code != 0xFFFFFFFFu && jumpToMessage(code >> 16, code & 0xFFFF);
}

bool TProcessor::insertText(const char* text, const char* limit) {
  if (text == nullptr || mStackCount >= kInsertDepth) return false;
  mStack[mStackCount++] = TSaved{mPosition, mLimit};
  mPosition = text;
  mLimit = limit;
  return true;
}

bool TProcessor::returnFromInsert() {
  if (mStackCount == 0) return false;
  const TSaved& saved = mStack[--mStackCount];
  mPosition = saved.mPosition;
  mLimit = saved.mLimit;
  return true;
}

bool TProcessor::insertChoice() {
  const std::uint32_t offset = mSelectWide ? be32(mSelectNext) : be16(mSelectNext);
  mSelectNext += mSelectWide ? 4 : 2;
  // A choice outside its text plays as an empty one.
  if (mSelectLimit != nullptr && offset >= static_cast<std::uint64_t>(mSelectLimit - mSelectBase)) {
    return insertText(kEmptyText, nullptr);
  }
  return insertText(mSelectBase + offset, mSelectLimit);
}

void TProcessor::beginSelect(bool wide, std::uint32_t count, const std::uint8_t* data, std::uint32_t size) {
  // No choices, offsets past the tag or a full stack: nothing to play.
  if (count == 0 || mStackCount >= kInsertDepth || count > size / (wide ? 4 : 2)) return;
  mSelectWide = wide;
  mSelectBase = reinterpret_cast<const char*>(data + size);
  mSelectNext = data;
  mSelectRemaining = count;
  mSelectLimit = mLimit;
  mSelecting = true;
  insertChoice();
  onSelectBegin(count);
}

bool TProcessor::endOfText() {
  if (mSelecting) {
    if (mSelectRemaining <= 1) {
      mSelecting = false;
      returnFromInsert();
      onSelectEnd();
      return true;
    }
    --mSelectRemaining;
    returnFromInsert();
    insertChoice();
    onSelectSeparator();
    return true;
  }
  if (returnFromInsert()) return true;
  end();
  return false;
}

bool TProcessor::step() {
  if (mPosition == nullptr) return false;
  const std::uint8_t b = byteAt(mPosition);
  if (b == kTagStart) {
    const std::uint32_t length = byteAt(mPosition + 1);
    // A tag shorter than its head or running past the text ends the text.
    if (length < 5 || (mLimit != nullptr && length > static_cast<std::uint64_t>(mLimit - mPosition))) {
      return endOfText();
    }
    const auto* p = bytes(mPosition);
    const std::uint32_t tag = std::uint32_t{p[2]} << 16 | be16(p + 3);
    mPosition += length;
    if (!onTag(tag, p + 5, length - 5)) processTag(tag, p + 5, length - 5);
    return true;
  }
  if (b == 0) return endOfText();
  std::uint32_t character = b;
  const TResourceContainer* container = mReference != nullptr ? mReference->mContainer : nullptr;
  if (container != nullptr && container->mLeadByte != nullptr && container->mLeadByte(b)) {
    const std::uint8_t second = byteAt(mPosition + 1);
    if (second != 0) {
      character = std::uint32_t{b} << 8 | second;
      ++mPosition;
    }
  }
  ++mPosition;
  onCharacter(character);
  return true;
}

void TProcessor::commonTag(std::uint32_t tag, const std::uint8_t* data, std::uint32_t size) {
  const std::uint32_t group = tag >> 16;
  const std::uint32_t code = tag & 0xFFFF;
  switch (group) {
    case 0xF5: beginSelect(true, code, data, size); break;
    case 0xF6: beginSelect(false, code, data, size); break;
    case 0xFD:
      if (mResource != nullptr) {
        const std::uint8_t* entry;
        const char* text;
        const char* limit;
        if (findMessage(mResource->getGroup(), code, &entry, &text, &limit)) insertText(text, limit);
      }
      break;
    case 0xFE:
      if (mReference != nullptr) insertText(mReference->getString(code), nullptr);
      break;
    case 0xFF:
      if (!onSystemTag(tag, data, size)) processSystemTag(tag, data, size);
      break;
    default: break;
  }
}

void TProcessor::commonSystemTag(std::uint32_t tag, const std::uint8_t* data, std::uint32_t size) {
  const std::uint32_t code = tag & 0xFFFF;
  if (size < 4) return;
  if (code == 4) {
    if (mReference != nullptr) insertText(mReference->getString(be32(data)), nullptr);
  } else if (code == 5) {
    const std::uint32_t message = be32(data);
    const std::uint8_t* entry;
    const char* text;
    const char* limit;
    if (findMessage(message >> 16, message & 0xFFFF, &entry, &text, &limit)) insertText(text, limit);
  }
}

void TSequenceProcessor::end() {
  mState = kEnded;
  onEnd();
}

void TSequenceProcessor::processTag(std::uint32_t tag, const void* data, std::uint32_t size) {
  const std::uint8_t* d = bytes(data);
  const std::uint32_t code = tag & 0xFFFF;
  switch (tag >> 16) {
    case 0xF7:
    case 0xF8: {
      const bool codes = (tag >> 16) == 0xF7;
      if (size < 2) return;
      const std::uint32_t room = (size - 2) / (codes ? 4 : 2);
      const std::uint32_t count = be16(d);
      mBranchTable = d + 2;
      mBranchCodes = codes;
      mBranchCount = count < room ? count : room;
      mState = kBranchPending;
      onBranchBegin(tag, data);
      return;
    }
    case 0xF9:
      mState = kBranchPending;
      onBranchBegin(tag, data);
      return;
    case 0xFA:
    case 0xFB: {
      const bool codes = (tag >> 16) == 0xFA;
      const std::uint32_t room = size / (codes ? 4 : 2);
      mBranchTable = d;
      mBranchCodes = codes;
      mBranchCount = code < room ? code : room;
      return;
    }
    case 0xFC:
      mState = kJumpPending;
      mJumpCode = (mResource != nullptr ? mResource->getGroup() & 0xFFFF : 0xFFFF) << 16 | code;
      return;
    default: commonTag(tag, d, size); return;
  }
}

void TSequenceProcessor::processSystemTag(std::uint32_t tag, const void* data, std::uint32_t size) {
  const std::uint32_t code = tag & 0xFFFF;
  if (code <= 3) return;
  if (code == 6) {
    if (size >= 4) {
      mState = kJumpPending;
      mJumpCode = be32(bytes(data));
    }
    return;
  }
  commonSystemTag(tag, bytes(data), size);
}

bool TSequenceProcessor::takeMessage(std::uint32_t group, std::uint32_t index, bool branch) {
  if (index >= kNoMessageFrom) return false;
  const std::uint8_t* entry;
  const char* text;
  const char* limit;
  if (!findMessage(group, index, &entry, &text, &limit)) {
    if (mControl != nullptr) mControl->mEntry = nullptr;
    return false;
  }
  if (mControl != nullptr) {
    mControl->mGroup = static_cast<std::uint16_t>(group);
    mControl->mIndex = static_cast<std::uint16_t>(index);
    mControl->mResource = mResource;
    mControl->mEntry = entry;
    mControl->mText = text;
    mControl->mTextLimit = limit;
    mControl->mRenderStart = text;
    mControl->mSavedCount = 0;
  }
  reset(text, limit);
  if (branch) {
    onBranch(entry, text);
  } else {
    onJump(entry, text);
  }
  return true;
}

const char* TSequenceProcessor::process(const char* stop) {
  std::uint32_t jumps = 0;
  for (;;) {
    if (mState == kBranchPending) {
      const std::uint32_t choice = getBranchChoice();
      if (choice < 65536) {
        if (choice < mBranchCount && mBranchTable != nullptr) {
          if (jumps >= kMaxJumpsPerProcess) return mPosition;
          ++jumps;
          mState = kRunning;
          if (mBranchCodes) {
            const std::uint32_t target = be32(mBranchTable + 4 * choice);
            takeMessage(target >> 16, target & 0xFFFF, true);
          } else {
            const std::uint32_t group = mResource != nullptr ? mResource->getGroup() : 0xFFFF;
            takeMessage(group, be16(mBranchTable + 2 * choice), true);
          }
        } else {
          mState = kRunning;
        }
      } else if (choice == kNoBranch) {
        mState = kRunning;
      } else if (choice == kChoiceUndecided) {
        return mPosition;
      }
    }
    if (mState == kJumpPending) {
      if (!canJump() || jumps >= kMaxJumpsPerProcess) return mPosition;
      ++jumps;
      mState = kRunning;
      takeMessage(mJumpCode >> 16, mJumpCode & 0xFFFF, false);
    }
    if (stop != nullptr && mPosition == stop) {
      end();
      return nullptr;
    }
    if (!canContinue()) return mPosition;
    if (!step()) return nullptr;
  }
}

void TRenderingProcessor::processTag(std::uint32_t tag, const void* data, std::uint32_t size) {
  const std::uint32_t group = tag >> 16;
  if (group >= 0xF7 && group <= 0xFC) return;
  commonTag(tag, bytes(data), size);
}

void TRenderingProcessor::processSystemTag(std::uint32_t tag, const void* data, std::uint32_t size) {
  const std::uint32_t code = tag & 0xFFFF;
  if (code <= 3 || code == 6) return;
  commonSystemTag(tag, bytes(data), size);
}

void TRenderingProcessor::processUntil(const char* position) {
  for (;;) {
    if (position != nullptr && mPosition == position) {
      end();
      return;
    }
    if (!step()) return;
  }
}

TControl::~TControl() = default;

bool TControl::setMessageCode(std::uint32_t group, std::uint32_t index) {
  TProcessor* p = mSequence != nullptr ? static_cast<TProcessor*>(mSequence) : mRendering;
  if (p == nullptr) return false;
  mGroup = static_cast<std::uint16_t>(group);
  mIndex = static_cast<std::uint16_t>(index);
  const std::uint8_t* entry;
  const char* text;
  const char* limit;
  if (!p->findMessage(group, index, &entry, &text, &limit)) {
    mEntry = nullptr;
    return false;
  }
  mResource = p->mResource;
  mEntry = entry;
  mText = text;
  mTextLimit = limit;
  mRenderStart = text;
  mPosition = text;
  mSavedCount = 0;
  if (mSequence != nullptr) {
    mSequence->mResource = mResource;
    mSequence->reset(text, limit);
    mSequence->begin(entry, text);
  }
  return true;
}

bool TControl::setMessageCodeFromID(std::uint32_t a, std::uint32_t b) {
  TProcessor* p = mSequence != nullptr ? static_cast<TProcessor*>(mSequence) : mRendering;
  if (p == nullptr) return false;
  const std::uint32_t code = p->getMessageCodeFromID(a, b);
  return code != 0xFFFFFFFFu && setMessageCode(code >> 16, code & 0xFFFF);
}

bool TControl::update() {
  if (mText == nullptr || mSequence == nullptr) return false;
  mPosition = mSequence->process(nullptr);
  if (mPosition != nullptr) return true;
  mText = nullptr;
  return false;
}

void TControl::render() {
  if (mRenderStart == nullptr || mRendering == nullptr) return;
  mRendering->mResource = mResource;
  mRendering->reset(mRenderStart, mTextLimit);
  mRendering->begin(mEntry, mRenderStart);
  for (std::uint32_t i = 0; i < mSavedCount && i < kInsertDepth; ++i) mRendering->mStack[i] = mSavedStack[i];
  mRendering->mStackCount = mSavedCount < kInsertDepth ? mSavedCount : kInsertDepth;
  mRendering->processUntil(mPosition);
}

void TControl::reset() {
  mEntry = nullptr;
  mText = nullptr;
  mPosition = nullptr;
  mRenderStart = nullptr;
  mSavedCount = 0;
  if (mSequence != nullptr) mSequence->reset(nullptr);
  if (mRendering != nullptr) mRendering->reset(nullptr);
}

}  // namespace QMessage
