// Fuzz target: the title scene's parameter texts read from arbitrary text:
// the scene's block, the season's three light blocks and its fog block, the
// five boid blocks, the Tufflets', the Vodizo's and the Ruzoze's blocks.
// Every input ends in a bounded read, and no value outside its entry's
// range reaches the scene.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bos/TTitleMgr.h"
#include "fuzz/kit_arena.h"
#include "sysCommonU/SysPanic.h"

namespace {

template <typename T>
void check(Parameters& block) {
  for (BaseParm* p = block.mHead; p != nullptr; p = p->mNext) {
    if (auto* parm = dynamic_cast<Parm<T>*>(p)) {
      if (!(parm->mValue >= parm->mMin && parm->mValue <= parm->mMax)) std::abort();
    }
  }
}

void checkAll(Parameters& block) {
  check<float>(block);
  check<int>(block);
  check<bool>(block);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QKRHeap* root = fuzz_kit::rootHeap();
  if (root == nullptr) std::abort();
  QKRHeap::makeCurrent(root);
  const Sys::PanicHook previous = Sys::setPanicHook(&fuzz_kit::ignorePanic);
  std::vector<uint8_t> bytes(data, data + size);
  bos::title::TTitleParameters title;
  bos::title::TAmbParms amb;
  bos::title::TMainParms main;
  bos::title::TSpecParms spec;
  bos::title::TTitleFogParameters fog;
  Parameters* one[] = {&title};
  bos::title::readParmText(bytes.data(), static_cast<int>(bytes.size()), one, 1);
  Parameters* light[] = {&amb, &main, &spec};
  bos::title::readParmText(bytes.data(), static_cast<int>(bytes.size()), light, 3);
  Parameters* fogs[] = {&fog};
  bos::title::readParmText(bytes.data(), static_cast<int>(bytes.size()), fogs, 1);
  bos::title::Tufflet::TTitleStateParameters boid[5];
  Parameters* boids[] = {&boid[0], &boid[1], &boid[2], &boid[3], &boid[4]};
  bos::title::readParmText(bytes.data(), static_cast<int>(bytes.size()), boids, 5);
  bos::title::Tufflet::Parms tufflet;
  bos::title::Vodizo::Parms vodizo;
  bos::title::Ruzoze::Parms ruzoze;
  for (Parameters* block : {static_cast<Parameters*>(&tufflet), static_cast<Parameters*>(&vodizo),
                            static_cast<Parameters*>(&ruzoze)}) {
    Parameters* single[] = {block};
    bos::title::readParmText(bytes.data(), static_cast<int>(bytes.size()), single, 1);
    checkAll(*block);
  }
  for (Parameters* block : {static_cast<Parameters*>(&title), static_cast<Parameters*>(&amb),
                            static_cast<Parameters*>(&main), static_cast<Parameters*>(&spec),
                            static_cast<Parameters*>(&fog)}) {
    checkAll(*block);
  }
  for (Parameters* block : boids) checkAll(*block);
  Sys::setPanicHook(previous);
  return 0;
}
