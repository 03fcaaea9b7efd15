// Timed test drivers for settings changes and disc drops.
#include "qstl/test/test_drivers.h"

#include <SDL3/SDL_timer.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "qstl/launcher.h"
#include "qstl/settings/overrides.h"
#include "skellan/config/var_base.h"

namespace qstl::test {
namespace {

// Main-thread state of the set driver.
struct SetDriver {
  // Set before the environment is read, so QSTL_TEST_SET is looked up once even when it yields no
  // items; assigning a fresh SetDriver lets the next call read it again.
  bool parsed = false;
  std::vector<SetItem> items;
  uint64_t start_ms = 0;
  bool started = false;
};

SetDriver& set_driver() {
  static SetDriver* driver = new SetDriver();  // lives until exit
  return *driver;
}

struct DropDriver {
  bool read = false;
  std::string path;
  uint64_t start_ms = 0;
  bool started = false;
};

DropDriver& drop_driver() {
  static DropDriver* driver = new DropDriver();
  return *driver;
}

// Counted from the first call that has both a path and a document. If that call comes at 8000 ms,
// the drop happens on the first call at 11000 ms or later that also sees a document.
constexpr uint64_t kDropDelayMs = 3000;

}  // namespace

std::vector<SetItem> parse_set_items(std::string_view text) {
  std::vector<SetItem> items;
  while (!text.empty()) {
    const size_t end = text.find(';');
    const std::string_view item = text.substr(0, end);
    // Without the npos case, end + 1 would wrap to 0 and the last item would be parsed again
    // without end.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (item.empty()) continue;
    const size_t colon = item.find(':');
    const size_t equals = item.find('=');
    // The first colon and the first equals sign split the item, so a value may hold further ones
    // but no semicolon. "2.5:key=a=b" gives 2500 ms, "key" and "a=b".
    if (colon == std::string_view::npos || equals == std::string_view::npos || equals < colon) {
      std::fprintf(stderr, "qstl: test: QSTL_TEST_SET item '%.*s' ignored\n",
                   static_cast<int>(item.size()), item.data());
      continue;
    }
    const std::string seconds(item.substr(0, colon));
    const double ms = std::strtod(seconds.c_str(), nullptr) * 1000.0;
    SetItem parsed;
    // Text that isn't a number reads as 0, and a negative time is raised to 0, so such items are
    // due on the first call.
    parsed.time_ms = ms > 0 ? static_cast<uint64_t>(ms) : 0;
    parsed.key = std::string(item.substr(colon + 1, equals - colon - 1));
    parsed.value = std::string(item.substr(equals + 1));
    items.push_back(std::move(parsed));
  }
  return items;
}

void drive_set_at(uint64_t now_ms) {
  SetDriver& d = set_driver();
  if (!d.parsed) {
    d.parsed = true;
    if (const char* text = getenv_nonempty("QSTL_TEST_SET"); text != nullptr) {
      d.items = parse_set_items(text);
    }
  }
  if (d.items.empty()) return;
  if (!d.started) {
    d.started = true;
    d.start_ms = now_ms;
  }
  // now_ms must not fall below start_ms, as the unsigned difference would wrap and make the items
  // due at once.
  const uint64_t elapsed = now_ms - d.start_ms;
  for (auto it = d.items.begin(); it != d.items.end();) {
    if (it->time_ms > elapsed) {
      ++it;
      continue;
    }
    const SettingBinding* binding = find_setting_binding(it->key);
    if (binding == nullptr) {
      std::fprintf(stderr, "qstl: test: set %s: unknown key\n", it->key.c_str());
    } else {
      try {
        binding->set_user(*binding->var, it->value);
        std::fprintf(stderr, "qstl: test: set %s=%s at %llu ms\n", it->key.c_str(), it->value.c_str(),
                     static_cast<unsigned long long>(elapsed));
      } catch (const std::exception& error) {
        std::fprintf(stderr, "qstl: test: set %s=%s: %s\n", it->key.c_str(), it->value.c_str(),
                     error.what());
      }
    }
    // An item goes whether it was applied, unknown or rejected, so a failure is logged once and
    // not retried.
    it = d.items.erase(it);
  }
}

void drive_set() { drive_set_at(SDL_GetTicks()); }

void reset_set_driver() { set_driver() = SetDriver{}; }

void drive_drop_at(uint64_t now_ms, bool document_exists,
                   const std::function<void(const std::string&)>& drop) {
  DropDriver& d = drop_driver();
  if (!d.read) {
    d.read = true;
    if (const char* text = getenv_nonempty("QSTL_TEST_DROP"); text != nullptr) d.path = text;
  }
  if (d.path.empty() || !document_exists) return;
  if (!d.started) {
    d.started = true;
    d.start_ms = now_ms;
  }
  if (now_ms - d.start_ms < kDropDelayMs) return;
  // The stored path is emptied before the callback runs, so a nested call finds nothing left to
  // drop.
  const std::string path = std::move(d.path);
  d.path.clear();  // the drop happens once per run
  drop(path);
}

void drive_drop() {
  drive_drop_at(SDL_GetTicks(), qstl::launcher::start_menu_document_exists(),
                qstl::launcher::drop_file);
}

void reset_drop_driver() { drop_driver() = DropDriver{}; }

}  // namespace qstl::test
