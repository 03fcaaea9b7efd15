// Tests of the registry of variables and the document of kept members.
#include "skellan/config/store.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "skellan/config/var.h"
#include "skellan/testing/log_lines.h"

namespace skellan::config {
namespace {

using nlohmann::json;

// Checks how a Store divides values between live variables and its JSON document. A Var registers
// itself under its key when built with the store's address and takes a matching member out of the
// document; when a persistent Var with a user value is destroyed, that value goes back in. The
// dirty flag is checked beside these moves, because some set it and others must not. The last test
// reverses the usual lifetimes and destroys the store first.
TEST(Store, FindIsExactAndForEachGoesInKeyOrder) {
  Store store;
  Var<int> b(&store, "video.vsync", 0);
  Var<int> a(&store, "audio.volume", 0);
  Var<int> c(&store, "video.Vsync", 0);
  EXPECT_EQ(store.find("video.vsync"), &b);
  EXPECT_EQ(store.find("video.Vsync"), &c);
  EXPECT_EQ(store.find("VIDEO.VSYNC"), nullptr);
  EXPECT_EQ(store.find("video"), nullptr);
  std::vector<std::string> keys;
  store.for_each([&](VarBase& var) { keys.push_back(var.key()); });
  // Bytes decide the order: 'V' is 0x56 and 'v' is 0x76, so "video.Vsync" comes before
  // "video.vsync" although it was registered last.
  EXPECT_EQ(keys, (std::vector<std::string>{"audio.volume", "video.Vsync", "video.vsync"}));
}

TEST(StoreDeathTest, RegisteringAKeyTwiceIsFatal) {
  Store store;
  Var<int> first(&store, "twice.key", 0);
  // The second registration has another value type, so the key alone makes it a duplicate. It runs
  // in a child process, which lets this one survive the fatal error.
  EXPECT_DEATH(Var<bool>(&store, "twice.key", false),
               "\\[FATAL \\| skellan::config\\] Config var 'twice\\.key' is registered twice");
}

TEST(Store, AnUnregisteringVarKeepsItsUserValueForALaterOne) {
  Store store;
  {
    Var<int> first(&store, "keep.value", 1);
    // A file value becomes the user value without marking the store dirty, so the check after the
    // block sees just the effect of leaving.
    first.set(5, /*from_file=*/true);
    Var<int> untouched(&store, "keep.default", 1);
    Var<int> transient(&store, "keep.transient", 1, {.persist = false});
    transient.set(9);
  }
  EXPECT_EQ(store.document(), (json{{"keep.value", 5}}));
  EXPECT_FALSE(store.is_dirty()) << "leaving never marks the store dirty";
  EXPECT_EQ(store.find("keep.value"), nullptr);

  Var<int> second(&store, "keep.value", 1);
  EXPECT_EQ(second.get(), 5);
  EXPECT_TRUE(second.has_user_value());
  EXPECT_TRUE(store.document().empty());
  EXPECT_FALSE(store.is_dirty());
}

TEST(Store, RegistrationTakesAKeptMemberUnderAnAliasAndMarksDirty) {
  Store store;
  store.document()["old.name"] = true;
  store.document()["older.name"] = false;
  // Aliases are tried in the order given: "old.name" supplies true, and "older.name" stays behind
  // unread. Unlike a value found under the variable's own key, this one marks the store dirty.
  Var<bool> var(&store, "new.name", false, {.aliases = {"old.name", "older.name"}});
  EXPECT_TRUE(var.get());
  EXPECT_TRUE(store.is_dirty());
  EXPECT_EQ(store.document(), (json{{"older.name", false}}));
}

TEST(Store, ARejectedMemberStaysUntilTheUserChangesTheVar) {
  Store store;
  store.document()["rejected.number"] = "many";
  Var<int> var(&store, "rejected.number", 3);
  EXPECT_EQ(var.get(), 3);
  EXPECT_TRUE(skellan::testing::logged(log::Level::warning, "skellan::config",
                                       "Ignoring invalid value for 'rejected.number': "
                                       "expected an integer"));
  EXPECT_TRUE(store.document().contains("rejected.number"));
  // The user's value supersedes the unreadable member, which is dropped from the document at this
  // point.
  var.set(4);
  EXPECT_FALSE(store.document().contains("rejected.number"));
  EXPECT_TRUE(store.is_dirty());
}

TEST(Store, NonPersistentVarsIgnoreTheDocumentAndNeverMarkDirty) {
  Store store;
  store.document()["session.only"] = 8;
  Var<int> var(&store, "session.only", 3, {.persist = false});
  EXPECT_EQ(var.get(), 3);
  var.set(4);
  EXPECT_FALSE(store.is_dirty());
  EXPECT_EQ(store.document(), (json{{"session.only", 8}}));
}

TEST(Store, VarsOutlivingTheirStoreLoseIt) {
  auto store = std::make_unique<Store>();
  Var<int> var(store.get(), "outlive.store", 0);
  EXPECT_TRUE(var.registered());
  store.reset();
  EXPECT_EQ(var.store(), nullptr);
  EXPECT_FALSE(var.registered());
  var.set(1);  // nothing to mark; the var keeps working on its own
  EXPECT_EQ(var.get(), 1);
}

}  // namespace
}  // namespace skellan::config
