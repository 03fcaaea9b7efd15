// The versus enemy list.
#include "Game/VsTekiNode.h"

#include "Game/EnemyBase.h"
#include "Game/EnemyMgr.h"
#include "Game/EnemyMgrBase.h"
#include "qstl/os/rng.h"
#include "sysCommonU/CNodeList.h"

namespace Game {
namespace VsGame {

namespace {
// Keeps the enemy kinds and their counts as child nodes of one list. Adding a kind also registers
// its count with the general enemy manager, and spawn later births one by its place in the list.
constexpr float kTwoPi = 6.2831855f;
constexpr float kDropLifetime = 50.0f;
}  // namespace

TekiNode::~TekiNode() { CNodeList::deleteChildren(*this); }

void TekiNode::add(int enemyType, int count) {
  auto* entry = new TekiNode(enemyType, count, mNextId);
  if (entry == nullptr) return;
  ++mNextId;
  CNodeList::append(*this, entry);
  if (generalEnemyMgr != nullptr) generalEnemyMgr->addEnemyNum(enemyType, static_cast<std::uint8_t>(count), nullptr);
}

TekiNode* TekiNode::getEntry(int entry) {
  // A place equal to the child count is refused too, and spawn passes the null on.
  if (entry < 0 || entry >= getChildCount()) return nullptr;
  return static_cast<TekiNode*>(getChildAt(entry));
}

EnemyBase* TekiNode::spawn(int entry, const Vector3f& position, bool drop) {
  TekiNode* node = getEntry(entry);
  if (node == nullptr) return nullptr;
  EnemyBirthArg arg;
  arg.mPosition = position;
  // A draw of 16384 gives half a turn, about 3.14 radians.
  arg.mFaceDir = static_cast<float>(qstl::rng::rand()) / 32768.0f * kTwoPi;
  if (drop) arg.mLifetime = kDropLifetime;
  EnemyBase* enemy = generalEnemyMgr != nullptr ? generalEnemyMgr->birth(node->mEnemyType, arg) : nullptr;
  if (enemy != nullptr) enemy->init(nullptr);
  return enemy;
}

}  // namespace VsGame
}  // namespace Game
