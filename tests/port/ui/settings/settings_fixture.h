// Shared pieces of the settings-row tests: a variable that counts writes
// and can be locked, and a document whose pane holds rows and refreshes
// them each frame as a window does.
#pragma once

#include <optional>
#include <string>

#include "port/ui/ui_fixture.h"
#include "qstl/ui/component.h"

namespace qstl::ui::test {

template <typename T>
struct FakeVar {
  struct Options {
    std::optional<T> min, max;
  };
  T value{};
  T fallback{};
  bool locked = false;
  int writes = 0;
  Options bounds;

  const T& get() const { return value; }
  const T& default_value() const { return fallback; }
  const Options& options() const { return bounds; }
  bool is_locked() const { return locked; }
  void set(T v, bool) {
    value = std::move(v);
    ++writes;
  }
};

// A document with one "pane" whose rows refresh on every update.
class RowPage : public Document {
 public:
  RowPage()
      : Document("<rml><head><link type=\"text/rcss\" href=\"res/rml/window.rcss\"/>"
                 "<link type=\"text/rcss\" href=\"res/rml/settings.rcss\"/>"
                 "<style>pane { width: 900dp; }</style></head><body><pane id=\"pane\"/></body></rml>",
                 false, kScopeWindow),
        root(get("pane")) {}
  void update() override { root.refresh(); }
  Component root;
};

}  // namespace qstl::ui::test
