// Reads the fields of the program's tick-trace lines ("tick 900 flag 22 ...
// story 3 2d 10000") in the end-to-end runs.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace test_support {

// The number after `name` (" story ", " 2d ") in `line` into `out`; a line
// without the field leaves `out` as it was.
inline void read_trace_field(const std::string& line, const char* name, int* out) {
  const std::size_t at = line.find(name);
  if (at != std::string::npos) std::sscanf(line.c_str() + at + std::strlen(name), "%d", out);
}

// The enemies' part of a world digest line, " enemies N HASH type:state
// ..." up to the versus field; empty on a line without enemies.
inline std::string trace_enemies(const std::string& line) {
  const std::size_t at = line.find(" enemies ");
  const std::size_t end = line.find(" vs ", at == std::string::npos ? 0 : at);
  return at == std::string::npos ? std::string() : line.substr(at, end - at);
}

// The states of the first enemy of `type` in the world digest lines, each
// change once.
inline std::vector<std::string> enemy_state_trace(const std::vector<std::string>& lines, const std::string& type) {
  std::vector<std::string> trace;
  const std::string key = " " + type + ":";
  for (const std::string& line : lines) {
    const std::string enemies = trace_enemies(line);
    const std::size_t at = enemies.find(key);
    if (at == std::string::npos) continue;
    const std::size_t from = at + key.size();
    const std::size_t end = enemies.find(' ', from);
    const std::string state = enemies.substr(from, end == std::string::npos ? std::string::npos : end - from);
    if (trace.empty() || trace.back() != state) trace.push_back(state);
  }
  return trace;
}

// The state of the first enemy of `type` on one world line ("" with none).
inline std::string enemy_state_on(const std::string& line, const std::string& type) {
  const std::vector<std::string> one = enemy_state_trace({line}, type);
  return one.empty() ? std::string() : one.front();
}

// The tick of a trace line ("world tick 900 ...", "follow tick 94 ..."); 0
// on a line of another form.
inline unsigned trace_tick(const std::string& line) {
  unsigned tick = 0;
  std::sscanf(line.c_str(), "%*s tick %u", &tick);
  return tick;
}

// The line of tick `tick` among `lines` ("" with none).
inline std::string trace_line_at(const std::vector<std::string>& lines, unsigned tick) {
  for (const std::string& line : lines) {
    if (trace_tick(line) == tick) return line;
  }
  return {};
}

// The tufflets' work of a world line, " work A=N ..." up to the captains
// ("" without the field).
inline std::string trace_work(const std::string& line) {
  const std::size_t at = line.find(" work");
  return at == std::string::npos ? std::string() : line.substr(at, line.find(" navi ", at) - at);
}

// The tufflets a world line counts (-1 on a line without the field).
inline int trace_tuffs(const std::string& line) {
  int count = -1;
  read_trace_field(line, " tuffs ", &count);
  return count;
}

// How many enemies of `type` the enemies' part of a line lists.
inline int enemy_count(const std::string& enemies, const std::string& type) {
  int n = 0;
  const std::string key = " " + type + ":";
  for (std::size_t at = enemies.find(key); at != std::string::npos; at = enemies.find(key, at + 1)) ++n;
  return n;
}

// One enemy on a "foe tick" line (" type:place/state/x/z/life"): `foe`
// names it as "type:place" ("24:0"); false when the line does not list it.
struct FoeOn {
  std::string state;
  int x = 0;
  int z = 0;
  int life = 0;
};
inline bool foe_on(const std::string& line, const std::string& foe, FoeOn* out) {
  const std::string key = " " + foe + "/";
  const std::size_t at = line.find(key);
  if (at == std::string::npos) return false;
  const std::size_t from = at + key.size();
  const std::size_t slash = line.find('/', from);
  if (slash == std::string::npos) return false;
  out->state = line.substr(from, slash - from);
  return std::sscanf(line.c_str() + slash, "/%d/%d/%d", &out->x, &out->z, &out->life) == 3;
}

// The states of one enemy ("type:place") on a run's "foe tick" lines, each
// change once.
inline std::vector<std::string> foe_state_trace(const std::vector<std::string>& foes, const std::string& foe) {
  std::vector<std::string> trace;
  FoeOn on;
  for (const std::string& line : foes) {
    if (!foe_on(line, foe, &on)) continue;
    if (trace.empty() || trace.back() != on.state) trace.push_back(on.state);
  }
  return trace;
}

// Whether a state trace (enemy_state_trace, foe_state_trace) holds `state`.
inline bool trace_has(const std::vector<std::string>& trace, const char* state) {
  for (const std::string& s : trace) {
    if (s == state) return true;
  }
  return false;
}

// The tufflets lost since the floor began on a world line (the last of the
// stats' death counts); -1 on a line without the field.
inline int trace_deaths(const std::string& line) {
  int count = -1;
  const std::size_t at = line.find(" stats ");
  if (at != std::string::npos) std::sscanf(line.c_str() + at, " stats b%*d/%*d/%*d d%*d/%*d/%*d/%d", &count);
  return count;
}

// A captain's state and life on a world line (" navi I X Y Z LIFE ALIVE
// STATE"); a line without captain `index` gives state -1 and no life.
struct CaptainOn {
  int state = -1;
  std::string life;
};
inline CaptainOn captain_on(const std::string& line, int index) {
  CaptainOn c;
  const std::size_t at = line.find(" navi " + std::to_string(index) + " ");
  if (at == std::string::npos) return c;
  std::istringstream in(line.substr(at + 8));
  std::string x, y, z;
  int alive = 0;
  in >> x >> y >> z >> c.life >> alive >> c.state;
  return c;
}

// A tufflet's state on the "tuffpos tick" line of `tick` (" I/S/X/Z" for
// each live tufflet): -1 when slot `slot` is not on it or no line has
// the tick.
inline int tuff_state_on(const std::vector<std::string>& places, unsigned tick, int slot) {
  const std::string head = "tuffpos tick " + std::to_string(tick) + " ";
  const std::string key = std::to_string(slot) + "/";
  for (const std::string& line : places) {
    if (line.rfind(head, 0) != 0) continue;
    std::istringstream in(line.substr(head.size()));
    for (std::string field; in >> field;) {
      if (field.rfind(key, 0) == 0) return std::atoi(field.c_str() + key.size());
    }
    return -1;
  }
  return -1;
}

}  // namespace test_support
