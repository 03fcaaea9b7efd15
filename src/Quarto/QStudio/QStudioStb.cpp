// The studio's sequence layer: sequence objects, the control and the
// sequence-file parser.
#include "Quarto/QStudio/QStudioStb.h"
#include "support/QSUBytes.h"

#include <cstring>

namespace QStudio::stb {
namespace {

// Reads sequence files and plays them frame by frame. The parser checks the header, walks the
// blocks and turns each into a new object, a new sequence for an existing object, or the control's
// own sequence. The control keeps its objects in a linked list; its advance runs its own object
// first, then the list, and then gathers their states. Each object steps through elements that set
// flags, wait, jump, suspend or carry paragraphs, and reports to its hooks. Objects point into the
// file's bytes, so that memory must stay in place while they play.
constexpr std::uint32_t kHeaderSize = 32;

std::uint32_t be16(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0] << 8 | p[1]); }
using qsu::be32;
// Extends bit 23 as the sign: 0xFFFFFC becomes -4, while 0x7FFFFF stays positive.
std::int32_t signed24(std::uint32_t v) {
  return (v & 0x800000) != 0 ? static_cast<std::int32_t>(v | 0xFF000000u) : static_cast<std::int32_t>(v);
}

// For operation 2 the operand names the bits to keep: flags 6 with operand 3 leave 2. An unknown
// operation changes nothing.
void changeFlags(std::uint16_t* flags, std::uint32_t operation, std::uint32_t operand) {
  switch (operation) {
    case 1: *flags = static_cast<std::uint16_t>(*flags | operand); break;
    case 2: *flags = static_cast<std::uint16_t>(*flags & operand); break;
    case 3: *flags = static_cast<std::uint16_t>(*flags ^ operand); break;
    default: break;
  }
}

}  // namespace

// Fields are big-endian at fixed offsets: type at 4, flags at 8, identifier length at 10. The last
// two need a block of at least 12 bytes, which parseObjectBlock() checks before it reads them.
std::uint32_t TBlock::type() const { return be32(mData + 4); }
std::uint16_t TBlock::flags() const { return static_cast<std::uint16_t>(be16(mData + 8)); }
std::uint16_t TBlock::identifierLength() const { return static_cast<std::uint16_t>(be16(mData + 10)); }

TObject::TObject(const TBlock& block)
    : mIdentifier(block.identifier()),
      mIdentifierLength(block.identifierLength()),
      mType(block.type()),
      mFlags(block.flags()) {
  setSequence(block);
}

TObject::TObject(std::uint32_t type) : mType(type) {}

TObject::~TObject() = default;

// Rewinds the object for a fresh run, but leaves its flags and suspend count alone. Without room
// for one 4-byte element the sequence counts as empty.
void TObject::setSequence(const std::uint8_t* first, const std::uint8_t* end) {
  mSequenceBegin = first;
  mSequenceEnd = end;
  mCurrent = nullptr;
  mNextElement = first != nullptr && end != nullptr && end - first >= 4 ? first : nullptr;
  mBegun = false;
  mWait = 0;
  mState = kNew;
}

void TObject::setSequence(const TBlock& block) {
  const std::uint32_t start = block.sequenceStart();
  if (start >= block.mSize) {
    setSequence(nullptr, nullptr);
    return;
  }
  setSequence(block.mData + start, block.mData + block.mSize);
}

// The offset counts from the head of the element being processed, not from the one after it, so 0
// jumps to itself and -8 from position 20 lands on 12. The target must leave room for a 4-byte
// head; otherwise the null result ends the sequence.
const std::uint8_t* TObject::jumpTarget(std::int64_t offset) const {
  const std::int64_t at = (mCurrent - mSequenceBegin) + offset;
  if (at < 0 || at > (mSequenceEnd - mSequenceBegin) - 4) return nullptr;
  return mSequenceBegin + at;
}

// An element head is one big-endian word, with the kind in the top byte and a parameter in the low
// 24 bits. If bit 0x80 of the kind is set, the parameter is the length of the content that
// follows. So 0x02000010 is a wait of 16 frames.
void TObject::process() {
  const std::uint8_t* e = mCurrent;
  const std::uint32_t word = be32(e);
  const std::uint32_t kind = word >> 24;
  const std::uint32_t parameter = word & 0xFFFFFF;
  const std::uint8_t* follower = e + 4;
  const std::uint8_t* content = follower;
  if ((kind & 0x80) != 0) {
    // Content that leaves the sequence ends it.
    if (parameter > static_cast<std::uint64_t>(mSequenceEnd - follower)) {
      mNextElement = nullptr;
      return;
    }
    follower += parameter;
  }
  // Set before the switch so that a jump, here or in a paragraph, can replace it. Kind 0 ends the
  // sequence, as does a rest too short for another head.
  mNextElement = kind == 0 || mSequenceEnd - follower < 4 ? nullptr : follower;
  switch (kind) {
    case 1: changeFlags(&mFlags, parameter >> 16 & 0xFF, parameter & 0xFFFF); break;
    case 2: mWait = parameter; break;
    case 3: mNextElement = jumpTarget(signed24(parameter)); break;
    // Suspends are counted, so several can overlap; a parameter of 0xFFFFFF takes one off.
    case 4: mSuspend += signed24(parameter); break;
    case 0x80: processParagraphs(content, parameter); break;
    default: break;
  }
}

void TObject::processParagraphs(const std::uint8_t* data, std::uint32_t size) {
  const std::uint8_t* at = data;
  const std::uint8_t* end = data + size;
  bool hasWait = false;
  std::uint32_t wait = 0;
  bool hasJump = false;
  const std::uint8_t* jump = nullptr;
  while (end - at >= 4) {
    std::uint32_t length;
    std::uint32_t type;
    const std::uint8_t* body;
    // A clear top bit means a 4-byte head with 16-bit length and type. A set one means an 8-byte
    // head with a 31-bit length and a 32-bit type: 80 01 00 00 gives a length of 65536.
    if ((at[0] & 0x80) == 0) {
      length = be16(at);
      type = be16(at + 2);
      body = at + 4;
    } else {
      if (end - at < 8) break;
      length = (be16(at) & 0x7FFF) << 16 | be16(at + 2);
      type = be32(at + 4);
      body = at + 8;
    }
    if (length > static_cast<std::uint64_t>(end - body)) break;
    // Bodies are padded to four bytes, so a length of 5 takes up 8. The last paragraph may lack
    // its padding, in which case the walk stops at the end.
    const std::uint64_t padded = (std::uint64_t{length} + 3) & ~std::uint64_t{3};
    at = padded > static_cast<std::uint64_t>(end - body) ? end : body + padded;
    // Types from 256 up belong to the derived object's hook; lower ones are handled here or
    // ignored.
    if (type >= 256) {
      onParagraph(type, body, length);
      continue;
    }
    switch (type) {
      case 1:
        if (length >= 4) changeFlags(&mFlags, body[1], be16(body + 2));
        break;
      case 2:
        if (length >= 4) {
          hasWait = true;
          wait = be32(body);
        }
        break;
      case 3:
        if (length >= 4) {
          hasJump = true;
          jump = jumpTarget(static_cast<std::int32_t>(be32(body)));
        }
        break;
      case 0x80: onData(nullptr, 0, body, length); break;
      case 0x81:
        if (length >= 4) {
          const std::uint32_t idLength = be16(body + 2);
          // The data starts after the 4-byte prefix and the padded identifier. An identifier of 5
          // bytes gives 4 + 8 = 12, so a length of 20 leaves 8 bytes of data.
          const std::uint32_t skip = 4 + ((idLength + 3) & ~3u);
          if (skip <= length) onData(body + 4, idLength, body + skip, length - skip);
        }
        break;
      default: break;
    }
  }
  // Waits and jumps take effect after the whole content is read, so later paragraphs still run and
  // the last of each kind wins. A jump outside the sequence stores null and ends it.
  if (hasWait) mWait = wait;
  if (hasJump) mNextElement = jump;
}

// Returns true while the sequence is unfinished, which includes disabled and suspended objects,
// and false once it has ended. One call may run through several elements and waits until the
// frames are used up.
bool TObject::advance(std::uint32_t frames) {
  std::uint32_t remaining = frames;
  bool waited = false;
  std::uint32_t elements = 0;
  bool check = true;
  for (;;) {
    if (check) {
      if ((mFlags & kFlagDisabled) != 0) {
        if (mState == kRunning || mState == kSuspended) {
          mState = kDisabled;
          // mBegun stays set, so clearing the flag later leads to the onBegin() below and the
          // sequence goes on from where it stood.
          if (mBegun) onEnd();
        }
        return true;
      }
      if (mState == kDisabled) {
        onBegin();
        mState = kRunning;
      }
      if ((mControl != nullptr && mControl->getSceneSuspend() > 0) || mSuspend > 0) {
        if (mBegun) {
          mState = kSuspended;
          // The hook still hears of the frames, but mWait is not reduced, so the sequence stands
          // still while suspended.
          onWait(remaining);
        }
        return true;
      }
    }
    // During a wait this already points at the element after the waiting one. If there is none,
    // the sequence ends here.
    mCurrent = mNextElement;
    if (mCurrent == nullptr) break;
    if (!mBegun) {
      mBegun = true;
      onBegin();
    }
    mState = kRunning;
    // A nonzero mWait is left from an earlier call and has to run out before the current element
    // is processed.
    if (mWait == 0) {
      // A run of elements that never waits (a jump to itself) stops for
      // this frame instead of hanging.
      if (++elements > kMaxElementsPerAdvance) return true;
      process();
      if (mWait == 0) {
        check = true;
        continue;
      }
    }
    // With 5 frames and a wait of 2, the wait finishes and 3 frames go to the next elements. With
    // 3 frames and a wait of 10, 7 remain for later calls.
    if (remaining < mWait) {
      mWait -= remaining;
      onWait(remaining);
      return true;
    }
    const std::uint32_t wait = mWait;
    mWait = 0;
    onWait(wait);
    remaining -= wait;
    waited = true;
    check = false;
  }
  if (mBegun) {
    // If no wait was completed in this call, the hook still gets one onWait() before onEnd().
    if (!waited) onWait(0);
    mBegun = false;
    mState = kEnded;
    onEnd();
  }
  return false;
}

TFactory::~TFactory() = default;
TObject* TFactory::create(const TBlock&) { return nullptr; }
void TFactory::destroy(TObject* object) { delete object; }

// The control object is not in the list, but needs this link to see the scene suspend.
TControl::TControl() { mControlObject.mControl = this; }

TControl::~TControl() = default;

// The object must not be in a list already, because its links are overwritten.
void TControl::appendObject(TObject* object) {
  if (object == nullptr) return;
  object->mControl = this;
  object->mNext = nullptr;
  object->mPrev = mTail;
  if (mTail != nullptr) {
    mTail->mNext = object;
  } else {
    mHead = object;
  }
  mTail = object;
  ++mCount;
}

void TControl::removeObject(TObject* object) {
  if (object == nullptr || object->mControl != this) return;
  if (object->mPrev != nullptr) {
    object->mPrev->mNext = object->mNext;
  } else {
    mHead = object->mNext;
  }
  if (object->mNext != nullptr) {
    object->mNext->mPrev = object->mPrev;
  } else {
    mTail = object->mPrev;
  }
  object->mNext = nullptr;
  object->mPrev = nullptr;
  object->mControl = nullptr;
  --mCount;
}

TObject* TControl::findObject(const char* identifier, std::uint32_t length) const {
  for (TObject* o = mHead; o != nullptr; o = o->mNext) {
    // A length of 0 finds the first object without an identifier. Among duplicates, the one
    // appended first wins.
    if (o->mIdentifierLength == length && (length == 0 || std::memcmp(o->mIdentifier, identifier, length) == 0)) {
      return o;
    }
  }
  return nullptr;
}

void TControl::updateStatus() {
  if (mHead == nullptr) {
    mStatus = 15;
    return;
  }
  std::uint32_t all = 15;
  std::uint32_t any = 0;
  for (TObject* o = mHead; o != nullptr; o = o->mNext) {
    all &= o->mState;
    any |= o->mState;
  }
  // The low half holds the state bits shared by every object, the high half those set in at least
  // one. States 4 and 6 give 0x60004.
  mStatus = (all & 15) | (any & 15) << 16;
}

bool TControl::advance(std::uint32_t frames) {
  // Copied before the control object runs, so a suspend it raises in this call shows up here from
  // the next advance.
  mSceneSuspend = mControlObject.mSuspend;
  bool running = mControlObject.advance(frames);
  // The call stands left of the || so that each object advances even when running is already true.
  // The next link is read afterwards, so a hook must not remove its own object: removal clears
  // that link and would cut the loop short.
  for (TObject* o = mHead; o != nullptr; o = o->mNext) running = o->advance(frames) || running;
  updateStatus();
  return running;
}

void TControl::destroyObjects() {
  TObject* o = mHead;
  mHead = mTail = nullptr;
  mCount = 0;
  while (o != nullptr) {
    // Read before the object is destroyed, since its links go with it.
    TObject* next = o->mNext;
    if (mFactory != nullptr) {
      mFactory->destroy(o);
    } else {
      delete o;
    }
    o = next;
  }
  updateStatus();
}

TParse::~TParse() = default;

bool TParse::parse(const std::uint8_t* data, std::uint32_t size, std::uint32_t flags) {
  if (data == nullptr) return false;
  // The file bounds are set just for the length of this call; parseHeader() and parseBlock()
  // measure against them.
  mFile = data;
  mFileSize = size;
  QGadget::binary::TParseCursor cursor{data};
  const bool ok = TParse_header_block::parse(&cursor, flags);
  mFile = nullptr;
  mFileSize = 0;
  return ok;
}

bool TParse::parseHeader(QGadget::binary::TParseCursor* cursor, std::uint32_t* blockCount, std::uint32_t flags) {
  *blockCount = 0;
  const std::uint8_t* p = cursor->mData;
  if (mFile == nullptr || p != mFile || mFileSize < kHeaderSize) return false;
  const std::uint32_t count = be32(p + 12);
  // Every block holds at least its size and type.
  const std::uint32_t room = (mFileSize - kHeaderSize) / 8;
  *blockCount = count < room ? count : room;
  cursor->mData = p + kHeaderSize;
  if (count > room) return false;
  if (std::memcmp(p, "STB\0", 4) != 0 || p[4] != 0xFE || p[5] != 0xFF) return false;
  const std::uint32_t version = be16(p + 6);
  if (version < 1 || version > 3) return false;
  return parseHeaderNext(p, flags);
}

bool TParse::parseHeaderNext(const std::uint8_t*, std::uint32_t) { return true; }

bool TParse::parseBlock(QGadget::binary::TParseCursor* cursor, void*, std::uint32_t flags) {
  const std::uint8_t* p = cursor->mData;
  const std::uint8_t* end = mFile + mFileSize;
  if (p == nullptr || p < mFile || end - p < 8) {
    // Moving the cursor to the end makes later calls in the same walk fail too, instead of reading
    // the same bytes again.
    cursor->mData = end;
    return false;
  }
  const std::uint32_t size = be32(p);
  const TBlock block{p, size};
  // A block smaller than its size and type, or leaving the file, ends the
  // walk (a size of 0 would never move on).
  if (size < 8 || size > static_cast<std::uint64_t>(end - p)) {
    cursor->mData = end;
    return false;
  }
  cursor->mData = p + size;
  return parseBlockNext(block, flags);
}

bool TParse::parseBlockNext(const TBlock& block, std::uint32_t flags) { return parseObjectBlock(block, flags); }

bool TParse::parseObjectBlock(const TBlock& block, std::uint32_t flags) {
  // An object block holds its flags, identifier length and identifier.
  if (block.mSize < 12 || 12u + block.identifierLength() > block.mSize) return false;
  if (block.type() == kControlBlockType) {
    // The control's block replaces the sequence of the built-in object, so the factory is not
    // asked.
    mControl->getControlObject().setSequence(block);
    return true;
  }
  if ((flags & kFindExisting) != 0) {
    TObject* existing = mControl->findObject(block.identifier(), block.identifierLength());
    if (existing != nullptr) {
      // Only the sequence is replaced; the object keeps its flags, suspend count and place in the
      // list.
      existing->setSequence(block);
      return true;
    }
  }
  if ((flags & kNeverCreate) != 0) return true;
  TFactory* factory = mControl->getFactory();
  if (factory == nullptr) return false;
  TObject* object = factory->create(block);
  // The factory may decline a block by returning null; the flag decides whether that counts as a
  // failure.
  if (object == nullptr) return (flags & kIgnoreUncreated) != 0;
  mControl->appendObject(object);
  return true;
}

}  // namespace QStudio::stb
