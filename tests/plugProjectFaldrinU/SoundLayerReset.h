// File: tests/plugProjectFaldrinU/SoundLayerReset.h
//
// A fresh sound layer for the next test: the game never destroys the sound
// layer, so a test forgets its singletons (their memory is on the test's
// own heaps) and puts the kit back to its start, threads stopped.
#pragma once

#include "Quarto/QAI/QAIAudioSettings.h"
#include "Quarto/QAI/QAIBasic.h"
#include "Quarto/QAS/QASTask.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "TSM/BossBgmFader.h"
#include "TSM/ObjCalc.h"
#include "TSM/SceneMgr.h"
#include "TSM/SeSound.h"
#include "TSSystem/BankMgr.h"
#include "TSSystem/SoundRequest.h"
#include "TSSystem/SysIF.h"
#include "TSSystem/TSGame.h"

#include <memory>

namespace sound_test {

// A sound system a test made for itself (one that does not live on a kit
// heap), destroyed with the reset.
inline std::unique_ptr<TSSystem::SysIF>& ownedSystem() {
  static std::unique_ptr<TSSystem::SysIF> system;
  return system;
}

inline void resetSoundLayer() {
  TSSystem::setSoundObserver(nullptr);
  ownedSystem().reset();
  QASAudioThread::stopAndJoin();
  QASDiscTask::stopThread();
  // The archives read from the disc close their files.
  if (TSAutoBgm::ConductorArcMgr::sInstance != nullptr && TSAutoBgm::ConductorArcMgr::sInstance->mArchive != nullptr) {
    TSAutoBgm::ConductorArcMgr::sInstance->mArchive->dismount();
  }
  if (QAIBasic::getSequenceArchive() != nullptr) QAIBasic::getSequenceArchive()->dismount();
  TSSystem::SysIF::sInstance = nullptr;
  TSSystem::SysIF::sSeMaker = nullptr;
  TSSystem::SceneMgr::sInstance = nullptr;
  TSSystem::BankMgr::sInstance = nullptr;
  TSGame::SeMgr::sInstance = nullptr;
  TSGame::SoundTable::CategoryMgr::sInstance = nullptr;
  TSSystem::SeqDataList::sInstance = nullptr;
  TSSystem::StreamDataList::sInstance = nullptr;
  TSGame::ConductorList::sInstance = nullptr;
  TSAutoBgm::ConductorArcMgr::sInstance = nullptr;
  TSGame::KeyArcMgr::sInstance = nullptr;
  TSM::ObjMgr::sInstance = nullptr;
  TSM::SeSound::sHandles = nullptr;
  TSM::Creature::sLive = nullptr;
  TSM::ObjCalcBase::sInstance = nullptr;
  TSM::BossBgmFader::Mgr::sInstance = nullptr;
  TSSystem::gInstRand = nullptr;
  TSGame::SysFactory::sTrace = nullptr;
  TSSystem::SceneMgr::setFrameWait(nullptr);
  QAIBasic::resetProcessState();
  QAInter::resetProcessState();
}

}  // namespace sound_test
