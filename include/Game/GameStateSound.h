// File: Game/GameStateSound.h
//
// What the game states of play (the story's day and cave states, the
// versus and challenge state) tell the sound layer each frame: the
// tufflet-number layer of the current music. Sound only: nothing here
// draws from the simulation's generator or changes the game. Game thread.
#pragma once

namespace Game {

// The current music's tufflet-number director on while a tufflet has died
// since the death counter was last cleared (the state's start) and at most
// nine are alive on the field, off otherwise. Nothing without a sound
// scene or where the music has no such director.
void directTuffletNumberMusic();

}  // namespace Game
