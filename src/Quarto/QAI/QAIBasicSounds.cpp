// The audio system's sounds by id: the starters per sound kind, start and
// stop by id or handle, the table entry's values for a new sound, and the
// numbers an id carries.
#include "Quarto/QAI/QAIBasic.h"

#include "QAI/QAIBasicShared.h"
#include "Quarto/QAI/QAISe.h"
#include "Quarto/QAI/QAISeControl.h"
#include "Quarto/QAI/QAISeqControl.h"
#include "Quarto/QAI/QAISequence.h"
#include "Quarto/QAI/QAISound.h"
#include "Quarto/QAI/QAISoundId.h"
#include "Quarto/QAI/QAISoundInfo.h"
#include "Quarto/QAI/QAIStream.h"
#include "Quarto/QAI/QAIStreamControl.h"

using QAInter::basic::gStarters;

// Starts and stops sounds by id, with the id's top two bits choosing the kind: 0 effects, 2
// sequences, 3 streams. setStarter fills the table that startSoundById and startSe call through,
// and it ignores kind 1 and numbers above 3. Starting first checks what blocks that kind, then
// leaves the work to the starter; stopping goes straight to the matching control. The remaining
// methods apply a sound's table values and read numbers out of an id.
void QAIBasic::setStarter(std::uint32_t kind, Starter starter) {
  if (kind < 4 && kind != 1) gStarters[kind] = starter;
}

bool QAIBasic::startSoundById(std::uint32_t id, QAISound** handleSlot, const QAISoundActor* actor,
                              std::uint32_t fadeFrames, std::uint8_t listener) {
  if (!isAudioEnabled()) return false;
  // For example 0x80000005 >> 30 is 2, a sequence. The result cannot exceed 3, so it indexes
  // gStarters directly.
  const std::uint32_t kind = id >> 30;
  if (kind == 0) return startSe(id, handleSlot, actor, fadeFrames, listener);
  if (kind == 1) return false;
  if (kind == 2) {
    if ((mSystemFlags & 2) != 0) return false;
    // The effect sequence's own number is not started a second time.
    const QAISound* effects = mSeqControl != nullptr ? mSeqControl->getEffectSequence() : nullptr;
    if (effects != nullptr && QAInter::soundNumber(effects->mSoundId) == QAInter::soundNumber(id)) {
      return false;
    }
    if (handleSlot == nullptr) {
      if (const QAInter::SoundInfo* info = QAInter::soundInfoTable().find(id)) {
        // Without a caller's slot the sequence goes to the default slot of the player its table
        // entry names. The slot stays null if the id is not listed, the player is out of range or
        // there is no sequence control.
        handleSlot = getDefaultSequenceSlot(info->playerIndex());
      }
    }
  }
  if (kind == 3 &&
      ((mSystemFlags & 4) != 0 || (mStreamControl != nullptr && mStreamControl->isDisabled()))) {
    return false;
  }
  Starter starter = gStarters[kind];
  return starter != nullptr && starter(this, id, handleSlot, actor, fadeFrames, listener);
}

bool QAIBasic::startSe(std::uint32_t id, QAISound** handleSlot, const QAISoundActor* actor,
                       std::uint32_t fadeFrames, std::uint8_t listener) {
  if (!isAudioEnabled()) return false;
  Starter starter = gStarters[0];
  return starter != nullptr && starter(this, id, handleSlot, actor, fadeFrames, listener);
}

void QAIBasic::haltSound(QAISound* sound, std::uint32_t fadeFrames) {
  if (!isAudioEnabled() || sound == nullptr) return;
  // The id's kind decides the cast, so mSoundId has to match the handle's real class.
  switch (sound->mSoundId >> 30) {
    case 0:
      if (mSeControl != nullptr) mSeControl->stopEffect(static_cast<QAISe*>(sound), fadeFrames);
      break;
    case 2:
      if (mSeqControl != nullptr) {
        mSeqControl->stopSequence(static_cast<QAISequence*>(sound), fadeFrames);
      }
      break;
    case 3:
      if (mStreamControl != nullptr) {
        mStreamControl->stopStream(static_cast<QAIStream*>(sound), fadeFrames);
      }
      break;
    default:
      break;
  }
}

void QAIBasic::stopSeCategory(std::uint32_t category) {
  if (!isAudioEnabled() || mSeControl == nullptr) return;
  mSeControl->stopCategory(category);
}

void QAIBasic::haltSoundsWithId(std::uint32_t id) {
  if (!isAudioEnabled()) return;
  switch (id >> 30) {
    case 0:
      if (mSeControl != nullptr) mSeControl->stopCategory(QAInter::soundCategory(id), id);
      break;
    case 2:
      if (mSeqControl != nullptr) {
        for (std::uint32_t p = 0; p < QAInter::SeqControl::kPlayers; ++p) {
          QAISequence* s = mSeqControl->getPlayer(p).handle;
          if (s != nullptr && s->mSoundId == id) mSeqControl->stopSequence(s, 0);
        }
      }
      break;
    case 3:
      if (mStreamControl != nullptr) {
        QAIStream* s = mStreamControl->getStreamHandle();
        // The state is tested as well as the id, so a handle marked free is not stopped even if
        // its id matches.
        if (s != nullptr && s->mState != QAInter::StreamControl::kFree && s->mSoundId == id) {
          mStreamControl->stopStream(s, 0);
        }
      }
      break;
    default:
      break;
  }
}

void QAIBasic::applyTableEntry(QAISound* sound) {
  if (sound == nullptr || sound->mInfo == nullptr) return;
  // Only values flagged for this id are set; the rest stay as they are. Volume and fx are divided
  // by 127, so 127 gives 1.0 and 64 about 0.5, while pitch is passed on unscaled.
  const std::uint8_t flags = QAInter::soundInfoTable().getTableFlags(sound->mSoundId);
  const QAInter::SoundInfo& info = *sound->mInfo;
  if ((flags & QAInter::kTableVolume) != 0) {
    sound->setVolume(static_cast<float>(info.volume()) / 127.0f, 0, 1);
  }
  if ((flags & QAInter::kTableFx) != 0) {
    sound->setFxMix(static_cast<float>(info.fx()) / 127.0f, 0, 1);
  }
  if ((flags & QAInter::kTablePitch) != 0) sound->setPitch(info.pitch(), 0, 1);
}

std::uint32_t QAIBasic::getSubIndex(std::uint32_t id) {
  if (id < 0x10000000u) return 0;
  // 0x1000000A gives 10 from its low four bits and 0x200001F3 gives 0xF3 from its low eight. Other
  // top digits, those of sequences and streams included, give 0.
  switch (id >> 28) {
    case 1: return id & 0xF;
    case 2: return id & 0xFF;
    default: return 0;
  }
}

std::uint32_t QAIBasic::getDataNumber(std::uint32_t id) {
  const QAInter::SoundInfoTable& table = QAInter::soundInfoTable();
  if ((table.getTableFlags(id) & QAInter::kTableUseDataNumber) != 0) {
    // A flagged id that is missing from the table falls back to the number in the id itself.
    if (const QAInter::SoundInfo* info = table.find(id)) return info->dataNumber();
  }
  return QAInter::soundNumber(id);
}
