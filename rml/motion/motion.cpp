// Transitions and keyframe animations over computed values.
#include "motion/motion.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "rml/document.h"
#include "rml/element.h"
#include "rml/style_sheet.h"
#include "rml/tween.h"
#include "style/properties.h"
#include "style/values.h"

namespace qstl::rml::motion {
namespace {

using style::PropertyId;

// Moves an element's computed values over time between what was shown and what the cascade last
// set. An element that asks for motion owns a State in its motion_state slot, holding the
// cascade's values as a base. restyled refills that base, starts transitions, parses animations
// and puts the element on the document's animated list. update then walks that list, rebuilds the
// values from the base, lays transitions and after them keyframes on top, and writes the result
// back. Both reach single properties through get_value and set_value, with Value as the common
// form that interpolate blends.
struct Value {
  // Tells which member below holds the value. get_value leaves the others at their defaults, so
  // the defaulted equality is a fair test between two values of one property.
  enum class Kind : uint8_t { number, length, colour, transform } kind = Kind::number;
  float number = 0;
  LengthPct length;
  Colour colour;
  std::string text;
  bool operator==(const Value&) const = default;
};

// One property on its way to a new cascade value. The start already includes the delay, so it may
// lie in the future. A State holds at most one of these per property.
struct Transition {
  PropertyId id;
  Value from, to;
  double start = 0;
  float duration = 0;
  Tween tween;
};

// One item of an animation list. Here start is the moment of parsing and the delay is kept apart
// from it. Keyframes are referred to by name only.
struct Animation {
  std::string name;
  float duration = 0, delay = 0;
  Tween tween;
  int iterations = 1;  // negative: infinite
  bool alternate = false;
  double start = 0;
  // An ended animation stays in the list, so a restyle with the same animation text does not run
  // it again.
  bool ended = false;
};

// The element stores this as a shared_ptr<void>, and both restyled and update cast it back, so
// nothing else may be put in that slot.
struct State {
  // The cascade's values free of motion, replaced by each restyle that gets past the early return.
  ComputedValues base;
  std::vector<Transition> transitions;
  std::vector<Animation> animations;
  // The text that animations was parsed from, compared on a restyle to decide whether to parse
  // again.
  std::string animation_text;
  // True while the element is on the document's animated list, which keeps it from being listed
  // twice.
  bool registered = false;
};

// Properties the motion stage interpolates.
std::optional<Value> get_value(const ComputedValues& cv, PropertyId id) {
  // Whether a result comes back depends on the id alone, not on the values in cv. Callers
  // therefore use this as the test for "can be interpolated" and later dereference the result for
  // the same id unchecked.
  Value v;
  auto number = [&](float n) {
    v.kind = Value::Kind::number;
    v.number = n;
    return v;
  };
  auto length = [&](const LengthPct& l) {
    v.kind = Value::Kind::length;
    v.length = l;
    return v;
  };
  auto colour = [&](const Colour& c) {
    v.kind = Value::Kind::colour;
    v.colour = c;
    return v;
  };
  switch (id) {
    case PropertyId::opacity: return number(cv.opacity);
    case PropertyId::flex_grow: return number(cv.flex_grow);
    case PropertyId::flex_shrink: return number(cv.flex_shrink);
    case PropertyId::font_size: return number(cv.font_size);
    case PropertyId::letter_spacing: return number(cv.letter_spacing);
    case PropertyId::border_top_width: return number(cv.border_width[kTop]);
    case PropertyId::border_right_width: return number(cv.border_width[kRight]);
    case PropertyId::border_bottom_width: return number(cv.border_width[kBottom]);
    case PropertyId::border_left_width: return number(cv.border_width[kLeft]);
    case PropertyId::width: return length(cv.width);
    case PropertyId::height: return length(cv.height);
    case PropertyId::min_width: return length(cv.min_width);
    case PropertyId::min_height: return length(cv.min_height);
    case PropertyId::max_width: return length(cv.max_width);
    case PropertyId::max_height: return length(cv.max_height);
    case PropertyId::top: return length(cv.inset[kTop]);
    case PropertyId::right: return length(cv.inset[kRight]);
    case PropertyId::bottom: return length(cv.inset[kBottom]);
    case PropertyId::left: return length(cv.inset[kLeft]);
    case PropertyId::margin_top: return length(cv.margin[kTop]);
    case PropertyId::margin_right: return length(cv.margin[kRight]);
    case PropertyId::margin_bottom: return length(cv.margin[kBottom]);
    case PropertyId::margin_left: return length(cv.margin[kLeft]);
    case PropertyId::padding_top: return length(cv.padding[kTop]);
    case PropertyId::padding_right: return length(cv.padding[kRight]);
    case PropertyId::padding_bottom: return length(cv.padding[kBottom]);
    case PropertyId::padding_left: return length(cv.padding[kLeft]);
    case PropertyId::row_gap: return length(cv.row_gap);
    case PropertyId::column_gap: return length(cv.column_gap);
    case PropertyId::border_top_left_radius: return length(cv.border_radius[0]);
    case PropertyId::border_top_right_radius: return length(cv.border_radius[1]);
    case PropertyId::border_bottom_right_radius: return length(cv.border_radius[2]);
    case PropertyId::border_bottom_left_radius: return length(cv.border_radius[3]);
    case PropertyId::color: return colour(cv.colour);
    case PropertyId::background_color: return colour(cv.background_colour);
    case PropertyId::image_color: return colour(cv.image_colour);
    case PropertyId::border_top_color: return colour(cv.border_colour[kTop]);
    case PropertyId::border_right_color: return colour(cv.border_colour[kRight]);
    case PropertyId::border_bottom_color: return colour(cv.border_colour[kBottom]);
    case PropertyId::border_left_color: return colour(cv.border_colour[kLeft]);
    case PropertyId::transform:
      v.kind = Value::Kind::transform;
      v.text = cv.transform;
      return v;
    default: return std::nullopt;
  }
}

// The counterpart of get_value, and its list of ids has to match: an id known only there would be
// interpolated and then dropped by the default case.
void set_value(ComputedValues& cv, PropertyId id, const Value& v) {
  switch (id) {
    // The back and elastic tweens leave the range 0 to 1, so plain numbers are limited here.
    // Opacity going from 0 to 1 on back-in at 0.3 works out at about -0.08 and is stored as 0.
    case PropertyId::opacity: cv.opacity = std::clamp(v.number, 0.0f, 1.0f); break;
    case PropertyId::flex_grow: cv.flex_grow = std::max(0.0f, v.number); break;
    case PropertyId::flex_shrink: cv.flex_shrink = std::max(0.0f, v.number); break;
    case PropertyId::font_size: cv.font_size = std::max(0.0f, v.number); break;
    case PropertyId::letter_spacing: cv.letter_spacing = v.number; break;
    case PropertyId::border_top_width: cv.border_width[kTop] = std::max(0.0f, v.number); break;
    case PropertyId::border_right_width: cv.border_width[kRight] = std::max(0.0f, v.number); break;
    case PropertyId::border_bottom_width: cv.border_width[kBottom] = std::max(0.0f, v.number); break;
    case PropertyId::border_left_width: cv.border_width[kLeft] = std::max(0.0f, v.number); break;
    case PropertyId::width: cv.width = v.length; break;
    case PropertyId::height: cv.height = v.length; break;
    case PropertyId::min_width: cv.min_width = v.length; break;
    case PropertyId::min_height: cv.min_height = v.length; break;
    case PropertyId::max_width: cv.max_width = v.length; break;
    case PropertyId::max_height: cv.max_height = v.length; break;
    case PropertyId::top: cv.inset[kTop] = v.length; break;
    case PropertyId::right: cv.inset[kRight] = v.length; break;
    case PropertyId::bottom: cv.inset[kBottom] = v.length; break;
    case PropertyId::left: cv.inset[kLeft] = v.length; break;
    case PropertyId::margin_top: cv.margin[kTop] = v.length; break;
    case PropertyId::margin_right: cv.margin[kRight] = v.length; break;
    case PropertyId::margin_bottom: cv.margin[kBottom] = v.length; break;
    case PropertyId::margin_left: cv.margin[kLeft] = v.length; break;
    case PropertyId::padding_top: cv.padding[kTop] = v.length; break;
    case PropertyId::padding_right: cv.padding[kRight] = v.length; break;
    case PropertyId::padding_bottom: cv.padding[kBottom] = v.length; break;
    case PropertyId::padding_left: cv.padding[kLeft] = v.length; break;
    case PropertyId::row_gap: cv.row_gap = v.length; break;
    case PropertyId::column_gap: cv.column_gap = v.length; break;
    case PropertyId::border_top_left_radius: cv.border_radius[0] = v.length; break;
    case PropertyId::border_top_right_radius: cv.border_radius[1] = v.length; break;
    case PropertyId::border_bottom_right_radius: cv.border_radius[2] = v.length; break;
    case PropertyId::border_bottom_left_radius: cv.border_radius[3] = v.length; break;
    case PropertyId::color: cv.colour = v.colour; break;
    case PropertyId::background_color: cv.background_colour = v.colour; break;
    case PropertyId::image_color: cv.image_colour = v.colour; break;
    case PropertyId::border_top_color: cv.border_colour[kTop] = v.colour; break;
    case PropertyId::border_right_color: cv.border_colour[kRight] = v.colour; break;
    case PropertyId::border_bottom_color: cv.border_colour[kBottom] = v.colour; break;
    case PropertyId::border_left_color: cv.border_colour[kLeft] = v.colour; break;
    case PropertyId::transform: cv.transform = v.text; break;
    default: break;
  }
}

// t is not clamped, so a tween that overshoots carries the result past a or b.
float lerp(float a, float b, float t) { return a + (b - a) * t; }

// "translateX(10px) scale(1.5)" as function names and numbers with units.
struct TransformFn {
  std::string name;
  // Each argument is its number and the unit text after it: 10px is kept as 10 and "px".
  std::vector<std::pair<float, std::string>> args;
};

// Gives nullopt for text that is not a plain run of functions, which makes lerp_transform switch
// rather than blend. Blank text gives an empty list, which is a valid result.
std::optional<std::vector<TransformFn>> parse_transform(const std::string& text) {
  std::vector<TransformFn> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i >= text.size()) break;
    size_t open = text.find('(', i);
    size_t close = open == std::string::npos ? std::string::npos : text.find(')', open);
    // A bare word such as none has no parenthesis and ends up here.
    if (close == std::string::npos) return std::nullopt;
    TransformFn fn;
    fn.name = std::string(style::trim(std::string_view(text).substr(i, open - i)));
    for (std::string_view a : style::split_commas(std::string_view(text).substr(open + 1, close - open - 1))) {
      auto d = style::parse_dimension(a);
      if (!d) return std::nullopt;
      size_t k = 0;
      a = style::trim(a);
      while (k < a.size() && (std::isdigit(static_cast<unsigned char>(a[k])) || a[k] == '.' || a[k] == '-' ||
                              a[k] == '+' || a[k] == 'e')) {
        ++k;
      }
      fn.args.emplace_back(d->value, std::string(a.substr(k)));
    }
    out.push_back(std::move(fn));
    i = close + 1;
  }
  return out;
}

// Four decimals with the trailing zeros cut: 2.5 becomes "2.5" and 100 becomes "100". The zeros of
// 100 survive because the stripping stops at the decimal point, which is removed last.
std::string format_number(float v) {
  std::string s = fmt::format("{:.4f}", v);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  // A tiny negative number rounds to -0.0000 and would otherwise be written as "-0".
  return s == "-0" ? "0" : s;
}

// Blends argument by argument, but only when both texts have the same functions in the same order
// with the same argument counts and units. From translateX(0px) to translateX(10px) at 0.25 the
// result is translateX(2.5px).
std::string lerp_transform(const std::string& a, const std::string& b, float t) {
  auto fa = parse_transform(a), fb = parse_transform(b);
  bool same = fa && fb && fa->size() == fb->size();
  // Once same turns false both loops stop, so the lists are never indexed past a length that was
  // not compared first.
  for (size_t i = 0; same && i < fa->size(); ++i) {
    same = (*fa)[i].name == (*fb)[i].name && (*fa)[i].args.size() == (*fb)[i].args.size();
    for (size_t k = 0; same && k < (*fa)[i].args.size(); ++k) same = (*fa)[i].args[k].second == (*fb)[i].args[k].second;
  }
  // Texts that do not match, or that did not parse, have no middle value, so the result jumps from
  // a to b at 0.5.
  if (!same) return t < 0.5f ? a : b;
  std::string out;
  for (size_t i = 0; i < fa->size(); ++i) {
    if (!out.empty()) out += ' ';
    out += (*fa)[i].name + "(";
    for (size_t k = 0; k < (*fa)[i].args.size(); ++k) {
      if (k > 0) out += ", ";
      out += format_number(lerp((*fa)[i].args[k].first, (*fb)[i].args[k].first, t)) + (*fa)[i].args[k].second;
    }
    out += ")";
  }
  return out;
}

// Both values must be of the same kind, since only a.kind is looked at. Callers ensure this by
// reading both with get_value for one property id.
Value interpolate(const Value& a, const Value& b, float t) {
  Value v = a;
  switch (a.kind) {
    case Value::Kind::number: v.number = lerp(a.number, b.number, t); break;
    case Value::Kind::length:
      // Lengths of different kinds (px and %, or auto) switch halfway.
      if (a.length.percent != b.length.percent || a.length.automatic || b.length.automatic) {
        v.length = t < 0.5f ? a.length : b.length;
      } else {
        // Only the number is blended; the unit flags come from a and equal those of b here. 10px
        // to 30px at 0.25 gives 15px.
        v.length.value = lerp(a.length.value, b.length.value, t);
      }
      break;
    case Value::Kind::colour: {
      auto ch = [&](uint8_t x, uint8_t y) { return static_cast<uint8_t>(std::lround(lerp(x, y, t))); };
      v.colour = {ch(a.colour.red, b.colour.red), ch(a.colour.green, b.colour.green), ch(a.colour.blue, b.colour.blue),
                  ch(a.colour.alpha, b.colour.alpha)};
      break;
    }
    case Value::Kind::transform: v.text = lerp_transform(a.text, b.text, t); break;
  }
  return v;
}

// One comma-separated item of a transition value. It may name several properties, which then share
// the timing.
struct TransitionSpec {
  std::vector<std::string> properties;  // "all" allowed
  float duration = 0, delay = 0;
  // The curve used when the item names none.
  Tween tween{Tween::Type::linear, Tween::Direction::in_out};
};

// Tokens are told apart by form and not by place, apart from the times: in "opacity 0.3s cubic-out
// 0.1s" the first time is the duration and the second the delay.
std::vector<TransitionSpec> parse_transitions(const std::string& text) {
  std::vector<TransitionSpec> out;
  for (std::string_view item : style::split_commas(text)) {
    TransitionSpec spec;
    int times = 0;
    for (std::string_view token : style::split_components(item)) {
      // A number without a unit is not taken as a time. The dimension is dereferenced only after
      // parse_time has accepted the token.
      if (auto t = style::parse_time(token); t && style::parse_dimension(token)->unit != style::Unit::number) {
        (times++ == 0 ? spec.duration : spec.delay) = std::max(0.0f, *t);
      } else if (auto tween = Tween::parse(token)) {
        spec.tween = *tween;
      } else {
        // Whatever is neither a time nor a tween counts as a property name; unknown names are
        // sorted out by the callers.
        spec.properties.push_back(style::to_lower(token));
      }
    }
    // An item without a property or with a zero duration has nothing to run, so its properties
    // change at once.
    if (!spec.properties.empty() && spec.duration > 0) out.push_back(std::move(spec));
  }
  return out;
}

// All animations parsed together share the start time now, so their delays count from the same
// moment.
std::vector<Animation> parse_animations(const std::string& text, double now) {
  std::vector<Animation> out;
  for (std::string_view item : style::split_commas(text)) {
    Animation a;
    a.tween = {Tween::Type::linear, Tween::Direction::in_out};
    a.start = now;
    int times = 0;
    for (std::string_view token : style::split_components(item)) {
      std::string k = style::to_lower(token);
      // The unit test matters here because a bare number is the iteration count: in "spin 2s 3"
      // the 2s is the duration and 3 reaches the parse_number branch.
      if (auto t = style::parse_time(token); t && style::parse_dimension(token)->unit != style::Unit::number) {
        (times++ == 0 ? a.duration : a.delay) = std::max(0.0f, *t);
      } else if (auto tween = Tween::parse(token)) {
        a.tween = *tween;
      } else if (k == "infinite") {
        a.iterations = -1;
      } else if (k == "alternate") {
        a.alternate = true;
      } else if (k == "paused" || k == "normal" || k == "none") {
        // Not supported / defaults.
      } else if (auto n = style::parse_number(token); n && *n >= 0) {
        // A count of 0 is allowed; such an animation ends on the first update after its delay
        // without showing a keyframe.
        a.iterations = static_cast<int>(*n);
      } else {
        // The name keeps its case, as it is looked up exactly in the sheets' keyframes. If several
        // tokens fall through to here the last one wins.
        a.name = std::string(token);
      }
    }
    // The duration must be above zero because update divides by it.
    if (!a.name.empty() && a.duration > 0) out.push_back(std::move(a));
  }
  return out;
}

// Copies the paint-only values of b into a copy of a; if the two still differ, something else
// changed. A field added to ComputedValues thus counts as layout until it is listed here.
bool layout_changes(const ComputedValues& a, const ComputedValues& b) {
  // Everything but the paint-only values moves boxes.
  ComputedValues x = a;
  x.opacity = b.opacity;
  x.colour = b.colour;
  x.background_colour = b.background_colour;
  x.image_colour = b.image_colour;
  for (int i = 0; i < 4; ++i) x.border_colour[i] = b.border_colour[i];
  x.transform = b.transform;
  return !(x == b);
}

// The values among the interpolated ones whose change makes update restyle the children.
bool inherited_changes(const ComputedValues& a, const ComputedValues& b) {
  return !(a.colour == b.colour) || a.font_size != b.font_size || a.letter_spacing != b.letter_spacing;
}

// The pointer leads into the sheet's own table, so it is looked up again on each update and not
// stored.
const Keyframes* find_keyframes(const ElementDocument& doc, const std::string& name) {
  const auto& sheets = doc.style_sheets();
  // Searches from the last sheet to the first, so a later sheet's keyframes hide earlier ones of
  // the same name.
  for (size_t i = sheets.size(); i-- > 0;) {
    auto it = sheets[i]->keyframes().find(name);
    if (it != sheets[i]->keyframes().end()) return &it->second;
  }
  return nullptr;
}

void register_element(Element& e, State& state) {
  if (state.registered) return;
  ElementDocument* doc = e.GetOwnerDocument();
  // An element without a document stays unregistered, and a later restyle tries again.
  if (doc == nullptr) return;
  doc->animated.push_back(e.GetObserverPtr());
  state.registered = true;
}

}  // namespace

std::vector<std::string> unmoved_transition_properties(const std::string& transition) {
  std::vector<std::string> out;
  // Default values are enough, since get_value answers by property id.
  const ComputedValues values;
  for (const TransitionSpec& spec : parse_transitions(transition)) {
    for (const std::string& name : spec.properties) {
      if (name == "all") continue;
      bool moves = false;
      if (auto id = style::find_property(name)) {
        moves = get_value(values, *id).has_value();
      } else {
        std::vector<Declaration> expanded;
        // The value "initial" only serves to have the shorthand expanded; the longhand names are
        // what is used.
        if (style::expand_declaration(name, "initial", false, expanded)) {
          for (const Declaration& d : expanded) {
            auto lid = style::find_property(d.name);
            moves = moves || (lid && get_value(values, *lid));
          }
        }
      }
      if (!moves) out.push_back(name);
    }
  }
  return out;
}

void restyled(Element& e, const ComputedValues& shown, const ComputedValues& base, const Frame& frame) {
  std::shared_ptr<void>& slot = e.motion_state();
  bool wants = !base.transition.empty() || !base.animation.empty();
  // Elements without motion leave here and get no State. One that already has a State goes on even
  // when it wants nothing more, so that its base stays current and its old motion is cleared.
  if (!slot && !wants) return;
  if (!slot) slot = std::make_shared<State>();
  State& state = *std::static_pointer_cast<State>(slot);
  // Transitions need an element that has been styled before. Animations, further down, do not.
  if (e.styled() && !base.transition.empty()) {
    for (const TransitionSpec& spec : parse_transitions(base.transition)) {
      std::vector<PropertyId> ids;
      for (const std::string& name : spec.properties) {
        if (name == "all") {
          // Relies on the property ids running from 0 up to count without gaps.
          for (size_t i = 0; i < static_cast<size_t>(PropertyId::count); ++i) {
            if (get_value(base, static_cast<PropertyId>(i))) ids.push_back(static_cast<PropertyId>(i));
          }
        } else if (auto id = style::find_property(name); id && get_value(base, *id)) {
          ids.push_back(*id);
        } else {
          // A shorthand name covers its longhands.
          std::vector<Declaration> expanded;
          if (style::expand_declaration(name, "initial", false, expanded)) {
            for (const Declaration& d : expanded) {
              if (auto lid = style::find_property(d.name); lid && get_value(base, *lid)) ids.push_back(*lid);
            }
          }
        }
      }
      for (PropertyId id : ids) {
        // Starting from the shown value, not the old base, lets a transition that is turned around
        // midway continue from where it is without a jump.
        Value from = *get_value(shown, id);
        Value to = *get_value(base, id);
        auto running = std::find_if(state.transitions.begin(), state.transitions.end(),
                                    [&](const Transition& t) { return t.id == id; });
        // A restyle for some other reason leaves a transition to the same target running with its
        // original start time.
        if (running != state.transitions.end() && running->to == to) continue;
        if (from == to) continue;
        // With now at 2, a delay of 0.5 and a duration of 1, the start is 2.5 and the halfway
        // point falls at 3.
        Transition t{id, from, to, frame.now + spec.delay, spec.duration, spec.tween};
        if (running != state.transitions.end()) *running = t;
        else state.transitions.push_back(t);
      }
    }
  }
  // Transitions of properties no longer listed stop.
  if (base.transition.empty()) state.transitions.clear();
  // Parsing only on a changed text keeps running animations from starting over at every restyle. A
  // change restarts the whole list, including items that stayed the same.
  if (base.animation != state.animation_text) {
    state.animation_text = base.animation;
    state.animations = parse_animations(base.animation, frame.now);
  }
  state.base = base;
  if (!state.transitions.empty() || !state.animations.empty()) register_element(e, state);
}

// Computes and writes all values first and sends the events last, so handlers run when the list
// and the values are already settled.
bool update(ElementDocument& document, const Frame& frame) {
  if (document.animated.empty()) return false;
  style::UnitContext ctx;
  ctx.dp_ratio = frame.dp_ratio;
  ctx.viewport_width = frame.viewport_width;
  ctx.viewport_height = frame.viewport_height;
  // Root-relative units in keyframes resolve against the document's own font size.
  ctx.root_font_size = document.GetComputedValues().font_size;
  std::vector<ObserverPtr<Element>> still;
  std::vector<std::pair<ObserverPtr<Element>, EventId>> ended;
  for (ObserverPtr<Element>& weak : document.animated) {
    Element* e = weak.get();
    // Elements that are gone or have no motion state are dropped, as they are not copied into the
    // new list.
    if (e == nullptr || !e->motion_state()) continue;
    State& state = *std::static_pointer_cast<State>(e->motion_state());
    // Starting from the base on every update means nothing accumulates, and a motion that ended
    // leaves the plain cascade value.
    ComputedValues cv = state.base;
    for (auto it = state.transitions.begin(); it != state.transitions.end();) {
      double progress = it->duration > 0 ? (frame.now - it->start) / it->duration : 1.0;
      float t = static_cast<float>(progress);
      // A microsecond of slack: the clock's sums are not exact.
      if (progress >= 1.0 - 1e-6) {
        ended.emplace_back(weak, EventId::Transitionend);
        it = state.transitions.erase(it);
        continue;
      }
      // During the delay progress is negative and is held at 0, so the element keeps showing the
      // old value until the start. The base already has the new one.
      set_value(cv, it->id, interpolate(it->from, it->to, it->tween(std::max(t, 0.0f))));
      ++it;
    }
    // Animations come after transitions and write into the same cv, so an animation wins over a
    // transition of the same property, and a later animation over an earlier one.
    for (Animation& a : state.animations) {
      if (a.ended) continue;
      double elapsed = frame.now - a.start - a.delay;
      // Unlike a waiting transition, an animation in its delay changes nothing.
      if (elapsed < 0) continue;
      double cycle = elapsed / a.duration;
      // The small addition counts a cycle of 2.9999999 as 3, so rounding in the clock does not put
      // off the end by an update.
      double iteration = std::floor(cycle + 1e-6);
      // With a duration of 2 and 3 iterations, an elapsed time of 5 is cycle 2.5 and still runs,
      // while 6 is cycle 3 and ends. From then on the last keyframe is no longer applied.
      if (a.iterations >= 0 && iteration >= a.iterations) {
        a.ended = true;
        ended.emplace_back(weak, EventId::Animationend);
        continue;
      }
      // The slack above can make iteration slightly larger than cycle, hence the lower limit of 0.
      float p = static_cast<float>(std::max(0.0, cycle - iteration));
      // Odd iterations run backwards: cycle 1.25 is iteration 1 at 0.25, which becomes 0.75.
      if (a.alternate && static_cast<long long>(iteration) % 2 == 1) p = 1 - p;
      const Keyframes* frames = find_keyframes(document, a.name);
      // Without keyframes nothing is shown, but the animation still counts as running until its
      // iterations are over.
      if (frames == nullptr) continue;
      // One track per property: (offset, value), the base value at 0% and
      // 100% unless the keyframes give them.
      std::vector<PropertyId> ids;
      for (const KeyframeBlock& b : frames->blocks) {
        for (const Declaration& d : b.declarations) {
          auto id = style::find_property(d.name);
          if (id && get_value(cv, *id) && std::find(ids.begin(), ids.end(), *id) == ids.end()) ids.push_back(*id);
        }
      }
      const Element* parent = e->GetParentNode();
      const ComputedValues* parent_cv = parent != nullptr ? &parent->GetComputedValues() : nullptr;
      // Font-relative keyframe values use the base font size, not one that is being animated.
      ctx.font_size = state.base.font_size;
      for (PropertyId id : ids) {
        std::vector<std::pair<float, Value>> track;
        for (const KeyframeBlock& b : frames->blocks) {
          for (const Declaration& d : b.declarations) {
            if (d.has_var || style::find_property(d.name) != id) continue;
            // A fresh copy for each declaration keeps one keyframe's value out of the next.
            ComputedValues scratch = state.base;
            if (!style::apply_property(id, d.value, parent_cv, ctx, scratch)) continue;
            for (float off : b.offsets) track.emplace_back(off, *get_value(scratch, id));
          }
        }
        // The sort is stable, so keyframes with equal offsets stay in sheet order and the later
        // one takes over once p has passed them.
        std::stable_sort(track.begin(), track.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        Value base_value = *get_value(state.base, id);
        // Together with the next step this leaves at least two entries, which the indexing with k
        // + 1 below depends on, even if no declaration could be applied.
        if (track.empty() || track.front().first > 0) track.insert(track.begin(), {0.0f, base_value});
        if (track.back().first < 1) track.emplace_back(1.0f, base_value);
        // Finds the segment that p falls in. With offsets 0, 0.25 and 1 and p at 0.4, k becomes 1,
        // the span is 0.75 and local is 0.2.
        size_t k = 0;
        while (k + 2 < track.size() && p > track[k + 1].first) ++k;
        float span = track[k + 1].first - track[k].first;
        // Two entries at the same offset have no span; taking 1 picks the second of them.
        float local = span > 0 ? (p - track[k].first) / span : 1.0f;
        // The tween eases each segment between two keyframes on its own, not the iteration as a
        // whole.
        set_value(cv, id, interpolate(track[k].second, track[k + 1].second, a.tween(local)));
      }
    }
    const ComputedValues& shown = e->GetComputedValues();
    if (!(shown == cv)) {
      // Both comparisons come before the write below, because shown is a reference and may read
      // the new values afterwards.
      bool relayout = layout_changes(shown, cv);
      bool inherit = inherited_changes(shown, cv);
      e->computed_mut() = cv;
      if (relayout) e->mark_layout_dirty();
      if (inherit) {
        // The children took these values from their parent, so they have to be styled again.
        for (auto& c : e->children_list()) c->mark_style_dirty();
      }
    }
    bool running = !state.transitions.empty() ||
                   std::any_of(state.animations.begin(), state.animations.end(), [](const Animation& a) { return !a.ended; });
    // Clearing registered for an element that leaves the list lets a later restyle put it back.
    if (running) still.push_back(weak);
    else state.registered = false;
  }
  // Replaced before any event goes out, so an element that a handler registers is added to the new
  // list and not lost.
  document.animated = std::move(still);
  for (auto& [weak, id] : ended) {
    // Checked again for each event, as an earlier handler may have removed the element.
    if (Element* e = weak.get()) e->DispatchEvent(id, {});
  }
  return true;
}

}  // namespace qstl::rml::motion
