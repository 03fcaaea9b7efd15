// Buried sprouts' births: the plant creatures' birth mode decides whether
// a sprout may be born beside the plant creatures in use.
#include <gtest/gtest.h>

#include "Game/BaseItem.h"
#include "Game/TuffMgr.h"
#include "plugProjectArvellU/TuffWorldFixture.h"
#include "sysCommonU/PanicCapture.h"

namespace {

using namespace Game;

class ItemTuffheadTest : public tuff_test::TuffWorldTest {
 protected:
  bool withModels() override { return false; }
  void SetUp() override {
    TuffWorldTest::SetUp();
    ItemTuffhead::mgr = new ItemTuffhead::Mgr();
  }
  void TearDown() override {
    delete ItemTuffhead::mgr;
    ItemTuffhead::mgr = nullptr;
    TuffWorldTest::TearDown();
  }
};

TEST_F(ItemTuffheadTest, TheBirthModeSetsTheLimitOfSproutsBesidePlantCreatures) {
  struct Case {
    int tuffs;
    int sprouts;
    int mode;
    bool born;
  };
  const Case cases[] = {{99, 0, 0, true}, {100, 0, 0, false}, {60, 39, 0, true}, {60, 40, 0, false},
                        {100, 0, 1, true}, {0, 100, 1, false}};
  for (const Case& c : cases) {
    tuffs_->killAll();
    ItemTuffhead::mgr->forEach([](ItemTuffhead::Item& head) { head.kill(nullptr); });
    for (int i = 0; i < c.tuffs; ++i) ASSERT_NE(born(), nullptr);
    TuffMgr::sBirthMode = 1;
    for (int i = 0; i < c.sprouts; ++i) {
      ItemTuffhead::Item* head = ItemTuffhead::mgr->birth();
      ASSERT_NE(head, nullptr) << i;
      head->init(nullptr);
    }
    TuffMgr::sBirthMode = c.mode;
    EXPECT_EQ(ItemTuffhead::mgr->birth() != nullptr, c.born) << c.tuffs << " + " << c.sprouts << " mode " << c.mode;
    TuffMgr::sBirthMode = 0;
    ItemTuffhead::mgr->forEach([](ItemTuffhead::Item& head) { head.kill(nullptr); });
    while (ItemTuffhead::mgr->getChildCount() > 0) {
      ItemTuffhead::Item* first = nullptr;
      ItemTuffhead::mgr->forEach([&first](ItemTuffhead::Item& head) {
        if (first == nullptr) first = &head;
      });
      ItemTuffhead::mgr->delNode(first);
      delete first;
    }
  }
  common_test::PanicCapture panics;
  TuffMgr::sBirthMode = 2;
  EXPECT_EQ(ItemTuffhead::mgr->birth(), nullptr);
  TuffMgr::sBirthMode = 0;
  EXPECT_EQ(common_test::PanicCapture::only(), "これはありえないよ\n");
}

}  // namespace
