// The result pictures of treasures, items and carcasses, the result
// screens' node tree and the picture-book message tags.
#include "Game/ResultTexMgr.h"

#include <cstdio>
#include <cstring>

#include "Game/PelletList.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/LoadResource.h"
#include "sysVTU/System.h"

namespace Game {

namespace {
// Loads the result pictures for two pellet lists and a carcass from a region's archive, and
// provides the node tree and message tags of the result screens. Mgr::create() has to run before a
// picture is asked for: it mounts the archive and fills one texture array per list, with slots in
// list order. A picture the archive lacks is replaced by a shared fallback. DNode links parents,
// children and siblings without owning them, and TNode adds the values shown for a result.
constexpr const char* kFile = "resultTexMgr";
constexpr const char* kFallback = "ahiru/texture.bti";
// The system language the Japanese folder goes with.
constexpr std::uint32_t kJapaneseLanguage = 5;
}  // namespace

namespace ResultTexMgr {

TextureArray::~TextureArray() { delete[] mTextures; }

void TextureArray::alloc(int count) {
  delete[] mTextures;
  mTextures = nullptr;
  mCount = count > 0 ? count : 0;
  if (mCount > 0) mTextures = new QUTTexture[static_cast<std::size_t>(mCount)];
  // A count above 0 thus always comes with an array, which get() and fill() rely on.
  if (mTextures == nullptr) mCount = 0;
}

QUTTexture* TextureArray::get(int index) {
  if (index < 0) {
    Sys::panic(kFile, __LINE__, "illegal index %d\n", index);
    return nullptr;
  }
  if (mCount <= 0) return nullptr;
  // An index past the end gives the last picture: with 5 textures, index 9 returns number 4.
  return &mTextures[index < mCount ? index : mCount - 1];
}

const char* Mgr::regionFolder(std::uint8_t region) {
  switch (region) {
    case Arg::kJapan: return "jpn";
    case Arg::kUs: return "us";
    case Arg::kPal: return "pal";
    // A region outside the three known ones falls back on the system language, and to "us" when
    // there is no system.
    default: return sys != nullptr && sys->mLanguage == kJapaneseLanguage ? "jpn" : "us";
  }
}

// False means that there is no archive or that the fallback is missing as well; a picture replaced
// by the fallback still counts as stored.
bool Mgr::storePicture(QUTTexture& texture, const char* name) {
  QKRArchive* archive = mArchive != nullptr ? mArchive->mArchive : nullptr;
  if (archive == nullptr) return false;
  // Paths inside the archive, from its root.
  char path[160];
  std::snprintf(path, sizeof path, "/%s", name);
  void* image = archive->loadByPath(path);
  if (image == nullptr) {
    std::snprintf(path, sizeof path, "/%s", kFallback);
    image = archive->loadByPath(path);
  }
  if (image == nullptr) return false;
  const std::int32_t size = archive->dataSize(image);
  texture.storeImage(image, 0, size > 0 ? static_cast<std::uint32_t>(size) : 0u);
  return true;
}

void Mgr::fill(TextureArray& array, PelletConfigList* list) {
  // A missing list gives a count of 0, so the loop below never touches it.
  const int count = list != nullptr ? list->mCount : 0;
  array.alloc(count);
  for (int i = 0; i < array.mCount; ++i) {
    PelletConfig* config = list->getConfig(i);
    const char* name = config != nullptr ? config->mParms.mName.mData : nullptr;
    char path[128];
    std::snprintf(path, sizeof path, "%s/texture.bti", name != nullptr ? name : "");
    storePicture(array.mTextures[i], path);
  }
}

void Mgr::create(Arg& arg) {
  mListA = arg.mListA;
  mListB = arg.mListB;
  mHeap = arg.mHeap;
  // The heap that was current is put back on both ways out, after a failed mount as well as after
  // the fill.
  QKRHeap* previous = QKRHeap::getCurrentHeap();
  if (mHeap != nullptr) QKRHeap::makeCurrent(mHeap);
  std::snprintf(mPath, sizeof mPath, kPathFormat, regionFolder(arg.mRegion));
  LoadResource::Request request(mPath);
  request.mHeap = mHeap;
  mArchive = LoadResource::gLoadResourceMgr != nullptr ? LoadResource::gLoadResourceMgr->mountArchive(request) : nullptr;
  if (mArchive == nullptr) {
    Sys::panic(kFile, __LINE__, "failed to open resulttex/arc.szs\n%s\n", mPath);
    QKRHeap::makeCurrent(previous);
    return;
  }
  mCarcass.alloc(1);
  if (mCarcass.mCount > 0) {
    // The carcass picture, or the fallback: the archive must hold one.
    if (!storePicture(mCarcass.mTextures[0], "teki_carcass/texture.bti")) Sys::panic(kFile, __LINE__, "T2Assert");
  }
  fill(mTexturesA, mListA);
  fill(mTexturesB, mListB);
  QKRHeap::makeCurrent(previous);
}

QUTTexture* Mgr::getTexture(int index) {
  const int countA = mTexturesA.mCount;
  // One index runs over both lists, A first: with 10 pictures in A, index 12 is picture 2 of B.
  return index < countA ? getTextureA(index) : getTextureB(index - countA);
}

int Mgr::getCountA() {
  if (mListA == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return 0;
  }
  return mListA->mCount;
}

int Mgr::getCountB() {
  if (mListB == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return 0;
  }
  return mListB->mCount;
}

}  // namespace ResultTexMgr

// ---- DNode ----

DNode::~DNode() {
  // A parent that goes first leaves its children without one, so they do
  // not reach back into it when they go.
  for (DNode* n = mChild; n != nullptr;) {
    // Saved first, because the child's links are cleared before the loop moves on.
    DNode* next = n->mNext;
    n->mParent = nullptr;
    n->mPrev = nullptr;
    n->mNext = nullptr;
    n = next;
  }
  mChild = nullptr;
  // Takes this node out of its own parent, which would otherwise keep a pointer to it.
  del();
}

void DNode::add(DNode* child) {
  if (child == nullptr) return;
  // A child already in the chain would be in it twice: refused, the chain
  // left as it was.
  int count = 1;
  DNode* last = nullptr;
  for (DNode* n = mChild; n != nullptr; n = n->mNext) {
    // Only this node's chain is searched, so a child that belongs to another parent needs del()
    // before it is added here.
    if (n == child) ++count;
    last = n;
  }
  if (count != 1) {
    Sys::panic(kFile, __LINE__, "DNode add err count %d\n", count);
    return;
  }
  child->mNext = nullptr;
  child->mPrev = last;
  if (last != nullptr) {
    last->mNext = child;
  } else {
    mChild = child;
  }
  child->mParent = this;
}

// Unlinks only after finding the node in its parent's chain. The node then has no parent or
// siblings and can be added again; its own children stay with it.
void DNode::del() {
  if (mParent == nullptr) return;
  bool found = false;
  for (DNode* n = mParent->mChild; n != nullptr; n = n->mNext) {
    if (n == this) {
      found = true;
      break;
    }
  }
  if (!found) return;
  if (mPrev != nullptr) {
    mPrev->mNext = mNext;
  } else {
    // No previous sibling means that this was the first child, so the parent has to point to the
    // next one.
    mParent->mChild = mNext;
  }
  if (mNext != nullptr) mNext->mPrev = mPrev;
  mNext = nullptr;
  mPrev = nullptr;
  mParent = nullptr;
}

// Counts direct children, not their descendants.
int DNode::getChildCount() const {
  int count = 0;
  for (const DNode* n = mChild; n != nullptr; n = n->mNext) ++count;
  return count;
}

namespace Result {

void TNode::set(std::uint64_t tag, QUTTexture* texture, int count, int total, int unit) {
  mTag = tag;
  mTexture = texture;
  mCount = count;
  mTotal = total;
  mUnit = unit;
}

// The shorter form leaves mExtra at its earlier value; this one sets it too.
void TNode::set(std::uint64_t tag, QUTTexture* texture, int count, int total, int unit, int extra) {
  set(tag, texture, count, total, unit);
  mExtra = extra;
}

std::uint64_t makeMessageTag(int index) {
  int n = index + 1;
  if (n < 0 || n > 999) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    n = 1;
  }
  // The digits run from ones to hundreds, with 1 added to the hundreds: index 0 gives n = 1 and
  // "00_1010", index 122 gives n = 123 and "00_3220".
  const char text[7] = {'0', '0', '_', static_cast<char>('0' + n % 10), static_cast<char>('0' + n / 10 % 10),
                        static_cast<char>('1' + n / 100), '0'};
  std::uint64_t tag = 0;
  // The first character ends up highest, and seven of them fill 56 bits, so the top byte stays 0.
  // The cast keeps a negative char from spreading its sign into the bits above.
  for (char c : text) tag = tag << 8 | static_cast<std::uint8_t>(c);
  return tag;
}

void tagText(std::uint64_t tag, char out[8]) {
  // Reverses the packing: the first character comes from a shift of 48 and the last from a shift
  // of 0.
  for (int i = 0; i < 7; ++i) out[i] = static_cast<char>(tag >> (8 * (6 - i)));
  out[7] = '\0';
}

}  // namespace Result
}  // namespace Game
