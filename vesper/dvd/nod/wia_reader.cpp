// WIA and RVZ images: the disc split into raw-data regions, each cut into
// chunk-sized groups that are compressed one by one; RVZ adds stored
// groups and junk packed as generator seeds.
#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "dvd/nod/byte_order.h"
#include "dvd/nod/container.h"
#include "dvd/nod/decompress.h"
#include "dvd/nod/nod_error.h"
#include "dvd/nod/sha1.h"

namespace vesper::dvd::nod {
namespace {

// Reads WIA and RVZ images by mapping logical disc offsets to separately stored groups. The
// constructor verifies the file head and disc header by SHA-1, then loads the partition, raw-data
// and group tables. After that, locate turns an offset into a piece with a start, length and key,
// and decode fills that piece from its group. Both depend on the tables built during construction
// and on regions_ being sorted.
constexpr uint64_t kHeadSize = 0x48;
constexpr uint64_t kDiscStructSize = 0xDC;
constexpr uint64_t kSector = 0x8000;
constexpr uint64_t kDheadSize = 0x80;
// Caps both the stored and the decompressed size of a table, and so the buffers read_table
// allocates.
constexpr uint64_t kMaxTableBytes = 64ull << 20;
constexpr uint64_t kMaxPartitions = 0x1000;
// Marks the piece made up of the disc head alone. Other block pieces use their logical start as
// key, which check_size keeps far below this value.
constexpr uint64_t kDheadKey = ~0ull;
constexpr uint64_t kHeadHashed = 0x34;  // the file head's SHA-1 covers bytes 0-0x33
constexpr uint64_t kMaxDiscStruct = 0x10000;
// Single-layer discs of the console, dual-layer discs of the other one.
constexpr uint64_t kLargestDisc = 0x57058000;
constexpr uint64_t kLargestOtherDisc = 0x1FB4E0000;

// One raw-data range, with end exclusive and not rounded. Group first_group + j holds the j-th
// chunk counted from the rounded start.
struct Region {
  uint64_t start, end;  // logical, start rounded down to a sector
  uint64_t first_group, group_count;
};

// The default for compressed matters for WIA, whose table entries carry no such flag: read_groups
// leaves it true there.
struct Group {
  uint64_t file_offset = 0;
  uint32_t size = 0;  // stored bytes; 0: the group reads as zeros
  bool compressed = true;
  uint32_t packed = 0;  // RVZ: size before unpacking, 0 if not packed
};

struct Span {
  uint64_t start, end;
};

class WiaReader final : public PieceReader {
 public:
  // Has to happen here and not in the base class: by the time a base destructor runs, regions_,
  // groups_ and the other members used by locate and decode are already destroyed.
  ~WiaReader() override { stop_read_ahead(); }

  WiaReader(std::unique_ptr<ImageStream> s, bool rvz)
      : PieceReader(std::move(s)), rvz_(rvz), name_(rvz ? "RVZ" : "WIA") {
    const uint64_t file_size = stream().size();
    if (file_size < kHeadSize) fail_format(name_ + ": header is truncated");
    uint8_t head[kHeadSize];
    stream().read_exact(0, head, sizeof(head));
    // The digest fills the rest of the head: 0x34 hashed bytes plus 20 digest bytes make 0x48.
    if (!sha1_matches({head, kHeadHashed}, head + kHeadHashed)) {
      fail_checksum(fmt::format("{} image: checksum mismatch in the file head (file offset 0x0, 0x{:X} bytes)",
                                name_, kHeadHashed));
    }
    const uint32_t compatible = load_be32(head + 0x08);
    if (!rvz_ && compatible > 0x01000000) {
      fail(NOD_RESULT_UNSUPPORTED, fmt::format("WIA: version 0x{:08X} is not supported", compatible));
    }
    const uint64_t disc_size = load_be32(head + 0x0C);
    size_ = load_be64(head + 0x24);
    if (size_ == 0) fail_format(name_ + ": image is empty");

    if (disc_size > kMaxDiscStruct || kHeadSize + disc_size > file_size) {
      fail_format(fmt::format("{}: disc header of 0x{:X} bytes is truncated or too large", name_, disc_size));
    }
    std::vector<uint8_t> disc_bytes(disc_size);
    stream().read_exact(kHeadSize, disc_bytes.data(), disc_bytes.size());
    if (!sha1_matches(disc_bytes, head + 0x10)) {
      fail_checksum(fmt::format("{} image: checksum mismatch in the disc header (file offset 0x{:X}, 0x{:X} bytes)",
                                name_, kHeadSize, disc_size));
    }
    // Zero-filled so that a disc header shorter than 0xDC bytes reads its absent fields as 0,
    // while bytes beyond 0xDC are ignored. The checksum above still covers the full stored length.
    uint8_t disc[kDiscStructSize] = {};
    if (!disc_bytes.empty()) std::memcpy(disc, disc_bytes.data(), std::min(disc_size, kDiscStructSize));
    check_size(disc);
    // The order matters: parse_disc sets method_, properties_ and chunk_, which the table readers
    // need, and read_groups checks the regions that read_regions has collected.
    parse_disc(disc);
    read_partitions(disc, file_size);
    read_regions(disc, file_size);
    read_groups(disc, file_size);
  }

 protected:
  // Looks for a raw-data region first, then refuses offsets inside a partition, and treats what is
  // left as a gap. A region therefore wins where it overlaps a partition range.
  Piece locate(uint64_t offset) override {
    Piece piece;
    const Region* region = region_at(offset);
    if (region != nullptr) {
      // With a region starting at 0 and chunk_ 0x200000, offset 0x250000 gives j = 1 and a piece
      // starting at 0x200000. The last piece of a region is cut short at the region's end or the
      // image's end.
      const uint64_t j = (offset - region->start) / chunk_;
      piece.start = region->start + j * chunk_;
      piece.length = std::min(chunk_, region->end - piece.start);
      piece.length = std::min(piece.length, size_ - piece.start);
      piece.key = piece.start;
      const Group& group = groups_[region->first_group + j];
      // An empty group normally needs no decoding, but the piece at offset 0 must still go through
      // decode, which puts the disc head over its first 0x80 bytes.
      piece.kind = group.size == 0 && piece.start >= kDheadSize ? Piece::Kind::zero : Piece::Kind::block;
      return piece;
    }
    for (const Span& p : partitions_) {
      if (offset >= p.start && offset < p.end) {
        fail(NOD_RESULT_UNSUPPORTED,
             fmt::format("{}: offset 0x{:X} lies in an encrypted partition, which is not supported", name_, offset));
      }
    }
    // Not covered: zeros up to whatever comes next.
    uint64_t next = size_;
    // Only starts beyond offset are considered, here and in the region search below, so for an
    // offset below size_ the gap has a nonzero length.
    for (const Span& p : partitions_) {
      if (p.start > offset) next = std::min(next, p.start);
    }
    auto after = std::upper_bound(regions_.begin(), regions_.end(), offset,
                                  [](uint64_t o, const Region& r) { return o < r.start; });
    if (after != regions_.end()) next = std::min(next, after->start);
    // The disc head needs a block piece of its own when no region covers it; it ends early if a
    // partition or region begins before 0x80.
    if (offset < kDheadSize) {
      piece.kind = Piece::Kind::block;
      piece.key = kDheadKey;
      piece.start = 0;
      piece.length = std::min(next, kDheadSize);
      return piece;
    }
    piece.start = offset;
    piece.length = next - offset;
    return piece;
  }

  // The group index isn't carried in the piece but worked out again from piece.start, so locate
  // and decode must divide by chunk_ in the same way.
  void decode(const Piece& piece, std::span<uint8_t> out, DecodeScratch& scratch) override {
    if (piece.key != kDheadKey) {
      const Region* region = region_at(piece.start);
      if (region == nullptr) fail_format(name_ + ": group lost its region");
      const uint64_t index = region->first_group + (piece.start - region->start) / chunk_;
      decode_group(index, groups_[index], piece.start, out, scratch);
    } else {
      std::memset(out.data(), 0, out.size());
    }
    // Bytes 0-0x7F always come from the disc head.
    if (piece.start == 0) std::memcpy(out.data(), dhead_, std::min<uint64_t>(out.size(), kDheadSize));
  }

 private:
  // A logical size beyond the largest disc would make a full read run for
  // ever over zeros.
  void check_size(const uint8_t* disc) const {
    const bool other = load_be32(disc) == 2;
    const uint64_t largest = other ? kLargestOtherDisc : kLargestDisc;
    if (size_ > largest) {
      fail_format(fmt::format("{}: logical size 0x{:X} exceeds the largest disc of the {}console (0x{:X} bytes)",
                              name_, size_, other ? "other " : "", largest));
    }
  }

  void parse_disc(const uint8_t* disc) {
    const uint32_t method = load_be32(disc + 0x04);
    // Method 1 is accepted for WIA alone and method 5 for RVZ alone. Testing the raw number first
    // keeps unknown values out of method_.
    const bool known = rvz_ ? (method == 0 || (method >= 2 && method <= 5)) : method <= 4;
    if (!known) {
      fail(NOD_RESULT_UNSUPPORTED, fmt::format("{}: compression method {} is not supported", name_, method));
    }
    method_ = static_cast<Method>(method);
    chunk_ = load_be32(disc + 0x0C);
    // RVZ chunks below 2 MiB must be a power of two of at least one sector, so 0x20000 passes and
    // 0x30000 fails. From 2 MiB up, and for WIA throughout, they must be multiples of 2 MiB. An
    // accepted chunk_ is thus never 0 and can be used as a divisor.
    const bool power_of_two = chunk_ != 0 && (chunk_ & (chunk_ - 1)) == 0;
    const bool chunk_ok = chunk_ <= kMaxBlockSize &&
                          (rvz_ ? (chunk_ >= kSector && (chunk_ < (2u << 20) ? power_of_two : chunk_ % (2u << 20) == 0))
                                : (chunk_ != 0 && chunk_ % (2u << 20) == 0));
    if (!chunk_ok) fail_format(fmt::format("{}: chunk size 0x{:X} is not allowed", name_, chunk_));
    std::memcpy(dhead_, disc + 0x10, kDheadSize);
    const uint8_t props_length = disc[0xD4];
    // Seven bytes from 0xD5 end exactly at 0xDC, the end of the disc buffer, so a larger length
    // would read past it.
    if (props_length > 7) fail_format(fmt::format("{}: {} compressor property bytes (at most 7)", name_, props_length));
    properties_.assign(disc + 0xD5, disc + 0xD5 + props_length);
    if (method_ == Method::lzma && props_length < 5) fail_format(name_ + ": LZMA properties are missing");
    if (method_ == Method::lzma2 && props_length < 1) fail_format(name_ + ": LZMA2 properties are missing");
  }

  // Here stored is the size in the file and plain the size after decompression. Testing offset
  // against file_size first keeps the subtraction from wrapping.
  std::vector<uint8_t> read_table(uint64_t offset, uint64_t stored, uint64_t plain, uint64_t file_size,
                                  const char* what) {
    if (plain > kMaxTableBytes || stored > kMaxTableBytes || offset > file_size || stored > file_size - offset) {
      fail_format(fmt::format("{}: {} table at 0x{:X} (0x{:X} bytes) is out of range", name_, what, offset, stored));
    }
    std::vector<uint8_t> raw(stored);
    stream().read_exact(offset, raw.data(), raw.size());
    std::vector<uint8_t> table(plain);
    decompress(method_, properties_, raw, table, fmt::format("{}: {} table", name_, what));
    return table;
  }

  // The other console's partitions: only their ranges are kept, so reads
  // into them can be refused.
  void read_partitions(const uint8_t* disc, uint64_t file_size) {
    const uint64_t count = load_be32(disc + 0x90);
    const uint64_t entry_size = load_be32(disc + 0x94);
    const uint64_t offset = load_be64(disc + 0x98);
    if (count == 0 || entry_size == 0) return;  // empty entries describe no data
    // Both factors are at most 0x1000 here, so the product stays within 16 MiB and can't overflow.
    if (count > kMaxPartitions || entry_size > 0x1000 || offset > file_size ||
        count * entry_size > file_size - offset) {
      fail_format(fmt::format("{}: partition table ({} entries) is out of range", name_, count));
    }
    // Unlike the raw-data and group tables, this one is read without decompression and has its own
    // SHA-1 in the disc header.
    std::vector<uint8_t> table(count * entry_size);
    stream().read_exact(offset, table.data(), table.size());
    if (!sha1_matches(table, disc + 0xA0)) {
      fail_checksum(fmt::format("{} image: checksum mismatch in the partition table (file offset 0x{:X}, 0x{:X} bytes)",
                                name_, offset, table.size()));
    }
    for (uint64_t i = 0; i < count; ++i) {
      // Entries shorter than 0x30 bytes are padded with zeros, so an absent range shows 0 sectors
      // and is skipped.
      uint8_t entry[0x30] = {};
      std::memcpy(entry, table.data() + i * entry_size, std::min<uint64_t>(entry_size, sizeof(entry)));
      for (int k = 0; k < 2; ++k) {
        // Each entry holds two ranges, at 0x10 and 0x20, counted in sectors. A first sector of
        // 0x10 with 4 sectors covers 0x80000 up to 0xA0000.
        const uint64_t first = load_be32(entry + 0x10 + k * 0x10);
        const uint64_t sectors = load_be32(entry + 0x14 + k * 0x10);
        if (sectors > 0) partitions_.push_back({first * kSector, (first + sectors) * kSector});
      }
    }
  }

  void read_regions(const uint8_t* disc, uint64_t file_size) {
    const uint64_t count = load_be32(disc + 0xB4);
    const std::vector<uint8_t> table =
        read_table(load_be64(disc + 0xB8), load_be32(disc + 0xC0), count * 0x18, file_size, "raw data");
    for (uint64_t i = 0; i < count; ++i) {
      const uint8_t* e = table.data() + i * 0x18;
      const uint64_t offset = load_be64(e);
      const uint64_t length = load_be64(e + 8);
      // Only the start is rounded, and the end stays exact: offset 0x80 with length 0x4FF80
      // becomes 0 to 0x50000. Chunks are counted from the rounded start.
      const uint64_t start = offset / kSector * kSector;
      if (length == 0) continue;
      if (length > UINT64_MAX - offset) fail_format(fmt::format("{}: raw data entry {} overflows", name_, i));
      regions_.push_back({start, offset + length, load_be32(e + 0x10), load_be32(e + 0x14)});
    }
    // Sorting serves the binary searches in locate and region_at, and lets the overlap check
    // compare neighbours only. Regions that merely touch are accepted.
    std::sort(regions_.begin(), regions_.end(), [](const Region& a, const Region& b) { return a.start < b.start; });
    for (size_t i = 0; i < regions_.size(); ++i) {
      const Region& r = regions_[i];
      if (i > 0 && r.start < regions_[i - 1].end) fail_format(name_ + ": raw data entries overlap");
      if ((r.end - r.start + chunk_ - 1) / chunk_ > r.group_count) {
        fail_format(fmt::format("{}: raw data at 0x{:X} has too few groups ({})", name_, r.start, r.group_count));
      }
    }
  }

  void read_groups(const uint8_t* disc, uint64_t file_size) {
    const uint64_t count = load_be32(disc + 0xC4);
    const uint64_t entry_size = rvz_ ? 12 : 8;
    for (const Region& r : regions_) {
      // The first test guards the subtraction in the second. Using count - first_group also avoids
      // a sum that has to be compared.
      if (r.first_group > count || r.group_count > count - r.first_group) {
        fail_format(fmt::format("{}: raw data at 0x{:X} names groups past the {} in the table", name_, r.start, count));
      }
    }
    const std::vector<uint8_t> table =
        read_table(load_be64(disc + 0xC8), load_be32(disc + 0xD0), count * entry_size, file_size, "group");
    groups_.resize(count);
    for (uint64_t i = 0; i < count; ++i) {
      const uint8_t* e = table.data() + i * entry_size;
      Group& g = groups_[i];
      // Offsets are stored in units of 4 bytes: a value of 0x12 means file offset 0x48. Widening
      // before the multiplication keeps the upper bits.
      g.file_offset = static_cast<uint64_t>(load_be32(e)) * 4;
      const uint32_t size = load_be32(e + 4);
      if (rvz_) {
        // RVZ keeps the compressed flag in the top bit: 0x80012345 is 0x12345 compressed bytes,
        // while 0x00020000 is 0x20000 bytes stored as is.
        g.size = size & 0x7FFFFFFF;
        g.compressed = (size & 0x80000000) != 0;
        g.packed = load_be32(e + 8);
      } else {
        g.size = size;
      }
    }
  }

  // The region just before the first one that starts after offset is the only candidate, because
  // regions_ is sorted and disjoint. Returns null in a gap or before the first region.
  const Region* region_at(uint64_t offset) const {
    auto it = std::upper_bound(regions_.begin(), regions_.end(), offset,
                               [](uint64_t o, const Region& r) { return o < r.start; });
    if (it == regions_.begin()) return nullptr;
    --it;
    return offset < it->end ? &*it : nullptr;
  }

  // Takes one of four routes: zeros for an empty group, a direct read, plain decompression, or
  // decompression followed by unpacking. The buffers come from the caller's scratch, not from
  // members.
  void decode_group(uint64_t index, const Group& group, uint64_t start, std::span<uint8_t> out,
                    DecodeScratch& scratch) {
    if (group.size == 0) {
      std::memset(out.data(), 0, out.size());
      return;
    }
    const std::string context =
        fmt::format("{} image: group {} (file offset 0x{:X})", name_, index, group.file_offset);
    // Compression never grows a group much; anything larger is damage.
    const uint64_t limit = 2 * chunk_ + 0x10000;
    if (group.size > limit || group.packed > limit) fail_format(context + ": stored size is out of range");
    if (group.file_offset > stream().size() || group.size > stream().size() - group.file_offset) {
      fail_format(context + ": data lies past the end of the file");
    }
    const Method method = group.compressed ? method_ : Method::none;
    // A group that is uncompressed but packed must not take this shortcut, since its bytes still
    // have to pass through unpack_rvz.
    if (method == Method::none && group.packed == 0) {
      // Stored as is: straight from the file into place.
      if (group.size < out.size()) {
        fail_format(fmt::format("{}: stored data holds {} of {} bytes", context, group.size, out.size()));
      }
      stream().read_exact(group.file_offset, out.data(), out.size());
      return;
    }
    scratch.stored.resize(group.size);
    stream().read_exact(group.file_offset, scratch.stored.data(), scratch.stored.size());
    if (group.packed == 0) {
      scratch.decoder.decompress(method, properties_, scratch.stored, out, context);
      return;
    }
    // Two stages: the first yields group.packed bytes, the second expands them into out. Because
    // unpack_rvz works by disc position, it gets start, the logical offset of out.
    scratch.packed.resize(group.packed);
    scratch.decoder.decompress(method, properties_, scratch.stored, scratch.packed, context);
    unpack_rvz(scratch.packed, start, out, context);
  }

  bool rvz_;
  std::string name_;
  Method method_ = Method::none;
  std::vector<uint8_t> properties_;
  uint64_t chunk_ = 0;
  uint8_t dhead_[kDheadSize] = {};
  std::vector<Region> regions_;  // sorted by start, disjoint
  std::vector<Group> groups_;
  // Kept in table order and unsorted, which is why locate scans it from end to end.
  std::vector<Span> partitions_;
};

}  // namespace

std::unique_ptr<ContainerReader> make_wia_reader(std::unique_ptr<ImageStream> stream, bool rvz) {
  return std::make_unique<WiaReader>(std::move(stream), rvz);
}

}  // namespace vesper::dvd::nod
