// File: QAI/QAIBasicShared.h
//
// State the audio system's source files share: the hooks and starters it
// calls through, and the stop state the fade callback writes. Defined in
// QAIBasic.cpp; private to the audio system.
#pragma once

#include <cstdint>

#include "Quarto/QAI/QAIBasic.h"

namespace QAInter::basic {

extern QAIBasic::Hook gRegisterBanksHook;
extern QAIBasic::Hook gFrameBanksHook;
// Per sound kind (the id's top two bits); kind 1 has none.
extern QAIBasic::Starter gStarters[4];
// Written by the fade callback on the audio thread; single stores.
extern volatile std::uint8_t gSystemState;

}  // namespace QAInter::basic
