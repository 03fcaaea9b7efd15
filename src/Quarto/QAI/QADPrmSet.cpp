// Parameters and parameter sets: big-endian values with padding, texts of
// fixed length or zero-terminated, sets with skipped bytes and child sets.
#include "Quarto/QAI/QADPrmSet.h"

#include <bit>
#include <cstring>

QADHioNode::QADHioNode(const char*) {}
QADHioNode::~QADHioNode() = default;
void QADHioNode::update() {}

namespace QADUtility {
namespace {

std::uint32_t textLength(const char* text, std::uint32_t capacity) {
  std::uint32_t n = 0;
  while (n < capacity && text[n] != 0) ++n;
  return n;
}

void writeZeros(QSUOutputStream& out, std::uint32_t count) {
  static const std::uint8_t kZeros[64] = {};
  // Written in blocks of at most 64: a count of 150 goes out as 64, 64 and 22.
  while (count > 0) {
    const std::uint32_t n = count < sizeof kZeros ? count : sizeof kZeros;
    out.write(kZeros, static_cast<std::int32_t>(n));
    count -= n;
  }
}

}  // namespace

// Joining the owner here makes the order of construction the order of the values in the stream. A
// null owner leaves the parameter on its own.
PrmBase::PrmBase(PrmSetBase* owner, std::uint8_t padding) : mLink(this), mPadding(padding) {
  if (owner != nullptr) owner->addParam(this);
}

PrmBase::~PrmBase() = default;

void PrmBase::write(QSUOutputStream& out) const {
  writeValue(out);
  writeZeros(out, mPadding);
}

// Steps over as many bytes as write() pads with, whatever they hold, so the next parameter starts
// in the right place.
void PrmBase::read(QSUInputStream& in) {
  readValue(in);
  if (mPadding != 0) in.skipBytes(mPadding);
}

template <typename T>
void Prm<T>::writeValue(QSUOutputStream& out) const {
  std::uint8_t bytes[sizeof(T)];
  std::uint8_t host[sizeof(T)];
  std::memcpy(host, &mValue, sizeof(T));
  // Stored big-endian: the host's least significant byte last.
  for (std::size_t i = 0; i < sizeof(T); ++i) bytes[i] = host[sizeof(T) - 1 - i];
  out.write(bytes, static_cast<std::int32_t>(sizeof(T)));
}

template <typename T>
void Prm<T>::readValue(QSUInputStream& in) {
  std::uint8_t bytes[sizeof(T)];
  // A short read leaves the old value whole instead of mixing in a few new bytes.
  if (in.read(bytes, static_cast<std::int32_t>(sizeof(T))) != static_cast<std::int32_t>(sizeof(T))) {
    return;
  }
  std::uint8_t host[sizeof(T)];
  for (std::size_t i = 0; i < sizeof(T); ++i) host[i] = bytes[sizeof(T) - 1 - i];
  std::memcpy(&mValue, host, sizeof(T));
}

// Both value loops reverse the bytes without a test, which is right only on a little-endian host;
// any other must fail to compile.
static_assert(std::endian::native == std::endian::little, "values are swapped from big-endian");

// The template bodies are defined in this file, so a type missing from this list would not link.
template class Prm<std::uint8_t>;
template class Prm<std::int8_t>;
template class Prm<std::uint16_t>;
template class Prm<std::int16_t>;
template class Prm<std::uint32_t>;
template class Prm<std::int32_t>;
template class Prm<float>;

StrPrm::StrPrm(PrmSetBase* owner, char* buffer, std::int32_t length, std::uint32_t capacity,
               std::uint8_t padding)
    : PrmBase(owner, padding), mBuffer(buffer), mLength(length),
      mCapacity(buffer != nullptr ? capacity : 0) {
  // A null buffer has had its capacity set to 0, and the capacity tests in the other methods then
  // keep them off it.
  if (mCapacity != 0) mBuffer[0] = 0;
}

// A positive mLength gives a field of that size: with 8, "abc" is 3 bytes and 5 zeros, and a text
// of 8 or more fills it with no terminator. Otherwise the text is followed by a single zero.
void StrPrm::writeValue(QSUOutputStream& out) const {
  const std::uint32_t text = textLength(mBuffer, mCapacity);
  if (mLength > 0) {
    const std::uint32_t fixed = static_cast<std::uint32_t>(mLength);
    const std::uint32_t n = text < fixed ? text : fixed;
    out.write(mBuffer, static_cast<std::int32_t>(n));
    writeZeros(out, fixed - n);
    return;
  }
  out.write(mBuffer, static_cast<std::int32_t>(text));
  writeZeros(out, 1);
}

void StrPrm::readValue(QSUInputStream& in) {
  if (mLength > 0) {
    const std::uint32_t fixed = static_cast<std::uint32_t>(mLength);
    // All of a fixed text fits when the buffer holds it, with its
    // terminator where there is room for one.
    const std::uint32_t kept = fixed < mCapacity ? fixed : mCapacity;
    std::uint32_t got = 0;
    if (kept != 0) {
      const std::int32_t n = in.read(mBuffer, static_cast<std::int32_t>(kept));
      got = n > 0 ? static_cast<std::uint32_t>(n) : 0;
    }
    // A text that fills the buffer exactly gets no terminator; textLength() stops at the capacity
    // for that case.
    if (got < mCapacity) mBuffer[got] = 0;
    // With mLength 16 and a capacity of 8, 8 bytes are kept, 8 skipped and the stream marked
    // kShort. After a short read nothing more is skipped.
    if (got == kept && kept < fixed) {
      in.skipBytes(static_cast<std::int32_t>(fixed - kept));
      in.setState(QSUIosBase::kShort);
    }
    return;
  }
  // Zero-terminated: as much as fits, the rest up to the terminator skipped.
  std::uint32_t stored = 0;
  bool cut = false;
  for (;;) {
    char c;
    if (in.read(&c, 1) != 1) break;
    if (c == 0) break;
    // One byte is held back for the terminator: a capacity of 4 keeps "abc" of "abcdef". The rest
    // is still read, so the stream ends up behind the terminator, ready for the next parameter.
    if (stored + 1 < mCapacity) {
      mBuffer[stored++] = c;
    } else {
      cut = true;
    }
  }
  if (mCapacity != 0) mBuffer[stored] = 0;
  if (cut) in.setState(QSUIosBase::kShort);
}

NodeTree::~NodeTree() = default;
void NodeTree::onLinked() {}
void NodeTree::onUnlinked() {}
void NodeTree::onChildLinked(NodeTree*) {}
void NodeTree::onChildUnlinked(NodeTree*) {}

PrmSetBase::PrmSetBase(void* argument) : PrmSetTree(this), mSetArgument(argument) {}

PrmSetBase::~PrmSetBase() {
  while (QSUPtrLink* link = mParams.getFirst()) mParams.remove(link);
  // The children leave first, then this set leaves its parent.
  while (QSUTree* child = mTree.getFirstChild()) {
    mTree.removeChild(child);
    static_cast<PrmSetBase*>(child->getObject())->onUnlinked();
  }
  if (QSUTree* parent = mTree.getParent()) {
    parent->removeChild(&mTree);
    static_cast<PrmSetBase*>(parent->getObject())->onChildUnlinked(this);
  }
}

void PrmSetBase::onCreate() {}
void PrmSetBase::onRead() {}
void PrmSetBase::onChanged() {}
PrmSetBase* PrmSetBase::getChildSet(std::uint32_t) { return nullptr; }
void PrmSetBase::onDestroy() {}

// Parameters are read in list order, with nothing in the stream to name them, so the order must
// match the one used by write(). Child sets are not read here.
void PrmSetBase::read(QSUInputStream& in) {
  if (mSkipBefore != 0) in.skipBytes(mSkipBefore);
  for (QSUPtrLink* link = mParams.getFirst(); link != nullptr; link = link->getNext()) {
    static_cast<PrmBase*>(link->getObject())->read(in);
  }
  if (mSkipAfter != 0) in.skipBytes(mSkipAfter);
}

void PrmSetBase::write(QSUOutputStream& out) const {
  writeZeros(out, mSkipBefore);
  for (QSUPtrLink* link = mParams.getFirst(); link != nullptr; link = link->getNext()) {
    static_cast<const PrmBase*>(link->getObject())->write(out);
  }
  writeZeros(out, mSkipAfter);
}

bool PrmSetBase::addParam(PrmBase* param) {
  return param != nullptr && mParams.append(&param->mLink);
}

bool PrmSetBase::appendChild(PrmSetBase* child) {
  if (child == nullptr || !mTree.appendChild(&child->mTree)) return false;
  // The hooks run only once the link is made, the child's first, so both sets can already find
  // each other through the tree.
  child->onLinked();
  onChildLinked(child);
  return true;
}

PrmSetBase* PrmSetBase::getParentSet() const {
  const QSUTree* parent = mTree.getParent();
  return parent != nullptr ? static_cast<PrmSetBase*>(parent->getObject()) : nullptr;
}

PrmSetBase* PrmSetBase::getNthChild(std::uint32_t index) const {
  const QSUTree* child = mTree.getNthChild(index);
  return child != nullptr ? static_cast<PrmSetBase*>(child->getObject()) : nullptr;
}

}  // namespace QADUtility
