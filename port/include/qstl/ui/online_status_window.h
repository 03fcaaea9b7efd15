// File: qstl/ui/online_status_window.h
//
// The status window of a running online game, opened from the in-game
// menu bar: the members with their seats, pings, input delays and links,
// the match, the lobby code and server, notes about a wait and the
// session's status line, and "Leave game". It rebuilds when the set of
// members changes and closes itself when the session ends or goes. Main
// thread only.
#pragma once

#include <memory>
#include <string>

#include "qstl/online.h"
#include "qstl/ui/window.h"

namespace qstl::ui {

class Prompts;

class OnlineStatusWindow : public Window {
 public:
  OnlineStatusWindow();
  ~OnlineStatusWindow() override;

  // The menu bar entry's action; the window's default-focus answer.
  static bool open();
  static std::string structure_key(const online::Snapshot& snapshot);

  void update() override;

 private:
  void build_content(Rml::Element* content);

  std::string structure_key_;
  std::unique_ptr<Prompts> prompts_;
};

}  // namespace qstl::ui
