// File: rml/tween.h
//
// Tweening functions by their RmlUi names: "linear", "back", "bounce",
// "circular", "cubic", "elastic", "exponential", "quadratic", "quartic",
// "quintic" and "sine", each with "-in", "-out" or "-in-out" ("cubic-out",
// "linear-in-out"); CSS's "ease", "ease-in", "ease-out", "ease-in-out" map
// to cubic ones.
#pragma once

#include <optional>
#include <string_view>

namespace qstl::rml {

struct Tween {
  enum class Type : unsigned char { linear, back, bounce, circular, cubic, elastic, exponential, quadratic, quartic,
                                    quintic, sine };
  enum class Direction : unsigned char { in, out, in_out };
  Type type = Type::linear;
  Direction direction = Direction::out;

  // The eased progress at t in [0, 1] (clamped).
  float operator()(float t) const;
  // A tween name, or nullopt when it names none.
  static std::optional<Tween> parse(std::string_view name);
};

}  // namespace qstl::rml
