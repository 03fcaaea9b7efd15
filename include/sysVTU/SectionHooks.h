// File: sysVTU/SectionHooks.h
//
// What a section's frame loop calls outside the section itself: System's
// four frame helpers, the display's frame wait, the sound scene's stop at
// the end of the main phase, the movie player's disc reads, and the card
// manager's update while a disc error shows. The defaults reach System and
// the managers that exist; tests replace them to trace a loop frame by
// frame. Game thread.
#pragma once

struct SectionHooks {
  void (*beginFrame)() = nullptr;
  void (*beginRender)() = nullptr;
  void (*endRender)() = nullptr;
  void (*endFrame)() = nullptr;
  void (*waitFrames)(int frames) = nullptr;
  // Stops the current sound scene, fading over the given frames.
  void (*stopScene)(int frames) = nullptr;
  // Whether the movie player is reading from the disc.
  bool (*movieReading)() = nullptr;
  void (*updateCardManager)() = nullptr;

  static SectionHooks& get();
  static void restoreDefaults();
};
