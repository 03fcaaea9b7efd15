// Fuzz target: a collision text read into a part factory (child counts,
// nesting, ids, joint indices, cut texts), then a creature's copy of the
// tree, its update, the tube tree, every walk against itself and the part
// queries. Counts and nesting are bounded: the reader never recurses or
// allocates without limit and never reads past the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Game/CollPart.h"
#include "fuzz/game_input_heap.h"
#include "sysCommonU/Stream.h"

namespace {

struct Count : public Game::CollisionPairCallback {
  void invoke(Game::CollPart*, Game::CollPart*, Vector3f&) override { ++pairs; }
  long pairs = 0;
};

struct Touch : public Game::CollPartQueryCallback {
  void invoke(Game::CollPart*, const Vector3f&) override { ++parts; }
  long parts = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz_kit::InputHeap input_heap(6u << 20);
  {
    std::vector<uint8_t> bytes(data, data + size);
    RamStream stream(bytes.data(), static_cast<int>(bytes.size()));
    stream.setTextMode();
    auto* factory = new Game::CollPartFactory();
    const bool read = factory->readText(stream, size > 0 && (data[0] & 1) != 0);
    if (stream.mPosition > static_cast<int>(bytes.size())) std::abort();
    if (read) {
      Game::CollTree tree;
      tree.createFromFactory(nullptr, factory, nullptr);
      Game::CollPart* parts[Game::CollPartFactory::kMaxParts + 1];
      const int count = tree.collectParts(parts, Game::CollPartFactory::kMaxParts + 1);
      if (count > Game::CollPartFactory::kMaxParts) std::abort();
      tree.update();
      if (tree.mPart != nullptr) tree.mPart->makeTubeTree();
      Game::CollTree other;
      other.createFromFactory(nullptr, factory, nullptr);
      Game::CollPart* mine = nullptr;
      Game::CollPart* theirs = nullptr;
      Vector3f vector;
      tree.checkCollision(&other, &mine, &theirs, vector);
      Count pairs;
      tree.checkCollisionMulti(&other, &pairs);
      Touch touch;
      Sys::Sphere sphere(Vector3f(0.0f, 0.0f, 0.0f), 5.0f);
      tree.checkSphere(sphere, &touch);
      tree.getNearestCollPart(Vector3f(1.0f, 2.0f, 3.0f));
      if (count > 0) tree.getRandomCollPart();
    }
    delete factory;
  }
  return 0;
}
