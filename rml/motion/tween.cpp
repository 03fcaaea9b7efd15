// Tweening functions: each type is written as its "in" curve; "out" and
// "in-out" are made from it.
#include "rml/tween.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace qstl::rml {
namespace {

// Turns linear progress into eased progress. Tween::parse picks a type and direction from a name,
// and the call operator clamps the input, then mirrors or halves in_curve to suit the direction.
constexpr float kPi = 3.14159265358979f;

// Four arcs of one parabola, each shifted to its own centre. The factor 7.5625 is 2.75 squared, so
// the first arc reaches exactly 1 at 1 / 2.75, where the second also starts at 1.
float bounce_out(float t) {
  if (t < 1 / 2.75f) return 7.5625f * t * t;
  if (t < 2 / 2.75f) {
    t -= 1.5f / 2.75f;
    return 7.5625f * t * t + 0.75f;
  }
  if (t < 2.5f / 2.75f) {
    t -= 2.25f / 2.75f;
    return 7.5625f * t * t + 0.9375f;
  }
  t -= 2.625f / 2.75f;
  return 7.5625f * t * t + 0.984375f;
}

float in_curve(Tween::Type type, float t) {
  switch (type) {
    case Tween::Type::linear: return t;
    // Dips below 0 before rising, to about -0.08 at 0.3.
    case Tween::Type::back: return t * t * (2.70158f * t - 1.70158f);
    case Tween::Type::bounce: return 1 - bounce_out(1 - t);
    case Tween::Type::circular: return 1 - std::sqrt(std::max(0.0f, 1 - t * t));
    case Tween::Type::cubic: return t * t * t;
    case Tween::Type::elastic:
      // The formula gives about -0.0005 at 0, so the ends are returned as they are.
      if (t <= 0 || t >= 1) return t;
      return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * kPi / 3));
    // 2 to the power -10 is not quite 0, hence the special case at the start.
    case Tween::Type::exponential: return t <= 0 ? 0 : std::pow(2.0f, 10 * t - 10);
    case Tween::Type::quadratic: return t * t;
    case Tween::Type::quartic: return t * t * t * t;
    case Tween::Type::quintic: return t * t * t * t * t;
    case Tween::Type::sine: return 1 - std::cos(t * kPi / 2);
  }
  return t;
}

}  // namespace

float Tween::operator()(float t) const {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (direction) {
    case Direction::in: return in_curve(type, t);
    // The in curve turned by half a circle: cubic at 0.5 gives 1 - 0.125, which is 0.875.
    case Direction::out: return 1 - in_curve(type, 1 - t);
    case Direction::in_out:
      // Each half is the curve at double speed and half height, meeting at 0.5. Cubic gives 0.0625
      // at 0.25 and 0.9375 at 0.75.
      return t < 0.5f ? in_curve(type, 2 * t) / 2 : 1 - in_curve(type, 2 - 2 * t) / 2;
  }
  return t;
}

std::optional<Tween> Tween::parse(std::string_view name) {
  std::string n(name);
  for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (n == "ease") return Tween{Type::cubic, Direction::in_out};
  if (n == "ease-in") return Tween{Type::cubic, Direction::in};
  if (n == "ease-out") return Tween{Type::cubic, Direction::out};
  if (n == "ease-in-out") return Tween{Type::cubic, Direction::in_out};
  if (n == "linear") return Tween{Type::linear, Direction::in_out};
  static const std::pair<const char*, Type> kTypes[] = {
      {"linear", Type::linear},   {"back", Type::back},         {"bounce", Type::bounce},
      {"circular", Type::circular}, {"cubic", Type::cubic},     {"elastic", Type::elastic},
      {"exponential", Type::exponential}, {"quadratic", Type::quadratic}, {"quartic", Type::quartic},
      {"quintic", Type::quintic}, {"sine", Type::sine}};
  for (const auto& [prefix, type] : kTypes) {
    std::string p = prefix;
    // The hyphen is part of the match, so a bare type name such as cubic is not a tween; only
    // linear has its own entry above.
    if (n.rfind(p + "-", 0) != 0) continue;
    std::string dir = n.substr(p.size() + 1);
    if (dir == "in") return Tween{type, Direction::in};
    if (dir == "out") return Tween{type, Direction::out};
    if (dir == "in-out") return Tween{type, Direction::in_out};
  }
  return std::nullopt;
}

}  // namespace qstl::rml
