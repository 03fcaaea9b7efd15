// The debugging tree: visits reach every node below, and the printed
// outline indents four spaces per level.
#include "sysCommonU/Node.h"

#include <gtest/gtest.h>

namespace {

struct CountingNode : Node {
  explicit CountingNode(const char* name) : Node(name) {}
  void visit() override {
    ++visits;
    Node::visit();
  }
  void visit(void* argument) override {
    ++*static_cast<int*>(argument);
    Node::visit(argument);
  }
  int visits = 0;
};

TEST(Node, VisitsAndPrintsTheTreeBelowIt) {
  CountingNode root("root"), child("child"), grandchild("grandchild"), second("second");
  root.add(&child);
  root.add(&second);
  child.add(&grandchild);
  root.visit();
  EXPECT_EQ(grandchild.visits, 1);
  EXPECT_EQ(second.visits, 1);
  int count = 0;
  root.visit(&count);
  EXPECT_EQ(count, 4);
  testing::internal::CaptureStdout();
  root.print(0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "[root]\n    [child]\n        [grandchild]\n    [second]\n");
}

}  // namespace
