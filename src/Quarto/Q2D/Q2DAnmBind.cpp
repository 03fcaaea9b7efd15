// Binding material animations to a screen: entry names become indices
// into the screen's materials (written into the resource's update tables),
// and a texture pattern gets the table of the images and palettes its
// texture numbers stand for in that screen.
#include <cstring>
#include <new>

#include "Quarto/Q2D/Q2DAnimation.h"
#include "Quarto/Q2D/Q2DMaterial.h"
#include "Quarto/Q2D/Q2DNamedResource.h"
#include "Quarto/Q2D/Q2DPane.h"
#include "Quarto/Q2D/Q2DScreen.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QUtility/QUTPalette.h"
#include "support/QSUBytes.h"

namespace {

using qsu::be16;
using qsu::be32;

// Writes the screen's index of each entry's material name (0xFFFF when the
// screen has none of that name); nothing without a screen name table.
void bindNames(Q2DScreen* screen, const QUTNameTab& names, std::uint8_t* table, std::uint16_t count) {
  if (screen == nullptr || table == nullptr) return;
  const QUTNameTab* materials = screen->getMaterialNameTable();
  if (materials == nullptr) return;
  // Entry i owns the two bytes at table + 2 * i, so entry 3 is written at bytes 6 and 7. The count
  // has to match the table's size, because nothing here checks it.
  for (std::uint16_t i = 0; i < count; ++i) {
    const char* name = names.getName(i);
    // An entry without a name is treated like a name the screen lacks: both give -1, which narrows
    // to 0xFFFF.
    const std::int32_t found = name != nullptr ? materials->getIndex(name) : -1;
    const std::uint16_t index = static_cast<std::uint16_t>(found);
    // The table is a plain byte pointer into the resource, so memcpy stores the index in host
    // order without asking for 2-byte alignment.
    std::memcpy(table + 2u * i, &index, 2);
  }
}

}  // namespace

void Q2DAnmColor::resolveMaterials(Q2DScreen* screen) {
  bindNames(screen, mNameTab, mUpdateMaterial, mEntryCount);
}

void Q2DAnmTextureSRTKey::resolveMaterials(Q2DScreen* screen) {
  bindNames(screen, mNameTab, mUpdateMaterial, getUpdateMaterialNum());
}

void Q2DAnmTevRegKey::resolveMaterials(Q2DScreen* screen) {
  // Each register set has its own names, table and count, so both are bound separately against the
  // same screen.
  bindNames(screen, mCRegNameTab, mCRegUpdateMaterial, mCRegCount);
  bindNames(screen, mKRegNameTab, mKRegUpdateMaterial, mKRegCount);
}

Q2DAnmTexPattern::~Q2DAnmTexPattern() { freeTextures(); }

// Releases what resolveMaterials built. Only the palettes and the array itself are owned; the
// image pointers refer to resource data and are left alone. Clearing the pointer and count lets it
// run again, from a later resolve or the destructor.
void Q2DAnmTexPattern::freeTextures() {
  if (mTextures == nullptr) return;
  for (std::uint16_t i = 0; i < mTextureCount; ++i) QKRDelete(mTextures[i].palette);
  QKRHeap::freeFromAnyHeap(mTextures);
  mTextures = nullptr;
  mTextureCount = 0;
}

// Rebuilds the texture table for this screen. The checks come before freeTextures, so a screen
// without a name table or texture list leaves the earlier binding and textures untouched.
void Q2DAnmTexPattern::resolveMaterials(Q2DScreen* screen) {
  if (screen == nullptr || screen->getMaterialNameTable() == nullptr) return;
  const std::uint8_t* list = screen->getTextureList();
  const std::uint32_t listSize = screen->getTextureListSize();
  // The list starts with a 16-bit record count, so fewer than two bytes cannot hold even an empty
  // list.
  if (list == nullptr || listSize < 2) return;
  bindNames(screen, mNameTab, mUpdateMaterial, mEntryCount);
  freeTextures();
  const std::uint16_t count = be16(list);
  if (count == 0) return;
  void* block = ::operator new[](sizeof(Q2DAnmTexture) * count, 4);
  if (block == nullptr) return;
  // The raw block is constructed in place, so it can go back through freeFromAnyHeap without an
  // array delete.
  mTextures = new (block) Q2DAnmTexture[count];
  mTextureCount = count;
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::uint8_t* record = Q2DListRecord(list, listSize, i);
    // A skipped record still keeps its slot, so texture number i goes on meaning list record i.
    if (record == nullptr) continue;
    QUTResourceRef ref;
    const auto* image = static_cast<std::uint8_t*>(ref.getResource(record, Q2DKind("TIMG"), nullptr));
    // Named resources are consulted only when the ordinary lookup by record found nothing.
    if (image == nullptr && !Q2DNamedResources::empty()) {
      char name[256];
      Q2DNamedResources::getResourceName(record, name, sizeof name);
      image = static_cast<std::uint8_t*>(Q2DNamedResources::find(name));
    }
    if (image == nullptr) continue;
    mTextures[i].image = image;
    // A non-zero byte 8 marks an image with a palette: byte 9 and byte 1 go to storeTLUT with the
    // 16-bit count at 10, and the offset at 12 counts from the start of the image. If the palette
    // cannot be allocated, the image stays set without one.
    if (image[8] != 0) {
      auto* palette = new (4) QUTPalette();
      if (palette == nullptr) continue;
      palette->storeTLUT(0, image[9], image[1], be16(image + 10),
                         const_cast<std::uint8_t*>(image) + be32(image + 12));
      mTextures[i].palette = palette;
    }
  }
}

// The screen's side of binding: each material index an entry holds that
// is below the material count binds the animation, in table order.
void Q2DScreen::setColorAnimation(Q2DAnmBase* animation) {
  auto* a = dynamic_cast<Q2DAnmColor*>(animation);
  if (a == nullptr) return;
  // Names have to be resolved against this screen first, since the loop below reads the resulting
  // indices.
  a->resolveMaterials(this);
  for (std::uint16_t e = 0; e < a->getUpdateMaterialNum(); ++e) {
    if (Q2DMaterial* m = getMaterial(a->getUpdateMaterialID(e))) m->bindColorAnimation(a);
  }
}

void Q2DScreen::setTextureSrtAnimation(Q2DAnmBase* animation) {
  auto* a = dynamic_cast<Q2DAnmTextureSRTKey*>(animation);
  if (a == nullptr) return;
  a->resolveMaterials(this);
  for (std::uint16_t e = 0; e < a->getUpdateMaterialNum(); ++e) {
    if (Q2DMaterial* m = getMaterial(a->getUpdateMaterialID(e))) m->bindTexSrtAnimation(a);
  }
}

void Q2DScreen::setTexturePatternAnimation(Q2DAnmBase* animation) {
  auto* a = dynamic_cast<Q2DAnmTexPattern*>(animation);
  if (a == nullptr) return;
  a->resolveMaterials(this);
  // By now the texture table for this screen has been built too, so materials are bound to an
  // animation whose images are already in place.
  for (std::uint16_t e = 0; e < a->getUpdateMaterialNum(); ++e) {
    if (Q2DMaterial* m = getMaterial(a->getUpdateMaterialID(e))) m->bindTexPatternAnimation(a);
  }
}

void Q2DScreen::setTevRegisterAnimation(Q2DAnmBase* animation) {
  auto* a = dynamic_cast<Q2DAnmTevRegKey*>(animation);
  if (a == nullptr) return;
  a->resolveMaterials(this);
  for (std::uint16_t e = 0; e < a->getCRegUpdateMaterialNum(); ++e) {
    if (Q2DMaterial* m = getMaterial(a->getCRegUpdateMaterialID(e))) m->bindTevRegAnimation(a);
  }
  // The konst entries are walked separately, so a material named in both sets is bound to the same
  // animation twice.
  for (std::uint16_t e = 0; e < a->getKRegUpdateMaterialNum(); ++e) {
    if (Q2DMaterial* m = getMaterial(a->getKRegUpdateMaterialID(e))) m->bindTevRegAnimation(a);
  }
}
