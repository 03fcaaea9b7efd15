// Tests of change notification and connections.
#include "skellan/config/var_base.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "skellan/config/store.h"
#include "skellan/config/var.h"
#include "skellan/testing/log_lines.h"

namespace skellan::config {
namespace {

// Drives change notification through Var: callbacks are connected with connect or on_change, a set
// starts a pass over them, and the test looks at what they recorded. The cases cover what may
// happen during a pass, such as setting the same variable or another one, disconnecting,
// connecting and throwing. The last test follows the Connection handles themselves, which own
// their slot until they are released, moved from or disconnected. Handles are kept in named locals
// because dropping one ends its callback.
TEST(ChangeSignal, CallbacksRunInConnectionOrderWithNewAndOldValues) {
  Store store;
  Var<int> var(&store, "s.order", 1);
  std::vector<std::string> calls;
  auto named = [&](std::string name) {
    // The name is captured by value because the parameter of named is gone once it returns. The
    // values arrive as untyped pointers, so the casts must match the int of the Var.
    return [&calls, name](const void* new_value, const void* old_value) {
      calls.push_back(name + " " + std::to_string(*static_cast<const int*>(new_value)) + "<" +
                      std::to_string(*static_cast<const int*>(old_value)));
    };
  };
  Connection a = var.connect(named("a"));
  Connection b = var.connect(named("b"));
  Connection c = var.connect(named("c"));
  var.set(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"a 2<1", "b 2<1", "c 2<1"}));
}

TEST(ChangeSignal, ANestedChangeKeepsItsValueAndIsNotNotified) {
  Store store;
  Var<int> var(&store, "s.nested.unique", 0);
  std::vector<int> seen;
  Connection bump = var.on_change([&](int value) {
    seen.push_back(value);
    // The inner set runs while the pass for 1 is still going on: 2 is stored, but no second pass
    // starts, so seen holds 1 while the variable already reads 2.
    if (value == 1) var.set(2);
  });
  var.set(1);
  EXPECT_EQ(var.get(), 2);
  EXPECT_EQ(seen, std::vector<int>{1});
  EXPECT_TRUE(skellan::testing::logged(log::Level::debug, "skellan::config",
                                       "Skipped nested change notification for 's.nested.unique'"));
  var.set(3);  // the flag was cleared: the next change notifies
  EXPECT_EQ(seen, (std::vector<int>{1, 3}));
}

TEST(ChangeSignal, ChangesOfOtherVarsInsideACallbackNotify) {
  Store store;
  Var<int> source(&store, "s.source", 0);
  Var<int> mirror(&store, "s.mirror", 0);
  int mirrored = 0;
  // Nesting is judged per variable: source is still in its pass here, yet mirror has none running
  // and notifies normally.
  Connection forward = source.on_change([&](int value) { mirror.set(value); });
  Connection count = mirror.on_change([&] { ++mirrored; });
  source.set(5);
  EXPECT_EQ(mirror.get(), 5);
  EXPECT_EQ(mirrored, 1);
}

TEST(ChangeSignal, DisconnectingALaterCallbackStopsItInThatPass) {
  Store store;
  Var<int> var(&store, "s.disconnect", 0);
  int later_calls = 0;
  int added_calls = 0;
  // Both handles are declared ahead of the first callback, which captures them by reference and
  // runs after later has been assigned.
  Connection later;
  Connection added;
  Connection first = var.on_change([&] {
    later.disconnect();
    // Without the guard the second pass would connect a new callback and, by assignment,
    // disconnect the one that is due to be called.
    if (!added.connected()) added = var.on_change([&] { ++added_calls; });
  });
  later = var.on_change([&] { ++later_calls; });
  var.set(1);
  EXPECT_EQ(later_calls, 0);
  EXPECT_EQ(added_calls, 0) << "connected during the pass: first called next time";
  EXPECT_FALSE(later.connected());
  var.set(2);
  EXPECT_EQ(added_calls, 1);
}

TEST(ChangeSignal, AThrowingCallbackLeavesTheNewValueAndStopsThePass) {
  Store store;
  Var<int> var(&store, "s.throw", 0);
  int after = 0;
  bool fail = true;
  Connection thrower = var.on_change([&] {
    if (fail) throw std::runtime_error("callback failed");
  });
  // Connected after the thrower, so it is reached only when the thrower returns normally.
  Connection later = var.on_change([&] { ++after; });
  EXPECT_THROW(var.set(1), std::runtime_error);
  EXPECT_EQ(var.get(), 1);
  EXPECT_EQ(after, 0);
  fail = false;
  var.set(2);  // not treated as nested: the pass was cleaned up
  EXPECT_EQ(after, 1);
}

TEST(Connection, LifetimeRules) {
  Store store;
  int calls = 0;
  auto var = std::make_unique<Var<int>>(&store, "c.life", 0);

  // Destroying a handle disconnects; release keeps the callback connected.
  { Connection dropped = var->on_change([&] { calls += 100; }); }
  {
    Connection kept = var->on_change([&] { ++calls; });
    // The handle gives up its slot, so it reports unconnected although the callback goes on
    // running.
    kept.release();
    EXPECT_FALSE(kept.connected());
  }
  var->set(1);
  EXPECT_EQ(calls, 1);

  // Moving transfers; move assignment disconnects the target's own slot.
  Connection a = var->on_change([&] { calls += 10; });
  Connection b = var->on_change([&] { calls += 1000; });
  Connection moved(std::move(a));
  EXPECT_FALSE(a.connected());
  EXPECT_TRUE(moved.connected());
  b = std::move(moved);
  EXPECT_TRUE(b.connected());
  calls = 0;
  var->set(2);
  // The sum is 1 from the released callback plus 10 from the one moved into b. A missing 1000
  // shows that b's former callback was disconnected by the assignment.
  EXPECT_EQ(calls, 11);

  // Once the variable is gone its connections are inert.
  var = nullptr;
  EXPECT_FALSE(b.connected());
  b.disconnect();
  EXPECT_FALSE(b.connected());
}

}  // namespace
}  // namespace skellan::config
