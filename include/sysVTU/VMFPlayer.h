// File: sysVTU/VMFPlayer.h
//
// The streamed-movie player: one VMF movie at a time, read frame by frame
// from the disc on a read thread (or all at once in the in-memory mode),
// its pictures and sound decoded on two more threads, the picture to show
// chosen on every display retrace, the sound added to the kit's audio
// output by a mix callback, and the shown picture drawn by the caller.
//
// Calling order: VMFPlayerInit, VMFPlayerOpen, VMFPlayerGetWorkSize,
// VMFPlayerSetWorkArea, VMFPlayerPrepare, VMFPlayerPlay, then every frame
// VMFPlayerDrawFrame and VMFPlayerReleaseShownFrames; at the end
// VMFPlayerStop, VMFPlayerClose and VMFPlayerShutdown. Stop unregisters
// the mix callback, so a movie with sound played after a stop needs
// Shutdown and Init first.
//
// The operations are called from the game's main emulated thread; the
// retrace handler and the mix callback never wait. In a headless run the
// ticks hand the player their retraces instead (qstl::frame's tick retrace
// hook, registered from prepare to stop): each paces the pictures, waiting
// for one the decoder is still making, and mixes its share of the sound,
// so a movie lasts the same ticks on any host; its sound then goes to no
// output. Results are 1 (done) or 0 (refused or failed); a refused file is
// reported with the reason.
#pragma once

#include <cstdint>

#include "sysVTU/VMFFormat.h"

namespace vesper::dvd {
struct FileInfo;
}
namespace vesper::vi {
struct VideoMode;
}

// Player states (VMFPlayerGetState).
enum : std::uint8_t {
  kVMFStopped = 0,
  kVMFPrepared = 1,
  kVMFPlaying = 2,
  kVMFPlayed = 3,  // reached the end (loop off)
  kVMFPaused = 4,
  kVMFError = 5,
};

int VMFPlayerInit();
void VMFPlayerShutdown();
// 0 when not initialised, already open, or the file is not a valid movie.
int VMFPlayerOpen(const char* path, int inMemory);
// 1 when open and stopped: the file is closed.
int VMFPlayerClose();
// Bytes of work area the open movie needs (32-byte aligned block); 0 when
// not open.
std::uint32_t VMFPlayerGetWorkSize();
// When open and stopped: divides the block (32-byte aligned, at least
// VMFPlayerGetWorkSize bytes) into the buffers.
int VMFPlayerSetWorkArea(void* block);
// Starts the threads at `startFrame` (frames after 0 need the file's frame
// offset table), with bit 0 of `flags` looping the movie, and waits until
// the first picture is decoded. Refused unless open and stopped with a work
// area set, for a picture size other than a multiple of 16 x 8, or an audio
// track not below the track count.
int VMFPlayerPrepare(std::int32_t startFrame, std::uint32_t flags, std::uint32_t audioTrack);
// When prepared or paused: playback (re)starts at the next retrace.
int VMFPlayerPlay();
// Any state but stopped back to stopped: threads cancelled, errors cleared.
void VMFPlayerStop();
int VMFPlayerPause();
// Draws the shown picture in the rectangle for a frame buffer of `mode`'s
// size; returns its frame number (start frame counted, modulo the frame
// count), or -1 when not open, stopped or nothing is shown yet.
std::int32_t VMFPlayerDrawFrame(const vesper::vi::VideoMode* mode, std::int32_t x, std::int32_t y,
                                std::uint32_t width, std::uint32_t height);
// Waits until VX has drawn what was queued, then hands the pictures the
// retrace handler released back to the decoder.
void VMFPlayerReleaseShownFrames();
// Volume 0-127 reached over `milliseconds` (at once for 0 or less, at most
// 60000). 0 when not open or the movie has no sound.
int VMFPlayerSetVolume(float volume, std::int32_t milliseconds);
int VMFPlayerGetVideoInfo(vmf::VideoInfo* out);
int VMFPlayerGetAudioInfo(vmf::AudioInfo* out);
std::uint32_t VMFPlayerGetFrameCount();
std::uint8_t VMFPlayerGetState();
// Whether a disc read of the player is in progress (the section loop keeps
// running frames while it is).
bool VMFPlayerIsReadingDisc();

// The disc file operations the player uses; the defaults are the console
// disc's. Tests put a file of their own here.
struct VMFPlayerDisc {
  bool (*open)(const char* path, vesper::dvd::FileInfo* file);
  std::int32_t (*read)(vesper::dvd::FileInfo* file, void* address, std::uint32_t length,
                       std::uint32_t offset, std::int32_t priority);
  bool (*cancel)(vesper::dvd::FileInfo* file);
  bool (*cancelAsync)(vesper::dvd::FileInfo* file);
};
VMFPlayerDisc& VMFPlayerDiscOps();
void VMFPlayerRestoreDiscOps();
