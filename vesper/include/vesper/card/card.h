// File: vesper/card/card.h
//
// The console's memory-card interface, served from host files: two slots
// (channel 0 is slot A, 1 is slot B), each backed by one ICard, either a
// card image or a folder of VTI files; the kind is chosen once before
// CARDInit. Every call finishes its work before it returns; the
// asynchronous forms run their completion callback on the calling thread
// before returning. Results are the card result codes of icard.h; a channel
// other than 0 or 1 answers -128 and runs no callback.
//
// No locks: one emulated console thread at a time, and never one slot from
// two threads at once.
#pragma once

#include <cstdint>

#include "vesper/card/icard.h"

namespace vesper::card {

// The caller's open-file record; only these three fields are written, and
// anything the caller keeps after them is left alone.
struct FileInfo {
  int32_t channel;
  int32_t file_no;  // directory index, -1 for none
  int32_t offset;
};

using CardCallback = void (*)(int32_t channel, int32_t result);

inline constexpr int32_t kFileTypeImage = 0;
inline constexpr int32_t kFileTypeFolder = 1;

// Before CARDInit: 0 card images, 1 VTI folders, for both slots.
void set_file_type(int32_t kind);
// The identity of a slot's name lookups; a channel above 1 does nothing.
void set_identity(int32_t channel, const char* game_code, const char* company);
bool get_mode_flag();
// Returns the previous value.
bool set_mode_flag(bool flag);
// Where a slot's card lives; empty until set or filled by CARDInit.
const std::filesystem::path& slot_path(int32_t channel);

// Always 0: the card counts as attached.
int32_t mount(int32_t channel, void* work_area, CardCallback detach);
// Calls attach with (channel, check result) when the slot has a card
// object; returns 0.
int32_t mount_async(int32_t channel, void* work_area, CardCallback detach, CardCallback attach);
int32_t unmount(int32_t channel);  // -3
int32_t check(int32_t channel);
int32_t check_ex(int32_t channel, int32_t* xfer_bytes);
int32_t get_result_code(int32_t channel);
int32_t check_async(int32_t channel, CardCallback callback);
// Skips the presence check: the callback always runs for channels 0 and 1.
int32_t check_ex_async(int32_t channel, int32_t* xfer_bytes, CardCallback callback);
// 1 when a card is present at the slot's path, else 0.
int32_t probe(int32_t channel);
int32_t probe_ex(int32_t channel, int32_t* size_mbit, int32_t* sector_size);
// A fresh 128 Mbit card with encoding 0.
int32_t format(int32_t channel);
int32_t format_async(int32_t channel, CardCallback callback);
// Fills the free space and returns the card's check result.
int32_t free_blocks(int32_t channel, int32_t* free_bytes, int32_t* free_files);
int32_t get_encoding(int32_t channel, uint16_t* encoding);
int32_t get_sector_size(int32_t channel, uint32_t* size);
int32_t get_serial_no(int32_t channel, uint64_t* serial);

int32_t create(int32_t channel, const char* name, uint32_t size, FileInfo* info);
int32_t create_async(int32_t channel, const char* name, uint32_t size, FileInfo* info,
                     CardCallback callback);
int32_t open(int32_t channel, const char* name, FileInfo* info);
int32_t open_index(int32_t channel, int32_t index, FileInfo* info);
int32_t close(FileInfo* info);
// Reads at the offset from the file's start; the file info is not changed.
int32_t read(FileInfo* info, void* buffer, int32_t length, uint32_t offset);
int32_t read_async(FileInfo* info, void* buffer, int32_t length, uint32_t offset,
                   CardCallback callback);
int32_t write(FileInfo* info, const void* data, int32_t length, uint32_t offset);
int32_t write_async(FileInfo* info, const void* data, int32_t length, uint32_t offset,
                    CardCallback callback);
int32_t delete_file(int32_t channel, const char* name);
int32_t delete_async(int32_t channel, const char* name, CardCallback callback);
int32_t delete_index(int32_t channel, int32_t index);
int32_t delete_index_async(int32_t channel, int32_t index, CardCallback callback);
int32_t rename(int32_t channel, const char* old_name, const char* new_name);
int32_t rename_async(int32_t channel, const char* old_name, const char* new_name,
                     CardCallback callback);
int32_t get_status(int32_t channel, int32_t index, FileStatus* status);
int32_t set_status(int32_t channel, int32_t index, const FileStatus* status);
int32_t set_status_async(int32_t channel, int32_t index, const FileStatus* status,
                         CardCallback callback);

}  // namespace vesper::card

// Host set-up before CARDInit; after it they are fatal. A channel other
// than 0 or 1 sets both slots.
void CARDSetBasePath(const char* path, int32_t channel);
void CARDDetectDolphin(int32_t channel);
// Creates and loads both slots' cards; creates slot A's card when neither
// slot has one. A second call does nothing.
void CARDInit(const char* game_code, const char* company);

// Console calls with no work here: -128 for a bad channel, else 0.
int32_t CARDGetAttributes(int32_t channel, int32_t file_no, uint8_t* attributes);
int32_t CARDGetMemSize(int32_t channel, uint16_t* size);
int32_t __CARDGetStatusEx(int32_t channel, int32_t file_no, void* entry);
int32_t CARDGetXferredBytes(int32_t channel);
int32_t CARDSetAttributesAsync(int32_t channel, int32_t file_no, uint8_t attributes,
                               vesper::card::CardCallback callback);
int32_t CARDSetAttributes(int32_t channel, int32_t file_no, uint8_t attributes);
int32_t __CARDSetStatusEx(int32_t channel, int32_t file_no, void* entry);
