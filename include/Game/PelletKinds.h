// File: Game/PelletKinds.h
//
// The five pellet kinds, each an object class over `Pellet` with the few
// hooks it answers, and its manager over a fixed pool: number pellets
// (48; their colour, their generator record of colour and size, the glint
// when a holder lets one go), carcasses (64; no model, no generator
// record), fruit (64; the rot timer), treasures (32; the versus colour of
// the flower and marbles, the carry music linked to a nest) and
// equipment items (11; the "key" landing sound, the carry music).
// Treasures and items keep their config index as a 16-bit number in a
// generator record. Included by `Game/PelletMgr.h`. Game thread only.
#pragma once

#include "Game/PelletMgr.h"

namespace TSM {
class Otakara;
class PelletOtakara;
class PelletItem;
}  // namespace TSM

namespace efx {
class TPelkira_ver01;
}

class Q3DMaterial;

namespace Game {

// An RGBA colour of a kind's material, each component widened to 16 bits.
struct PelletColour {
  std::int16_t r = 0;
  std::int16_t g = 0;
  std::int16_t b = 0;
  std::int16_t a = 0;
  bool operator==(const PelletColour&) const = default;
};

// The colour into TEV colour register 0 of material `material` of the
// model (nothing for a material it lacks), then the model's material
// calculation and the rewrite of its diff lists.
void setMaterialColour(SysShape::Model* model, int material, const PelletColour& colour);

namespace PelletNumber {
constexpr int kColours = 3;
class Object : public Pellet {
 public:
  int getKind() override { return 0; }
  // The pellet's own step, then the glint that follows the pellet.
  void postConstruct() override;
  // The material colour of "bpel1": blue, red or yellow; all zero for a
  // colour outside the table.
  PelletColour getMaterialColour();
  // That colour into TEV colour 0 of "bpel1", rewritten into the
  // model's diff lists.
  void onEntryShape() override;
  // The glint, of the emitter of the config ("number1" 322, "number5" 325,
  // "number10" 323, "number20" 324), at the position.
  void startKiraEffect(const Vector3f& position) override;
  // The glint where the holder let it go.
  void onCaptureEnd(const Vector3f& position) override { startKiraEffect(position); }

  efx::TPelkira_ver01* mGlint = nullptr;
};
// A number pellet's generator settings: its colour and size.
struct GenParm : public PelletGenParm {
  int mColour = 0;
  int mSize = 1;
};
class Mgr : public FixedSizePelletMgr<Object> {
 public:
  static constexpr const char* kFile = "src/plugProjectArvellU/pelletNumber";
  Mgr() : FixedSizePelletMgr<Object>("number", 0, 48) {}
  // The pool, the four sizes' files ("pellet_texts.szs") and a pool of 64
  // models whose material colour is rewritten every frame.
  void setupResources() override;
  void onCreatePoolModel(SysShape::Model* model) override;
  PelletGenParm* createGenParm() override { return new GenParm(); }
  // The colour byte, then the size byte.
  void generatorWrite(Stream& stream, PelletGenParm* parm) override;
  // Sizes 1, 5, 10 and 20 name configs 0 to 3; any other size stops the
  // game ("NumberPellet size %d error\n").
  void generatorRead(Stream& stream, PelletGenParm* parm, std::uint32_t localVersion) override;
  Pellet* generatorBirth(const Vector3f& position, const Vector3f& rotation, PelletGenParm* parm) override;
};
extern Mgr* mgr;
}  // namespace PelletNumber

namespace PelletCarcass {
class Object : public Pellet {
 public:
  int getKind() override { return 1; }
};
// No generator record places a carcass: the base reads nothing and
// births nothing.
class Mgr : public FixedSizePelletMgr<Object> {
 public:
  Mgr() : FixedSizePelletMgr<Object>("carcass", 1, 64) {}
  // The pool and every config's files.
  void setupResources() override;
  // A carcass shows the body it was: never a model of its own.
  SysShape::Model* createModel(int, int) override { return nullptr; }
};
extern Mgr* mgr;
}  // namespace PelletCarcass

namespace PelletFruit {
constexpr int kColours = 4;
constexpr float kDefaultRotTime = 100.0f;
constexpr std::uint32_t kRotSound = 14402;
class Object : public Pellet {
 public:
  int getKind() override { return 2; }
  // 100 s, or in a story course with plants the plants' rot time.
  void onKindInit(PelletInitArg* arg) override;
  // Counts down while it lies free; at 0 it falls apart and dies.
  void onSimulated(float frameTime) override;
  PelletColour getMaterialColour();
  // That colour into TEV colour 0 of the first material.
  void onEntryShape() override;

  float mRotTimer = 0.0f;
};
class Mgr : public FixedSizePelletMgr<Object> {
 public:
  Mgr() : FixedSizePelletMgr<Object>("fruit", 2, 64) {}
  // The pool, every config's files and a pool of 64 models whose first
  // material's colour is rewritten every frame.
  void setupResources() override;
  void onCreatePoolModel(SysShape::Model* model) override;
};
extern Mgr* mgr;
}  // namespace PelletFruit

// Treasures and items keep their config index as a 16-bit number.
class IndexedPelletMgr {
 public:
  static void writeIndex(Stream& stream, PelletGenParm* parm);
  static void readIndex(Stream& stream, PelletGenParm* parm);
  // The pellet of the kind's config at the index, set on the floor below
  // the place (half its height up) and turned; null when none.
  static Pellet* birthAt(BasePelletMgr& mgr, const Vector3f& position, const Vector3f& rotation,
                         PelletGenParm* parm);
};

namespace PelletOtakara {
class Object : public Pellet {
 public:
  static constexpr const char* kFile = "src/plugProjectArvellU/pelletOtakara";
  int getKind() override { return 3; }
  // The treasure's own sound object (kind 12).
  void postConstruct() override;
  // In the versus mode the flower and marbles take their colour and
  // marble number; a sound object of another kind stops the game.
  void onKindInit(PelletInitArg* arg) override;
  int getKindValue() override { return mVsColour; }
  // A treasure that shows the picture behind it ("indirect" "yes"): its
  // material "indirect_tex" and the texture "fbtex" (the last of that
  // name) that the frame-buffer copy replaces; otherwise neither.
  void onModelCreated() override;
  // The entry in draw buffer 8 for a treasure that shows the picture
  // behind it, except while the appraisal shows it.
  void entryShape() override;
  // Outside the versus and challenge modes, the camera's view as the
  // indirect material's effect matrix and the frame-buffer copy as the
  // "fbtex" texture.
  void onEntryShape() override;
  void onCarryStart() override;
  void onCarryRestart() override;
  void onCarryEnd() override;
  void onSuckStart() override;
  // The sound object; a sound object of another kind stops the game
  // ("T2Assert", null after the report).
  TSM::PelletOtakara* sound(int line);

  Q3DMaterial* mIndirectMaterial = nullptr;
  // 0xFFFF: none.
  std::uint16_t mFbTexIndex = 0xFFFF;
  std::int8_t mVsColour = -1;

 private:
  // The versus carry music follows the nest of the goal colour: the sound
  // object is carried (state 1) towards that nest, or towards none where
  // the treasure is not that nest's; false when nothing is to play.
  bool linkVersusNest(TSM::PelletOtakara* sound);
};
class Mgr : public FixedSizePelletMgr<Object> {
 public:
  Mgr() : FixedSizePelletMgr<Object>("otakara", 3, 32) {}
  // The pool and the used configs' files ("otakara_texts.szs").
  void setupResources() override;
  void generatorWrite(Stream& stream, PelletGenParm* parm) override { IndexedPelletMgr::writeIndex(stream, parm); }
  void generatorRead(Stream& stream, PelletGenParm* parm, std::uint32_t) override {
    IndexedPelletMgr::readIndex(stream, parm);
  }
  Pellet* generatorBirth(const Vector3f& position, const Vector3f& rotation, PelletGenParm* parm) override {
    return IndexedPelletMgr::birthAt(*this, position, rotation, parm);
  }
};
extern Mgr* mgr;
}  // namespace PelletOtakara

namespace PelletItem {
constexpr std::uint32_t kKeySound = 14384;
class Object : public Pellet {
 public:
  static constexpr const char* kFile = "src/plugProjectArvellU/pelletItem";
  int getKind() override { return 4; }
  // The item's own sound object (kind 13).
  void postConstruct() override;
  // "key" sounds on its first landing.
  void onFirstBounce() override;
  void onCarryStart() override;
  void onCarryRestart() override;
  void onCarryEnd() override;
  void onSuckStart() override;
  TSM::PelletItem* sound(int line);
};
class Mgr : public FixedSizePelletMgr<Object> {
 public:
  Mgr() : FixedSizePelletMgr<Object>("item", 4, 11) {}
  // The pool and the used configs' files ("item_texts.szs").
  void setupResources() override;
  void generatorWrite(Stream& stream, PelletGenParm* parm) override { IndexedPelletMgr::writeIndex(stream, parm); }
  void generatorRead(Stream& stream, PelletGenParm* parm, std::uint32_t) override {
    IndexedPelletMgr::readIndex(stream, parm);
  }
  Pellet* generatorBirth(const Vector3f& position, const Vector3f& rotation, PelletGenParm* parm) override {
    return IndexedPelletMgr::birthAt(*this, position, rotation, parm);
  }
};
extern Mgr* mgr;
}  // namespace PelletItem

}  // namespace Game
