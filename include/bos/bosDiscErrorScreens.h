// File: bos/bosDiscErrorScreens.h
//
// The system's disc-error handling pauses the file select and the save
// flow while a disc error lasts and restarts them after it: installed by
// either flow's first instance. Game thread.
#pragma once

namespace bos {

void installDiscErrorScreens();

}  // namespace bos
