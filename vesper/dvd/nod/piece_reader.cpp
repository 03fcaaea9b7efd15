// The piece-by-piece read loop: decoded blocks kept for re-reads, and the
// blocks after a sequential read decoded ahead on a few worker threads.
//
// The reading thread (one at a time: the disc core's mutex) owns the block
// list's shape: it adds, drops and reuses blocks. Workers only take a
// queued block, decode it and mark it ready or failed. A block in the list
// therefore stays where it is while a worker decodes it.
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <list>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

#include "dvd/nod/container.h"
#include "dvd/nod/nod_error.h"

namespace vesper::dvd::nod {
namespace {

// Decoded blocks kept after they were read (verification reads 1 MiB
// pieces in order, so a few are plenty), and the bytes all kept, queued
// and decoding blocks may hold together.
constexpr size_t kKeptBlocks = 8;
constexpr uint64_t kBudget = 64ull << 20;
constexpr size_t kMaxWorkers = 4;
// How far ahead: at least two blocks a worker, and about this many bytes
// when blocks are small, in at most kMaxAhead blocks.
constexpr uint64_t kAheadBytes = 8ull << 20;
constexpr size_t kMaxAhead = 64;
// Reads in a row that went on where the previous one ended before blocks
// are decoded ahead; a read that spans blocks reads ahead within itself.
constexpr int kSequentialReads = 2;

// The CPUs this process may run on (its affinity mask), not all the
// machine has.
size_t usable_cpus() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<size_t>(count);
  }
#endif
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 0 ? cores : 1;
}

// One CPU for the reader, the rest (up to kMaxWorkers) for workers; with a
// single CPU a worker could only take turns with the reader, so none starts
// and blocks are decoded as they are read.
size_t worker_count() {
  const size_t cpus = usable_cpus();
  return cpus > 1 ? std::min(cpus - 1, kMaxWorkers) : 0;
}

}  // namespace

struct PieceReader::Block {
  enum class State { queued, decoding, ready, failed };
  Piece piece;
  State state = State::queued;
  std::unique_ptr<uint8_t[]> bytes;  // piece.length bytes once ready
  size_t capacity = 0;
  NodResult code = NOD_RESULT_OK;  // failed: the error
  std::string message;
  uint64_t used = 0;  // when the reader last took bytes from it; 0: not yet
};

class PieceReader::Blocks {
 public:
  std::mutex mutex;
  std::condition_variable work;  // a block was queued, or stop
  std::condition_variable done;  // a worker finished a block
  std::list<Block> list;         // in the order they were added
  std::vector<std::thread> workers;
  bool stop = false;
  bool started = false;  // workers were started (or could not be)
  uint64_t tick = 0;
  uint64_t ahead_end = 0;  // the reader's: where the last block queued ends
  // Buffers of dropped blocks, for the next ones: up to as many as the
  // read-ahead keeps in flight, so steady reading allocates none.
  std::vector<std::pair<std::unique_ptr<uint8_t[]>, size_t>> spare;
  size_t spare_limit = kMaxWorkers + 2;

  Block* find(uint64_t key) {
    for (Block& b : list) {
      if (b.piece.key == key) return &b;
    }
    return nullptr;
  }

  void drop(Block* block) {
    if (block->bytes != nullptr && spare.size() < spare_limit) {
      spare.emplace_back(std::move(block->bytes), block->capacity);
    }
    list.remove_if([block](const Block& b) { return &b == block; });
  }

  // Drops blocks the reader has already used, oldest use first, until
  // length more bytes fit the budget and the list has room. Blocks read
  // ahead but not used yet stay. False when that is not enough.
  //
  // With unused_too (the reader needs a block that was not read ahead, so
  // the reads went elsewhere), blocks read ahead but never used go as well,
  // oldest first.
  bool make_room(uint64_t length, size_t max_blocks, bool unused_too = false) {
    for (;;) {
      const bool fits = footprint() + length <= kBudget;
      if (fits && list.size() < max_blocks) return true;
      // Spare buffers give back bytes, not list places: they go only for
      // the budget, and are kept for the blocks queued next otherwise.
      if (!fits && !spare.empty()) {
        spare.pop_back();
        continue;
      }
      Block* victim = nullptr;
      for (Block& b : list) {
        const bool finished = b.state == Block::State::ready || b.state == Block::State::failed;
        if (finished && b.used != 0 && (victim == nullptr || b.used < victim->used)) victim = &b;
      }
      if (victim == nullptr && unused_too) {
        for (Block& b : list) {
          const bool finished = b.state == Block::State::ready || b.state == Block::State::failed;
          if (finished) {
            victim = &b;
            break;
          }
        }
      }
      if (victim == nullptr) return false;
      drop(victim);
    }
  }

  // Gives a block a buffer of at least its length, reusing a spare one.
  void provide_buffer(Block& block) {
    const size_t length = static_cast<size_t>(block.piece.length);
    if (block.capacity >= length) return;
    for (auto it = spare.begin(); it != spare.end(); ++it) {
      if (it->second >= length) {
        block.bytes = std::move(it->first);
        block.capacity = it->second;
        spare.erase(it);
        return;
      }
    }
    block.bytes = std::make_unique_for_overwrite<uint8_t[]>(length);
    block.capacity = length;
  }

  // Drops blocks read ahead that the reads have left behind or that lie
  // beyond the window (first, last] (unless a worker is on them), and
  // returns how many unused blocks remain in the window.
  size_t settle_ahead(uint64_t first, uint64_t last) {
    size_t pending = 0;
    for (auto it = list.begin(); it != list.end();) {
      Block& b = *it++;
      if (b.used != 0) continue;
      const bool inside = b.piece.start > first && b.piece.start <= last;
      if (inside) {
        ++pending;
      } else if (b.piece.start != first && b.state != Block::State::decoding) {
        drop(&b);
      }
    }
    return pending;
  }

 private:
  // Bytes held or about to be: each block's buffer (or its length while it
  // has none yet) and the spare buffers.
  uint64_t footprint() const {
    uint64_t total = 0;
    for (const Block& b : list) total += std::max<uint64_t>(b.capacity, b.piece.length);
    for (const auto& [bytes, capacity] : spare) total += capacity;
    return total;
  }
};

PieceReader::PieceReader(std::unique_ptr<ImageStream> stream)
    : ContainerReader(std::move(stream)), blocks_(std::make_unique<Blocks>()) {}

PieceReader::~PieceReader() {
  stop_read_ahead();
}

void PieceReader::stop_read_ahead() {
  {
    std::lock_guard lock(blocks_->mutex);
    blocks_->stop = true;
  }
  blocks_->work.notify_all();
  for (std::thread& worker : blocks_->workers) worker.join();
  blocks_->workers.clear();
}

void PieceReader::read(uint64_t offset, std::span<uint8_t> out) {
  streak_ = offset == last_end_ ? streak_ + 1 : 0;
  last_end_ = offset + out.size();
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
      case Piece::Kind::block:
        if (streak_ >= kSequentialReads || done > 0) read_ahead(piece);
        serve(piece, skip, out.subspan(done, n));
        break;
    }
    done += n;
  }
}

// Copies bytes [skip, skip + out.size()) of a block piece into out: from a
// kept or read-ahead block, waiting for a worker still on it, or decoded
// here, straight into out when out is the whole block.
void PieceReader::serve(const Piece& piece, uint64_t skip, std::span<uint8_t> out) {
  Blocks& blocks = *blocks_;
  std::unique_lock lock(blocks.mutex);
  Block* block = blocks.find(piece.key);
  const bool whole = skip == 0 && out.size() == piece.length;
  if (block == nullptr || block->state == Block::State::queued) {
    if (whole) {
      if (block != nullptr) blocks.drop(block);
      lock.unlock();
      decode(piece, out, scratch_);
      return;
    }
    if (block == nullptr) {
      blocks.make_room(piece.length, kKeptBlocks + kMaxAhead, true);
      blocks.list.push_back(Block{});
      block = &blocks.list.back();
      block->piece = piece;
    }
    block->state = Block::State::decoding;
    blocks.provide_buffer(*block);
    lock.unlock();
    try {
      decode(piece, std::span<uint8_t>(block->bytes.get(), piece.length), scratch_);
    } catch (...) {
      lock.lock();
      blocks.drop(block);
      throw;
    }
    lock.lock();
    block->state = Block::State::ready;
  }
  blocks.done.wait(lock, [block] { return block->state != Block::State::decoding; });
  if (block->state == Block::State::failed) {
    const NodError error(block->code, block->message);
    blocks.drop(block);
    throw error;
  }
  std::memcpy(out.data(), block->bytes.get() + skip, out.size());
  block->used = ++blocks.tick;
}

// Queues the blocks after `after` for the workers, as far as the depth and
// the budget allow, starting the workers the first time.
void PieceReader::read_ahead(const Piece& after) {
  Blocks& blocks = *blocks_;
  // Chunks this large would take the whole budget: decode them as read.
  if (after.length > kBudget / 8) return;
  std::unique_lock lock(blocks.mutex);
  if (blocks.stop) return;
  if (!blocks.started) {
    blocks.started = true;
    start_workers();
  }
  if (blocks.workers.empty()) return;  // none could start: decode as read
  const size_t depth = std::clamp<size_t>(kAheadBytes / after.length, 2 * blocks.workers.size(), kMaxAhead);
  blocks.spare_limit = std::max(depth, kMaxWorkers + 2);
  // Go on from where the last call stopped queuing when that lies just
  // ahead, so each block is located once.
  const uint64_t end = after.start + after.length;
  const uint64_t window = 2 * depth * after.length;
  uint64_t at = blocks.ahead_end > end && blocks.ahead_end - end <= window ? blocks.ahead_end : end;
  size_t pending = blocks.settle_ahead(after.start, end + window);
  // Zero and direct pieces between blocks are passed over, within bounds.
  for (size_t steps = 0; pending < depth && steps < 4 * depth && at < size_; ++steps) {
    Piece next;
    try {
      next = locate(at);
    } catch (const NodError&) {
      break;  // the read that reaches it reports the error
    }
    if (next.length == 0 || next.start + next.length <= at) break;
    if (next.kind == Piece::Kind::block && blocks.find(next.key) == nullptr) {
      if (!blocks.make_room(next.length, kKeptBlocks + depth)) break;
      blocks.list.push_back(Block{});
      blocks.list.back().piece = next;
      blocks.work.notify_one();
      ++pending;
    }
    at = next.start + next.length;
  }
  blocks.ahead_end = at;
}

// Starts the read-ahead workers; fewer (or none) when the system has no
// threads to spare. Caller holds the blocks' mutex.
void PieceReader::start_workers() {
  const size_t count = worker_count();
  for (size_t i = 0; i < count; ++i) {
    try {
      blocks_->workers.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      break;
    }
  }
}

// A worker: decodes queued blocks, first queued first, until stopped.
void PieceReader::work() {
  DecodeScratch scratch;
  Blocks& b = *blocks_;
  std::unique_lock lock(b.mutex);
  for (;;) {
    Block* next = nullptr;
    b.work.wait(lock, [&] {
      if (b.stop) return true;
      for (Block& candidate : b.list) {
        if (candidate.state == Block::State::queued) {
          next = &candidate;
          return true;
        }
      }
      return false;
    });
    if (b.stop) return;
    next->state = Block::State::decoding;
    NodResult code = NOD_RESULT_OK;
    std::string message;
    try {
      b.provide_buffer(*next);
      lock.unlock();
      decode(next->piece, std::span<uint8_t>(next->bytes.get(), next->piece.length), scratch);
    } catch (const NodError& e) {
      code = e.code();
      message = e.what();
    } catch (const std::bad_alloc&) {
      code = NOD_RESULT_NO_MEMORY;
      message = "out of memory";
    } catch (const std::exception& e) {
      code = NOD_RESULT_FORMAT;
      message = e.what();
    }
    if (!lock.owns_lock()) lock.lock();
    next->state = code == NOD_RESULT_OK ? Block::State::ready : Block::State::failed;
    next->code = code;
    next->message = std::move(message);
    b.done.notify_all();
  }
}

}  // namespace vesper::dvd::nod
