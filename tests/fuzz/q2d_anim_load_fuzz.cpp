// Fuzz target: 2D animation files come from the user's disc. Loading any
// bytes must stay inside the buffer and give null or an animation whose
// entries can all be read at any frame, also past their counts, and bound
// to a screen with materials and texture references (twice, as screens
// do when they set an animation again).
#include <cstdint>
#include <cstring>
#include <vector>

#include "Quarto/Q2D/Q2DAnimation.h"
#include "Quarto/Q2D/Q2DAnmLoader.h"
#include "Quarto/Q2D/Q2DScreen.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/support/QSUInputStream.h"
#include "support/layout_writer.h"

namespace {

Q2DScreen* boundScreen() {
  static Q2DScreen* screen = [] {
    test_support::LayoutWriter w("blo2");
    w.info(640, 480, 0xFFFFFFFF);
    w.list("TEX1", {{2, "a.bti"}, {3, "b.bti"}, {4, "c/d.bti"}});
    w.block(test_support::material_block({{.name = "mat0"}, {.name = "m"}}));
    w.ext();
    static const std::vector<std::uint8_t> file = w.finish();
    QSUMemoryInputStream stream(file.data(), static_cast<std::int32_t>(file.size()));
    auto* s = new Q2DScreen();
    s->setResource(&stream, 0x10000, nullptr);
    return s;
  }();
  return screen;
}

void readAll(Q2DAnmBase* anm) {
  for (float frame : {-1.0f, 0.0f, 0.5f, 7.25f, 1.0e9f}) {
    anm->setFrame(frame);
    std::uint8_t c[4];
    std::int16_t r[4];
    std::uint16_t n;
    for (std::uint32_t e = 0; e < 0x10002u; e += e < 300 ? 1 : 0x3FFF) {
      const auto i = static_cast<std::uint16_t>(e);
      if (auto* t = dynamic_cast<Q2DAnmTransform*>(anm)) {
        Q2DTransformRecord rec;
        t->getTransform(i, &rec);
      } else if (auto* col = dynamic_cast<Q2DAnmColor*>(anm)) {
        col->getColor(i, c);
        (void)col->getUpdateMaterialID(i);
      } else if (auto* srt = dynamic_cast<Q2DAnmTextureSRTKey*>(anm)) {
        Q2DTexSrtRecord rec;
        srt->calcTransform(frame, i, &rec);
        (void)srt->getUpdateTexMtxID(i);
      } else if (auto* tev = dynamic_cast<Q2DAnmTevRegKey*>(anm)) {
        tev->getTevColorReg(i, r);
        tev->getTevKonstReg(i, c);
        (void)tev->getCRegNumber(i);
      } else if (auto* pat = dynamic_cast<Q2DAnmTexPattern*>(anm)) {
        pat->getTexNo(i, &n);
        (void)pat->getImage(i);
        (void)pat->getPalette(i);
      } else if (auto* vis = dynamic_cast<Q2DAnmVisibilityFull*>(anm)) {
        vis->getVisibility(i, c);
      } else if (auto* vtx = dynamic_cast<Q2DAnmVtxColor*>(anm)) {
        for (std::uint8_t table = 0; table < 3; ++table) {
          vtx->getColor(table, i, c);
          const std::uint16_t count = vtx->getIndexCount(table, i);
          for (std::uint32_t k = 0; k <= count && k < 64; ++k) (void)vtx->getIndex(table, i, static_cast<std::uint16_t>(k));
        }
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  Q2DScreen* screen = boundScreen();
  // A copy of exactly the file's size, so any over-read is caught.
  std::vector<std::uint8_t> file(data, data + size);
  Q2DAnmBase* anm = Q2DAnmLoader::load(file.data(), static_cast<std::uint32_t>(file.size()));
  if (anm == nullptr) return 0;
  readAll(anm);
  anm->resolveMaterials(screen);
  anm->resolveMaterials(screen);
  readAll(anm);
  QKRDelete(anm);
  return 0;
}
