// CISO images: a map of stored blocks after a 32 KiB header; blocks that
// are not stored read as zeros.
#include <fmt/format.h>

#include <algorithm>

#include "dvd/nod/byte_order.h"
#include "dvd/nod/container.h"
#include "dvd/nod/nod_error.h"

namespace vesper::dvd::nod {
namespace {

constexpr uint64_t kHeaderSize = 0x8000;
constexpr uint64_t kMapEntries = kHeaderSize - 8;
constexpr uint64_t kFullDiscSize = 0x57058000;
// CISO holds either console's discs; the other console's dual-layer discs
// are the largest.
constexpr uint64_t kLargestDisc = 0x1FB4E0000;

class CisoReader final : public PieceReader {
 public:
  explicit CisoReader(std::unique_ptr<ImageStream> s) : PieceReader(std::move(s)) {
    if (stream().size() < kHeaderSize) fail_format("CISO: header is truncated");
    std::vector<uint8_t> header(kHeaderSize);
    stream().read_exact(0, header.data(), header.size());
    block_size_ = load_le32(header.data() + 4);
    if (block_size_ < 0x8000 || block_size_ > 0x1000000) {
      fail_format(fmt::format("CISO: block size 0x{:X} is outside 0x8000-0x1000000", block_size_));
    }
    // Writers make power-of-two blocks; any other size places every stored
    // block where no writer put it, and each file would read back wrong.
    if ((block_size_ & (block_size_ - 1)) != 0) {
      fail_format(fmt::format("CISO: block size 0x{:X} is not a power of two", block_size_));
    }
    // Stored block i sits at header + (stored blocks before i) * size.
    uint32_t stored = 0;
    uint64_t blocks = 0;
    for (uint64_t i = 0; i < kMapEntries; ++i) {
      const uint8_t flag = header[8 + i];
      if (flag > 1) fail_format(fmt::format("CISO: block map entry {} is {}, not 0 or 1", i, flag));
      index_.push_back(flag == 1 ? stored++ : kNotStored);
      if (flag == 1) blocks = i + 1;
    }
    if (blocks == 0) fail_format("CISO: no block is stored");
    index_.resize(blocks);
    size_ = blocks * block_size_;
    // One stored block far out would otherwise stand for hundreds of GiB of
    // zeros that a full read never gets through.
    if (size_ > kLargestDisc) {
      fail_format(fmt::format("CISO: block map reaches 0x{:X} bytes, beyond the largest disc (0x{:X} bytes)", size_,
                              kLargestDisc));
    }
    // The format has no size field: a console disc is taken at full size,
    // its unstored tail reading as zeros.
    if (index_[0] != kNotStored && block_size_ >= 0x20) {
      uint8_t magic[4];
      stream().read_exact(kHeaderSize + 0x1C, magic, 4);
      if (load_be32(magic) == 0xC2339F3D && size_ < kFullDiscSize) size_ = kFullDiscSize;
    }
    // A file cut short holds fewer blocks than its map stores: the image
    // ends where the first stored block the file lacks (or has only part
    // of) runs out, so what lies past it is not read as zeros, and the
    // disc's open names a file that reaches past the end.
    const uint64_t file_size = stream().size();
    for (uint64_t i = 0; i < index_.size(); ++i) {
      if (index_[i] == kNotStored) continue;
      const uint64_t at = kHeaderSize + static_cast<uint64_t>(index_[i]) * block_size_;
      if (at + block_size_ <= file_size) continue;
      size_ = std::min(size_, i * block_size_ + (file_size > at ? file_size - at : 0));
      break;
    }
  }

 protected:
  Piece locate(uint64_t offset) override {
    const uint64_t block = offset / block_size_;
    Piece piece;
    piece.start = block * block_size_;
    piece.length = block_size_;
    if (block < index_.size() && index_[block] != kNotStored) {
      piece.kind = Piece::Kind::direct;
      piece.file_offset = kHeaderSize + static_cast<uint64_t>(index_[block]) * block_size_;
    }
    return piece;
  }
  void decode(const Piece&, std::span<uint8_t>, DecodeScratch&) override { fail_format("CISO: no block to decode"); }

 private:
  static constexpr uint32_t kNotStored = 0xFFFFFFFF;
  uint64_t block_size_ = 0;
  std::vector<uint32_t> index_;
};

}  // namespace

std::unique_ptr<ContainerReader> make_ciso_reader(std::unique_ptr<ImageStream> stream) {
  return std::make_unique<CisoReader>(std::move(stream));
}

}  // namespace vesper::dvd::nod
