// System's frame helpers behind the section loop's hooks.
#include "sysVTU/SectionHooks.h"

#include "Quarto/framework/QFWDisplay.h"
#include "sysVTU/System.h"
#include "sysVTU/Tufflet2MemoryCardMgr.h"
#include "sysVTU/VMFPlayer.h"

namespace {

SectionHooks makeDefaults() {
  SectionHooks hooks;
  hooks.beginFrame = [] { sys->beginFrame(); };
  hooks.beginRender = [] { sys->beginRender(); };
  hooks.endRender = [] { sys->endRender(); };
  hooks.endFrame = [] { sys->endFrame(); };
  hooks.waitFrames = [](int frames) {
    if (QFWDisplay* display = sys->getDisplay()) display->waitBlanking(frames);
  };
  // The sound scenes join the loop with the sound layer; until then there
  // is nothing to stop.
  hooks.stopScene = [](int) {};
  hooks.movieReading = [] { return VMFPlayerIsReadingDisc(); };
  hooks.updateCardManager = [] {
    if (sys != nullptr && sys->mCardMgr != nullptr) sys->mCardMgr->update();
  };
  return hooks;
}

}  // namespace

SectionHooks& SectionHooks::get() {
  static SectionHooks hooks = makeDefaults();
  return hooks;
}

void SectionHooks::restoreDefaults() { get() = makeDefaults(); }
