// File: vesper/card/card_saves.h
//
// Card operations for the launcher's saves window: which kind of card a
// slot uses and where it lives, reloading a slot after its files changed
// from outside, and listing, exporting, importing and deleting single saves
// of a card image that is not mounted in any slot. Texts are UTF-8; text
// results go into a caller buffer with a terminating zero byte.
//
// Buffer convention: a buffer with a capacity of at least 1 gets a zero
// first byte; the text and its terminator are copied only when the capacity
// covers the needed size (text length + 1), which is returned either way.
// Ask with no buffer first, then with a buffer of that size.
//
// Same threading as the memory-card interface: one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vesper::card {

// 0 before CARDInit, for a slot other than 0 or 1 or an empty slot path;
// else 1 for the VTI-folder kind and 2 for card images.
int32_t slot_kind(int32_t slot);
// The slot's own path when kind (1 folder, 2 image) is the slot's kind,
// else the default location of that kind under the configuration folder
// (or the current folder). 0 for a bad slot or kind or an empty path.
size_t slot_path(const char* game_code, int32_t kind, int32_t slot, char* buffer,
                 size_t capacity);
// Unloads and loads the slot's card again from its path; false before
// CARDInit, for a bad slot, without a card or path, or when the load fails.
bool reload(int32_t slot);

using SaveNameCallback = void (*)(const char* name, void* user);
// Calls back with the name of every save of that game and company, in
// directory order. False for a missing argument, a game code not of 4 or a
// company not of 2 characters, or an image that does not load and check.
bool image_list(const char* image_path, const char* game_code, const char* company,
                SaveNameCallback callback, void* user);
// The save as its 64-byte big-endian entry followed by its data: the size
// that needs, with the bytes copied only when the capacity covers it; 0 on
// failure.
size_t image_export(const char* image_path, const char* game_code, const char* company,
                    const char* file_name, uint8_t* buffer, size_t capacity);
// Takes in an exported save; creates a fresh 128 Mbit image when nothing
// exists at the path. A save of the same name is replaced only with
// replace set. False on any refusal or failure, which leaves the image as
// it was.
bool image_import(const char* image_path, const uint8_t* bytes, size_t size, bool replace);
// Deletes one save and writes the image back; false on any failure.
bool image_delete(const char* image_path, const char* game_code, const char* company,
                  const char* file_name);
// The canonical VTI file name of a save, by the buffer convention; 0 when
// an argument is missing or the name would be invalid.
size_t vti_file_name(const char* game_code, const char* company, const char* file_name,
                     char* buffer, size_t capacity);

}  // namespace vesper::card
