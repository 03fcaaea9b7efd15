// File: vesper/card/card_image/card_raw_file.cpp
//
// The card-image back end: metadata in memory, committed to alternate
// directory and table copies, written back by atomic replacement.
#include "vesper/card/card_raw_file.h"

#include <SDL3/SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <system_error>
#include <vector>

#include "card/card_image/card_layout.h"
#include "vesper/io/atomic_file_writer.h"
#include "vesper/io/file_stream.h"
#include "vesper/log.h"

namespace vesper::card {

namespace {

// Runs a memory card out of one image file: a header block, two directory copies, two table copies
// and then data blocks. load() reads the five metadata blocks, and ensure_loaded() picks the
// current copy of each pair. Changes are made on local copies and handed to commit(), which puts
// them in the older copy in memory and sets dirty_. flush() or the next write() saves them by
// replacing the file as a whole; when saving fails, load() brings memory back to what the file
// holds. File data is read and written through the table's chains.
constexpr Module kLog{"vesper::card"};

constexpr uint16_t kValidSizes[] = {4, 8, 16, 32, 64, 128};
// format() mixes the first 12 characters into the header, so an ID must have at least that many.
constexpr char kFlashIdA[] = "KELVOR_SLOTA";
constexpr char kFlashIdB[] = "KELVOR_SLOTB";

// Limits which short images count as repairable. check() is wider: it accepts any size whose
// blocks the table can map, such as 24 Mbit with 384 blocks.
bool valid_size(uint16_t mbit) {
  return std::find(std::begin(kValidSizes), std::end(kValidSizes), mbit) != std::end(kValidSizes);
}

uint16_t counter_of_dir(const CardBlock& d) { return get_be16(d.data() + kDirCounterOffset); }
uint16_t counter_of_bat(const CardBlock& b) { return get_be16(b.data() + kBatCounterOffset); }
uint16_t free_count(const CardBlock& b) { return get_be16(b.data() + kBatFreeOffset); }

// Directory entries are 64 bytes each, so entry 2 starts at byte 128. The index is not checked
// here.
DirEntry entry_at(const CardBlock& dir, int32_t index) {
  return entry_from_disk(dir.data() + index * 64);
}
void put_entry(CardBlock& dir, int32_t index, const DirEntry& e) {
  entry_to_disk(e, dir.data() + index * 64);
}

bool write_block(AtomicFileWriter& writer, uint64_t offset, const CardBlock& b) {
  return write_exact_at(writer.stream(), offset, b.data(), b.size());
}

}  // namespace

CardRawFile::CardRawFile() {
  // Valid empty copies stand in until load() reads real ones, so queries made before that see an
  // empty directory instead of random bytes.
  header_.fill(0xFF);
  dirs_[0] = dirs_[1] = empty_directory();
  bats_[0] = bats_[1] = empty_table(2048);
}

// Saves pending changes; a failure at this point cannot be reported to anyone.
CardRawFile::~CardRawFile() { unload(); }

void CardRawFile::init(std::string_view game_code, std::string_view company) {
  header_.fill(0xFF);
  // A code of the wrong length is ignored and the earlier one stays in force.
  if (game_code.size() == 4) game_code_ = std::string(game_code);
  if (company.size() == 2) company_ = std::string(company);
}

// Prepares the blocks read by load() for use, once per load. It repairs what it can but does not
// judge the image; that is left to check().
int32_t CardRawFile::ensure_loaded() {
  if (loaded_) return kResultReady;
  if (!file_.usable()) return kResultNoCard;
  // A size the table cannot map would let block numbers pass the map;
  // check() refuses such a header.
  const uint32_t blocks = static_cast<uint32_t>(get_be16(header_.data() + kHeaderSizeOffset)) * 16u;
  // 128 Mbit gives 128 * 16 = 2048 blocks. The limit also protects the cast: a size field of
  // 0xFFFF gives 1048560, which does not fit 16 bits.
  block_count_ = static_cast<uint16_t>(std::min<uint32_t>(blocks, kLastMappedBlock + 1u));
  const bool dir0 = directory_checksum_ok(dirs_[0]);
  const bool dir1 = directory_checksum_ok(dirs_[1]);
  // A damaged copy is replaced by its good twin, so the counter comparison below cannot pick the
  // damaged one. When both are bad nothing is copied and check() reports the card as broken.
  if (!dir0 && dir1) {
    dirs_[0] = dirs_[1];
  } else if (!dir1 && dir0) {
    dirs_[1] = dirs_[0];
  }
  const bool bat0 = table_checksum_ok(bats_[0]);
  const bool bat1 = table_checksum_ok(bats_[1]);
  if (!bat0 && bat1) {
    bats_[0] = bats_[1];
  } else if (!bat1 && bat0) {
    bats_[1] = bats_[0];
  }
  // The higher counter marks the newer copy: 3 and 4 pick copy 1, 5 and 4 pick copy 0. Equal
  // counters, as after the repair above, pick copy 1.
  current_dir_ = counter_of_dir(dirs_[0]) <= counter_of_dir(dirs_[1]) ? 1 : 0;
  current_bat_ = counter_of_bat(bats_[0]) <= counter_of_bat(bats_[1]) ? 1 : 0;
  loaded_ = true;
  return kResultReady;
}

bool CardRawFile::find_name(std::string_view name, int32_t& index) const {
  // A longer name cannot be stored in an entry, so no file can match it.
  if (name.size() > kNameSize) return false;
  const CardBlock& dir = dirs_[current_dir_];
  for (int32_t i = 0; i < kMaxFiles; ++i) {
    if (entry_free(dir, i)) continue;
    const DirEntry e = entry_at(dir, i);
    // The filter applies just when a full code is set; without one, files of any game match.
    if (game_code_.size() == 4 && std::memcmp(e.game_code, game_code_.data(), 4) != 0) continue;
    if (company_.size() == 2 && std::memcmp(e.company, company_.data(), 2) != 0) continue;
    if (!name_matches(e.name, name)) continue;
    // The lowest matching index wins.
    index = i;
    return true;
  }
  return false;
}

// Makes the given blocks current by overwriting the older copy of each pair; the copy that was
// current stays as it was. With copy 1 current at counter 0, the new directory goes to copy 0 with
// counter 1. Callers may pass the current block itself, because the target is the other one.
void CardRawFile::commit(const CardBlock& directory, const CardBlock& table) {
  const uint8_t dir_target = current_dir_ ^ 1;
  dirs_[dir_target] = directory;
  put_be16(dirs_[dir_target].data() + kDirCounterOffset,
           static_cast<uint16_t>(counter_of_dir(directory) + 1));
  // Must follow the counter, which lies inside the summed bytes.
  update_directory_checksum(dirs_[dir_target]);
  current_dir_ = dir_target;
  const uint8_t bat_target = current_bat_ ^ 1;
  bats_[bat_target] = table;
  put_be16(bats_[bat_target].data() + kBatCounterOffset,
           static_cast<uint16_t>(counter_of_bat(table) + 1));
  update_table_checksum(bats_[bat_target]);
  current_bat_ = bat_target;
  // Nothing is on disk yet; flush() or write() has to follow.
  dirty_ = true;
}

// Writes the five blocks to the offsets load() reads them from: directories at blocks 1 and 2,
// tables at 3 and 4. The stream belongs to the writer's working copy, so a failure halfway does
// not reach the image.
bool CardRawFile::write_metadata(AtomicFileWriter& writer) {
  update_header_checksum(header_);
  if (!write_block(writer, 0, header_)) return false;
  update_directory_checksum(dirs_[0]);
  if (!write_block(writer, 1 * kBlockSize, dirs_[0])) return false;
  update_table_checksum(bats_[0]);
  if (!write_block(writer, 3 * kBlockSize, bats_[0])) return false;
  update_directory_checksum(dirs_[1]);
  if (!write_block(writer, 2 * kBlockSize, dirs_[1])) return false;
  update_table_checksum(bats_[1]);
  return write_block(writer, 4 * kBlockSize, bats_[1]);
}

int32_t CardRawFile::flush() {
  if (!dirty_) return kResultReady;
  // Starts from a copy of the image because just the metadata is rewritten; the data blocks must
  // be carried over.
  AtomicFileWriter writer = AtomicFileWriter::open(path_, AtomicFileWriter::Mode::CopyExisting);
  if (writer.stream() != nullptr && write_metadata(writer) && writer.commit()) {
    dirty_ = false;
    return kResultReady;
  }
  writer.abort();
  // The change could not be saved, so memory is read back from the file. Otherwise later calls
  // would show a state the disk does not have.
  load(path_);
  return kResultIoError;
}

bool CardRawFile::load(const std::filesystem::path& path) {
  // Pending changes are dropped, not saved; unload() is the path that saves them.
  dirty_ = false;
  // Makes the next ensure_loaded() pick the current copies again from the new blocks.
  loaded_ = false;
  path_ = path;
  file_ = FileHandle(path);
  if (!file_.usable()) {
    // A missing image is a card to be formatted; anything else that cannot
    // be opened (a FIFO, a folder, no permission) is worth a word.
    std::error_code error;
    if (!path.empty() && std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
      kLog.warn("Cannot use card image '{}': {}", path_to_utf8(path), sdl_error_text());
    }
    return false;
  }
  if (!file_.read_at(0, header_.data(), kBlockSize) ||
      !file_.read_at(1 * kBlockSize, dirs_[0].data(), kBlockSize) ||
      !file_.read_at(2 * kBlockSize, dirs_[1].data(), kBlockSize) ||
      !file_.read_at(3 * kBlockSize, bats_[0].data(), kBlockSize) ||
      !file_.read_at(4 * kBlockSize, bats_[1].data(), kBlockSize)) {
    // Partly read metadata must never count as a card: without a usable
    // handle every operation answers "no card" until the next load.
    file_ = FileHandle();
    return false;
  }
  // Checked before any data is used, because block positions computed from the header would not
  // fit a file of another length.
  if (const std::string fault = length_fault(); !fault.empty()) {
    kLog.warn("Cannot use card image '{}': {}", path_to_utf8(path), fault);
    file_ = FileHandle();
    return false;
  }
  // A newly loaded image may log its damage again, even when the text is the same as before.
  reported_fault_.clear();
  repair_legacy_image();
  return true;
}

// Compares the file's length with the size in its header and returns an empty string when they
// agree. A 4 Mbit header means 64 blocks of 8192 bytes, 524288 in all; 491520, four blocks fewer,
// is accepted too.
std::string CardRawFile::length_fault() const {
  const uint16_t mbit = get_be16(header_.data() + kHeaderSizeOffset);
  const uint32_t blocks = static_cast<uint32_t>(mbit) * 16u;
  // A header whose size no table can map is for check() to refuse.
  if (blocks <= kFirstDataBlock || blocks > kLastMappedBlock + 1u) return {};
  const std::optional<uint64_t> size = file_.size();
  if (!size) return "its length cannot be read";
  const uint64_t declared = static_cast<uint64_t>(blocks) * kBlockSize;
  if (*size == declared) return {};
  // Older images lack their last four blocks; the repair adds them.
  if (valid_size(mbit) && *size == declared - 4u * kBlockSize) return {};
  return fmt::format("it holds {} bytes, {} than the {} of its {} Mbit header", *size,
                     *size < declared ? "fewer" : "more", declared, mbit);
}

// Follows the chain of each used entry and describes the first fault, or returns an empty string.
// The owner array finds both loops and shared blocks in one pass. It reads the current copies, so
// ensure_loaded() must have run.
std::string CardRawFile::table_fault() const {
  const CardBlock& dir = dirs_[current_dir_];
  const CardBlock& bat = bats_[current_bat_];
  // check() has already refused cards of five blocks or fewer, so this does not go below zero.
  const uint32_t data_blocks = block_count_ - kFirstDataBlock;
  // The entry (index + 1) whose chain holds each block.
  std::vector<uint8_t> owner(block_count_, 0);
  for (int32_t i = 0; i < kMaxFiles; ++i) {
    if (entry_free(dir, i)) continue;
    const DirEntry e = entry_at(dir, i);
    if (e.block_count > data_blocks) {
      return fmt::format("file {} holds {} blocks, more than the card's {} data blocks", i,
                         e.block_count, data_blocks);
    }
    // An empty file has no chain, so its first block is not examined.
    if (e.block_count == 0) continue;
    if (e.first_block == 0xFFFF) return fmt::format("file {} has no first block", i);
    if (e.first_block < kFirstDataBlock) {
      return fmt::format("file {} starts at block {}, in the system area", i, e.first_block);
    }
    uint16_t block = e.first_block;
    for (uint32_t k = 0; k < e.block_count; ++k) {
      // Also catches a link to a free block: its map value 0 arrives here as block 0.
      if (block < kFirstDataBlock || block >= block_count_) {
        return fmt::format("the chain of file {} leaves the card at block {}", i, block);
      }
      if (owner[block] != 0) {
        return owner[block] == i + 1
                   ? fmt::format("the chain of file {} loops back to block {}", i, block)
                   : fmt::format("files {} and {} share block {}", owner[block] - 1, i, block);
      }
      // Stored as index + 1 because 0 means that no file has claimed the block.
      owner[block] = static_cast<uint8_t>(i + 1);
      const uint16_t next = bat_next(bat, block);
      // The chain must end exactly with the entry's count: for 3 blocks the first two links must
      // not be 0xFFFF and the third must be.
      const bool last = k + 1 == e.block_count;
      if (last && next != 0xFFFF) {
        return fmt::format("the chain of file {} runs past its {} blocks", i, e.block_count);
      }
      if (!last && next == 0xFFFF) {
        return fmt::format("the chain of file {} ends after {} of its {} blocks", i, k + 1,
                           e.block_count);
      }
      block = next;
    }
  }
  return {};
}

void CardRawFile::repair_legacy_image() {
  const uint16_t mbit = get_be16(header_.data() + kHeaderSizeOffset);
  if (!valid_size(mbit)) return;
  // The full length less 32768 bytes, which are four blocks of 8192. For 4 Mbit that is 524288 -
  // 32768 = 491520.
  const uint64_t legacy_length = static_cast<uint64_t>(mbit) * 16u * kBlockSize - 32768u;
  const std::optional<uint64_t> size = file_.size();
  if (!size || *size != legacy_length) return;
  // The image is extended just when its metadata passes all checks; otherwise it stays as it is.
  if (ensure_loaded() != kResultReady || check() != kResultReady) {
    kLog.warn("Not repairing legacy raw card image with invalid metadata: {}", path_.string());
    return;
  }
  const CardBlock& bat = bats_[current_bat_];
  // The blocks to be added must be free, 60 to 63 on a 4 Mbit card. A file that used one would
  // have its missing data replaced by filler.
  for (uint32_t b = block_count_ - 4u; b < block_count_; ++b) {
    if (bat_next(bat, static_cast<uint16_t>(b)) != 0) {
      kLog.warn("Not repairing legacy raw card image because missing block {} is allocated: {}", b,
                path_.string());
      return;
    }
  }
  const std::vector<uint8_t> filler(32768, 0xFF);
  // Appends in place at the old end, so the bytes already in the file are not rewritten. The
  // filler is the same 0xFF that format() gives a blank block.
  if (file_.write_at(static_cast<int64_t>(legacy_length), filler.data(), filler.size())) {
    kLog.info("Repaired legacy raw card image: {}", path_.string());
  } else {
    kLog.error("Failed to repair legacy raw card image: {}", path_.string());
  }
}

void CardRawFile::unload() {
  loaded_ = false;
  if (file_.usable()) {
    // Comes before the handle is dropped, because a failing flush calls load(), which opens the
    // file again.
    flush();
    file_ = FileHandle();
  }
}

std::filesystem::path CardRawFile::path() const { return path_; }

// Goes from cheap to costly: file, size, checksums, then the chains of all files. It answers
// kResultReady just when each step passes.
int32_t CardRawFile::check() {
  if (!file_.usable()) return kResultNoCard;
  if (const int32_t r = ensure_loaded(); r != kResultReady) return r;
  const uint16_t mbit = get_be16(header_.data() + kHeaderSizeOffset);
  // A card needs at least one data block and no more blocks than its table
  // can map.
  const uint32_t blocks = static_cast<uint32_t>(mbit) * 16u;
  if (blocks <= kFirstDataBlock || blocks > kLastMappedBlock + 1u) return kResultBroken;
  if (!header_checksum_ok(header_)) return kResultBroken;
  // ensure_loaded() has replaced a single bad copy by its twin, so damage to one copy alone does
  // not fail here.
  if (!directory_checksum_ok(dirs_[0]) && !directory_checksum_ok(dirs_[1])) return kResultBroken;
  if (!table_checksum_ok(bats_[0]) && !table_checksum_ok(bats_[1])) return kResultBroken;
  if (const std::string fault = table_fault(); !fault.empty()) {
    // check() runs on many calls, so a fault is logged just when it differs from the one reported
    // last.
    if (fault != reported_fault_) kLog.warn("Card image '{}' is damaged: {}", path_to_utf8(path_), fault);
    reported_fault_ = fault;
    return kResultBroken;
  }
  return kResultReady;
}

// Looks at the given path alone and touches no member, so it works before load() and on a damaged
// image.
int32_t CardRawFile::probe(const std::filesystem::path& path, int32_t& size_mbit,
                           int32_t& sector_size) {
  std::error_code ec;
  if (path.empty() || !std::filesystem::exists(std::filesystem::symlink_status(path, ec)) || ec) {
    size_mbit = 0;
    sector_size = 0;
    return kResultNoCard;
  }
  // Something without a readable size (a folder) is present with size 0.
  const uint64_t bytes = std::filesystem::file_size(path, ec);
  // 131072 bytes are one Mbit, so an image of 16777216 bytes gives 128.
  size_mbit = ec ? 0 : static_cast<int32_t>(std::min<uint64_t>(bytes / 131072u, INT32_MAX));
  sector_size = static_cast<int32_t>(kBlockSize);
  return kResultReady;
}

int32_t CardRawFile::fast_open(int32_t index, OpenFile& out) {
  if (const int32_t r = ensure_loaded(); r != kResultReady) return r;
  // The range test must come first, since entry_free() indexes the directory without checking.
  if (index < 0 || index >= kMaxFiles || entry_free(dirs_[current_dir_], index)) {
    return kResultNoFile;
  }
  out = OpenFile{index, 0};
  return kResultReady;
}

int32_t CardRawFile::open(std::string_view name, OpenFile& out) {
  if (const int32_t r = ensure_loaded(); r != kResultReady) return r;
  int32_t index = -1;
  if (!find_name(name, index)) return kResultNoFile;
  // Opening allocates nothing: an open file is just its directory index and a position.
  out = OpenFile{index, 0};
  return kResultReady;
}

// Adds a file in memory: it checks the arguments, finds a free entry and a chain of blocks in
// local copies, and commits both together. The caller has to flush afterwards. The data blocks
// keep whatever they held before.
int32_t CardRawFile::create(std::string_view name, uint32_t size, OpenFile& out) {
  // After a failure the file number is -1, which read(), write() and seek() recognize as no file.
  out = OpenFile{-1, 0};
  if (const int32_t r = ensure_loaded(); r != kResultReady) return r;
  // Sizes are whole blocks: 16384 bytes are two blocks, 10000 bytes are refused.
  if (size == 0 || size % kBlockSize != 0) return kResultFatal;
  if (name.size() > kNameSize) return kResultNameTooLong;
  int32_t existing = -1;
  if (find_name(name, existing)) return kResultExist;
  const uint32_t needed = size / kBlockSize;
  // Besides reporting a full card, this keeps the count within 16 bits for the casts below,
  // because the free count itself is a 16-bit value.
  if (free_count(bats_[current_bat_]) < needed) return kResultInsSpace;
  // Local copies, because a failed bat_allocate() may leave its table half changed. Returning
  // early then leaves the card as it was.
  CardBlock dir = dirs_[current_dir_];
  CardBlock bat = bats_[current_bat_];
  int32_t index = -1;
  for (int32_t i = 0; i < kMaxFiles; ++i) {
    if (entry_free(dir, i)) {
      index = i;
      break;
    }
  }
  if (index < 0) return kResultNoEntry;
  DirEntry e{};
  // The entry starts zeroed, so a shorter name is padded with zeros. A name of full length has no
  // terminator.
  std::memcpy(e.name, name.data(), name.size());
  if (game_code_.size() == 4) std::memcpy(e.game_code, game_code_.data(), 4);
  if (company_.size() == 2) std::memcpy(e.company, company_.data(), 2);
  const uint16_t first = bat_allocate(bat, static_cast<uint16_t>(needed), block_count_);
  // The free count promised enough blocks but the map did not have them.
  if (first == 0xFFFF) return kResultFatal;
  e.time = static_cast<uint32_t>(timestamp_now());
  e.first_block = first;
  e.block_count = static_cast<uint16_t>(needed);
  put_entry(dir, index, e);
  out = OpenFile{index, 0};
  // The last step, so none of the failures above leaves a trace in the current blocks.
  commit(dir, bat);
  return kResultReady;
}

int32_t CardRawFile::close(OpenFile& file) {
  // There is no handle to release, so closing just rewinds the position.
  file.offset = 0;
  return kResultReady;
}

// Gives the file's blocks back to the table and clears its entry, both on local copies that are
// committed together. Callers have checked the index.
int32_t CardRawFile::free_entry(int32_t index) {
  CardBlock dir = dirs_[current_dir_];
  CardBlock bat = bats_[current_bat_];
  const DirEntry e = entry_at(dir, index);
  uint16_t block = e.first_block;
  // Each freed block reads 0 afterwards, so a chain that loops ends too.
  while (block >= kFirstDataBlock && block < block_count_ && block <= kLastMappedBlock) {
    // Must be read before the block is set to 0, or the rest of the chain would be lost.
    const uint16_t next = bat_next(bat, block);
    bat_set(bat, block, 0);
    put_be16(bat.data() + kBatFreeOffset, static_cast<uint16_t>(free_count(bat) + 1));
    // 0xFFFF is the normal end. A 0 is a block already free, which is where a looping chain stops.
    if (next == 0xFFFF || next == 0) break;
    block = next;
  }
  // The 0xFF in the first byte is what makes the entry count as free.
  std::memset(dir.data() + index * 64, 0xFF, 64);
  commit(dir, bat);
  return kResultReady;
}

int32_t CardRawFile::delete_index(int32_t index) {
  if (const int32_t r = ensure_loaded(); r != kResultReady) return r;
  if (index < 0 || index >= kMaxFiles) return kResultNoFile;
  return free_entry(index);
}

int32_t CardRawFile::delete_name(std::string_view name) {
  if (const int32_t r = ensure_loaded(); r != kResultReady) return r;
  int32_t index = -1;
  if (!find_name(name, index)) return kResultNoFile;
  return free_entry(index);
}

int32_t CardRawFile::delete_open(const OpenFile& file) {
  if (file.file_no == -1) {
    report_null_file();
    return kResultReady;
  }
  // Numbers outside the directory are ignored and still answered with kResultReady.
  if (file.file_no < 0 || file.file_no >= kMaxFiles) return kResultReady;
  return free_entry(file.file_no);
}

int32_t CardRawFile::rename(std::string_view old_name, std::string_view new_name) {
  if (const int32_t r = ensure_loaded(); r != kResultReady) return r;
  if (new_name.size() > kNameSize) return kResultNameTooLong;
  int32_t index = -1;
  if (!find_name(old_name, index)) return kResultNoFile;
  int32_t taken = -1;
  // The file's own name counts as taken, so renaming a file to its present name gives
  // kResultExist.
  if (find_name(new_name, taken)) return kResultExist;
  CardBlock dir = dirs_[current_dir_];
  DirEntry e = entry_at(dir, index);
  // Cleared first, so that a shorter new name does not keep the tail of the old one.
  std::memset(e.name, 0, kNameSize);
  std::memcpy(e.name, new_name.data(), new_name.size());
  put_entry(dir, index, e);
  // The table is unchanged, but passing it along moves both counters forward together.
  commit(dir, bats_[current_bat_]);
  return kResultReady;
}

// Copies bytes along the file's chain, starting at its position. The position moves just after a
// complete read; on a failure the buffer may already hold the first pieces.
int32_t CardRawFile::read(OpenFile& file, void* buffer, int32_t length) {
  if (const int32_t r = ensure_loaded(); r != kResultReady) return r;
  if (file.file_no == -1) {
    report_null_file();
    return kResultNoFile;
  }
  if (file.file_no < 0 || file.file_no >= kMaxFiles) return kResultNoFile;
  if (file.offset < 0 || length < 0) return kResultLimit;
  const CardBlock& bat = bats_[current_bat_];
  uint16_t block = entry_at(dirs_[current_dir_], file.file_no).first_block;
  // The number of links to follow before the first byte. With 8192-byte blocks, position 20000
  // means 2 links and then byte 3616 of that block.
  const uint32_t links = (static_cast<uint32_t>(file.offset) / kBlockSize) % 65536u;
  // Past the end bat_next() keeps returning 0xFFFF, so the walk cannot leave the map.
  for (uint32_t i = 0; i < links; ++i) block = bat_next(bat, block);
  // An empty read succeeds even at the end of the chain, where the loop below would answer
  // kResultNoFile.
  if (length == 0) return kResultReady;
  auto* out = static_cast<uint8_t*>(buffer);
  uint32_t in_block = static_cast<uint32_t>(file.offset) % kBlockSize;
  int32_t done = 0;
  while (done < length) {
    if (block == 0xFFFF) return kResultNoFile;
    // No piece crosses a block border, since the next block may lie elsewhere: 500 bytes from byte
    // 8000 of an 8192-byte block are read as 192 and 308.
    const int32_t piece = std::min<int32_t>(length - done, static_cast<int32_t>(kBlockSize - in_block));
    if (!file_.read_at(static_cast<int64_t>(block) * kBlockSize + in_block, out + done,
                       static_cast<size_t>(piece))) {
      return kResultFatal;
    }
    done += piece;
    in_block += static_cast<uint32_t>(piece);
    if (in_block == kBlockSize) {
      block = bat_next(bat, block);
      in_block = 0;
    }
  }
  // A chain that loops can serve any position; wrap instead of overflowing.
  file.offset = wrap_position(static_cast<int64_t>(file.offset) + length);
  return kResultReady;
}

// Writes the data into a copy of the image and replaces the file at the end, so a failure halfway
// leaves the old contents. Pending metadata goes out in the same replacement. The file cannot
// grow: its size was fixed by create().
int32_t CardRawFile::write(OpenFile& file, const void* data, int32_t length) {
  if (const int32_t r = ensure_loaded(); r != kResultReady) return r;
  if (file.file_no == -1) {
    report_null_file();
    return kResultNoFile;
  }
  if (file.file_no < 0 || file.file_no >= kMaxFiles || entry_free(dirs_[current_dir_], file.file_no)) {
    return kResultNoFile;
  }
  const DirEntry e = entry_at(dirs_[current_dir_], file.file_no);
  const int64_t file_size = static_cast<int64_t>(e.block_count) * kBlockSize;
  if (file.offset < 0 || length < 0) return kResultLimit;
  // Subtracting avoids adding two 32-bit values that could overflow. In a file of 16384 bytes,
  // position 16000 leaves room for 384.
  if (file.offset > file_size || length > file_size - file.offset) return kResultLimit;

  // Opened after the argument checks, so a refused write does not copy the image for nothing.
  AtomicFileWriter writer = AtomicFileWriter::open(path_, AtomicFileWriter::Mode::CopyExisting);
  auto fail = [&](int32_t result) {
    writer.abort();
    // When changes were pending, memory is ahead of the file and is read back. Without any, the
    // two already agree.
    if (dirty_) load(path_);
    return result;
  };
  if (writer.stream() == nullptr) return fail(kResultIoError);
  const CardBlock& bat = bats_[current_bat_];
  uint16_t block = e.first_block;
  for (uint32_t i = 0; i < static_cast<uint32_t>(file.offset) / kBlockSize; ++i) {
    block = bat_next(bat, block);
  }
  const auto* in = static_cast<const uint8_t*>(data);
  uint32_t in_block = static_cast<uint32_t>(file.offset) % kBlockSize;
  int32_t done = 0;
  while (done < length) {
    // Tested before each piece, so a damaged chain cannot direct data into the metadata blocks or
    // past the end of the card.
    if (block < kFirstDataBlock || block >= block_count_) return fail(kResultBroken);
    const int32_t piece = std::min<int32_t>(length - done, static_cast<int32_t>(kBlockSize - in_block));
    if (!write_exact_at(writer.stream(), static_cast<uint64_t>(block) * kBlockSize + in_block,
                        in + done, static_cast<size_t>(piece))) {
      return fail(kResultIoError);
    }
    done += piece;
    in_block += static_cast<uint32_t>(piece);
    if (in_block == kBlockSize) {
      block = bat_next(bat, block);
      in_block = 0;
    }
  }
  // A file just created may exist in memory alone. Saving its entry together with the data keeps
  // the image from holding one without the other.
  if (dirty_ && !write_metadata(writer)) return fail(kResultIoError);
  if (!writer.commit()) {
    if (dirty_) load(path_);
    return kResultIoError;
  }
  // Cleared after the commit, when the pending metadata is known to be in the file.
  dirty_ = false;
  file.offset += length;
  return kResultReady;
}

void CardRawFile::seek(OpenFile& file, int32_t offset, int32_t origin) {
  if (file.file_no == -1) {
    report_null_file();
    return;
  }
  if (file.file_no < 0 || file.file_no >= kMaxFiles) return;
  if (origin == 0) {
    // An absolute position is stored as given; read() and write() refuse a negative one later,
    // since seek() has no result to return.
    file.offset = offset;
  } else if (origin == 1) {
    file.offset = wrap_position(static_cast<int64_t>(file.offset) + offset);
  } else if (origin == 2) {
    const int64_t size =
        static_cast<int64_t>(entry_at(dirs_[current_dir_], file.file_no).block_count) * kBlockSize;
    // Counts back from the end: offset 100 in a file of 16384 bytes gives position 16284.
    file.offset = wrap_position(size - offset);
  }
}

int32_t CardRawFile::get_status(int32_t index, FileStatus& out) {
  if (const int32_t r = ensure_loaded(); r != kResultReady) return r;
  if (index < 0 || index >= kMaxFiles || entry_free(dirs_[current_dir_], index)) {
    return kResultNoFile;
  }
  // Taken from the current directory copy, so it includes changes that have not been flushed yet.
  out = status_from_entry(entry_at(dirs_[current_dir_], index));
  return kResultReady;
}

int32_t CardRawFile::get_status_open(const OpenFile& file, FileStatus& out) {
  if (file.file_no == -1) {
    report_null_file();
    return kResultNoFile;
  }
  return get_status(file.file_no, out);
}

int32_t CardRawFile::set_status(int32_t index, const FileStatus& status) {
  if (const int32_t r = ensure_loaded(); r != kResultReady) return r;
  if (index < 0 || index >= kMaxFiles || entry_free(dirs_[current_dir_], index)) {
    return kResultNoFile;
  }
  CardBlock dir = dirs_[current_dir_];
  // Starts from the stored entry so that its name, codes and blocks survive; just the five fields
  // below are replaced.
  DirEntry e = entry_at(dir, index);
  e.banner_format = status.banner_format;
  e.icon_address = status.icon_address;
  e.icon_formats = status.icon_formats;
  e.icon_speeds = status.icon_speeds;
  e.comment_address = status.comment_address;
  put_entry(dir, index, e);
  commit(dir, bats_[current_bat_]);
  return kResultReady;
}

int32_t CardRawFile::set_status_open(const OpenFile& file, const FileStatus& status) {
  if (file.file_no == -1) {
    report_null_file();
    return kResultNoFile;
  }
  return set_status(file.file_no, status);
}

// An empty code removes the filter, four characters set it, and any other length leaves the
// present one in place.
void CardRawFile::set_game_code(std::string_view code) {
  if (code.empty()) {
    game_code_.clear();
  } else if (code.size() == 4) {
    game_code_ = std::string(code);
  }
}

std::optional<std::string> CardRawFile::game_code() const {
  if (game_code_.size() != 4) return std::nullopt;
  return game_code_;
}

// Follows the same rule as the game code, with a length of two.
void CardRawFile::set_company(std::string_view company) {
  if (company.empty()) {
    company_.clear();
  } else if (company.size() == 2) {
    company_ = std::string(company);
  }
}

std::optional<std::string> CardRawFile::company() const {
  if (company_.size() != 2) return std::nullopt;
  return company_;
}

void CardRawFile::serial_no(uint64_t& out) const {
  // Combines the header's first 32 bytes as four 64-bit words, so it changes when format() writes
  // a new header.
  out = get_be64(header_.data()) ^ get_be64(header_.data() + 8) ^ get_be64(header_.data() + 16) ^
        get_be64(header_.data() + 24);
}

void CardRawFile::checksums(uint16_t& sum, uint16_t& inverse) const {
  // The values as stored in the header, not computed again, so they may differ from the header's
  // real sum.
  sum = get_be16(header_.data() + kHeaderChecksumOffset);
  inverse = get_be16(header_.data() + kHeaderChecksumOffset + 2);
}

int32_t CardRawFile::free_blocks(int32_t& free_bytes, int32_t& free_entries) const {
  // Counts whole blocks: 2043 free blocks of 8192 bytes are 16736256 bytes.
  free_bytes = static_cast<int32_t>(free_count(bats_[current_bat_]) * kBlockSize);
  free_entries = 0;
  for (int32_t i = 0; i < kMaxFiles; ++i) {
    if (entry_free(dirs_[current_dir_], i)) ++free_entries;
  }
  // Returns the number of free entries, not a result code.
  return free_entries;
}

uint16_t CardRawFile::encoding(uint16_t& out) const {
  out = get_be16(header_.data() + kHeaderEncodingOffset);
  return out;
}

// Builds a new header and empty metadata in memory, then writes a complete image and puts it in
// place of the old one. All files on the card are lost once the commit succeeds.
int32_t CardRawFile::format(int32_t slot, uint16_t size_mbit, uint16_t encoding) {
  header_.fill(0xFF);
  const int64_t t = timestamp_now();
  put_be64(header_.data() + 12, static_cast<uint64_t>(t));
  const char* flash = slot == 1 ? kFlashIdB : kFlashIdA;
  // Seeded with the same time that is stored at byte 12, so the 12 bytes below follow from the
  // time and the slot.
  uint64_t r = static_cast<uint64_t>(t);
  for (int i = 0; i < 12; ++i) {
    r = (r * 1103515245u + 12345u) >> 16;
    // Adds the low byte of r to the ID character; the cast drops the carry beyond 8 bits.
    header_[i] = static_cast<uint8_t>(static_cast<uint8_t>(flash[i]) + (r & 0xFF));
    r = ((r * 1103515245u + 12345u) >> 16) & 0x7FFF;
  }
  put_be32(header_.data() + 20, 0xFFFFFF40u);
  put_be32(header_.data() + 24, 0);
  put_be32(header_.data() + 28, 0);
  put_be16(header_.data() + 32, 0);
  put_be16(header_.data() + kHeaderSizeOffset, size_mbit);
  put_be16(header_.data() + kHeaderEncodingOffset, encoding);
  put_be16(header_.data() + 506, 0xFFFF);
  // Must come after the last header field, because the sum covers bytes 0 to 507.
  update_header_checksum(header_);
  block_count_ = static_cast<uint16_t>(std::min<uint32_t>(size_mbit * 16u, kLastMappedBlock + 1u));
  dirs_[0] = dirs_[1] = empty_directory();
  bats_[0] = bats_[1] = empty_table(block_count_);
  // Both copies have counter 0, and ensure_loaded() resolves a tie to copy 1, so a later load
  // picks the same ones. The first commit then goes to copy 0.
  current_dir_ = 1;
  current_bat_ = 1;
  dirty_ = false;

  // Nothing of the old image is kept, since each block is written below.
  AtomicFileWriter writer = AtomicFileWriter::open(path_, AtomicFileWriter::Mode::Truncate);
  bool ok = writer.stream() != nullptr && write_metadata(writer);
  if (ok) {
    CardBlock blank;
    blank.fill(0xFF);
    // Writing the data blocks too gives the file its full length, which length_fault() expects at
    // the next load.
    for (uint32_t b = kFirstDataBlock; ok && b < block_count_; ++b) {
      ok = write_block(writer, static_cast<uint64_t>(b) * kBlockSize, blank);
    }
  }
  ok = ok && writer.commit();
  if (!ok) {
    writer.abort();
    // The members already describe the new card, so the file that is still in place must be read
    // back.
    load(path_);
    return kResultIoError;
  }
  // Opened again so that later reads come from the new image and not from whatever load() had
  // opened before.
  file_ = FileHandle(path_);
  loaded_ = true;
  return file_.usable() ? kResultReady : kResultIoError;
}

}  // namespace vesper::card
