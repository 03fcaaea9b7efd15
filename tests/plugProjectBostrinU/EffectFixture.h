// File: tests/plugProjectBostrinU/EffectFixture.h
//
// A particle manager over a small game particle file on a test disc: the
// resources a test names (id, user word, rate, life), an emitter pool of a
// chosen size, and the panic's file and line kept beside its message.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Game/ParticleMgr.h"
#include "Quarto/QPA/QPAEmitter.h"
#include "efx/TTfEffectMgr.h"
#include "support/qpa_writer.h"
#include "sysVTU/SystemFixture.h"

namespace efx_test {

struct Res {
  std::uint16_t id;
  std::uint32_t userWord = 0;
  float rate = 1.0f;
  std::int16_t life = 10;
  std::int16_t maxFrame = 0;
};

inline test_support::QpaBytes particleFile(const std::vector<Res>& list) {
  std::vector<test_support::QpaResource> resources;
  for (const Res& r : list) {
    test_support::QpaEmitter e;
    e.user_word = r.userWord;
    e.rate = r.rate;
    e.lifetime = r.life;
    e.max_frame = r.maxFrame;
    resources.push_back({r.id, {test_support::qpa_emitter(e), test_support::qpa_base_shape()}});
  }
  return test_support::qpa_container(resources);
}

// The game's particle manager over these resources on the test disc that
// `kit` inserts, with room for `emitters` emitters and `particles`
// particles; callers check its emitter manager.
template <typename Kit>
ParticleMgr* startParticles(Kit& kit, const std::vector<Res>& resources, int emitters = 16, int particles = 400) {
  constexpr const char* kPath = "user/Bostrin/effect/game.qpc";
  kit.insertDisc({{std::string("/") + kPath, particleFile(resources)}});
  ParticleMgr::createInstance();
  ParticleMgr::sInstance->createHeap(0x80000);
  ParticleMgr::sInstance->createMgr(kPath, particles, emitters);
  return ParticleMgr::sInstance;
}

struct PanicSite {
  std::string file, message;
  int line;
};

inline std::vector<PanicSite>& sites() {
  static std::vector<PanicSite> list;
  return list;
}

class EffectTest : public system_test::SystemTest {
 protected:
  static constexpr const char* kPath = "user/Bostrin/effect/game.qpc";

  // The manager over these resources with room for `emitters` emitters.
  void start(const std::vector<Res>& resources, int emitters = 16, int particles = 400) {
    ASSERT_NE(startParticles(kit(), resources, emitters, particles)->mEmitterManager, nullptr);
  }
  void TearDown() override {
    if (kept_) Sys::setPanicHook(previous_);
    efx::TTfEffectMgr::deleteInstance();
    ParticleMgr::deleteInstance();
    SystemTest::TearDown();
  }
  // Panics from here on are kept with their file and line.
  void keepSites() {
    sites().clear();
    kept_ = true;
    previous_ = Sys::setPanicHook([](const char* file, int line, const char* message) {
      sites().push_back({file, message, line});
    });
  }
  static ParticleMgr* mgr() { return ParticleMgr::sInstance; }
  static void frame() { mgr()->update(); }
  std::uint32_t emitters(std::uint8_t group) const { return mgr()->mEmitterManager->getEmitterCount(group); }
  std::uint32_t allEmitters() const {
    std::uint32_t n = 0;
    for (std::uint8_t g = 0; g < ParticleMgr::kGroupCount; ++g) n += emitters(g);
    return n;
  }

  Sys::PanicHook previous_ = nullptr;
  bool kept_ = false;
};

}  // namespace efx_test
