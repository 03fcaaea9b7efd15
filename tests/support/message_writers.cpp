/*
 * Builds message and colour files in memory as a 32-byte header followed by tagged blocks, each
 * padded to a multiple of 32 bytes. The message writer fills the entry table and the text pool
 * side by side, since each entry holds its text's offset in the pool. Its header is made last,
 * when the number of blocks is known.
 */
#include "message_writers.h"

namespace test_support {
namespace {

void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, v >> 16);
  put16(out, v & 0xFFFF);
}

// A type shorter than four characters is filled with spaces and a longer one is cut. The size
// written counts the 8-byte head and the padding: 5 bytes of data grow to 24 and give a size of
// 32.
void block(std::vector<std::uint8_t>& out, const std::string& type, const std::vector<std::uint8_t>& data) {
  for (std::size_t i = 0; i < 4; ++i) out.push_back(i < type.size() ? static_cast<std::uint8_t>(type[i]) : ' ');
  std::vector<std::uint8_t> body = data;
  while ((body.size() + 8) % 32 != 0) body.push_back(0);
  put32(out, static_cast<std::uint32_t>(body.size() + 8));
  out.insert(out.end(), body.begin(), body.end());
}

std::vector<std::uint8_t> header(const std::string& magic, const std::string& kind, std::uint32_t blocks,
                                 std::uint8_t encoding) {
  std::vector<std::uint8_t> out;
  for (char c : magic + kind) out.push_back(static_cast<std::uint8_t>(c));
  put32(out, 0);
  put32(out, blocks);
  out.push_back(encoding);
  out.resize(32, 0);
  return out;
}

}  // namespace

std::vector<std::uint8_t> write_mesg(const MesgSpec& spec) {
  std::vector<std::uint8_t> inf;
  put16(inf, static_cast<std::uint32_t>(spec.entries.size()));
  put16(inf, spec.entrySize);
  put16(inf, spec.group);
  put16(inf, 0);
  std::vector<std::uint8_t> dat{0};  // offset 0 is the empty text
  for (const MesgEntry& e : spec.entries) {
    const std::size_t start = inf.size();
    // Taken before the text is appended, so it points at the text's first byte: "Hi" and then "A"
    // get offsets 1 and 4. Equal texts are stored once per entry.
    put32(inf, static_cast<std::uint32_t>(dat.size()));
    inf.insert(inf.end(), e.attributes.begin(), e.attributes.end());
    // Pads short attributes and cuts long ones, keeping entries at a fixed stride; an entry size
    // below 4 would cut into the offset itself.
    inf.resize(start + spec.entrySize, 0);
    dat.insert(dat.end(), e.text.begin(), e.text.end());
    dat.push_back(0);
  }
  std::vector<std::uint8_t> body;
  std::uint32_t blocks = 0;
  if (!spec.datBeforeInf) {
    block(body, "INF1", inf);
    block(body, "DAT1", dat);
  } else {
    block(body, "DAT1", dat);
    block(body, "INF1", inf);
  }
  blocks += 2;
  if (!spec.strings.empty()) {
    block(body, "STR1", std::vector<std::uint8_t>(spec.strings.begin(), spec.strings.end()));
    ++blocks;
  }
  if (spec.mid1) {
    std::vector<std::uint8_t> mid;
    // Counts the ids given, not the entries, so the two can differ in a test.
    put16(mid, static_cast<std::uint32_t>(spec.ids.size()));
    mid.push_back(0);
    mid.push_back(spec.format);
    put32(mid, 0);
    for (std::uint32_t id : spec.ids) put32(mid, id);
    block(body, "MID1", mid);
    ++blocks;
  }
  for (const auto& [type, data] : spec.extraBlocks) {
    block(body, type, data);
    ++blocks;
  }
  std::vector<std::uint8_t> out = header("MESG", "bmg1", blocks, spec.encoding);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::vector<std::uint8_t> write_mgcl(const std::vector<std::array<std::uint8_t, 4>>& colours) {
  std::vector<std::uint8_t> clt;
  put32(clt, 0);
  for (const auto& c : colours) clt.insert(clt.end(), c.begin(), c.end());
  std::vector<std::uint8_t> out = header("MGCL", "bmc1", 1, 0);
  block(out, "CLT1", clt);
  return out;
}

}  // namespace test_support
