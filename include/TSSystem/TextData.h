// File: TSSystem/TextData.h
//
// The text files the sound layer reads from disc: a base that loads a file
// whole and frees it with the object, and the sequence and stream lists
// that give every music file and stream its start volume. The lists are
// read as tokens separated by white space until "endoffile"; every scan is
// bounded by the loaded size, so a file without its end mark, or whose
// last token is cut, ends at its data's end. Game thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "TSSystem/TSCommon.h"

class RamStream;

namespace TSSystem {

class TextDataBase : public QKRDisposer {
 public:
  TextDataBase() = default;
  // Frees the loaded file.
  ~TextDataBase() override;
  // Parses the file from the text stream; false when it is malformed.
  virtual bool read(RamStream& stream) = 0;

  // Loads the whole file into the current heap, from its head for
  // direction 1 and from its tail for 2. False (no data kept) when the
  // file is not on the disc.
  bool load(const char* path, int direction);
  // `load`, then `read` over a text stream of the data; false without
  // `read` when nothing was loaded.
  bool loadAndRead(const char* path, int direction);

  const char* getData() const { return mData; }
  std::uint32_t getSize() const { return mSize; }

 protected:
  char* mData = nullptr;
  std::uint32_t mSize = 0;
};

// "/user/Dresmer/BgmList.txt": file name, volume.
class SeqDataList : public TextDataBase, public SingletonBase<SeqDataList> {
 public:
  SeqDataList() { registerInstance(this); }
  ~SeqDataList() override { unregisterInstance(this); }
  bool read(RamStream&) override { return false; }
  // The volume of the first record with this file name; a missing one
  // stops with "seq list\nnot find\n(%s)\n".
  std::uint8_t getVolume(const char* fileName) const;
};

// "/user/Dresmer/StreamList.txt": name, stream number, volume.
class StreamDataList : public TextDataBase, public SingletonBase<StreamDataList> {
 public:
  StreamDataList() { registerInstance(this); }
  ~StreamDataList() override { unregisterInstance(this); }
  bool read(RamStream&) override { return false; }
  // The volume of the first record whose number is the id's low 12 bits;
  // a missing one stops with "stream list\nnot find\n(id=%d)\n".
  std::uint8_t getVolume(std::uint32_t streamId) const;
};

// The next whole token of a bounded text stream into `out` (cut to
// `capacity` - 1 characters); false at the data's end.
bool readListToken(RamStream& stream, char* out, int capacity);
// The next token as a decimal integer; false at the data's end.
bool readListInt(RamStream& stream, std::int32_t* out);

}  // namespace TSSystem
