// File: cw/HudScenes.h
//
// The scenes of the HUD and menu screens (scene types 10000 to 10027,
// owner 'CWA'), made by the game screen manager's HUD factory. Their ids,
// archives and saved-scene rules are those of the scene table
// (Screen/TableScene.h); the container and prompt scenes carry their own
// type, and the appraisal scene's object draws the appraisal text. Game
// thread.
#pragma once

#include "Screen/TableScene.h"
#include "cw/ChallengeScenes.h"
#include "cw/Contena.h"
#include "cw/FieldHud.h"
#include "cw/AnaDemo.h"
#include "cw/CourseName.h"
#include "cw/FinalMsg.h"
#include "cw/FloorTitle.h"
#include "cw/InfoWindows.h"
#include "cw/KanteiDemo.h"
#include "cw/SMenuPages.h"
#include "cw/SavePrompt.h"
#include "cw/SpecialItem.h"
#include "cw/VsHud.h"
