// Fuzz target: item generator records of every object version ("0001" has
// no local version, "0002" on carries one) and every local version of a
// kind whose later versions add fields, read as text (first byte even) or
// binary (odd) through the section's item manager, then written back and
// read again. Unknown codes, hostile counts and tokens end in a message;
// reads never pass the data, never loop and never allocate without bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Game/BaseItem.h"
#include "Game/GenObjects.h"
#include "Game/Generator.h"
#include "Game/ItemMgr.h"
#include "fuzz/game_input_heap.h"
#include "sysCommonU/Stream.h"

namespace {

// A kind at local version "0002": "0001" added a count, "0002" a height.
struct Parm : public Game::GenItemParm {
  int count = 3;
  float height = 1.5f;
};

struct KindMgr : public Game::NodeItemMgr<Game::BaseItem> {
  KindMgr() : NodeItemMgr<Game::BaseItem>(makeFourCharId("barl"), "Barrel") {}
  std::uint32_t generatorLocalVersion() override { return makeFourCharId("0002"); }
  Game::GenItemParm* createGenParm() override { return new Parm(); }
  void generatorWrite(Stream& stream, Game::GenItemParm* parm) override {
    auto* p = static_cast<Parm*>(parm);
    stream.writeInt(p->count);
    stream.printf("\t# count\r\n");
    stream.writeFloat(p->height);
    stream.printf("\t# height\r\n");
  }
  void generatorRead(Stream& stream, Game::GenItemParm* parm, std::uint32_t version) override {
    auto* p = static_cast<Parm*>(parm);
    if (version >= makeFourCharId("0001")) p->count = stream.readInt();
    if (version >= makeFourCharId("0002")) p->height = stream.readFloat();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const fuzz_kit::InputHeap input_heap(6u << 20);
  Game::GenObjectFactory::deleteInstance();
  Game::GenObjectFactory::createInstance();
  Game::GenObjectFactory::registerStandardKinds();
  {
    auto* items = new Game::ItemMgr();
    auto* kind = new KindMgr();
    items->addMgr(kind);
    Game::itemMgr = items;
    std::vector<uint8_t> bytes(data + 1, data + size);
    auto* mgr = new Game::GeneratorMgr();
    RamStream stream(bytes.data(), static_cast<int>(bytes.size()));
    const bool text = (data[0] & 1) == 0;
    if (text) stream.setTextMode();
    mgr->read(stream);
    if (stream.mPosition > static_cast<int>(bytes.size())) std::abort();
    int listed = 0;
    for (Game::Generator* g = mgr->mFirstGenerator; g != nullptr && listed < 64; g = g->mNextGen, ++listed) {
      auto* item = dynamic_cast<Game::GenItem*>(g->mObject);
      if (item != nullptr && item->mMgr != nullptr && item->mMgr != kind) std::abort();
      static std::uint8_t block[8192];
      RamStream out(block, sizeof block);
      if (text) out.setTextMode();
      g->write(out);
      if (out.mPosition > static_cast<int>(sizeof block)) std::abort();
      RamStream in(block, out.mPosition);
      if (text) in.setTextMode();
      auto* copy = new Game::Generator();
      copy->read(in);
      if (in.mPosition > out.mPosition) std::abort();
      delete copy;
    }
    delete mgr;
    Game::itemMgr = nullptr;
    items->removeMgr(kind);
    delete kind;
    delete items;
  }
  Game::GenObjectFactory::deleteInstance();
  return 0;
}
