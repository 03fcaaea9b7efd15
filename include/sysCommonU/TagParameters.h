// File: sysCommonU/TagParameters.h
//
// Keyed settings blocks read from text files: a `TagParameters` block holds
// a list of `TagParm` entries, each with a whole-word key and a typed
// value. Reading assigns every value whose key appears, in any order, until
// a token that begins with "end" ("end", "endgame" ...). A stream that ends
// first stops with the stream's "Reached EOF\n". Entries are members of the
// structure that owns the block. Game thread only.
#pragma once

#include <cstdint>

#include "sysCommonU/CNode.h"
#include "sysCommonU/Vector3.h"

class Stream;
class TagParm;

class TagParameters : public CNode {
 public:
  explicit TagParameters(const char* name) : CNode(name) {}
  ~TagParameters() override;

  // Reads key / value pairs until an "end..." token. Every entry whose key
  // equals the token reads a value in turn (duplicates each take one);
  // a token no key matches is dropped. Also stops when the stream fails or
  // a binary stream runs out.
  void read(Stream& stream);

  TagParm* mHead = nullptr;
};

class TagParm {
 public:
  // Links the entry at the head of the block's list (so the list runs from
  // the last constructed entry to the first). The key is not copied.
  TagParm(TagParameters* parameters, const char* key);
  virtual ~TagParm();
  virtual void write(Stream& stream) = 0;
  virtual void read(Stream& stream) = 0;

  const char* mKey;
  TagParm* mNext = nullptr;
};

template <typename T>
class PrimTagParm : public TagParm {
 public:
  PrimTagParm(TagParameters* parameters, const char* key, const T& value)
      : TagParm(parameters, key), mData(value) {}
  PrimTagParm(TagParameters* parameters, const char* key) : TagParm(parameters, key), mData() {}
  void write(Stream& stream) override;
  void read(Stream& stream) override;

  T& operator()() { return mData; }

  T mData;
};

// The unsigned 64-bit entry holds up to eight characters of a token (a
// shorter token leaves zero bytes after its end).
extern template class PrimTagParm<int>;
extern template class PrimTagParm<std::uint16_t>;
extern template class PrimTagParm<std::uint64_t>;
extern template class PrimTagParm<float>;
extern template class PrimTagParm<Vector3f>;

// A string on the current kit heap, null until read; a new read frees the
// earlier value, and so does the destructor.
class StringTagParm : public TagParm {
 public:
  StringTagParm(TagParameters* parameters, const char* key) : TagParm(parameters, key) {}
  ~StringTagParm() override;
  void write(Stream& stream) override;
  void read(Stream& stream) override;

  char* mData = nullptr;
};
