// File: vesper/card/card.cpp
//
// The memory-card entry points: channel check, presence check, the call on
// the slot's card, failure logging, flush after a change and the
// completion callbacks of the asynchronous forms.
#include "vesper/card/card.h"

#include <cstring>
#include <string_view>
#include <system_error>

#include "card/card_module.h"
#include "vesper/log.h"

namespace vesper::card {

namespace {

// Forwards the memory-card calls to the ICard object in the channel's slot and turns the outcome
// into result codes. Most calls go through guarded(), which checks the channel and then the card's
// presence, and work on a local OpenFile built from the caller's FileInfo. Calls that change the
// card end in flush(), so a change is on disk before success is reported. The asynchronous forms
// do the work at once and run the callback through finish() before they return. At the end are
// global CARD functions that check their channel and otherwise do nothing.
constexpr Module kCardLog{"vesper::card"};

// Has to come before slot_card() and presence(), which index the slots without a check of their
// own.
bool valid_channel(int32_t channel) { return channel == 0 || channel == 1; }

// Building a string_view from a null pointer is undefined, so a null name becomes an empty one.
std::string_view name_of(const char* name) { return name != nullptr ? name : std::string_view(); }

// The slot's card, or null before CARDInit.
ICard* slot_card(int32_t channel) { return card_module().slots[channel].get(); }

// For card images: -3 when nothing exists at the card's path (deleted
// behind the program's back, a missing share, no path at all); 0 else.
// Folder cards report their own state instead.
int32_t presence(int32_t channel) {
  ICard* card = slot_card(channel);
  // Tested before the path is asked for, because the slot is empty before CARDInit.
  if (card == nullptr) return kResultNoCard;
  if (card_module().kind == kFileTypeFolder) return kResultReady;
  const std::filesystem::path p = card->path();
  if (p.empty()) return kResultNoCard;
  std::error_code ec;
  // symlink_status does not follow links, so a link whose target is gone still counts as present.
  const bool exists = std::filesystem::exists(std::filesystem::symlink_status(p, ec));
  return exists && !ec ? kResultReady : kResultNoCard;
}

// The card of a channel that passed both checks, or the result to return.
struct Slot {
  // Null exactly when result holds a failure, so callers need to test just one of the two.
  ICard* card;
  int32_t result;
};

Slot guarded(int32_t channel) {
  // The channel is checked first because presence() uses it as an array index.
  if (!valid_channel(channel)) return {nullptr, kResultFatal};
  const int32_t r = presence(channel);
  if (r != kResultReady) return {nullptr, r};
  return {slot_card(channel), kResultReady};
}

// A failed change keeps its own code and is not flushed. After a successful one the flush result
// is returned, so a change that could not be saved is reported as a failure.
int32_t flushed(ICard* card, int32_t result) {
  return result == kResultReady ? card->flush() : result;
}

int32_t finish(int32_t channel, int32_t result, CardCallback callback) {
  // An invalid channel gets no callback, just the returned code. The callback runs on the caller's
  // thread before the function returns.
  if (valid_channel(channel) && callback != nullptr) callback(channel, result);
  return result;
}

}  // namespace

// Answers from the channel number alone: a valid channel mounts even with an empty slot, and the
// callback is not called.
int32_t mount(int32_t channel, void*, CardCallback) {
  return valid_channel(channel) ? kResultReady : kResultFatal;
}

int32_t mount_async(int32_t channel, void*, CardCallback, CardCallback attach) {
  if (!valid_channel(channel)) return kResultFatal;
  ICard* card = slot_card(channel);
  // The card's state reaches the caller through attach. The return value stays kResultReady even
  // when check() finds a damaged card, and an empty slot makes no call.
  if (card != nullptr && attach != nullptr) attach(channel, card->check());
  return kResultReady;
}

// Does not touch the slot: the card object stays there and later calls can still use it.
int32_t unmount(int32_t channel) { return valid_channel(channel) ? kResultNoCard : kResultFatal; }

int32_t check(int32_t channel) {
  const Slot s = guarded(channel);
  return s.card != nullptr ? s.card->check() : s.result;
}

int32_t check_ex(int32_t channel, int32_t*) { return check(channel); }
// Examines the card again at each call; no earlier result is stored.
int32_t get_result_code(int32_t channel) { return check(channel); }

int32_t check_async(int32_t channel, CardCallback callback) {
  const Slot s = guarded(channel);
  // A failed guard is answered by the return value alone, without the callback.
  if (s.card == nullptr) return s.result;
  return finish(channel, s.card->check(), callback);
}

int32_t check_ex_async(int32_t channel, int32_t*, CardCallback callback) {
  if (!valid_channel(channel)) return kResultFatal;
  ICard* card = slot_card(channel);
  // There is no presence check here, and an empty slot reaches the callback as kResultNoCard,
  // unlike in check_async().
  return finish(channel, card != nullptr ? card->check() : kResultNoCard, callback);
}

int32_t probe_ex(int32_t channel, int32_t* size_mbit, int32_t* sector_size) {
  if (!valid_channel(channel)) return kResultFatal;
  // Start at 0 so that an empty slot reports size 0 and sector size 0 instead of leaving the
  // caller's variables unset.
  int32_t size = 0;
  int32_t sector = 0;
  ICard* card = slot_card(channel);
  const int32_t r = card != nullptr
                        ? card->probe(card_module().slot_paths[channel], size, sector)
                        : kResultNoCard;
  if (size_mbit != nullptr) *size_mbit = size;
  if (sector_size != nullptr) *sector_size = sector;
  return r;
}

int32_t probe(int32_t channel) {
  if (!valid_channel(channel)) return kResultFatal;
  // Both outputs may be null in probe_ex(), so it can be used for the result alone. Any result but
  // kResultNoCard counts as present.
  return probe_ex(channel, nullptr, nullptr) != kResultNoCard ? 1 : 0;
}

int32_t format(int32_t channel) {
  const Slot s = guarded(channel);
  // guarded() looks at presence, not at health, so a damaged image can still be formatted. A card
  // image whose file is missing gets kResultNoCard instead. The two numbers are the size in Mbit
  // and the encoding.
  return s.card != nullptr ? s.card->format(channel, 128, 0) : s.result;
}

int32_t format_async(int32_t channel, CardCallback callback) {
  const Slot s = guarded(channel);
  // Unlike check_async(), a failed guard is passed to the callback too, provided the channel is
  // valid.
  if (s.card == nullptr) return finish(channel, s.result, callback);
  return finish(channel, s.card->format(channel, 128, 0), callback);
}

int32_t free_blocks(int32_t channel, int32_t* free_bytes, int32_t* free_files) {
  const Slot s = guarded(channel);
  if (s.card == nullptr) return s.result;
  int32_t bytes = 0;
  int32_t files = 0;
  s.card->free_blocks(bytes, files);
  if (free_bytes != nullptr) *free_bytes = bytes;
  if (free_files != nullptr) *free_files = files;
  // The numbers are stored before this check, so the caller receives them even when the result
  // reports damage.
  return s.card->check();
}

int32_t get_encoding(int32_t channel, uint16_t* encoding) {
  const Slot s = guarded(channel);
  if (s.card == nullptr) return s.result;
  uint16_t value = 0;
  // Read into a local so that a null output pointer needs no special case in the card.
  s.card->encoding(value);
  if (encoding != nullptr) *encoding = value;
  return kResultReady;
}

int32_t get_sector_size(int32_t channel, uint32_t* size) {
  const Slot s = guarded(channel);
  if (s.card == nullptr) return s.result;
  // The same constant for each card; the guard just decides whether there is a card to answer for.
  if (size != nullptr) *size = kBlockSize;
  return kResultReady;
}

int32_t get_serial_no(int32_t channel, uint64_t* serial) {
  const Slot s = guarded(channel);
  if (s.card == nullptr) return s.result;
  uint64_t value = 0;
  s.card->serial_no(value);
  if (serial != nullptr) *serial = value;
  return kResultReady;
}

int32_t create(int32_t channel, const char* name, uint32_t size, FileInfo* info) {
  const Slot s = guarded(channel);
  if (s.card == nullptr) return s.result;
  OpenFile f;
  const int32_t r = s.card->create(name_of(name), size, f);
  if (r != kResultReady) {
    kCardLog.error("Failed to create file: {}", name_of(name));
    return r;
  }
  // The caller's info is filled before the flush, so it is set even when the flush then fails.
  if (info != nullptr) {
    info->channel = channel;
    info->file_no = f.file_no;
    info->offset = 0;
  }
  // create() itself may change just memory, as the card image does; the flush puts the new entry
  // on disk, and its result becomes the call's result.
  return s.card->flush();
}

int32_t create_async(int32_t channel, const char* name, uint32_t size, FileInfo* info,
                     CardCallback callback) {
  // create() has returned, flush included, before finish() runs the callback.
  return finish(channel, create(channel, name, size, info), callback);
}

namespace {

int32_t opened(int32_t channel, int32_t result, const OpenFile& f, FileInfo* info) {
  // A failed open leaves the caller's info as it was.
  if (result == kResultReady && info != nullptr) {
    info->channel = channel;
    info->file_no = f.file_no;
    info->offset = 0;
  }
  return result;
}

}  // namespace

int32_t open(int32_t channel, const char* name, FileInfo* info) {
  const Slot s = guarded(channel);
  if (s.card == nullptr) return s.result;
  OpenFile f;
  const int32_t r = s.card->open(name_of(name), f);
  // A file the card does not hold is an answer the game expects (no save
  // yet); only other failures are errors.
  if (r == kResultNoFile) {
    kCardLog.debug("No file on the card: {}", name_of(name));
  } else if (r != kResultReady) {
    kCardLog.error("Failed to open file: {}", name_of(name));
  }
  return opened(channel, r, f, info);
}

int32_t open_index(int32_t channel, int32_t index, FileInfo* info) {
  const Slot s = guarded(channel);
  if (s.card == nullptr) return s.result;
  OpenFile f;
  // The index is a directory position, with no name compared, so a card image can open another
  // game's file this way.
  const int32_t r = s.card->fast_open(index, f);
  if (r == kResultNoFile) {
    kCardLog.debug("No file on the card at idx: {}", index);
  } else if (r != kResultReady) {
    kCardLog.error("Failed to open file at idx: {}", index);
  }
  return opened(channel, r, f, info);
}

int32_t close(FileInfo* info) {
  if (info == nullptr) return kResultFatal;
  const Slot s = guarded(info->channel);
  if (s.card == nullptr) return s.result;
  OpenFile f{info->file_no, info->offset};
  // Works on the local copy, so the caller's info keeps its offset.
  const int32_t r = s.card->close(f);
  if (r != kResultReady) kCardLog.error("Failed to close file at idx: {}", info->file_no);
  return r;
}

int32_t read(FileInfo* info, void* buffer, int32_t length, uint32_t offset) {
  if (info == nullptr) return kResultFatal;
  const Slot s = guarded(info->channel);
  if (s.card == nullptr) return s.result;
  // A copy: the caller's file info keeps its offset.
  OpenFile f{info->file_no, info->offset};
  // Origin 0 makes the position absolute, so the offset in info plays no part. An offset of
  // 0x80000000 or more turns negative in the cast, and a card image answers that with
  // kResultLimit.
  s.card->seek(f, static_cast<int32_t>(offset), 0);
  const int32_t r = s.card->read(f, buffer, length);
  if (r != kResultReady) kCardLog.error("Failed to read {} bytes from card", length);
  return r;
}

int32_t read_async(FileInfo* info, void* buffer, int32_t length, uint32_t offset,
                   CardCallback callback) {
  const int32_t r = read(info, buffer, length, offset);
  // Without info there is no channel to report on, so the callback is skipped and just the result
  // returned.
  return info != nullptr ? finish(info->channel, r, callback) : r;
}

int32_t write(FileInfo* info, const void* data, int32_t length, uint32_t offset) {
  if (info == nullptr) return kResultFatal;
  const Slot s = guarded(info->channel);
  if (s.card == nullptr) return s.result;
  OpenFile f{info->file_no, info->offset};
  s.card->seek(f, static_cast<int32_t>(offset), 0);
  const int32_t r = s.card->write(f, data, length);
  if (r != kResultReady) kCardLog.error("Failed to write {} bytes to card", length);
  // A card image has already saved everything in write(), so its flush then finds nothing to do.
  // The call stays here because each changing call ends this way for whichever card is in the
  // slot.
  return flushed(s.card, r);
}

int32_t write_async(FileInfo* info, const void* data, int32_t length, uint32_t offset,
                    CardCallback callback) {
  const int32_t r = write(info, data, length, offset);
  // The data is already written and flushed when the callback runs.
  return info != nullptr ? finish(info->channel, r, callback) : r;
}

int32_t delete_file(int32_t channel, const char* name) {
  const Slot s = guarded(channel);
  if (s.card == nullptr) return s.result;
  const int32_t r = s.card->delete_name(name_of(name));
  if (r != kResultReady) kCardLog.error("Failed to delete file: {}", name_of(name));
  // Freeing the entry changes just memory in a card image; without this flush the file would be
  // back after the next load.
  return flushed(s.card, r);
}

int32_t delete_async(int32_t channel, const char* name, CardCallback callback) {
  return finish(channel, delete_file(channel, name), callback);
}

int32_t delete_index(int32_t channel, int32_t index) {
  const Slot s = guarded(channel);
  if (s.card == nullptr) return s.result;
  // Takes a directory position and compares no name or game code, so it is not limited to the
  // current game's files.
  const int32_t r = s.card->delete_index(index);
  if (r != kResultReady) kCardLog.error("Failed to delete file at idx: {}", index);
  return flushed(s.card, r);
}

int32_t delete_index_async(int32_t channel, int32_t index, CardCallback callback) {
  return finish(channel, delete_index(channel, index), callback);
}

int32_t rename(int32_t channel, const char* old_name, const char* new_name) {
  const Slot s = guarded(channel);
  if (s.card == nullptr) return s.result;
  // The rename is evaluated as the argument, so it is finished before flushed() decides whether to
  // save. Failures are returned without a log line.
  return flushed(s.card, s.card->rename(name_of(old_name), name_of(new_name)));
}

int32_t rename_async(int32_t channel, const char* old_name, const char* new_name,
                     CardCallback callback) {
  return finish(channel, rename(channel, old_name, new_name), callback);
}

int32_t get_status(int32_t channel, int32_t index, FileStatus* status) {
  const Slot s = guarded(channel);
  if (s.card == nullptr) return s.result;
  // Filled locally first, so a failure leaves the caller's status untouched.
  FileStatus local{};
  const int32_t r = s.card->get_status(index, local);
  if (r != kResultReady) {
    kCardLog.error("Failed to get status of file at idx: {}", index);
    return r;
  }
  if (status != nullptr) *status = local;
  return r;
}

int32_t set_status(int32_t channel, int32_t index, const FileStatus* status) {
  const Slot s = guarded(channel);
  if (s.card == nullptr) return s.result;
  // Comes after the guard: with no card and a null status the caller is told about the card.
  if (status == nullptr) return kResultFatal;
  // Just the five fields below are handed on. Whatever else the caller's status holds is left at
  // zero here and cannot reach the card.
  FileStatus given{};
  given.banner_format = status->banner_format;
  given.icon_address = status->icon_address;
  given.icon_formats = status->icon_formats;
  given.icon_speeds = status->icon_speeds;
  given.comment_address = status->comment_address;
  const int32_t r = s.card->set_status(index, given);
  if (r != kResultReady) kCardLog.error("Failed to set status of file at idx: {}", index);
  return flushed(s.card, r);
}

int32_t set_status_async(int32_t channel, int32_t index, const FileStatus* status,
                         CardCallback callback) {
  return finish(channel, set_status(channel, index, status), callback);
}

}  // namespace vesper::card

namespace {

constexpr vesper::Module kStubLog{"vesper::card"};

// Reports success for a valid channel without touching a card or an output argument.
int32_t stubbed(int32_t channel, const char* name) {
  if (channel != 0 && channel != 1) return vesper::card::kResultFatal;
  kStubLog.debug("{} is stubbed.", name);
  return vesper::card::kResultReady;
}

}  // namespace

int32_t CARDGetAttributes(int32_t channel, int32_t, uint8_t*) {
  return stubbed(channel, "CARDGetAttributes");
}
int32_t CARDGetMemSize(int32_t channel, uint16_t*) { return stubbed(channel, "CARDGetMemSize"); }
int32_t __CARDGetStatusEx(int32_t channel, int32_t, void*) {
  return stubbed(channel, "__CARDGetStatusEx");
}
int32_t CARDGetXferredBytes(int32_t channel) {
  if (channel != 0 && channel != 1) return vesper::card::kResultFatal;
  // Unlike the other functions here, this one wants a card to be present. The channel test above
  // must come first, since presence() indexes the slots with it.
  if (vesper::card::presence(channel) != vesper::card::kResultReady) {
    return vesper::card::kResultNoCard;
  }
  return stubbed(channel, "CARDGetXferredBytes");
}
int32_t CARDSetAttributesAsync(int32_t channel, int32_t, uint8_t, vesper::card::CardCallback) {
  return stubbed(channel, "CARDSetAttributesAsync");
}
int32_t CARDSetAttributes(int32_t channel, int32_t, uint8_t) {
  return stubbed(channel, "CARDSetAttributes");
}
int32_t __CARDSetStatusEx(int32_t channel, int32_t, void*) {
  return stubbed(channel, "__CARDSetStatusEx");
}
