/*
 * Encodes function value (FVB) and studio (STB) files in memory, high byte first. The fvb
 * functions build blocks of paragraphs whose data is already encoded, and write_fvb frames them;
 * an StbSequence gathers command words that stb_object or stb_control copy into a block for
 * write_stb. A finished FVB file can itself be the body of an STB block. Block sizes are known
 * only once a block is written, so both writers put a zero first and fill it in afterwards.
 * Padding counts from the start of the output, which works because the headers, 16 and 32 bytes,
 * and each padded part end on a multiple of four.
 */
#include "studio_writers.h"

#include <algorithm>
#include <cstring>

namespace test_support {
namespace {

// Keeps the low 16 bits and drops the rest, so callers check or split larger values first.
void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, v >> 16);
  put16(out, v & 0xFFFF);
}
// Aligns to the start of `out`, not of the current item. Data built in a vector of its own keeps
// its alignment only when it is later inserted at a multiple of four.
void pad4(std::vector<std::uint8_t>& out) {
  while (out.size() % 4 != 0) out.push_back(0);
}

// A paragraph as both studio files hold it: a 16-bit size and type, or
// (asked for, or when either does not fit) 0x8000 with the size's high
// bits, its low bits and a 32-bit type; then the data, padded to four
// bytes.
void putParagraph(std::vector<std::uint8_t>& out, std::uint32_t type, const std::vector<std::uint8_t>& data,
                  bool longForm) {
  const auto size = static_cast<std::uint32_t>(data.size());
  // The short size stops at 0x7FFF because the top bit marks the long form. A size of 0x12345
  // gives 0x8001, 0x2345 and then the type in 32 bits. The size never counts the padding: 5 bytes
  // of type 18 are written as 00 05 00 12, the data and three zeros.
  if (longForm || size > 0x7FFF || type > 0xFFFF) {
    put16(out, 0x8000 | size >> 16);
    put16(out, size & 0xFFFF);
    put32(out, type);
  } else {
    put16(out, size);
    put16(out, type);
  }
  out.insert(out.end(), data.begin(), data.end());
  pad4(out);
}

}  // namespace

std::uint32_t fvb_float_bits(float value) {
  std::uint32_t bits;
  // Copying the bytes reads the float's pattern without a conversion: 1.0 gives 0x3F800000.
  std::memcpy(&bits, &value, 4);
  return bits;
}

FvbParagraph fvb_words(std::uint32_t type, const std::vector<std::uint32_t>& words) {
  FvbParagraph p;
  p.type = type;
  for (std::uint32_t w : words) put32(p.data, w);
  return p;
}

FvbParagraph fvb_floats(std::uint32_t type, const std::vector<float>& values) {
  FvbParagraph p;
  p.type = type;
  for (float v : values) put32(p.data, fvb_float_bits(v));
  return p;
}

// Appends the optional range paragraphs, types 18 to 22, behind the block's data paragraph. A
// negative field means that its paragraph is left out, while 0 is a value and is written.
void fvb_add_range(FvbBlock& block, const FvbRange& range) {
  if (range.hasRange) block.paragraphs.push_back(fvb_floats(18, {range.begin, range.end}));
  if (range.progress >= 0) block.paragraphs.push_back(fvb_words(19, {static_cast<std::uint32_t>(range.progress)}));
  if (range.adjust >= 0) block.paragraphs.push_back(fvb_words(20, {static_cast<std::uint32_t>(range.adjust)}));
  // Both halves share one word, so one being set is enough to write it and the other counts as 0:
  // before 2 with after -1 gives 0x00020000.
  if (range.before >= 0 || range.after >= 0) {
    const std::uint32_t before = range.before < 0 ? 0 : static_cast<std::uint32_t>(range.before);
    const std::uint32_t after = range.after < 0 ? 0 : static_cast<std::uint32_t>(range.after);
    block.paragraphs.push_back(fvb_words(21, {before << 16 | after}));
  }
  if (range.interpolation >= 0) {
    block.paragraphs.push_back(fvb_words(22, {static_cast<std::uint32_t>(range.interpolation)}));
  }
}

FvbBlock fvb_constant(const std::string& id, float value) {
  FvbBlock b{2, id, {fvb_floats(1, {value})}};
  return b;
}

FvbBlock fvb_transition(const std::string& id, float before, float after, const FvbRange& range) {
  FvbBlock b{3, id, {fvb_floats(1, {before, after})}};
  fvb_add_range(b, range);
  return b;
}

FvbBlock fvb_list(const std::string& id, float step, const std::vector<float>& samples, const FvbRange& range) {
  FvbParagraph data = fvb_floats(1, {step});
  // The count is an integer between floats, hence put32 on the data instead of one fvb_floats
  // call. A step and three samples take 4 + 4 + 12 = 20 bytes.
  put32(data.data, static_cast<std::uint32_t>(samples.size()));
  for (float v : samples) put32(data.data, fvb_float_bits(v));
  FvbBlock b{4, id, {data}};
  fvb_add_range(b, range);
  return b;
}

FvbBlock fvb_list_parameter(const std::string& id, const std::vector<float>& pairs, const FvbRange& range) {
  // Counts pairs, not floats: six values give 3. The length must be even, as a value left over
  // would be written but not counted.
  FvbParagraph data = fvb_words(1, {static_cast<std::uint32_t>(pairs.size() / 2)});
  for (float v : pairs) put32(data.data, fvb_float_bits(v));
  FvbBlock b{5, id, {data}};
  fvb_add_range(b, range);
  return b;
}

FvbBlock fvb_hermite(const std::string& id, std::uint32_t stride, const std::vector<float>& keys,
                     const FvbRange& range) {
  // The stride sits in the top four bits and the number of keys below it: stride 3 with 12 floats
  // gives 0x30000004. The stride must be 1 to 15 and divide the number of floats.
  FvbParagraph data = fvb_words(1, {stride << 28 | static_cast<std::uint32_t>(keys.size() / stride)});
  for (float v : keys) put32(data.data, fvb_float_bits(v));
  FvbBlock b{6, id, {data}};
  fvb_add_range(b, range);
  return b;
}

FvbBlock fvb_composite(const std::string& id, std::uint32_t operation, std::uint32_t raw, float value,
                       const std::vector<std::uint32_t>& byIndex, const std::vector<std::string>& byIdentifier) {
  // Operations 1 and 2 take `raw` as an integer and ignore `value`; the others take the bits of
  // `value` and ignore `raw`.
  const std::uint32_t parameter = operation == 1 || operation == 2 ? raw : fvb_float_bits(value);
  FvbBlock b{1, id, {}};
  if (!byIdentifier.empty()) {
    FvbParagraph refs = fvb_words(16, {static_cast<std::uint32_t>(byIdentifier.size())});
    for (const std::string& name : byIdentifier) {
      // The length is that of the bare name, without its padding: "ab" is written as 2, the two
      // letters and two zeros.
      put32(refs.data, static_cast<std::uint32_t>(name.size()));
      refs.data.insert(refs.data.end(), name.begin(), name.end());
      pad4(refs.data);
    }
    b.paragraphs.push_back(refs);
  }
  if (!byIndex.empty()) {
    std::vector<std::uint32_t> words{static_cast<std::uint32_t>(byIndex.size())};
    words.insert(words.end(), byIndex.begin(), byIndex.end());
    b.paragraphs.push_back(fvb_words(17, words));
  }
  // The references come before this data paragraph; either kind is left out when its list is
  // empty.
  b.paragraphs.push_back(fvb_words(1, {operation, 0, parameter}));
  return b;
}

std::vector<std::uint8_t> write_fvb(const std::vector<FvbBlock>& blocks, std::uint16_t version) {
  std::vector<std::uint8_t> out{'F', 'V', 'B', 0, 0xFE, 0xFF};
  put16(out, version);
  put32(out, 0);
  put32(out, static_cast<std::uint32_t>(blocks.size()));
  for (const FvbBlock& block : blocks) {
    const std::size_t start = out.size();
    put32(out, 0);
    put16(out, block.kind);
    // Unlike in an STB object, the identifier has no terminating zero and its length does not
    // count one.
    put16(out, static_cast<std::uint32_t>(block.identifier.size()));
    out.insert(out.end(), block.identifier.begin(), block.identifier.end());
    pad4(out);
    for (const FvbParagraph& p : block.paragraphs) putParagraph(out, p.type, p.data, p.longForm);
    put32(out, 0);  // the end paragraph
    // The size covers its own word, the padding and the end paragraph: a constant named "a" takes
    // 4 + 4 + 4 + 8 + 4 = 24 bytes. An override from 0 up replaces just the number written, so a
    // test can get a block whose size disagrees with its bytes.
    const std::uint32_t size = block.sizeOverride >= 0 ? static_cast<std::uint32_t>(block.sizeOverride)
                                                        : static_cast<std::uint32_t>(out.size() - start);
    out[start] = static_cast<std::uint8_t>(size >> 24);
    out[start + 1] = static_cast<std::uint8_t>(size >> 16);
    out[start + 2] = static_cast<std::uint8_t>(size >> 8);
    out[start + 3] = static_cast<std::uint8_t>(size);
  }
  return out;
}

StbParagraph stb_command(std::uint32_t command, std::uint32_t dataType, const std::vector<std::uint8_t>& data) {
  // The data type fills the low five bits and must stay below 32, or it would run into the
  // command: 58 with 25 gives 1881. A command from 2048 on no longer fits 16 bits and makes
  // putParagraph take the long form.
  return StbParagraph{command << 5 | dataType, data};
}

StbParagraph stb_command_float(std::uint32_t command, std::uint32_t dataType, float value) {
  return stb_command_word(command, dataType, fvb_float_bits(value));
}

StbParagraph stb_command_word(std::uint32_t command, std::uint32_t dataType, std::uint32_t value) {
  StbParagraph p{command << 5 | dataType, {}};
  put32(p.data, value);
  return p;
}

StbParagraph stb_command_name(std::uint32_t command, std::uint32_t dataType, const std::string& name) {
  StbParagraph p{command << 5 | dataType, std::vector<std::uint8_t>(name.begin(), name.end())};
  // Data type 24 carries a terminating zero that counts in the paragraph's size; the other types
  // hold the bare characters.
  if (dataType == 24) p.data.push_back(0);
  return p;
}

// Appends one word and returns the sequence itself, so calls chain and their order is the order of
// the commands.
StbSequence& StbSequence::word(std::uint32_t raw) {
  put32(bytes, raw);
  return *this;
}
StbSequence& StbSequence::end() { return word(0); }
StbSequence& StbSequence::flags(std::uint32_t operation, std::uint32_t operand) {
  // The top byte is the command, then 8 bits of operation and 16 of operand: flags(2, 5) gives
  // 0x01020005.
  return word(1u << 24 | (operation & 0xFF) << 16 | (operand & 0xFFFF));
}
StbSequence& StbSequence::wait(std::uint32_t frames) { return word(2u << 24 | (frames & 0xFFFFFF)); }
StbSequence& StbSequence::jump(std::int32_t offset) {
  // A negative offset stays as 24-bit two's complement, the mask keeping its sign bits out of the
  // command byte: -8 gives 0x03FFFFF8. The count in suspend is packed the same way.
  return word(3u << 24 | (static_cast<std::uint32_t>(offset) & 0xFFFFFF));
}
StbSequence& StbSequence::suspend(std::int32_t count) {
  return word(4u << 24 | (static_cast<std::uint32_t>(count) & 0xFFFFFF));
}
StbSequence& StbSequence::paragraphs(const std::vector<StbParagraph>& list) {
  // Built apart because its length goes into the word before it. One command with a 4-byte value
  // makes 8 bytes and so the word 0x80000008; the length must stay below 2^24 to leave the top
  // byte intact.
  std::vector<std::uint8_t> content;
  for (const StbParagraph& p : list) putParagraph(content, p.type, p.data, p.longForm);
  word(0x80u << 24 | static_cast<std::uint32_t>(content.size()));
  bytes.insert(bytes.end(), content.begin(), content.end());
  return *this;
}

std::uint32_t stb_type(const char (&name)[5]) {
  // Each letter goes through an unsigned byte first, since a negative char would otherwise spread
  // its sign over the letters before it. "QFVB" gives 0x51465642.
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(name[0])) << 24 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(name[1])) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(name[2])) << 8 | static_cast<std::uint8_t>(name[3]);
}

StbBlock stb_object(const char (&type)[5], const std::string& id, const StbSequence& sequence, std::uint16_t flags) {
  StbBlock b;
  b.type = stb_type(type);
  b.flags = flags;
  b.identifier = id;
  // A copy of the bytes: commands added to the sequence afterwards do not reach the block.
  b.sequence = sequence.bytes;
  return b;
}

StbBlock stb_control(const StbSequence& sequence) {
  StbBlock b;
  // The type is all ones instead of four letters. The identifier stays empty, yet write_stb still
  // gives it a length of 1 and its zero.
  b.type = 0xFFFFFFFF;
  b.sequence = sequence.bytes;
  return b;
}

StbBlock stb_function_values(const std::vector<std::uint8_t>& fvb) {
  StbBlock b;
  b.type = stb_type("QFVB");
  // A body that is not empty is what makes write_stb leave out flags, identifier and sequence.
  b.body = fvb;
  return b;
}

std::vector<std::uint8_t> write_stb(const std::vector<StbBlock>& blocks, std::uint16_t version,
                                    std::uint16_t studioVersion, const char* tag) {
  std::vector<std::uint8_t> out{'S', 'T', 'B', 0, 0xFE, 0xFF};
  put16(out, version);
  put32(out, 0);
  put32(out, static_cast<std::uint32_t>(blocks.size()));
  char tagBytes[8] = {};
  // Takes at most 8 bytes of the tag; a shorter one is filled up with zeros, and one of 8 has no
  // terminator.
  std::memcpy(tagBytes, tag, std::min<std::size_t>(std::strlen(tag), 8));
  out.insert(out.end(), tagBytes, tagBytes + 8);
  out.insert(out.end(), 6, 0);
  put16(out, studioVersion);
  for (const StbBlock& block : blocks) {
    const std::size_t start = out.size();
    put32(out, 0);
    put32(out, block.type);
    if (!block.body.empty()) {
      out.insert(out.end(), block.body.begin(), block.body.end());
      pad4(out);
    } else {
      put16(out, block.flags);
      // The length counts the zero after the identifier: "+special" gives 9, and three bytes of
      // padding then align the sequence.
      put16(out, static_cast<std::uint32_t>(block.identifier.size() + 1));
      out.insert(out.end(), block.identifier.begin(), block.identifier.end());
      out.push_back(0);
      pad4(out);
      out.insert(out.end(), block.sequence.begin(), block.sequence.end());
    }
    // Counted from the block's own size word: a control block with four command words takes 16 +
    // 16 = 32 bytes.
    const std::uint32_t size = block.sizeOverride >= 0 ? static_cast<std::uint32_t>(block.sizeOverride)
                                                        : static_cast<std::uint32_t>(out.size() - start);
    out[start] = static_cast<std::uint8_t>(size >> 24);
    out[start + 1] = static_cast<std::uint8_t>(size >> 16);
    out[start + 2] = static_cast<std::uint8_t>(size >> 8);
    out[start + 3] = static_cast<std::uint8_t>(size);
  }
  return out;
}

}  // namespace test_support
