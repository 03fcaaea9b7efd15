// File: sysCommonU/Parameters.h
//
// Keyed tunable values read from the game's parameter files: a
// `Parameters` block is a named list of typed entries, each keyed by a
// four-character code and labelled with a comment. Entries are members of
// the structure that owns the block, so the block never allocates or frees
// them. Keys, not positions, identify entries: a file may hold entries in
// any order, lack some (they keep their constructed values) and hold
// unknown ones (they are skipped). Game thread only.
//
// Text form (one line per entry, all lines ending "\r\n"):
//   # CellMgr
//   {
//   \t{p000} 1 0 \t# <comment>
//   \t{_eof} 
//   }
// Binary form: per entry the key's 32-bit value least significant byte
// first, the size as a stream int and the value; then the key "_eof".
#pragma once

#include <cstdint>

class Stream;

// A four-character key: the text (four characters and a zero) and the
// 32-bit value with the first character in its most significant byte,
// kept in step.
struct FourCharId {
  FourCharId() { setID('n', 'o', 'n', 'e'); }
  explicit FourCharId(std::uint32_t id) { setID(id); }

  void setID(std::uint32_t id);
  void setID(char a, char b, char c, char d);
  // Up to four characters of the text; a shorter text leaves zeros.
  void setText(const char* text);
  // Text mode: the next token's first four bytes (so a key shorter than
  // four characters takes its zero and the token buffer's next byte);
  // binary mode: four bytes into the value, least significant first.
  void read(Stream& stream);
  // Text mode "{%s} "; binary mode the value least significant byte first.
  void write(Stream& stream) const;

  bool match(std::uint32_t id) const { return mId == id; }
  bool notMatch(std::uint32_t id) const { return mId != id; }
  // Bytes of id equal to the wildcard match anything; the others must
  // equal this key's byte in the same place.
  bool matchWildcard(std::uint32_t id, char wildcard) const;
  // Copies the four characters and a zero.
  void toString(char* out) const;

  char mStr[8] = {};
  std::uint32_t mId = 0;
};

// The key of four character literals, first most significant.
constexpr std::uint32_t makeFourCharId(const char (&text)[5]) {
  return (std::uint32_t{static_cast<std::uint8_t>(text[0])} << 24) |
         (std::uint32_t{static_cast<std::uint8_t>(text[1])} << 16) |
         (std::uint32_t{static_cast<std::uint8_t>(text[2])} << 8) |
         std::uint32_t{static_cast<std::uint8_t>(text[3])};
}

class BaseParm;

class Parameters {
 public:
  Parameters(BaseParm* head, const char* name) : mHead(head), mName(name) {}
  explicit Parameters(const char* name) : mName(name) {}

  // Reads entries until the key "_eof". A known entry reads by its own
  // kind whatever size the file gives; an unknown one is skipped by the
  // size (-1: through a zero byte in binary mode; text mode: the rest of
  // the line). Stops too when the stream fails (after its panic).
  void read(Stream& stream);
  void write(Stream& stream);
  // The first entry in list order with the key, or null.
  BaseParm* findParm(std::uint32_t id);

  BaseParm* mHead = nullptr;
  const char* mName;
};

class BaseParm {
 public:
  // Appends the entry at the tail of the block's list.
  BaseParm(Parameters* parameters, std::uint32_t id, const char* comment);
  virtual ~BaseParm();
  // Bytes of the binary value, -1 for a zero-terminated string.
  virtual int size() = 0;
  virtual void write(Stream& stream) = 0;
  virtual void read(Stream& stream) = 0;

  FourCharId mId;
  BaseParm* mNext = nullptr;
  const char* mComment;
};

// A number with its bounds; the bounds are not applied on read or write.
template <typename T>
class Parm : public BaseParm {
 public:
  Parm(Parameters* parameters, std::uint32_t id, const char* comment, T value, T min, T max)
      : BaseParm(parameters, id, comment), mValue(value), mMin(min), mMax(max) {}
  int size() override;
  void write(Stream& stream) override;
  void read(Stream& stream) override;

  T operator()() const { return mValue; }

  T mValue;
  T mMin;
  T mMax;
};

extern template class Parm<int>;
extern template class Parm<float>;
extern template class Parm<std::uint8_t>;
extern template class Parm<bool>;

// A string in a buffer of a fixed capacity (and its zero) on the current
// kit heap; a longer text is refused with "T2Assert".
class ParmString : public BaseParm {
 public:
  ParmString(Parameters* parameters, const char* initial, int capacity, std::uint32_t id,
             const char* comment);
  ~ParmString() override;
  int size() override { return -1; }
  void write(Stream& stream) override;
  void read(Stream& stream) override;

  char* mValue;
  int mCapacity;
};

// A choice by number among named choices.
class ParmEnum : public BaseParm {
 public:
  ParmEnum(Parameters* parameters, const char** names, std::uint32_t id, int value, int count,
           const char* comment)
      : BaseParm(parameters, id, comment), mValue(value), mCount(count), mNames(names) {}
  int size() override { return 4; }
  void write(Stream& stream) override;
  void read(Stream& stream) override;

  int mValue;
  int mCount;
  const char** mNames;
};
