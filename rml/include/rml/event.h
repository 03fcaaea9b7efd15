// File: rml/event.h
//
// Events: ids as RmlUi numbers them (1 mousedown, 3 mouseover, 5 focus,
// 7 keydown, 11 click, ...), phases, parameters, listeners and the key
// identifiers and modifiers of keyboard events. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "rml/observer_ptr.h"

namespace qstl::rml {

class Element;

enum class EventId : uint16_t {
  Invalid = 0, Mousedown, Mousescroll, Mouseover, Mouseout, Focus, Blur, Keydown, Keyup, Textinput, Mouseup,
  Click, Dblclick, Load, Unload, Show, Hide, Mousemove, Dragmove, Drag, Dragstart, Dragover, Dragdrop, Dragout,
  Dragend, Handledrag, Resize, Scroll, Animationend, Transitionend, Change, Submit, Tabchange, NumDefinedIds
};

enum class EventPhase : uint8_t { None = 0, Capture = 1, Target = 2, Bubble = 4 };

// The event's name ("mousedown") and the id of a name (Invalid when unknown).
const char* event_type_name(EventId id);
EventId event_id_of(const std::string& type);

using EventValue = std::variant<int, float, bool, std::string>;
using EventParameters = std::vector<std::pair<std::string, EventValue>>;

class Event {
 public:
  Event(EventId id, std::string type, Element* target, EventParameters parameters, bool interruptible);

  EventId GetId() const { return id_; }
  const std::string& GetType() const { return type_; }
  EventPhase GetPhase() const { return phase_; }
  Element* GetTargetElement() const { return target_; }
  Element* GetCurrentElement() const { return current_; }
  // Stops the event after the listeners of the current element.
  void StopPropagation() { propagating_ = !interruptible_ && propagating_; }
  // Stops the event before any further listener.
  void StopImmediatePropagation() {
    if (interruptible_) propagating_ = immediate_ = false;
  }
  bool IsPropagating() const { return propagating_; }
  bool IsImmediatePropagating() const { return immediate_; }
  const EventParameters& GetParameters() const { return parameters_; }

  // A parameter converted to the type of `fallback`; `fallback` when absent.
  int GetParameter(const std::string& name, int fallback) const;
  float GetParameter(const std::string& name, float fallback) const;
  bool GetParameter(const std::string& name, bool fallback) const;
  std::string GetParameter(const std::string& name, const std::string& fallback) const;
  std::string GetParameter(const std::string& name, const char* fallback) const {
    return GetParameter(name, std::string(fallback));
  }
  template <typename T>
  T GetParameter(const std::string& name, const T& fallback) const {
    return static_cast<T>(GetParameter(name, static_cast<int>(fallback)));
  }

  // Dispatch internals.
  void set_phase(EventPhase phase) { phase_ = phase; }
  void set_current(Element* element) { current_ = element; }

 private:
  const EventValue* find(const std::string& name) const;

  EventId id_;
  std::string type_;
  Element* target_;
  Element* current_ = nullptr;
  EventParameters parameters_;
  EventPhase phase_ = EventPhase::None;
  bool interruptible_;
  bool propagating_ = true;
  bool immediate_ = true;
};

class EventListener {
 public:
  virtual ~EventListener();
  virtual void ProcessEvent(Event& event) = 0;
  // Called once the element it listens on is gone.
  virtual void OnDetach(Element* element);
};

namespace Input {

enum KeyIdentifier : int {
  KI_UNKNOWN = 0, KI_SPACE, KI_0, KI_1, KI_2, KI_3, KI_4, KI_5, KI_6, KI_7, KI_8, KI_9,
  KI_A, KI_B, KI_C, KI_D, KI_E, KI_F, KI_G, KI_H, KI_I, KI_J, KI_K, KI_L, KI_M, KI_N, KI_O, KI_P, KI_Q, KI_R,
  KI_S, KI_T, KI_U, KI_V, KI_W, KI_X, KI_Y, KI_Z,
  KI_BACK, KI_TAB, KI_RETURN, KI_ESCAPE, KI_PRIOR, KI_NEXT, KI_END, KI_HOME, KI_LEFT, KI_UP, KI_RIGHT, KI_DOWN,
  KI_INSERT, KI_DELETE, KI_NUMPADENTER,
  KI_F1, KI_F2, KI_F3, KI_F4, KI_F5, KI_F6, KI_F7, KI_F8, KI_F9, KI_F10, KI_F11, KI_F12, KI_F13, KI_F14, KI_F15,
  KI_F16, KI_F17, KI_F18, KI_F19, KI_F20, KI_F21, KI_F22, KI_F23, KI_F24,
  KI_LSHIFT, KI_RSHIFT, KI_LCONTROL, KI_RCONTROL, KI_LMENU, KI_RMENU, KI_LMETA, KI_RMETA,
};

enum KeyModifier : int { KM_CTRL = 1, KM_SHIFT = 2, KM_ALT = 4, KM_META = 8 };

}  // namespace Input

}  // namespace qstl::rml
