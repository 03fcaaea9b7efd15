// File: tests/support/studio_writers.h
//
// Writers of the cut-scene studio's big-endian disc formats for tests and
// fuzz seeds: function-value resources ("FVB"). They write the disc form,
// so tests go through the kit's converter and readers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

struct FvbParagraph {
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;  // disc order
  bool longForm = false;           // the 8-byte header form
};

struct FvbBlock {
  std::uint16_t kind = 2;
  std::string identifier;
  std::vector<FvbParagraph> paragraphs;
  // When set, written as the block size instead of the real one.
  std::int64_t sizeOverride = -1;
};

// Paragraph data from big-endian 32-bit words or floats.
FvbParagraph fvb_words(std::uint32_t type, const std::vector<std::uint32_t>& words);
FvbParagraph fvb_floats(std::uint32_t type, const std::vector<float>& values);
std::uint32_t fvb_float_bits(float value);

// A ranged kind's optional paragraphs (types 18 to 22); a negative field is
// not written.
struct FvbRange {
  bool hasRange = true;
  float begin = 0;
  float end = 0;
  int progress = -1;
  int adjust = -1;
  int before = -1;  // outside modes: both written when either is set
  int after = -1;
  int interpolation = -1;
};
void fvb_add_range(FvbBlock& block, const FvbRange& range);

FvbBlock fvb_constant(const std::string& id, float value);
FvbBlock fvb_transition(const std::string& id, float before, float after, const FvbRange& range);
FvbBlock fvb_list(const std::string& id, float step, const std::vector<float>& samples, const FvbRange& range);
// pairs: time, value, time, value, ...
FvbBlock fvb_list_parameter(const std::string& id, const std::vector<float>& pairs, const FvbRange& range);
// keys: `stride` numbers each (3 or 4).
FvbBlock fvb_hermite(const std::string& id, std::uint32_t stride, const std::vector<float>& keys,
                     const FvbRange& range);
// operation 1 and 2 take `raw` (index or mode), 3 to 7 `value`.
FvbBlock fvb_composite(const std::string& id, std::uint32_t operation, std::uint32_t raw, float value,
                       const std::vector<std::uint32_t>& byIndex, const std::vector<std::string>& byIdentifier = {});

std::vector<std::uint8_t> write_fvb(const std::vector<FvbBlock>& blocks, std::uint16_t version = 2);

// A paragraph of a sequence: type and data in disc order.
struct StbParagraph {
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
  bool longForm = false;
};
// A command paragraph: type = command << 5 | data type.
StbParagraph stb_command(std::uint32_t command, std::uint32_t dataType, const std::vector<std::uint8_t>& data = {});
StbParagraph stb_command_float(std::uint32_t command, std::uint32_t dataType, float value);
StbParagraph stb_command_word(std::uint32_t command, std::uint32_t dataType, std::uint32_t value);
StbParagraph stb_command_name(std::uint32_t command, std::uint32_t dataType, const std::string& name);

// Builds a sequence element by element; offsets are byte positions in the
// sequence, for jumps.
class StbSequence {
 public:
  StbSequence& end();
  StbSequence& flags(std::uint32_t operation, std::uint32_t operand);
  StbSequence& wait(std::uint32_t frames);
  StbSequence& jump(std::int32_t offset);
  StbSequence& suspend(std::int32_t count);
  StbSequence& paragraphs(const std::vector<StbParagraph>& list);
  StbSequence& word(std::uint32_t raw);
  std::uint32_t here() const { return static_cast<std::uint32_t>(bytes.size()); }
  std::vector<std::uint8_t> bytes;
};

struct StbBlock {
  std::uint32_t type = 0;  // four characters packed big-endian, or 0xFFFFFFFF
  std::uint16_t flags = 0;
  std::string identifier;  // written with its NUL, counted in the length
  std::vector<std::uint8_t> sequence;
  std::vector<std::uint8_t> body;  // when set, written after the 8-byte head instead (QFVB)
  std::int64_t sizeOverride = -1;
};
std::uint32_t stb_type(const char (&name)[5]);
StbBlock stb_object(const char (&type)[5], const std::string& id, const StbSequence& sequence, std::uint16_t flags = 0);
StbBlock stb_control(const StbSequence& sequence);
StbBlock stb_function_values(const std::vector<std::uint8_t>& fvb);

std::vector<std::uint8_t> write_stb(const std::vector<StbBlock>& blocks, std::uint16_t version = 3,
                                    std::uint16_t studioVersion = 4, const char* tag = "qstudio");

}  // namespace test_support
