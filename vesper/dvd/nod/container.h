// Logical-image readers: one per container format, each turning reads of
// the plain disc image into reads and decodes of the file that holds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "dvd/nod/decompress.h"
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

// Per-thread decoding state, kept from block to block: the decompressors'
// contexts and the buffers for stored and packed bytes.
struct DecodeScratch {
  Decoder decoder;
  std::vector<uint8_t> stored, packed;
};

// A reader whose image is made of pieces: blocks decoded whole, zero-filled
// spans, or spans read straight from the file. Decoded blocks are kept for
// re-reads; once reads run sequentially, the blocks after the one being read
// are decoded ahead on a few worker threads, within a fixed memory budget.
class PieceReader : public ContainerReader {
 public:
  explicit PieceReader(std::unique_ptr<ImageStream> stream);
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
  // The piece holding logical offset (< size()). Called on the reading
  // thread only.
  virtual Piece locate(uint64_t offset) = 0;
  // Decodes the block of a Kind::block piece into out (exactly
  // piece.length bytes), writing every byte of it. Runs on the reading
  // thread and on the read-ahead workers at once, each with its own
  // scratch, so it may only read state that is fixed once the reader is
  // open, and the file through stream().
  virtual void decode(const Piece& piece, std::span<uint8_t> out, DecodeScratch& scratch) = 0;
  // Stops and joins the read-ahead workers. A derived class calls it first
  // in its destructor, before the state that decode() reads goes away.
  void stop_read_ahead();

 private:
  struct Block;
  class Blocks;
  void serve(const Piece& piece, uint64_t skip, std::span<uint8_t> out);
  void read_ahead(const Piece& after);
  void start_workers();
  void work();

  std::unique_ptr<Blocks> blocks_;
  DecodeScratch scratch_;  // the reading thread's
  uint64_t last_end_ = ~0ull;  // where the previous read ended
  int streak_ = 0;             // reads in a row that went on from there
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
