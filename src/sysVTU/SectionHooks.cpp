// System's frame helpers behind the section loop's hooks.
#include "sysVTU/SectionHooks.h"

#include "Quarto/framework/QFWDisplay.h"
#include "TSSystem/SceneMgr.h"
#include "TSSystem/SysIF.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"
#include "sysVTU/Tufflet2MemoryCardMgr.h"
#include "sysVTU/VMFPlayer.h"

namespace {

// Connects the section loop to System, the sound scenes, the movie player and the card manager
// through a table of replaceable functions. get() hands out one shared table, so a replaced entry
// affects every later call made through it.
constexpr const char* kFile = "src\\sysVTU\\section";

// The end of a section's main phase: the current sound scene fades out
// with the picture.
void stopCurrentScene(int frames) {
  if (TSSystem::SysIF::sInstance == nullptr || TSSystem::SceneMgr::sInstance == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  TSSystem::Scene* scene = TSSystem::SceneMgr::sInstance->getCurrentScene();
  // A negative count becomes 0; cast directly, -1 would turn into 4,294,967,295 frames.
  if (scene != nullptr) scene->stopAllSeq(static_cast<std::uint32_t>(frames < 0 ? 0 : frames));
}

SectionHooks makeDefaults() {
  SectionHooks hooks;
  hooks.beginFrame = [] { sys->beginFrame(); };
  hooks.beginRender = [] { sys->beginRender(); };
  hooks.endRender = [] { sys->endRender(); };
  hooks.endFrame = [] { sys->endFrame(); };
  hooks.waitFrames = [](int frames) {
    // Without a display there is no wait.
    if (QFWDisplay* display = sys->getDisplay()) display->waitBlanking(frames);
  };
  hooks.stopScene = stopCurrentScene;
  hooks.movieReading = [] { return VMFPlayerIsReadingDisc(); };
  hooks.updateCardManager = [] {
    if (sys != nullptr && sys->mCardMgr != nullptr) sys->mCardMgr->update();
  };
  return hooks;
}

}  // namespace

SectionHooks& SectionHooks::get() {
  // Built on the first call and kept from then on.
  static SectionHooks hooks = makeDefaults();
  return hooks;
}

// Assigns into the same table, so references taken earlier stay valid and see the defaults again.
void SectionHooks::restoreDefaults() { get() = makeDefaults(); }
