// The game's controller.
#include "sysVTU/Controller.h"

Controller::Controller(int port) : QUTGamePad(port) {}

Controller::~Controller() = default;
