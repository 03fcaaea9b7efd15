// Tests of typed variables: normalisation, the precedence of layers, user
// value and default, the dirty rule, and the typed binding operations.
#include "skellan/config/var.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "skellan/config/store.h"

namespace skellan::config {
namespace {

// Exercises Var<T> together with Layer objects, which place values over the user value and the
// default. A candidate value is clamped and sanitised on its way in, and the effective value then
// comes from the highest layer, else the user value, else the default. The fixture provides one
// yielding layer and two locking ones, so tests can show that a user change clears the former and
// stays hidden behind the latter. Dirty state follows the user value, while notifications follow
// the effective value, and the two are checked apart. The last test reaches the same operations
// through BindingOps, which take text and a variable whose type is known at run time.
int round_to_even(int value) { return value & ~1; }
std::string lower_case(std::string text) {
  // tolower is undefined for negative values other than EOF, and a plain char may be negative,
  // hence the cast to unsigned char first.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

class VarTest : public ::testing::Test {
 protected:
  // Changes of `var` as (new, old) pairs.
  template <typename T>
  Connection record(Var<T>& var, std::vector<std::pair<T, T>>& changes) {
    // The list is held by reference, so it must outlive the returned connection; the tests declare
    // it first.
    return var.connect([&changes](const void* new_value, const void* old_value) {
      changes.emplace_back(*static_cast<const T*>(new_value), *static_cast<const T*>(old_value));
    });
  }

  // Declared before the layers, so it is destroyed after them. Variables local to a test body go
  // before both.
  Store store_;
  // The last argument says whether the layer yields to a user change. Priorities run 150, 200,
  // 1000, so the yielding layer lies lowest.
  Layer command_line_{"command line", 150, true};
  Layer environment_{"environment", 200, false};
  Layer netplay_{"netplay", 1000, false};
};

TEST_F(VarTest, CandidatesAreClampedThenSanitised) {
  struct Case {
    const char* what;
    VarOptions<int> options;
    int default_value;
    int set_value;
    int expected_default;
    int expected_set;
  } cases[] = {
      {"below the minimum", {.min = 1, .max = 8}, 0, 100, 1, 8},
      {"minimum above maximum: every value ends as the maximum", {.min = 10, .max = 5}, 7, 1, 5,
       5},
      {"sanitiser after the clamp", {.min = 3, .sanitize = &round_to_even}, 0, 9, 2, 8},
  };
  // In the first case 0 is raised to 1 and 100 lowered to 8. In the second, 7 and 1 both end as 5,
  // since the maximum has the last word. In the third, 0 is clamped to 3 and then rounded to 2:
  // the sanitiser's result is not clamped again, so it may lie below the minimum.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // With one store for all cases, the user value left by one variable would be kept and handed
    // to the next one of the same key.
    Store store;
    Var<int> var(&store, "n.clamp", c.default_value, c.options);
    EXPECT_EQ(var.get(), c.expected_default);
    EXPECT_EQ(var.default_value(), c.expected_default);
    var.set(c.set_value);
    EXPECT_EQ(var.get(), c.expected_set);
    Layer layer("command line", 150, true);
    var.set_on_layer(layer, c.set_value);
    EXPECT_EQ(var.get(), c.expected_set);
  }

  // Bounds only apply to numbers; a string sanitiser runs on every value.
  Var<std::string> text(&store_, "t.lower", "MiXeD", {.sanitize = &lower_case});
  EXPECT_EQ(text.get(), "mixed");
  text.set_on_layer(environment_, "LOUD");
  EXPECT_EQ(text.get(), "loud");
}

TEST_F(VarTest, HighestLayerThenUserThenDefault) {
  Var<int> var(&store_, "p.order", 1);
  EXPECT_EQ(var.get(), 1);
  EXPECT_EQ(var.layer(), nullptr);
  var.set(2);
  EXPECT_EQ(var.get(), 2);
  var.set_on_layer(environment_, 3);
  var.set_on_layer(netplay_, 4);
  var.set_on_layer(command_line_, 5);  // below both, and not yielded yet
  EXPECT_EQ(var.get(), 4);
  EXPECT_EQ(var.layer(), &netplay_);
  EXPECT_TRUE(var.is_locked());
  // Releasing uncovers the next layer by priority, not by time of setting: 4 gives way to 3 from
  // "environment" and then to 5 from "command line". The user value 2 stays hidden throughout.
  netplay_.release(var);
  EXPECT_EQ(var.get(), 3);
  EXPECT_EQ(var.layer(), &environment_);
  environment_.release(var);
  EXPECT_EQ(var.get(), 5);
  EXPECT_EQ(var.layer(), &command_line_);
  EXPECT_FALSE(var.is_locked());
  var.reset();  // drops the user value and the yielding layer's value
  EXPECT_EQ(var.get(), 1);
  EXPECT_EQ(var.layer(), nullptr);
  EXPECT_FALSE(command_line_.contains(var));
}

TEST_F(VarTest, OfEqualPrioritiesTheLayerSetLastWinsAndKeepsItsPlace) {
  Layer first("first", 500, false);
  Layer second("second", 500, false);
  Var<int> var(&store_, "p.tie", 0);
  var.set_on_layer(first, 1);
  var.set_on_layer(second, 2);
  EXPECT_EQ(var.get(), 2);
  // The new value 11 is stored under "first" but remains hidden, and it shows up once "second" is
  // released.
  var.set_on_layer(first, 11);  // an update does not move "first" ahead
  EXPECT_EQ(var.get(), 2);
  var.set_on_layer(second, 22);
  EXPECT_EQ(var.get(), 22);
  second.release(var);
  EXPECT_EQ(var.get(), 11);
  EXPECT_EQ(var.layer(), &first);
}

TEST_F(VarTest, AUserChangeRemovesYieldingLayersButNotLockingOnes) {
  Var<int> yielding(&store_, "u.yielding", 0);
  yielding.set_on_layer(command_line_, 7);
  yielding.set(8);
  EXPECT_EQ(yielding.get(), 8);
  EXPECT_FALSE(command_line_.contains(yielding));
  EXPECT_EQ(yielding.layer(), nullptr);

  Var<int> locked(&store_, "u.locked", 0);
  std::vector<std::pair<int, int>> changes;
  Connection connection = record(locked, changes);
  locked.set_on_layer(environment_, 7);
  // Drops the pair {7, 0} recorded when the layer was set, so that what follows shows the user
  // change alone.
  changes.clear();
  locked.set(8);
  EXPECT_EQ(locked.get(), 7);
  EXPECT_TRUE(locked.is_locked());
  EXPECT_EQ(locked.user_value(), 8);
  EXPECT_TRUE(store_.is_dirty());
  EXPECT_TRUE(changes.empty());
  // The user value 8 was stored while the lock held, so the release brings it out and reports {8,
  // 7}.
  environment_.release(locked);
  EXPECT_EQ(locked.get(), 8);
  EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{8, 7}}));
}

TEST_F(VarTest, DirtyOnlyWhenTheUserValueChanges) {
  Var<int> var(&store_, "d.same", 0);
  var.set(5, /*from_file=*/true);
  var.set_on_layer(command_line_, 6);
  EXPECT_FALSE(store_.is_dirty());
  EXPECT_EQ(var.get(), 6) << "a file value leaves yielding layers in place";

  var.set(5);  // the same user value: not dirty, but the layer still yields
  EXPECT_FALSE(store_.is_dirty());
  EXPECT_EQ(var.get(), 5);
  EXPECT_FALSE(command_line_.contains(var));

  var.set_on_layer(netplay_, 9);
  EXPECT_FALSE(store_.is_dirty()) << "layer values never reach the file";
  // The variable still reads 9 from "netplay", but its user value goes from 5 to 4, and that is
  // what has to be saved.
  var.set(4);
  EXPECT_TRUE(store_.is_dirty());
}

TEST_F(VarTest, ResetWithoutUserValueChangesNothing) {
  Var<bool> var(&store_, "d.reset", true);
  var.set_on_layer(command_line_, false);
  var.reset();
  EXPECT_FALSE(store_.is_dirty());
  EXPECT_EQ(var.get(), false) << "no user value: the yielding layer stays";
  // A user value equal to the default still counts as one. Coming from a file it leaves the store
  // clean, so the dirty mark seen next is due to reset.
  var.set(true, /*from_file=*/true);
  var.reset();
  EXPECT_TRUE(store_.is_dirty());
  EXPECT_FALSE(var.has_user_value());
}

TEST_F(VarTest, NotificationsOnlyWhenTheEffectiveValueChanges) {
  Var<std::string> var(&store_, "n.notify", "a");
  std::vector<std::pair<std::string, std::string>> changes;
  Connection connection = record(var, changes);
  var.set_on_layer(command_line_, "a");  // equal to the effective value
  var.release_layer(netplay_);           // no entry of that layer
  // This adds a user value and removes the yielding layer, but the effective value is "a" before
  // and after, so nobody is told.
  var.set("a");
  EXPECT_TRUE(changes.empty());
  var.set_on_layer(netplay_, "b");
  var.set("c");  // hidden behind "netplay"
  // The old value reported is "b", the last effective one; "c" was never announced while it was
  // hidden.
  netplay_.release(var);
  using Changes = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(changes, (Changes{{"b", "a"}, {"c", "b"}}));
}

TEST_F(VarTest, TypedCallbackReceivesTheNewValue) {
  Var<int> var(&store_, "n.typed", 0);
  std::vector<int> seen;
  int plain = 0;
  Connection typed = var.on_change([&](const int& value) { seen.push_back(value); });
  Connection untyped = var.on_change([&] { ++plain; });
  var.set(3);
  var.set(4);
  EXPECT_EQ(seen, (std::vector<int>{3, 4}));
  EXPECT_EQ(plain, 2);
}

TEST_F(VarTest, DestroyingALayerReleasesItsVarsOnceEach) {
  Var<int> a(&store_, "l.a", 0);
  Var<int> b(&store_, "l.b", 0);
  int changes = 0;
  Connection connection = a.on_change([&] { ++changes; });
  {
    Layer temporary("temporary", 300, false);
    a.set_on_layer(temporary, 1);
    b.set_on_layer(temporary, 1);
    // The layer lists its variables in the order in which they were set on it.
    EXPECT_EQ(temporary.vars(), (std::vector<VarBase*>{&a, &b}));
  }
  EXPECT_EQ(a.get(), 0);
  EXPECT_EQ(b.get(), 0);
  EXPECT_EQ(a.layer(), nullptr);
  EXPECT_EQ(changes, 2);  // on and off the layer
}

TEST_F(VarTest, DestroyingAVarTakesItOffItsLayers) {
  {
    Var<int> var(&store_, "l.gone", 0);
    // Both layers belong to the fixture and outlive var, so an entry left behind would point to a
    // destroyed variable.
    var.set_on_layer(environment_, 1);
    var.set_on_layer(command_line_, 2);
  }
  EXPECT_TRUE(environment_.vars().empty());
  EXPECT_TRUE(command_line_.vars().empty());
}

TEST(LayerTest, PrioritiesBelowOneAreOne) {
  const std::pair<int32_t, int32_t> cases[] = {{0, 1}, {-5, 1}, {1, 1}, {150, 150}};
  for (auto [given, stored] : cases) {
    EXPECT_EQ(Layer("x", given, true).priority(), stored) << given;
  }
}

TEST(BindingOps, ConvertTextAndRefuseOtherValueTypes) {
  Store store;
  Layer layer("netplay", 1000, false);
  Var<int> number(&store, "b.number", 3, {.max = 10});
  Var<bool> flag(&store, "b.flag", true);
  Var<std::string> text(&store, "b.text", "x");
  const BindingOps& int_ops = Var<int>::binding_ops();

  // The text is read as hexadecimal, giving 32, and then passes through the same clamp as a typed
  // value, which makes it 10.
  int_ops.set_override(layer, number, "0x20");
  EXPECT_EQ(number.get(), 10);
  EXPECT_EQ(number.layer(), &layer);
  EXPECT_FALSE(store.is_dirty());
  // Without this release the locking layer would hide the user value set next.
  layer.release(number);
  int_ops.set_user(number, "-4");
  EXPECT_EQ(number.get(), -4);
  EXPECT_TRUE(store.is_dirty());
  // Pinning puts the default, 3, on the layer, so the user value -4 is hidden but not lost.
  int_ops.pin(layer, number);
  EXPECT_EQ(number.get(), 3);
  EXPECT_TRUE(number.is_locked());
  EXPECT_NO_THROW(int_ops.check(number, " 12 "));
  EXPECT_THROW(int_ops.check(number, "twelve"), InvalidValueError);
  EXPECT_NO_THROW(Var<std::string>::binding_ops().check(text, ""));

  // Every operation of one type refuses a variable of another and leaves it
  // untouched.
  auto refuses = [](auto&& operation) {
    try {
      operation();
    } catch (const InvalidValueError& error) {
      return std::string(error.what()) == "type mismatch";
    }
    return false;
  };
  EXPECT_TRUE(refuses([&] { int_ops.set_override(layer, flag, "1"); }));
  EXPECT_TRUE(refuses([&] { int_ops.set_user(flag, "1"); }));
  EXPECT_TRUE(refuses([&] { int_ops.pin(layer, flag); }));
  EXPECT_TRUE(refuses([&] { int_ops.check(flag, "1"); }));
  EXPECT_TRUE(refuses([&] { Var<std::string>::binding_ops().set_user(number, "1"); }));
  EXPECT_EQ(flag.get(), true);
  EXPECT_FALSE(flag.has_user_value());
  EXPECT_FALSE(layer.contains(flag));
  // A cast to the wrong type yields null instead of throwing, so the result has to be tested
  // before use.
  EXPECT_EQ(var_cast<bool>(number), nullptr);
  EXPECT_EQ(var_cast<int>(number), &number);
}

}  // namespace
}  // namespace skellan::config
