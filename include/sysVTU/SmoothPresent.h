// File: sysVTU/SmoothPresent.h
//
// Frames between ticks: at the end of every rendered tick the matrices of
// the 3D models the tick entered and the views of its cameras are copied
// into the newer of two snapshots; a frame presented between ticks writes
// values interpolated between the two snapshots into the live objects,
// draws the section as usual and puts every value it touched back exactly,
// so the simulation never sees it. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

class Camera;
class Graphics;
class Q3DModel;
class Q3DModelData;
class Q3DMtxBuffer;
class Section;
class Viewport;

namespace Game {
class GameLightMgr;
}  // namespace Game

namespace SmoothPresent {

// A model as the capture found it; its values start at `first` in the
// float pool: base matrix (12), scale (3), then 12 per joint and 12 per
// envelope matrix.
struct ModelEntry {
  Q3DModel* model;
  Q3DModelData* data;
  Q3DMtxBuffer* mtx;
  std::uint32_t first;
  std::uint16_t joints;
  std::uint16_t envelopes;
  std::uint8_t interpolable;
};

struct CameraRecord {
  Viewport* viewport;
  Camera* camera;
  float view[12];
  float projection;  // the camera's field of view
};

// An object moved directly (a life gauge, a carry display, a particle):
// its address, its owner and the values the capture copied.
struct DirectEntry {
  const void* key;
  const void* owner;
  float values[8];
};

// A shadow as the capture found it: its node, its creature and its world
// matrix (a simple shadow's volume, a joint shadow's joint).
struct ShadowEntry {
  const void* key;
  const void* owner;
  float matrix[12];
};

struct Snapshot {
  static constexpr int kMaxCameras = 4;
  std::vector<ModelEntry> models;  // by model address, each model once
  std::vector<float> pool;
  // Sorted by key: life gauges (position) and carry displays (position,
  // height, scale).
  std::vector<DirectEntry> gauges;
  std::vector<DirectEntry> carries;
  // Particles of every emitter (position, two scales, age, rotation).
  std::vector<DirectEntry> particles;
  // Sorted by node: the simple shadows and the joint shadows of visible
  // creatures.
  std::vector<ShadowEntry> shadows;
  std::vector<ShadowEntry> jointShadows;
  CameraRecord cameras[kMaxCameras];
  int cameraCount = 0;

  void clear();
  const ModelEntry* find(const Q3DModel* model) const;
  int notInterpolable() const;
};

// Sorts the entered models by address and appends each distinct one that
// has model data and a matrix buffer with joint matrices.
void captureModels(Snapshot& snapshot, const void* const* models, std::size_t count);
// The active life gauges and carry displays, and every particle of the
// particle manager's emitters.
void captureDirect(Snapshot& snapshot);
// The shadow manager's simple shadows (turned back into world space by the
// first shadow view) and joint shadows of visible creatures.
void captureShadows(Snapshot& snapshot);
// Up to four visible viewports whose camera has a view matrix.
void captureCamera(Snapshot& snapshot, Viewport* viewport);

// P toward C by alpha: C unchanged when a basis column (values k, 4 + k
// and 8 + k) moved by more than C's column is long; otherwise every value
// P + (C - P) x alpha.
void lerpMatrix(const float* p, const float* c, float alpha, float* out);

// What a presented frame changed, to be put back after it.
class RestoreLog {
 public:
  void reset();
  // Saves `size` bytes at `address` (restored newest first).
  void save(void* address, std::size_t size);
  void restore();

 private:
  struct Entry {
    void* address;
    std::size_t size;
    std::size_t at;
  };
  std::vector<Entry> mEntries;
  std::vector<std::uint8_t> mBytes;
};

struct Counters {
  int lerped = 0;
  int direct = 0;
  int unpaired = 0;
  int singleFrame = 0;
};

// Writes the models of `current` interpolated from `previous` by alpha and
// the cameras of `current` likewise, saving what it writes in `log`.
// Models found only in `current` keep their latest values.
void interpolateModels(const Snapshot& previous, const Snapshot& current, float alpha, RestoreLog& log,
                       Counters& counters);
void interpolateCameras(const Snapshot& previous, const Snapshot& current, float alpha, RestoreLog& log);
// The gauges and carry displays of both snapshots with the same owner and
// at most 300 units apart, and the particles of the same emitter that are
// one or two frames older in the previous snapshot (the others unpaired
// when not there at all), each counted as direct.
void interpolateDirect(const Snapshot& previous, const Snapshot& current, float alpha, RestoreLog& log,
                       Counters& counters);

// What the shadow manager's update writes: each node's flags and view
// matrices, and the renderers' camera data.
void saveShadowState(RestoreLog& log);
// After that update: each shadow of both snapshots with the same creature,
// still visible and at most 300 units apart, between its two world
// matrices, times the views of the first two shadow viewports.
void interpolateShadows(const Snapshot& previous, const Snapshot& current, float alpha, Counters& counters);
// What the frame's viewports write into the lights: their places and spot
// settings, and the camera places the manager remembers.
void saveLights(RestoreLog& log, Game::GameLightMgr* lights);

// The check mode: copies the console's main memory, learns what other
// threads change in a 20 ms pause, then draws two frames with `drawFrame`
// (interrupts off) and reports every other change and the three globals
// (the frame time, the view-calculation switch, the 3D system) on `out`;
// detail 2 prints where each change lies.
void runCheck(int detail, const std::function<void()>& drawFrame, std::FILE* out);
// The memory the check compares (null: the console's main memory again).
void setCheckMemoryForTest(void* base, std::size_t size);

// The module as the frame pacer drives it (installed with install()).
// Which section may be presented: null for none. The game's play sections
// answer; until one is set no frame is presented between ticks.
using SectionSource = Section* (*)();
void setSectionSource(SectionSource source);
// Registers the presenter with the frame pacer.
void install();
void setActive(bool active);
void captureTick();
bool canPresent();
bool presentFrame(double alpha);
void invalidate();
// The last presented frame's counters, the two snapshots (current first)
// and the debug line the QSTL_PRESENT_DEBUG switch prints.
const Counters& lastCounters();
const Snapshot& snapshot(bool current);
void formatDebugLine(char* out, std::size_t size);
// Back to the start state (tests); `noDirect` as QSTL_PRESENT_NO_DIRECT,
// `check` as QSTL_PRESENT_CHECK's level (0 off).
void resetForTest(bool noDirect, int check = 0);

}  // namespace SmoothPresent
