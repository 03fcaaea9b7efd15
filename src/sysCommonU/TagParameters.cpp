// Tagged settings blocks: the entry list, the reader and the entry kinds.
#include "sysCommonU/TagParameters.h"

#include <cstring>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/Stream.h"

TagParameters::~TagParameters() = default;

// Reads key and value pairs until a closing key. An unknown key is passed over without its value,
// so that value is then taken as the next key.
void TagParameters::read(Stream& stream) {
  char token[Stream::kTokenCapacity];
  for (;;) {
    // The end of the stream is a normal finish only in binary mode. A text block must have its
    // closing key; without one the tokeniser runs out and fails the stream.
    if (stream.hasFailed() || (!stream.isText() && stream.isEOF())) return;
    stream.readString(token, Stream::kTokenCapacity - 1);
    if (stream.hasFailed()) return;
    // Only the first three characters are compared, so no entry's key may begin with "end".
    if (std::strncmp(token, "end", 3) == 0) return;
    // The walk goes on after a match, so entries sharing a key each read a value of their own, one
    // after another.
    for (TagParm* parm = mHead; parm != nullptr; parm = parm->mNext) {
      if (std::strcmp(parm->mKey, token) == 0) parm->read(stream);
    }
  }
}

TagParm::TagParm(TagParameters* parameters, const char* key) : mKey(key) {
  if (parameters == nullptr) return;
  // Entries are linked at the head, so the list runs in reverse order of construction. With null
  // parameters the entry stays unlinked and the block reader never reaches it.
  mNext = parameters->mHead;
  parameters->mHead = this;
}

TagParm::~TagParm() = default;

namespace {

void writeTagValue(Stream& stream, int value) { stream.writeInt(value); }
void writeTagValue(Stream& stream, std::uint16_t value) {
  // Text output is signed, so 65535 is written as -1; readShort casts it back.
  stream.writeShort(static_cast<std::int16_t>(value));
}
// The eight bytes as one string token, ending at a zero byte.
void writeTagValue(Stream& stream, std::uint64_t value) {
  char text[9];
  std::memcpy(text, &value, 8);
  text[8] = '\0';
  stream.writeString(text);
}
void writeTagValue(Stream& stream, float value) { stream.writeFloat(value); }
void writeTagValue(Stream& stream, const Vector3f& value) { value.write(stream); }

void readTagValue(Stream& stream, int& value) { value = stream.readInt(); }
void readTagValue(Stream& stream, std::uint16_t& value) { value = stream.readShort(); }
// The token's first eight bytes; a shorter token leaves zeros after it.
void readTagValue(Stream& stream, std::uint64_t& value) {
  char token[Stream::kTokenCapacity];
  stream.readString(token, Stream::kTokenCapacity - 1);
  const std::size_t length = std::strlen(token);
  value = 0;
  std::memcpy(&value, token, length < 8 ? length : 8);
}
void readTagValue(Stream& stream, float& value) { value = stream.readFloat(); }
void readTagValue(Stream& stream, Vector3f& value) { stream.readVector3(value); }

}  // namespace

template <typename T>
void PrimTagParm<T>::write(Stream& stream) {
  writeTagValue(stream, mData);
}

template <typename T>
void PrimTagParm<T>::read(Stream& stream) {
  readTagValue(stream, mData);
}

// The member bodies live in this source file, so each value type has to be instantiated here. A
// new type also needs its own writeTagValue and readTagValue.
template class PrimTagParm<int>;
template class PrimTagParm<std::uint16_t>;
template class PrimTagParm<std::uint64_t>;
template class PrimTagParm<float>;
template class PrimTagParm<Vector3f>;

StringTagParm::~StringTagParm() { QKRHeap::freeFromAnyHeap(mData); }

void StringTagParm::write(Stream& stream) { stream.writeString(mData != nullptr ? mData : ""); }

void StringTagParm::read(Stream& stream) {
  // The entry owns its string, so the old one is released before the pointer is replaced. A null
  // destination makes readString allocate the new one.
  QKRHeap::freeFromAnyHeap(mData);
  mData = stream.readString(nullptr, 0);
}
