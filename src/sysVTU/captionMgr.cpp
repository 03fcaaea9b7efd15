// The caption list of a movie and its three caption controls.
#include "Caption/captionMgr.h"

#include <cstring>

#include "T2QME/captionMessage.h"
#include "sysCommonU/Stream.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"

namespace Caption {

namespace {
constexpr const char* kFile = "src\\sysVTU\\captionMgr";
}

Node::Node() { mName = mText; }

Node::~Node() = default;

void Node::read(Stream& stream) {
  // Seven characters are what parseMessageIdText() reads: four digits, one skipped character and
  // two digits.
  stream.readString(mText, 7);
  mText[7] = '\0';
  mStart = stream.readShort();
  mEnd = stream.readShort();
}

// The message manager must exist first, since the controls take their reference from it in
// initialize().
Mgr::Mgr() : CNode("キャプションマネージャ") {
  for (T2QME::Caption::TControl*& control : mControls) {
    control = new T2QME::Caption::TControl();
    if (control != nullptr) control->initialize();
  }
}

Mgr::~Mgr() = default;

void Mgr::read(Stream& stream) { readList(stream, *this); }

void Mgr::readList(Stream& stream, CNode& list) {
  const std::int32_t count = stream.readInt();
  T2_ASSERT(kFile, count >= 0);
  for (std::int32_t i = 0; i < count && !stream.atEnd(); ++i) {
    auto* node = new Node();
    if (node == nullptr) break;  // the heap is full
    list.add(node);
    node->read(stream);
  }
}

void Mgr::reset() {
  while (CNode* child = getChild()) child->remove();
  remove();
  // Its node has just left the list, so the pointer must not outlive this call.
  mCurrent = nullptr;
  for (T2QME::Caption::TControl* control : mControls)
    if (control != nullptr) control->reset();
}

void Mgr::update(std::int32_t frame) {
  if (frame < 0) return;
  Node* const previous = mCurrent;
  const auto* before = previous != nullptr ? static_cast<Node*>(previous->getPrev()) : nullptr;
  // Shortcut: the current caption stays while the frame lies after its predecessor's end and not
  // after its own. Without a predecessor the list is searched again.
  const bool stays = previous != nullptr && frame <= previous->mEnd && before != nullptr && frame > before->mEnd;
  if (!stays) {
    mCurrent = nullptr;
    for (CNode* node = getChild(); node != nullptr; node = node->getNext()) {
      auto* caption = static_cast<Node*>(node);
      // The first caption not yet over wins, so the list has to be in order of mEnd. With ends 100
      // and 200, frame 101 picks the second even if it starts at 150; its control waits idle until
      // then.
      if (caption->mEnd >= frame) {
        mCurrent = caption;
        break;
      }
    }
  }
  if (mCurrent != nullptr && mCurrent != previous) {
    T2QME::Caption::TControl* free = nullptr;
    for (T2QME::Caption::TControl* control : mControls) {
      if (control != nullptr && control->mState == T2QME::Caption::TControl::kIdle) {
        free = control;
        break;
      }
    }
    T2_ASSERT(kFile, free != nullptr);
    if (free != nullptr) free->show(mCurrent->mText, mCurrent->mStart, mCurrent->mEnd);
  }
  // Every control is updated, because an earlier caption may still be fading while the next one
  // shows.
  for (T2QME::Caption::TControl* control : mControls)
    if (control != nullptr) control->updateFrame(frame);
}

void Mgr::draw(Graphics& graphics) {
  graphics.mOrthoGraph.setPort();
  if (mCurrent == nullptr) return;
  for (T2QME::Caption::TControl* control : mControls)
    if (control != nullptr) control->drawDefault(&graphics.mPerspGraph);
}

}  // namespace Caption
