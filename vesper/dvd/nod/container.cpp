// Format detection and the piece-by-piece read loop with its block cache.
#include "dvd/nod/container.h"

#include <algorithm>
#include <cstring>

#include "dvd/nod/byte_order.h"
#include "dvd/nod/nod_error.h"

namespace vesper::dvd::nod {
namespace {

// Verification reads 1 MiB pieces in order, so a handful of blocks is
// plenty; the byte budget keeps huge chunk sizes from piling up.
constexpr size_t kCacheEntries = 8;
constexpr uint64_t kCacheBudget = 64ull << 20;

}  // namespace

ContainerReader::~ContainerReader() = default;
PieceReader::~PieceReader() = default;

const std::vector<uint8_t>& PieceReader::block(const Piece& piece) {
  for (auto it = cache_.begin(); it != cache_.end(); ++it) {
    if (it->key == piece.key) {
      cache_.splice(cache_.begin(), cache_, it);
      return cache_.front().bytes;
    }
  }
  // A full cache hands its oldest buffer to the new block: sequential reads
  // then decode into memory that is already mapped.
  std::vector<uint8_t> bytes;
  if (cache_.size() >= kCacheEntries) {
    cached_bytes_ -= cache_.back().bytes.size();
    bytes = std::move(cache_.back().bytes);
    cache_.pop_back();
  }
  decode(piece, bytes);
  if (bytes.size() != piece.length) fail_format("decoded block has the wrong size");
  cached_bytes_ += bytes.size();
  cache_.push_front(Cached{piece.key, std::move(bytes)});
  while (cache_.size() > 1 && cached_bytes_ > kCacheBudget) {
    cached_bytes_ -= cache_.back().bytes.size();
    cache_.pop_back();
  }
  return cache_.front().bytes;
}

void PieceReader::read(uint64_t offset, std::span<uint8_t> out) {
  size_t done = 0;
  while (done < out.size()) {
    const uint64_t at = offset + done;
    const Piece piece = locate(at);
    if (piece.length == 0 || at < piece.start || at - piece.start >= piece.length) {
      fail_format("container maps an offset to no data");
    }
    const uint64_t skip = at - piece.start;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(piece.length - skip, out.size() - done));
    switch (piece.kind) {
      case Piece::Kind::zero:
        std::memset(out.data() + done, 0, n);
        break;
      case Piece::Kind::direct:
        stream().read_exact(piece.file_offset + skip, out.data() + done, n);
        break;
      case Piece::Kind::block: {
        const std::vector<uint8_t>& bytes = block(piece);
        std::memcpy(out.data() + done, bytes.data() + skip, n);
        break;
      }
    }
    done += n;
  }
}

std::unique_ptr<ContainerReader> open_container(std::unique_ptr<ImageStream> stream) {
  uint8_t magic[4] = {};
  if (stream->size() >= 4) stream->read_exact(0, magic, 4);
  switch (load_be32(magic)) {
    case 0x4349534F:  // "CISO"
      return make_ciso_reader(std::move(stream));
    case 0x01C00BB1:  // 0xB10BC001 little-endian
      return make_gcz_reader(std::move(stream));
    case 0x57494101:  // "WIA\1"
      return make_wia_reader(std::move(stream), false);
    case 0x52565A01:  // "RVZ\1"
      return make_wia_reader(std::move(stream), true);
    case 0xAE0F38A2:
      return make_tgc_reader(std::move(stream));
    case 0x45474753:  // "EGGS"
      fail(NOD_RESULT_UNSUPPORTED, "NFS images are not supported");
    default:
      return make_raw_reader(std::move(stream));
  }
}

}  // namespace vesper::dvd::nod
