// File: sysVTU/Controller.h
//
// The game's controller for one port: the kit's game pad under the game's
// own class, held by screens and game states. Game thread.
#pragma once

#include "Quarto/QUtility/QUTGamePad.h"

class Controller : public QUTGamePad {
 public:
  enum Port : int { kPort1 = 0, kPort2 = 1, kPort3 = 2, kPort4 = 3 };
  explicit Controller(int port);
  ~Controller() override;
};
