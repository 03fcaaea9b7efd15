// GCZ images: fixed-size blocks, each stored or zlib-compressed, found
// through a pointer table and checked with Adler-32.
#include <zlib.h>

#include <algorithm>

#include <fmt/format.h>

#include "dvd/nod/byte_order.h"
#include "dvd/nod/container.h"
#include "dvd/nod/decompress.h"
#include "dvd/nod/nod_error.h"

namespace vesper::dvd::nod {
namespace {

// Serves a GCZ image as numbered blocks for PieceReader's read loop. The constructor checks the
// header and both tables once and throws on anything inconsistent; nothing here changes the
// members after that, so the reading thread and the read-ahead workers use them without a lock.
// locate turns an image offset into a block, and decode fetches that block's bytes, copies or
// inflates them, and has check compare their checksum before it returns.
constexpr uint64_t kHeaderSize = 0x20;
constexpr uint64_t kStoredBit = 1ull << 63;

class GczReader final : public PieceReader {
 public:
  // The workers call decode, which uses this class's tables, so they must be joined before those
  // members are destroyed; the base destructor runs too late for that.
  ~GczReader() override { stop_read_ahead(); }

  explicit GczReader(std::unique_ptr<ImageStream> s) : PieceReader(std::move(s)) {
    const uint64_t file_size = stream().size();
    if (file_size < kHeaderSize) fail_format("GCZ: header is truncated");
    uint8_t header[kHeaderSize];
    stream().read_exact(0, header, sizeof(header));
    compressed_size_ = load_le64(header + 0x08);
    size_ = load_le64(header + 0x10);
    block_size_ = load_le32(header + 0x18);
    const uint64_t blocks = load_le32(header + 0x1C);
    if (block_size_ == 0 || block_size_ > kMaxBlockSize) {
      fail_format(fmt::format("GCZ: block size 0x{:X} is outside 1-0x{:X}", block_size_, kMaxBlockSize));
    }
    if (size_ == 0) fail_format("GCZ: image is empty");
    if (blocks == 0 || blocks * block_size_ < size_) {
      fail_format(fmt::format("GCZ: {} blocks of 0x{:X} bytes cannot hold 0x{:X} bytes", blocks, block_size_, size_));
    }
    data_start_ = kHeaderSize + blocks * 12;
    // Testing data_start_ first keeps the subtraction from wrapping, and the whole test bounds the
    // table allocation below by the file's size.
    if (data_start_ > file_size || compressed_size_ > file_size - data_start_) {
      fail_format("GCZ: block tables or data area run past the end of the file");
    }
    std::vector<uint8_t> tables(blocks * 12);
    stream().read_exact(kHeaderSize, tables.data(), tables.size());
    pointers_.resize(blocks);
    checksums_.resize(blocks);
    uint64_t previous = 0;
    for (uint64_t i = 0; i < blocks; ++i) {
      pointers_[i] = load_le64(tables.data() + i * 8);
      // All the 8-byte pointers come first, then all the 4-byte checksums: with 3 blocks, the
      // checksums start at table byte 24.
      checksums_[i] = load_le32(tables.data() + blocks * 8 + i * 4);
      const uint64_t offset = pointers_[i] & ~kStoredBit;
      // Offsets that never decrease and stay within the data area let decode subtract neighbouring
      // ones without wrapping.
      if (offset < previous || offset > compressed_size_) {
        fail_format(fmt::format("GCZ: block {} pointer 0x{:X} is out of order or range", i, offset));
      }
      previous = offset;
    }
  }

 protected:
  // With 0x4000-byte blocks and a 0x9800-byte image, offset 0x9000 falls in block 2, which starts
  // at 0x8000 and is cut to 0x1800 bytes. The offset must lie inside the image.
  Piece locate(uint64_t offset) override {
    Piece piece;
    piece.kind = Piece::Kind::block;
    piece.key = offset / block_size_;
    piece.start = piece.key * block_size_;
    piece.length = std::min<uint64_t>(block_size_, size_ - piece.start);
    return piece;
  }

  void decode(const Piece& piece, std::span<uint8_t> out, DecodeScratch& scratch) override {
    const uint64_t i = piece.key;
    const uint64_t offset = pointers_[i] & ~kStoredBit;
    // The last block has no following pointer, so it ends where the data area does.
    const uint64_t end = i + 1 < pointers_.size() ? pointers_[i + 1] & ~kStoredBit : compressed_size_;
    const bool stored = (pointers_[i] & kStoredBit) != 0;
    const std::string context = fmt::format("GCZ image: block {} (file offset 0x{:X})", i, data_start_ + offset);
    // A zlib stream of one block is never much larger than the block; a
    // larger range is damage, and its checksum could not be checked.
    if (end - offset > block_size_ * 2ull + 0x1000) {
      // Blocks of 0x4000 bytes allow up to 0x9000 stored bytes; the test comes before the buffer
      // is sized.
      fail_format(fmt::format("{}: stored size 0x{:X} is out of range", context, end - offset));
    }
    std::vector<uint8_t>& data = scratch.stored;
    data.resize(end - offset);
    stream().read_exact(data_start_ + offset, data.data(), data.size());
    if (stored) {
      if (data.size() < piece.length) {
        fail_format(fmt::format("{}: stored block holds {} of {} bytes", context, data.size(), piece.length));
      }
      // The stored range may be longer than the piece; the surplus is left out of the output but
      // still counts in the sum over the stored bytes.
      std::copy_n(data.begin(), piece.length, out.begin());
      check(i, data, out, context);
      return;
    }
    // A whole block inflates straight into place; a short last block,
    // which may inflate to a whole one, goes through scratch.
    std::span<uint8_t> block = out;
    if (piece.length != block_size_) {
      scratch.packed.resize(block_size_);
      block = scratch.packed;
    }
    const size_t made = inflate_zlib(data, block, context);
    if (made < piece.length) {
      fail_format(fmt::format("{}: inflates to {} of {} bytes", context, made, piece.length));
    }
    if (block.data() != out.data()) std::copy_n(block.begin(), piece.length, out.begin());
    // For a short last block made can exceed piece.length, and the sum over the inflated bytes
    // covers that surplus too.
    check(i, data, block.first(made), context);
  }

 private:
  // Adler-32 over the stored bytes; some writers summed the inflated bytes
  // instead, so those are accepted too.
  void check(uint64_t block, std::span<const uint8_t> stored, std::span<const uint8_t> plain,
             const std::string& context) const {
    auto adler = [](std::span<const uint8_t> bytes) {
      uLong sum = adler32(0, nullptr, 0);
      for (size_t done = 0; done < bytes.size();) {
        // zlib takes the length as a uInt, so longer input is fed in steps of at most 1 GiB,
        // carrying the sum along.
        const uInt n = static_cast<uInt>(std::min<size_t>(bytes.size() - done, 1u << 30));
        sum = adler32(sum, bytes.data() + done, n);
        done += n;
      }
      return static_cast<uint32_t>(sum);
    };
    if (adler(stored) == checksums_[block] || adler(plain) == checksums_[block]) return;
    fail_checksum(fmt::format("{}: checksum mismatch over 0x{:X} bytes", context, stored.size()));
  }

  uint64_t compressed_size_ = 0;
  uint64_t block_size_ = 0;
  uint64_t data_start_ = 0;
  std::vector<uint64_t> pointers_;
  std::vector<uint32_t> checksums_;
};

}  // namespace

std::unique_ptr<ContainerReader> make_gcz_reader(std::unique_ptr<ImageStream> stream) {
  return std::make_unique<GczReader>(std::move(stream));
}

}  // namespace vesper::dvd::nod
