// Logical-image readers: one per container format, each turning reads of
// the plain disc image into reads and decodes of the file that holds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <span>
#include <vector>

#include "dvd/nod/image_stream.h"

namespace vesper::dvd::nod {

// Reads the logical image of one container. Not thread-safe: the disc
// core's mutex serialises every call. Failures throw NodError.
class ContainerReader {
 public:
  explicit ContainerReader(std::unique_ptr<ImageStream> stream) : stream_(std::move(stream)) {}
  virtual ~ContainerReader();

  uint64_t size() const { return size_; }
  // Fills out with logical bytes [offset, offset + out.size()); the range
  // must lie inside size().
  virtual void read(uint64_t offset, std::span<uint8_t> out) = 0;

 protected:
  ImageStream& stream() { return *stream_; }
  uint64_t size_ = 0;

 private:
  std::unique_ptr<ImageStream> stream_;
};

// A reader whose image is made of pieces: blocks decoded whole and kept in
// a small cache, zero-filled spans, or spans read straight from the file.
class PieceReader : public ContainerReader {
 public:
  using ContainerReader::ContainerReader;
  ~PieceReader() override;
  void read(uint64_t offset, std::span<uint8_t> out) final;

 protected:
  struct Piece {
    enum class Kind { zero, block, direct };
    Kind kind = Kind::zero;
    uint64_t start = 0;   // logical offset of the piece's first byte
    uint64_t length = 0;  // > 0
    uint64_t key = 0;     // block number for Kind::block
    uint64_t file_offset = 0;  // for Kind::direct: where start lies in the file
  };
  // The piece holding logical offset (< size()).
  virtual Piece locate(uint64_t offset) = 0;
  // Decodes the block of a Kind::block piece into exactly piece.length bytes.
  virtual void decode(const Piece& piece, std::vector<uint8_t>& out) = 0;

 private:
  struct Cached {
    uint64_t key;
    std::vector<uint8_t> bytes;
  };
  const std::vector<uint8_t>& block(const Piece& piece);
  std::list<Cached> cache_;  // most recent first
  uint64_t cached_bytes_ = 0;
};

// Picks the format from the stream's first bytes and parses its headers.
// Throws: code 2 for a malformed container, 5 for NFS.
std::unique_ptr<ContainerReader> open_container(std::unique_ptr<ImageStream> stream);

std::unique_ptr<ContainerReader> make_raw_reader(std::unique_ptr<ImageStream> stream);
std::unique_ptr<ContainerReader> make_ciso_reader(std::unique_ptr<ImageStream> stream);
std::unique_ptr<ContainerReader> make_gcz_reader(std::unique_ptr<ImageStream> stream);
std::unique_ptr<ContainerReader> make_wia_reader(std::unique_ptr<ImageStream> stream, bool rvz);
std::unique_ptr<ContainerReader> make_tgc_reader(std::unique_ptr<ImageStream> stream);

// Largest block or chunk size any reader accepts.
inline constexpr uint64_t kMaxBlockSize = 256ull << 20;

}  // namespace vesper::dvd::nod
