// Events: names, parameters, listeners and dispatch through the capture,
// target and bubble phases.
#include "rml/event.h"

#include <algorithm>
#include <cmath>

#include "rml/context.h"
#include "rml/document.h"
#include "rml/element.h"

namespace qstl::rml {
namespace {

// Maps event ids to names and default flags, reads typed parameters, and carries events through
// the element tree. A table indexed by EventId supplies the name, interruptible flag and bubbling
// flag that Element::DispatchEvent uses to build an Event on the stack. dispatch_event then walks
// the target's ancestors down and back up, running listeners matched by type name, and finishes
// with the target's default action. Listeners live in each element's own list as unowned pointers.
// The focus methods at the end rely on the context, which holds the focused element.
struct EventInfo {
  const char* name;
  bool interruptible;
  bool bubbles;
};

// Rows are looked up by the numeric value of EventId, so their order must follow the enum. Row 0
// doubles as the fallback for ids outside the table.
constexpr EventInfo kEvents[] = {
    {"", true, true},           {"mousedown", true, true},   {"mousescroll", true, true},
    {"mouseover", true, true},  {"mouseout", true, true},    {"focus", false, false},
    {"blur", false, false},     {"keydown", true, true},     {"keyup", true, true},
    {"textinput", true, true},  {"mouseup", true, true},     {"click", true, true},
    {"dblclick", true, true},   {"load", false, false},      {"unload", false, false},
    {"show", false, false},     {"hide", false, false},      {"mousemove", true, true},
    {"dragmove", true, true},   {"drag", false, true},       {"dragstart", false, true},
    {"dragover", true, true},   {"dragdrop", true, true},    {"dragout", true, true},
    {"dragend", false, true},   {"handledrag", false, true}, {"resize", false, false},
    {"scroll", true, false},    {"animationend", false, true}, {"transitionend", false, true},
    {"change", false, true},    {"submit", true, true},      {"tabchange", false, true},
};
// Catches a missing or surplus row, but not two rows swapped.
static_assert(std::size(kEvents) == static_cast<size_t>(EventId::NumDefinedIds));

const EventInfo& info(EventId id) {
  auto i = static_cast<size_t>(id);
  return i < std::size(kEvents) ? kEvents[i] : kEvents[0];
}

}  // namespace

const char* event_type_name(EventId id) { return info(id).name; }

EventId event_id_of(const std::string& type) {
  // Starts at 1 so that an empty type never matches row 0 and falls through to Invalid.
  for (size_t i = 1; i < std::size(kEvents); ++i) {
    if (type == kEvents[i].name) return static_cast<EventId>(i);
  }
  return EventId::Invalid;
}

Event::Event(EventId id, std::string type, Element* target, EventParameters parameters, bool interruptible)
    : id_(id), type_(std::move(type)), target_(target), parameters_(std::move(parameters)),
      interruptible_(interruptible) {}

// The result points into parameters_, so it is good only while the event lives and its parameters
// stay unchanged.
const EventValue* Event::find(const std::string& name) const {
  for (const auto& [n, v] : parameters_) {
    if (n == name) return &v;
  }
  return nullptr;
}

int Event::GetParameter(const std::string& name, int fallback) const {
  const EventValue* v = find(name);
  if (v == nullptr) return fallback;
  if (auto* i = std::get_if<int>(v)) return *i;
  // Rounds to nearest with halves away from zero: 2.5 gives 3 and -2.5 gives -3. Strings are not
  // parsed, so "5" yields the fallback.
  if (auto* f = std::get_if<float>(v)) return static_cast<int>(std::lround(*f));
  if (auto* b = std::get_if<bool>(v)) return *b ? 1 : 0;
  return fallback;
}

float Event::GetParameter(const std::string& name, float fallback) const {
  const EventValue* v = find(name);
  if (v == nullptr) return fallback;
  if (auto* f = std::get_if<float>(v)) return *f;
  if (auto* i = std::get_if<int>(v)) return static_cast<float>(*i);
  if (auto* b = std::get_if<bool>(v)) return *b ? 1.0f : 0.0f;
  return fallback;
}

bool Event::GetParameter(const std::string& name, bool fallback) const {
  const EventValue* v = find(name);
  if (v == nullptr) return fallback;
  if (auto* b = std::get_if<bool>(v)) return *b;
  if (auto* i = std::get_if<int>(v)) return *i != 0;
  // Any nonzero float counts as true, so 0.3 is true here although the int overload reads it as 0.
  if (auto* f = std::get_if<float>(v)) return *f != 0.0f;
  return fallback;
}

std::string Event::GetParameter(const std::string& name, const std::string& fallback) const {
  const EventValue* v = find(name);
  if (v == nullptr) return fallback;
  if (auto* s = std::get_if<std::string>(v)) return *s;
  return fallback;
}

EventListener::~EventListener() = default;
void EventListener::OnDetach(Element*) {}

void Element::AddEventListener(EventId id, EventListener* listener, bool in_capture_phase) {
  if (listener == nullptr) return;
  // Duplicates are not filtered: a listener added twice has two entries, and each removal takes
  // away one.
  listeners_.push_back({id, event_type_name(id), listener, in_capture_phase});
}

void Element::AddEventListener(const std::string& type, EventListener* listener, bool in_capture_phase) {
  if (listener == nullptr) return;
  listeners_.push_back({event_id_of(type), type, listener, in_capture_phase});
}

void Element::RemoveEventListener(EventId id, EventListener* listener, bool in_capture_phase) {
  // Goes through the name, so a listener added by id can be removed by string and the other way
  // round.
  RemoveEventListener(std::string(event_type_name(id)), listener, in_capture_phase);
}

void Element::RemoveEventListener(const std::string& type, EventListener* listener, bool in_capture_phase) {
  auto it = std::find_if(listeners_.begin(), listeners_.end(), [&](const Listener& l) {
    return l.type == type && l.listener == listener && l.capture == in_capture_phase;
  });
  if (it != listeners_.end()) listeners_.erase(it);
}

bool dispatch_event(Element& target, Event& event, bool bubbles) {
  // The path is fixed before any listener runs; elements that go away
  // meanwhile are skipped.
  std::vector<ObserverPtr<Element>> path;
  for (Element* e = &target; e != nullptr; e = e->GetParentNode()) path.push_back(e->GetObserverPtr());
  auto run = [&](Element& e, bool capture_listeners, bool bubble_listeners) {
    // Iterates over a copy because a listener may add or remove entries in listeners_, which would
    // invalidate the iteration. Listeners added during this round therefore wait for a later one.
    std::vector<Element::Listener> listeners = e.listeners_;
    event.set_current(&e);
    for (const Element::Listener& l : listeners) {
      if (!event.IsImmediatePropagating()) return;
      if (l.type != event.GetType()) continue;
      if ((l.capture && !capture_listeners) || (!l.capture && !bubble_listeners)) continue;
      // A listener removed by an earlier one in this round does not run.
      bool still = std::any_of(e.listeners_.begin(), e.listeners_.end(), [&](const Element::Listener& x) {
        return x.listener == l.listener && x.type == l.type && x.capture == l.capture;
      });
      if (still) l.listener->ProcessEvent(event);
    }
  };
  event.set_phase(EventPhase::Capture);
  // Runs from the root down to the target's parent. With three entries i takes the values 2 and 1;
  // index 0, the target, is left for the next phase.
  for (size_t i = path.size(); i-- > 1;) {
    if (!event.IsPropagating()) break;
    if (Element* e = path[i].get()) run(*e, true, false);
  }
  if (event.IsPropagating()) {
    event.set_phase(EventPhase::Target);
    // On the target, capture and bubble listeners both run, in the order they were added.
    if (Element* e = path[0].get()) run(*e, true, true);
  }
  if (bubbles) {
    event.set_phase(EventPhase::Bubble);
    for (size_t i = 1; i < path.size(); ++i) {
      if (!event.IsPropagating()) break;
      if (Element* e = path[i].get()) run(*e, false, true);
    }
  }
  // Taken before the default action, so stopping the event in there does not alter the result.
  bool propagated = event.IsPropagating();
  // Default actions run on the target unless a listener stopped the event.
  if (propagated) {
    if (Element* e = path[0].get()) {
      // The last listener round may have left an ancestor as the current element.
      event.set_current(e);
      e->ProcessDefaultAction(event);
    }
  }
  event.set_current(nullptr);
  return propagated;
}

bool Element::DispatchEvent(EventId id, const EventParameters& parameters) {
  Event event(id, event_type_name(id), this, parameters, info(id).interruptible);
  return dispatch_event(*this, event, info(id).bubbles);
}

bool Element::DispatchEvent(const std::string& type, const EventParameters& parameters) {
  EventId id = event_id_of(type);
  if (id != EventId::Invalid) return DispatchEvent(id, parameters);
  // Names outside the table are treated as interruptible and bubbling; listeners still find them
  // by their string.
  Event event(id, type, this, parameters, true);
  return dispatch_event(*this, event, true);
}

void Element::ProcessDefaultAction(Event&) {}

bool Element::IsDisabled() const {
  return HasAttribute("disabled") || IsPseudoClassSet("disabled");
}

bool Element::IsFocusable() const {
  if (IsTextNode() || IsDisabled()) return false;
  if (computed_.focus == rml::Focus::none) return false;
  if (computed_.display == Display::none) return false;
  return IsVisible();
}

bool Element::Focus(bool focus_visible) {
  Context* context = GetContext();
  if (context == nullptr) return false;
  // IsFocusable reads computed styles, so pending changes, such as a display value just set, must
  // be applied first.
  context->Update();
  if (!IsFocusable()) return false;
  return context->set_focus(this, focus_visible);
}

void Element::Blur() {
  Context* context = GetContext();
  // Without the comparison, blurring an unfocused element would take the focus from another one.
  if (context != nullptr && context->GetFocusElement() == this) context->set_focus(nullptr, false);
}

void Element::Click() { DispatchEvent(EventId::Click, {}); }

}  // namespace qstl::rml
