// Equipment items: their sound object, the "key" landing sound and the
// carry music.
#include "Game/PelletMgr.h"
#include "Game/ShadowMgr.h"

#include <cstring>

#include "TSM/Otakara.h"
#include "sysCommonU/SysPanic.h"

namespace Game {
namespace PelletItem {

// The null check keeps a sound object that is already there from being replaced.
void Object::postConstruct() {
  if (TSM::ObjMgr::sInstance != nullptr && mSoundObj == nullptr) mSoundObj = new TSM::PelletItem(this);
  if (shadowMgr != nullptr) shadowMgr->addShadow(this);
}

// Checks the kind before the downcast, so the carry hooks reach only a sound object of the item
// type. Without one they do nothing. The caller passes its own line, so a panic points at the hook
// and not at this helper.
TSM::PelletItem* Object::sound(int line) {
  if (mSoundObj == nullptr) return nullptr;
  auto* object = static_cast<TSM::Creature*>(mSoundObj);
  if (object->getKind() != TSM::Creature::kPelletItem) {
    Sys::panic(kFile, line, "T2Assert");
    return nullptr;
  }
  return static_cast<TSM::PelletItem*>(object);
}

void Object::onFirstBounce() {
  PelletConfig* config = getConfig();
  if (config == nullptr || config->mParms.mName.mData == nullptr) return;
  // The whole name must match: an item called "key2" lands without this sound.
  if (std::strcmp(config->mParms.mName.mData, "key") == 0 && mSoundObj != nullptr) startSound(kKeySound);
}

// Runs on the first lift, and in versus mode also when the goal colour changes; later lifts go
// through onCarryRestart.
void Object::onCarryStart() {
  if (TSM::PelletItem* s = sound(__LINE__)) s->onEventStart();
}

void Object::onCarryRestart() {
  if (TSM::PelletItem* s = sound(__LINE__)) s->link();
}

void Object::onCarryEnd() {
  if (TSM::PelletItem* s = sound(__LINE__)) s->unlink();
}

void Object::onSuckStart() {
  if (TSM::PelletItem* s = sound(__LINE__)) s->onEventEnd();
}

}  // namespace PelletItem
}  // namespace Game
