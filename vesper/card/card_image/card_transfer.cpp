// File: vesper/card/card_image/card_transfer.cpp
//
// Copying single saves out of and into a card image, and walking the saves
// of one game, for the saves manager.
#include <cstring>
#include <vector>

#include "card/card_image/card_layout.h"
#include "vesper/card/card_raw_file.h"

namespace vesper::card {

namespace {

// A name may fill all kNameSize bytes with no terminator, so strnlen bounds the length.
std::string entry_name(const DirEntry& e) { return std::string(e.name, strnlen(e.name, kNameSize)); }

}  // namespace

// The output is the 64-byte directory entry followed by the save's blocks, so a 3-block save needs
// 3 * kBlockSize + 64 bytes. Zero means failure.
size_t CardRawFile::export_file(std::string_view name, uint8_t* buffer, size_t capacity) {
  if (name.empty()) return 0;
  OpenFile f;
  if (open(name, f) != kResultReady) return 0;
  // Checked first so that the subtraction in the block-count test below cannot go under zero.
  if (block_count_ <= kFirstDataBlock) return 0;
  const DirEntry e = entry_from_disk(dirs_[current_dir_].data() + f.file_no * 64);
  if (e.block_count == 0 || e.block_count > block_count_ - kFirstDataBlock) return 0;
  const size_t needed = static_cast<size_t>(e.block_count) * kBlockSize + 64;
  // A null or short buffer gets the required size back with nothing written, so callers must
  // compare the result with capacity.
  if (buffer == nullptr || capacity < needed) return needed;
  entry_to_disk(e, buffer);
  seek(f, 0, 0);
  if (read(f, buffer + 64, static_cast<int32_t>(needed - 64)) != kResultReady) return 0;
  return needed;
}

bool CardRawFile::import_file(const uint8_t* bytes, size_t size, bool replace) {
  if (ensure_loaded() != kResultReady || check() != kResultReady) return false;
  if (bytes == nullptr || size < 64 || (size - 64) % kBlockSize != 0) return false;
  const DirEntry entry = entry_from_disk(bytes);
  const size_t blocks = (size - 64) / kBlockSize;
  if (blocks == 0 || blocks != entry.block_count) return false;
  if (std::memchr(entry.game_code, 0, 4) != nullptr || std::memchr(entry.company, 0, 2) != nullptr) {
    return false;
  }
  const std::string name = entry_name(entry);
  if (name.empty()) return false;
  // The card takes on the save's own identity before open and create run, and keeps it after
  // return, even on failure.
  game_code_ = std::string(entry.game_code, 4);
  company_ = std::string(entry.company, 2);

  OpenFile existing;
  const int32_t found = open(name, existing);
  if (found == kResultReady) {
    if (!replace) return false;
    const DirEntry old = entry_from_disk(dirs_[current_dir_].data() + existing.file_no * 64);
    const uint32_t free = get_be16(bats_[current_bat_].data() + kBatFreeOffset);
    // Blocks held by the save being replaced count as free: with 2 free and 5 old, 7 blocks fit
    // and 8 are refused before anything is deleted.
    if (free + old.block_count < blocks) return false;
    delete_open(existing);
  } else if (found != kResultNoFile) {
    return false;
  }
  OpenFile created;
  if (create(name, static_cast<uint32_t>(size - 64), created) != kResultReady) {
    // delete_open may already have run, so the card is loaded again from path_ before failure is
    // reported.
    load(path_);
    return false;
  }
  CardBlock dir = dirs_[current_dir_];
  DirEntry placed = entry;
  // The incoming first block belongs to the card the save came from; without the one create
  // assigned here, the entry would point at the wrong blocks.
  placed.first_block = entry_from_disk(dir.data() + created.file_no * 64).first_block;
  placed.block_count = static_cast<uint16_t>(blocks);
  entry_to_disk(placed, dir.data() + created.file_no * 64);
  commit(dir, bats_[current_bat_]);
  created.offset = 0;
  if (write(created, bytes + 64, static_cast<int32_t>(size - 64)) != kResultReady) return false;
  return flush() == kResultReady;
}

// To walk the saves, pass the last index plus one as start. When false is returned, index and name
// are left untouched.
bool CardRawFile::next_identity_entry(int32_t start, int32_t& index, std::string& name) {
  if (ensure_loaded() != kResultReady) return false;
  const CardBlock& dir = dirs_[current_dir_];
  for (int32_t i = start < 0 ? 0 : start; i < kMaxFiles; ++i) {
    if (entry_free(dir, i)) continue;
    const DirEntry e = entry_from_disk(dir.data() + i * 64);
    if (game_code_.size() == 4 && std::memcmp(e.game_code, game_code_.data(), 4) != 0) continue;
    if (company_.size() == 2 && std::memcmp(e.company, company_.data(), 2) != 0) continue;
    index = i;
    name = entry_name(e);
    return true;
  }
  return false;
}

}  // namespace vesper::card
