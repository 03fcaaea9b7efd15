// File: Game/ResultTexMgr.h
//
// The small pictures of treasures and items the results and the picture
// book show: one texture per configuration of the treasure list (A) and
// of the item list (B), and one for enemy carcasses, loaded from the
// region's result-texture archive. A configuration without its own
// picture shows "ahiru/texture.bti", or an empty texture when the archive
// lacks that too. The manager lives in the heap it was made for. Game
// thread (made on the disc thread by the states' load jobs).
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"

class QUTTexture;

namespace LoadResource {
class Node;
}

namespace Game {

struct PelletConfigList;

namespace ResultTexMgr {

// An owned array of textures, each made empty.
struct TextureArray {
  TextureArray() = default;
  ~TextureArray();
  TextureArray(const TextureArray&) = delete;
  TextureArray& operator=(const TextureArray&) = delete;
  void alloc(int count);
  // A negative index stops the game ("illegal index %d\n"); an index at or
  // past the end gives the last texture (null when there are none).
  QUTTexture* get(int index);

  int mCount = 0;
  QUTTexture* mTextures = nullptr;
};

struct Arg {
  static constexpr std::uint8_t kJapan = 0;
  static constexpr std::uint8_t kUs = 1;
  static constexpr std::uint8_t kPal = 2;
  static constexpr std::uint8_t kSystemLanguage = 255;
  PelletConfigList* mListA = nullptr;
  PelletConfigList* mListB = nullptr;
  QKRHeap* mHeap = nullptr;
  std::uint8_t mRegion = kSystemLanguage;
};

class Mgr : public QKRDisposer {
 public:
  static constexpr const char* kPathFormat = "/user/Ruvel/resulttex/%s/arc.szs";

  Mgr() = default;
  ~Mgr() override = default;

  // Loads the archive into the argument's heap (a missing archive stops
  // the game) and every texture of both lists.
  void create(Arg& arg);
  // List A's texture below its count, else list B's.
  QUTTexture* getTexture(int index);
  QUTTexture* getTextureA(int index) { return mTexturesA.get(index); }
  QUTTexture* getTextureB(int index) { return mTexturesB.get(index); }
  QUTTexture* getCarcassTexture() { return mCarcass.get(0); }
  int getCountA();
  int getCountB();

  // The archive's folder name of a region byte.
  static const char* regionFolder(std::uint8_t region);

  QKRHeap* mHeap = nullptr;
  LoadResource::Node* mArchive = nullptr;
  TextureArray mCarcass;
  TextureArray mTexturesA;
  TextureArray mTexturesB;
  PelletConfigList* mListA = nullptr;
  PelletConfigList* mListB = nullptr;
  // The archive's path as it was opened.
  char mPath[64] = {};

 private:
  // The named picture, else the fallback, else nothing.
  bool storePicture(QUTTexture& texture, const char* name);
  void fill(TextureArray& array, PelletConfigList* list);
};

}  // namespace ResultTexMgr

// A tree node of the result screens' records.
class DNode : public QKRDisposer {
 public:
  DNode() = default;
  ~DNode() override;
  DNode(const DNode&) = delete;
  DNode& operator=(const DNode&) = delete;

  // Appends the child to the first-child chain; a child already in it
  // would appear twice: the game stops ("DNode add err count %d\n") and
  // the chain is left as it was.
  void add(DNode* child);
  // Unlinks from the parent's chain; nothing without a parent or when not
  // found in it.
  void del();
  int getChildCount() const;

  DNode* mNext = nullptr;
  DNode* mPrev = nullptr;
  DNode* mParent = nullptr;
  DNode* mChild = nullptr;
  const char* mName = "DNode";
};

namespace Result {

// One collected thing as a result screen lists it.
class TNode : public DNode {
 public:
  void set(std::uint64_t tag, QUTTexture* texture, int count, int total, int unit);
  void set(std::uint64_t tag, QUTTexture* texture, int count, int total, int unit, int extra);

  QUTTexture* mTexture = nullptr;
  std::int32_t mCount = 0;
  std::int32_t mExtra = 0;
  std::int32_t mTotal = 0;
  std::int32_t mUnit = 0;
  std::uint64_t mTag = 0;
};

// The message tag of a picture-book index: "00_" and the digits of
// index + 1 (units, tens, hundreds + 1) then '0', the seven characters in
// the low seven bytes, the first one highest. An index + 1 outside 0..999
// stops the game (and gives the tag of index 0).
std::uint64_t makeMessageTag(int index);
// The seven characters of a tag.
void tagText(std::uint64_t tag, char out[8]);

}  // namespace Result
}  // namespace Game
