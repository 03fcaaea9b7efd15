// Parameter blocks: the entry list, the block's stream forms and the
// entry kinds.
#include "sysCommonU/Parameters.h"

#include <cstring>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/Stream.h"

namespace {
// Stores settings as a keyed list that can be written to and read from a stream. Entries link
// themselves into their block on construction, and the block writes each as key, size, value and
// comment, closed by an end key. Reading goes by key, not position, so entries may come in another
// order, be absent or be unknown.
constexpr std::uint32_t kEndKey = makeFourCharId("_eof");
}  // namespace

// Appends at the tail, so entries are written in construction order. A null block leaves the entry
// unlinked.
BaseParm::BaseParm(Parameters* parameters, std::uint32_t id, const char* comment)
    : mId(id), mComment(comment) {
  if (parameters == nullptr) return;
  if (parameters->mHead == nullptr) {
    parameters->mHead = this;
    return;
  }
  BaseParm* last = parameters->mHead;
  while (last->mNext != nullptr) last = last->mNext;
  last->mNext = this;
}

BaseParm::~BaseParm() = default;

// With duplicate ids the earliest entry wins, so a later one can't be reached by read().
BaseParm* Parameters::findParm(std::uint32_t id) {
  for (BaseParm* parm = mHead; parm != nullptr; parm = parm->mNext) {
    if (parm->mId.match(id)) return parm;
  }
  return nullptr;
}

void Parameters::write(Stream& stream) {
  stream.beginTextGroup(mName);
  for (BaseParm* parm = mHead; parm != nullptr; parm = parm->mNext) {
    stream.writeIndent(stream.mTabCount);
    parm->mId.write(stream);
    stream.writeInt(parm->size());
    parm->write(stream);
    stream.printf("\t# %s\r\n", parm->mComment);
  }
  stream.writeIndent(stream.mTabCount);
  FourCharId(kEndKey).write(stream);
  stream.printf("\r\n");
  stream.endTextGroup();
}

// Ends at the end key or on a stream failure. Entries the stream doesn't mention keep their
// current values.
void Parameters::read(Stream& stream) {
  while (!stream.hasFailed()) {
    FourCharId id;
    id.read(stream);
    if (id.match(kEndKey) || stream.hasFailed()) return;
    const int size = stream.readInt();
    // A known entry reads its value by its own type and ignores the stored size, which serves only
    // to step over unknown keys. A size of -1 marks text, whose length has to be found by reading.
    if (BaseParm* parm = findParm(id.mId)) {
      parm->read(stream);
    } else if (size == -1) {
      stream.skipReadingText();
    } else {
      stream.skipReading(static_cast<std::uint32_t>(size));
    }
  }
}

namespace {

int valueSize(int) { return 4; }
int valueSize(float) { return 4; }
int valueSize(std::uint8_t) { return 1; }
int valueSize(bool) { return 1; }

void writeValue(Stream& stream, int value) { stream.writeInt(value); }
void writeValue(Stream& stream, float value) { stream.writeFloat(value); }
void writeValue(Stream& stream, std::uint8_t value) { stream.writeByte(value); }
void writeValue(Stream& stream, bool value) { stream.writeByte(value ? 1 : 0); }

void readValue(Stream& stream, int& value) { value = stream.readInt(); }
void readValue(Stream& stream, float& value) { value = stream.readFloat(); }
void readValue(Stream& stream, std::uint8_t& value) { value = stream.readByte(); }
// Any non-zero byte is true.
void readValue(Stream& stream, bool& value) { value = stream.readByte() != 0; }

}  // namespace

template <typename T>
int Parm<T>::size() {
  return valueSize(mValue);
}

template <typename T>
void Parm<T>::write(Stream& stream) {
  writeValue(stream, mValue);
}

template <typename T>
void Parm<T>::read(Stream& stream) {
  readValue(stream, mValue);
}

// The template bodies live here, so a type used elsewhere needs its own line, as well as the
// valueSize(), writeValue() and readValue() overloads.
template class Parm<int>;
template class Parm<float>;
template class Parm<std::uint8_t>;
template class Parm<bool>;

// Here capacity excludes the terminator, hence the extra byte. Longer text is cut: capacity 4
// turns "abcdef" into "abcd".
ParmString::ParmString(Parameters* parameters, const char* initial, int capacity, std::uint32_t id,
                       const char* comment)
    : BaseParm(parameters, id, comment), mCapacity(capacity) {
  mValue = static_cast<char*>(QKRHeap::alloc(static_cast<std::uint32_t>(capacity + 1), 4, nullptr));
  if (mValue == nullptr) return;
  const std::size_t length = std::strlen(initial);
  const std::size_t fit =
      length < static_cast<std::size_t>(capacity) ? length : static_cast<std::size_t>(capacity);
  std::memcpy(mValue, initial, fit);
  mValue[fit] = '\0';
}

ParmString::~ParmString() { QKRHeap::freeFromAnyHeap(mValue); }

void ParmString::write(Stream& stream) { stream.writeString(mValue); }

void ParmString::read(Stream& stream) {
  if (mValue == nullptr) {
    // No buffer (the heap was full at construction): the value is dropped.
    char unused[Stream::kTokenCapacity];
    // The text still has to be consumed, or Parameters::read() would take it for the next key.
    stream.readString(unused, Stream::kTokenCapacity - 1);
    return;
  }
  stream.readString(mValue, mCapacity);
}

void ParmEnum::write(Stream& stream) { stream.writeInt(mValue); }

void ParmEnum::read(Stream& stream) { mValue = stream.readInt(); }
