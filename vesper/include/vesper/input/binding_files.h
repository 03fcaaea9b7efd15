// File: vesper/input/binding_files.h
//
// The controller set-up kept between runs, in the configuration folder:
// keyboard_bindings.dat (the four keyboard tables), one
// "<name>_<VID>_<PID>.controller" file per kind of gamepad, and
// controller_ports.dat (which device belongs on which port). All fields are
// little-endian; every reader checks sizes and counts and refuses a
// malformed file with a warning, leaving the tables as they were. Every
// write replaces the file through a temporary file. Without a
// configuration folder nothing is read or written. Game thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "vesper/input/controllers.h"

struct SDL_IOStream;

namespace vesper::input {

inline constexpr uint32_t kKeyboardMagic = 0x444E424B;    // "KBND"
inline constexpr uint32_t kControllerMagic = 0x4C525443;  // "CTRL"
inline constexpr uint32_t kPortsMagic = 0x54525043;       // "CPRT"
inline constexpr size_t kControllerRecordSize = 266;

// The configuration folder; empty when the runtime has none.
std::filesystem::path config_directory();

// keyboard_bindings.dat into the four keyboard tables (all or nothing).
void load_keyboard_bindings();
void save_keyboard_bindings();
// Parses keyboard_bindings.dat from a stream into the tables; false when
// the file was refused (tables unchanged).
bool read_keyboard_bindings(SDL_IOStream* stream, KeyboardPortBindings* tables);

// The controller file of a record: its defaults first, then the file.
void load_mapping(ControllerRecord& record);
void ensure_bindings_loaded(ControllerRecord& record);
// Reads a controller file's slot for the port into the record; the record
// is changed only when a whole slot was read.
void read_controller_file(SDL_IOStream* stream, ControllerRecord& record, int32_t port,
                          const std::string& path);
// Writes every connected controller's file, then keyboard_bindings.dat.
void save_bindings();
// "<name>_<VID>_<PID>.controller" with unsafe name bytes turned into '_'.
std::string controller_file_name(const char* sdl_name, uint16_t vendor, uint16_t product);

// Parses controller_ports.dat; true with no path or no file (records
// untouched), false for a refused file.
bool read_port_preferences(PortPreference* records);
bool read_port_preferences_from(SDL_IOStream* stream, PortPreference* records, uint16_t* low,
                                uint16_t* high);
void load_port_preferences();
void save_port_preferences();
std::filesystem::path port_preferences_path();
// Seeks to the current position rounded up to a multiple of 32.
bool align_stream_32(SDL_IOStream* stream, int64_t* position);

}  // namespace vesper::input

extern "C" {
// Loads the controller's file into its record, after its defaults.
void __PADLoadMapping(vesper::input::ControllerRecord* record);
}
