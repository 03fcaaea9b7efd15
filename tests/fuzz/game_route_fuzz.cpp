// Fuzz target: "route.txt" read into both route managers (counts past the
// text, link counts out of range, links naming no way point, missing
// fields, cut files), then every way point's link walk, the nearest way
// point and edge queries and a few path searches over it for a bounded
// number of frames. The readers never read past the text, keep at most 8
// links a way point, each naming a way point of the route or -1, and never
// loop; the searches never write past their node arrays.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Game/Pathfinder.h"
#include "Game/Route.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "fuzz/game_input_heap.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz_kit::InputHeap input_heap(6u << 20);
  {
    std::vector<uint8_t> bytes(data, data + size);
    RamStream stream(bytes.data(), static_cast<int>(bytes.size()));
    stream.setTextMode();
    auto* route = new Game::EditorRouteMgr();
    route->read(stream);
    if (stream.mPosition > static_cast<int>(bytes.size())) std::abort();
    int count = 0;
    for (void* it = route->first(); it != route->end(); it = route->next(it), ++count) {
      Game::WayPoint* w = route->get(it);
      if (w->mIndex != count || w->mNumLinks < 0 || w->mNumLinks > 8 || w->mNumFromLinks > 8) std::abort();
      Game::WayPointLinks links(w, true);
      int steps = 0;
      for (links.first(); !links.isDone(); links.next()) {
        if (++steps > 16) std::abort();
      }
    }
    if (count != route->getCount()) std::abort();
    auto checkLinks = [](Game::RouteMgr& r) {
      for (void* it = r.first(); it != r.end(); it = r.next(it)) {
        Game::WayPoint* w = r.get(it);
        for (const std::int16_t link : w->mLinks) {
          if (link < -1 || link >= r.getCount()) std::abort();
        }
      }
      Game::WPSearchArg near(Vector3f(10.0f, 0.0f, -20.0f), nullptr, false, 1.0f);
      r.getNearestWayPoint(near);
      Game::WPEdgeSearchArg edge(Vector3f(-5.0f, 3.0f, 40.0f));
      if (r.getNearestEdge(edge) && (edge.mWayPointA == nullptr || edge.mWayPointB == nullptr)) std::abort();
    };
    checkLinks(*route);
    {
      RamStream again(bytes.data(), static_cast<int>(bytes.size()));
      again.setTextMode();
      auto* game = new Game::GameRouteMgr();
      game->read(again);
      if (again.mPosition > static_cast<int>(bytes.size())) std::abort();
      int i = 0;
      for (void* it = game->first(); it != game->end(); it = game->next(it), ++i) {
        if (game->get(it)->mIndex != i) std::abort();
      }
      checkLinks(*game);
      delete game;
    }
    Game::Pathfinder finder;
    finder.setup(3, route);
    const std::int16_t last = static_cast<std::int16_t>(count > 0 ? count - 1 : 0);
    const std::uint32_t a = finder.start(Game::PathfindRequest(0, last, 0x80));
    const std::uint32_t b = finder.start(Game::PathfindRequest(last, 0, 0x41));
    for (int frame = 0; frame < 64; ++frame) finder.update();
    for (const std::uint32_t h : {a, b}) {
      if (finder.check(h) == Game::PathfindContext::kFound) {
        Game::PathNode* node = nullptr;
        const int n = finder.makepath(h, &node);
        if (n < 1 || n > count) std::abort();
      }
      finder.release(h);
    }
    for (int i = 0; i < finder.mContextCount; ++i) {
      if (finder.mContexts[i].mNodeCount > finder.mContexts[i].mCapacity) std::abort();
    }
    delete route;
  }
  return 0;
}
