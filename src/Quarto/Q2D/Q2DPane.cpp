// The pane tree: construction, anchoring, matrices, tree changes, search,
// transform animation and the top-down draw.
#include "Quarto/Q2D/Q2DPane.h"

#include <algorithm>
#include <cmath>

#include "Q2D/Q2DStreamRead.h"
#include "Quarto/Q2D/Q2DAnimation.h"
#include "Quarto/Q2D/Q2DNamedResource.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QUtility/QUTNameTab.h"
#include "Quarto/support/QSUInputStream.h"
#include "vesper/mtx/mtx.h"
#include "vesper/vx/pixel.h"

namespace {

// Keeps a tree of rectangular panes and draws it from the root down. A pane's bounds are relative
// to its anchor, its translation places that anchor relative to the parent's anchor, and the link
// that puts it in the parent's child list is also how it finds its parent. Setters change these
// values and call calcMtx() to renew the local matrix. draw() then derives the global matrix,
// bounds, clip rectangle and alpha from the parent's, so a parent has to be finished before its
// children. Animations overwrite the same transform fields.
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
const float kAnchorFactor[3] = {0.0f, 0.5f, 1.0f};

}  // namespace

// The pane is in no list yet, so calcMtx() leaves the matrix alone; draw() builds it for a pane
// without a parent.
Q2DPane::Q2DPane() : mKind(Q2DKind("PAN1")), mChildren(this), mLink(this) {
  setDefaults();
  initBasePosition(nullptr, mBounds);
  calcMtx();
}

Q2DPane::Q2DPane(Q2DPane* parent, bool visible, std::uint64_t tag, const Q2DBox& box)
    : mKind(Q2DKind("PAN1")), mTag(tag), mVisible(visible), mChildren(this), mLink(this) {
  setDefaults();
  // Linking comes before calcMtx(), which builds a matrix only for a pane that is in a list.
  if (parent != nullptr) parent->mChildren.append(&mLink);
  initBasePosition(parent, box);
  calcMtx();
}

Q2DPane::Q2DPane(std::uint64_t tag, const Q2DBox& box) : Q2DPane(nullptr, true, tag, box) {}

// Peeks at the eight header bytes for kind and size. The extended body reads the header again as
// part of its record, so only the plain form skips it. The final seek goes by the stored size,
// which puts the stream behind the block however many fields were read.
Q2DPane::Q2DPane(Q2DPane* parent, QSURandomInputStream* stream, bool extended)
    : mKind(Q2DKind("PAN1")), mChildren(this), mLink(this) {
  setDefaults();
  const std::int32_t start = stream->streamPosition();
  std::uint8_t header[8] = {};
  stream->peekBytes(header, 8);
  mKind = q2d::be32(header);
  const std::uint32_t size = q2d::be32(header + 4);
  if (extended) {
    readPaneBodyEx(parent, stream);
  } else {
    stream->skipBytes(8);
    readPaneBody(parent, stream);
  }
  stream->seekTo(start + static_cast<std::int32_t>(size), QSURandomInputStream::kFromStart);
}

// Deletes the children, then leaves the parent's list, so a parent never keeps a link to a
// destroyed pane.
Q2DPane::~Q2DPane() {
  QSUPtrLink* link = mChildren.getFirst();
  while (link != nullptr) {
    // The next link is fetched first, because the child's own destructor takes its link out of
    // this list.
    QSUPtrLink* next = link->getNext();
    QKRDelete(static_cast<Q2DPane*>(link->getObject()));
    link = next;
  }
  if (QSUPtrList* list = mLink.getList()) list->remove(&mLink);
  mChildren.reset();
}

// Has to run before initBasePosition(), which reads mBasePosition through anchorOffset().
void Q2DPane::setDefaults() {
  mAnimationIndex = 0xFFFF;
  mBasePosition = 0;
  mRotationX = mRotationY = mRotationZ = 0.0f;
  mRotOffsetX = mRotOffsetY = 0.0f;
  mScaleX = mScaleY = 1.0f;
  mCullMode = 0;
  mAlpha = 255;
  mEffectiveAlpha = 255;
  mInheritAlpha = true;
  mConnectParent = false;
  mRotationAxis = 'z';
}

// Positions 0 to 8 form a 3 by 3 grid, row by row: the remainder by 3 gives the column and the
// quotient the row. Position 5 on a pane of 100 by 40 gives (100, 20), the middle of the right
// edge.
void Q2DPane::anchorOffset(float width, float height, float* ox, float* oy) const {
  const std::uint8_t base = mBasePosition <= 8 ? mBasePosition : 0;
  *ox = width * kAnchorFactor[base % 3];
  *oy = height * kAnchorFactor[base / 3];
}

// Takes a box measured from the parent's top left corner and splits it into bounds around the
// pane's anchor and a translation. Box (10, 20)-(110, 60) with position 4 gives translation (60,
// 40) and bounds (-50, -20)-(50, 20).
void Q2DPane::initBasePosition(Q2DPane* parent, const Q2DBox& box) {
  float ox, oy;
  anchorOffset(box.width(), box.height(), &ox, &oy);
  mRotOffsetX = ox, mRotOffsetY = oy;
  mTranslateX = box.x0 + ox;
  mTranslateY = box.y0 + oy;
  mBounds = Q2DBox{box.x0 - mTranslateX, box.y0 - mTranslateY, box.x1 - mTranslateX,
                   box.y1 - mTranslateY};
  if (parent != nullptr) {
    float px, py;
    parent->anchorOffset(parent->getWidth(), parent->getHeight(), &px, &py);
    // The translation is counted from the parent's anchor, not its corner. In a centred parent of
    // 200 by 100, (60, 40) becomes (-40, -10).
    mTranslateX -= px;
    mTranslateY -= py;
  }
}

// The leading count tells how many fields the record has. Rotation, base position, alpha and alpha
// inheritance are read only from counts of 7, 8, 9 and 10 on; a shorter record gets their defaults
// and nothing is consumed for them.
void Q2DPane::readPaneBody(Q2DPane* parent, QSURandomInputStream* stream) {
  const std::uint8_t count = q2d::readU8(stream);
  mVisible = q2d::readU8(stream) != 0;
  stream->skipBytes(2);
  mTag = q2d::readU32(stream);
  // Position and size are signed, so a stored 0xFFF6 means -10.
  const float x = static_cast<std::int16_t>(q2d::readU16(stream));
  const float y = static_cast<std::int16_t>(q2d::readU16(stream));
  const float w = static_cast<std::int16_t>(q2d::readU16(stream));
  const float h = static_cast<std::int16_t>(q2d::readU16(stream));
  mRotationZ = count >= 7 ? static_cast<float>(q2d::readU16(stream)) : 0.0f;
  mBasePosition = count >= 8 ? q2d::readU8(stream) : 0;
  if (mBasePosition > 8) mBasePosition = 0;
  mAlpha = count >= 9 ? q2d::readU8(stream) : 255;
  mInheritAlpha = count >= 10 ? q2d::readU8(stream) != 0 : true;
  stream->alignTo(4);
  mRotationX = mRotationY = 0.0f;
  mRotationAxis = 'z';
  mAnimationIndex = 0xFFFF;
  mScaleX = mScaleY = 1.0f;
  mUserInfo = 0;
  mCullMode = 0;
  mEffectiveAlpha = 255;
  mConnectParent = false;
  if (parent != nullptr) parent->mChildren.append(&mLink);
  // The base position has to be known by now, since it decides how the box is split into bounds
  // and translation.
  initBasePosition(parent, Q2DBox{x, y, x + w, y + h});
  calcMtx();
}

void Q2DPane::readPaneBodyEx(Q2DPane* parent, QSURandomInputStream* stream) {
  // Zeroed first, so a short read leaves zeros in the fields that did not arrive.
  std::uint8_t record[72] = {};
  stream->read(record, 72);
  mAnimationIndex = q2d::be16(record + 10);
  mVisible = record[12] != 0;
  mBasePosition = record[13] <= 8 ? record[13] : 0;
  mTag = static_cast<std::uint64_t>(q2d::be32(record + 16)) << 32 | q2d::be32(record + 20);
  mUserInfo = static_cast<std::uint64_t>(q2d::be32(record + 24)) << 32 | q2d::be32(record + 28);
  const float w = q2d::beF32(record + 32), h = q2d::beF32(record + 36);
  mScaleX = q2d::beF32(record + 40);
  mScaleY = q2d::beF32(record + 44);
  mRotationX = q2d::beF32(record + 48);
  mRotationY = q2d::beF32(record + 52);
  mRotationZ = q2d::beF32(record + 56);
  // The translation is stored ready for use, so initBasePosition() is not called; only the bounds
  // are worked out from the size and the anchor.
  mTranslateX = q2d::beF32(record + 60);
  mTranslateY = q2d::beF32(record + 64);
  mRotationAxis = 'z';
  float ox, oy;
  anchorOffset(w, h, &ox, &oy);
  mRotOffsetX = ox, mRotOffsetY = oy;
  mBounds = Q2DBox{-ox, -oy, w - ox, h - oy};
  mAlpha = 255;
  mEffectiveAlpha = 255;
  mInheritAlpha = false;
  mCullMode = 0;
  mConnectParent = false;
  if (parent != nullptr) parent->mChildren.append(&mLink);
  calcMtx();
}

// Takes the new top left corner, measured from the parent's top left corner, and keeps the size.
void Q2DPane::moveTo(float x, float y) { place(Q2DBox{x, y, x + getWidth(), y + getHeight()}); }

void Q2DPane::moveBy(float dx, float dy) {
  mTranslateX += dx;
  mTranslateY += dy;
  calcMtx();
}

void Q2DPane::resize(float width, float height) {
  // Recovers the current corner relative to the parent's corner, the form that place() expects, so
  // the top left corner stays where it is.
  float x = mBounds.x0 + mTranslateX, y = mBounds.y0 + mTranslateY;
  if (Q2DPane* parent = getParentPane()) {
    x -= parent->mBounds.x0;
    y -= parent->mBounds.y0;
  }
  place(Q2DBox{x, y, x + width, y + height});
}

// Reads the anchoring off the old bounds instead of mBasePosition: a left edge at 0 means left, a
// right edge at 0 means right, anything else centred, and likewise for top and bottom. Bounds of
// -50 to 50 with a new box from 10 to 130 give translation 70 and bounds -60 to 60. A pane of zero
// width counts as left-anchored.
void Q2DPane::place(const Q2DBox& box) {
  const Q2DBox old = mBounds;
  const float w = box.width(), h = box.height();
  if (mBounds.x0 == 0.0f) {
    mTranslateX = box.x0;
    mBounds.x0 = 0.0f, mBounds.x1 = w;
  } else if (mBounds.x1 != 0.0f) {
    mTranslateX = (box.x0 + box.x1) / 2.0f;
    mBounds.x0 = -w / 2.0f, mBounds.x1 = w / 2.0f;
  } else {
    mTranslateX = box.x1;
    mBounds.x0 = -w, mBounds.x1 = 0.0f;
  }
  if (mBounds.y0 == 0.0f) {
    mTranslateY = box.y0;
    mBounds.y0 = 0.0f, mBounds.y1 = h;
  } else if (mBounds.y1 != 0.0f) {
    mTranslateY = (box.y0 + box.y1) / 2.0f;
    mBounds.y0 = -h / 2.0f, mBounds.y1 = h / 2.0f;
  } else {
    mTranslateY = box.y1;
    mBounds.y0 = -h, mBounds.y1 = 0.0f;
  }
  // Children are placed from this pane's anchor, so they shift by as much as the corner moved
  // relative to it. If the left bound goes from -50 to -60, each child moves by -10 and keeps its
  // distance from the corner.
  const float dx = mBounds.x0 - old.x0, dy = mBounds.y0 - old.y0;
  for (QSUPtrLink* link = mChildren.getFirst(); link != nullptr; link = link->getNext()) {
    Q2DPane* child = static_cast<Q2DPane*>(link->getObject());
    child->mTranslateX += dx;
    child->mTranslateY += dy;
    if (dx != 0.0f || dy != 0.0f) child->calcMtx();
  }
  if (Q2DPane* parent = getParentPane()) {
    // The box was measured from the parent's corner; adding the parent's bounds makes the
    // translation relative to its anchor.
    mTranslateX += parent->mBounds.x0;
    mTranslateY += parent->mBounds.y0;
  }
  calcMtx();
}

// The result lives in one static box shared by all panes, so the next call on any pane overwrites
// it. Copy it if two results are needed together.
const Q2DBox& Q2DPane::getBounds() const {
  static Q2DBox shared;
  float x = mBounds.x0 + mTranslateX, y = mBounds.y0 + mTranslateY;
  if (Q2DPane* parent = getParentPane()) {
    x -= parent->mBounds.x0;
    y -= parent->mBounds.y0;
  }
  shared = Q2DBox{x, y, x + getWidth(), y + getHeight()};
  return shared;
}

// Moves only the pivot and resets the axis to z; bounds and translation stay, so the pane's place
// is not recomputed.
void Q2DPane::setBasePosition(std::uint8_t value) {
  mBasePosition = value <= 8 ? value : 0;
  mRotationAxis = 'z';
  anchorOffset(getWidth(), getHeight(), &mRotOffsetX, &mRotOffsetY);
  calcMtx();
}

void Q2DPane::rotateAbout(float offsetX, float offsetY, char axis, float angle) {
  mRotOffsetX = offsetX, mRotOffsetY = offsetY;
  mRotationAxis = axis;
  rotate(angle);
}

// The angle is in degrees and replaces the one for the current axis; the angles of the other two
// stay in force. Any axis other than 'x' or 'y' counts as z.
void Q2DPane::rotate(float angle) {
  if (mRotationAxis == 'y') {
    mRotationY = angle;
  } else if (mRotationAxis == 'x') {
    mRotationX = angle;
  } else {
    mRotationZ = angle;
  }
  calcMtx();
}

// Writes the mode into the whole subtree as it is now; a child added later keeps its own.
void Q2DPane::setCullMode(std::uint8_t mode) {
  mCullMode = mode;
  for (QSUPtrLink* link = mChildren.getFirst(); link != nullptr; link = link->getNext()) {
    static_cast<Q2DPane*>(link->getObject())->setCullMode(mode);
  }
}

// A pane without a parent is skipped because its matrix also depends on the position given to
// draw(), which builds it each time.
void Q2DPane::calcMtx() {
  if (mLink.getList() != nullptr) makeMatrix(mTranslateX, mTranslateY);
}

// Builds the local matrix so that turns happen about the pivot (cx, cy): the first translation
// includes the pivot and the second matrix starts by taking it out. With x = 60 and cx = 50 they
// begin at 110 and -50.
void Q2DPane::makeMatrix(float x, float y, float offsetX, float offsetY) {
  namespace mtx = vesper::mtx;
  const float cx = mRotOffsetX - offsetX, cy = mRotOffsetY - offsetY;
  Mtx m, r;
  mtx::trans(m, x + cx, y + cy, 0.0f);
  // Most panes never turn, and a turn of exactly zero is the identity: left
  // out of the product, it changes no more than the sign of a zero, which
  // the product with the scale below turns to +0 all the same.
  const float turns[3] = {mRotationY * kDegToRad, -mRotationZ * kDegToRad, mRotationX * kDegToRad};
  const char axes[3] = {'y', 'z', 'x'};
  // Each turn is multiplied onto the right of m, so the x turn acts on a point first, then z, then
  // y. Changing the order changes the result once two angles are set.
  for (int i = 0; i < 3; ++i) {
    if (turns[i] == 0.0f) continue;
    mtx::rot_rad(r, axes[i], turns[i]);
    mtx::concat(m, r, m);
  }
  Mtx s;
  mtx::trans(s, -cx, -cy, 0.0f);
  mtx::scale_apply(s, s, mScaleX, mScaleY, 1.0f);
  mtx::concat(m, s, mLocalMtx);
}

// A plain pane draws nothing itself; it serves to place, clip and fade its children.
void Q2DPane::drawSelf(float, float, const float (*)[4]) {}

// Searches depth first, the pane before its children, so among equal tags the first in that order
// is returned.
Q2DPane* Q2DPane::findByTag(std::uint64_t tag) {
  if (mTag == tag) return this;
  for (QSUPtrLink* link = mChildren.getFirst(); link != nullptr; link = link->getNext()) {
    if (Q2DPane* found = static_cast<Q2DPane*>(link->getObject())->findByTag(tag)) return found;
  }
  return nullptr;
}

// Same order as findByTag(). Panes read in the plain form have the value 0, so searching for 0 can
// stop at one of those.
Q2DPane* Q2DPane::findByUserInfo(std::uint64_t value) {
  if (mUserInfo == value) return this;
  for (QSUPtrLink* link = mChildren.getFirst(); link != nullptr; link = link->getNext()) {
    if (Q2DPane* found = static_cast<Q2DPane*>(link->getObject())->findByUserInfo(value)) {
      return found;
    }
  }
  return nullptr;
}

// Both ends of the range are included. The counter goes on past the capacity while the array does
// not: starting at 0, six matches with a capacity of 4 store four panes and leave 6. The caller
// has to set the counter first and must not read past the capacity.
void Q2DPane::gatherByTagRange(Q2DPane** array, std::uint64_t low, std::uint64_t high,
                               std::int32_t capacity, std::int32_t* counter) {
  if (mTag >= low && mTag <= high) {
    if (*counter < capacity) array[*counter] = this;
    ++*counter;
  }
  for (QSUPtrLink* link = mChildren.getFirst(); link != nullptr; link = link->getNext()) {
    static_cast<Q2DPane*>(link->getObject())->gatherByTagRange(array, low, high, capacity, counter);
  }
}

// A plain pane has no font of its own, so the answer comes from its children, stopping at the
// first that says yes.
bool Q2DPane::usesFont(const void* fontResource) const {
  for (QSUPtrLink* link = mChildren.getFirst(); link != nullptr; link = link->getNext()) {
    if (static_cast<Q2DPane*>(link->getObject())->usesFont(fontResource)) return true;
  }
  return false;
}

bool Q2DPane::usesTexture(const void* imageResource) const {
  for (QSUPtrLink* link = mChildren.getFirst(); link != nullptr; link = link->getNext()) {
    if (static_cast<Q2DPane*>(link->getObject())->usesTexture(imageResource)) return true;
  }
  return false;
}

void Q2DPane::clearTransformAnimation() {
  setTransformAnimation(nullptr);
  for (QSUPtrLink* link = mChildren.getFirst(); link != nullptr; link = link->getNext()) {
    static_cast<Q2DPane*>(link->getObject())->clearTransformAnimation();
  }
}

// Hands the animation to the setter for its kind. Null is ignored, not taken as a request to
// clear; clearTransformAnimation() does that for transforms.
void Q2DPane::setAnimation(Q2DAnmBase* animation) {
  if (animation == nullptr) return;
  switch (animation->getKind()) {
    case 0:
      setTransformAnimation(static_cast<Q2DAnmTransform*>(animation));
      break;
    case 1:
      setColorAnimation(animation);
      break;
    case 2:
      setTexturePatternAnimation(animation);
      break;
    case 4:
      setTextureSrtAnimation(animation);
      break;
    case 5:
      setTevRegisterAnimation(animation);
      break;
    case 6:
      setVisibilityAnimation(animation);
      break;
    case 7:
      setVertexColorAnimation(animation);
      break;
    default:
      break;  // kind 3 and unknown kinds drive nothing here
  }
}

// A pane's own animation replaces the one handed down, both for itself and for the subtree below
// it, until a descendant has one of its own.
void Q2DPane::animateTransform(const Q2DAnmTransform* animation) {
  const Q2DAnmTransform* a = mTransformAnm != nullptr ? mTransformAnm : animation;
  for (QSUPtrLink* link = mChildren.getFirst(); link != nullptr; link = link->getNext()) {
    static_cast<Q2DPane*>(link->getObject())->animateTransform(a);
  }
  updateTransform(a);
}

void Q2DPane::animatePane(const Q2DAnmTransform* animation) {
  const Q2DAnmTransform* a = mTransformAnm != nullptr ? mTransformAnm : animation;
  for (QSUPtrLink* link = mChildren.getFirst(); link != nullptr; link = link->getNext()) {
    static_cast<Q2DPane*>(link->getObject())->animatePane(a);
  }
  updateTransform(a);
}

void Q2DPane::setVisibilityAnimationTree(Q2DAnmBase* animation) {
  setVisibilityAnimationSelf(animation);
  for (QSUPtrLink* link = mChildren.getFirst(); link != nullptr; link = link->getNext()) {
    static_cast<Q2DPane*>(link->getObject())->setVisibilityAnimationTree(animation);
  }
}

void Q2DPane::setVertexColorAnimationTree(Q2DAnmBase* animation) {
  setVertexColorAnimationSelf(animation);
  for (QSUPtrLink* link = mChildren.getFirst(); link != nullptr; link = link->getNext()) {
    static_cast<Q2DPane*>(link->getObject())->setVertexColorAnimationTree(animation);
  }
}

// Starts from this pane only if it has an animation; those set further down are not looked for
// otherwise.
void Q2DPane::applyTransformAnimation() {
  if (mTransformAnm != nullptr) animateTransform(mTransformAnm);
}

// Index 0xFFFF marks a pane that takes no part in transform animation, so the one passed down
// leaves it unchanged.
void Q2DPane::updateTransform(const Q2DAnmTransform* animation) {
  if (animation == nullptr || mAnimationIndex == 0xFFFF) return;
  Q2DTransformRecord r;
  animation->getTransform(mAnimationIndex, &r);
  // The angle is taken as unsigned and the full 16-bit range spans 360 degrees: 0x4000 is about
  // 90, and -1 becomes 65535, exactly 360.
  auto angle = [](std::int16_t v) {
    return static_cast<float>(static_cast<std::uint16_t>(v)) * 360.0f / 65535.0f;
  };
  mScaleX = r.scaleX;
  // The record's z values drive the pane's y scale, y translation and y rotation, while its y
  // rotation turns the pane about z.
  mScaleY = r.scaleZ;
  mRotationX = angle(r.rotationX);
  mRotationY = angle(r.rotationZ);
  mRotationZ = angle(r.rotationY);
  mTranslateX = r.translationX;
  mTranslateY = r.translationZ;
  calcMtx();
}

Q2DPane* Q2DPane::getParentPane() const {
  QSUPtrList* list = mLink.getList();
  if (list == nullptr) return nullptr;
  // Pane links only ever sit in pane child lists.
  return static_cast<Q2DPaneList*>(list)->getOwner();
}

Q2DPane* Q2DPane::getFirstChild() const {
  QSUPtrLink* link = mChildren.getFirst();
  return link != nullptr ? static_cast<Q2DPane*>(link->getObject()) : nullptr;
}

Q2DPane* Q2DPane::getNextSibling() const {
  QSUPtrLink* link = mLink.getNext();
  return link != nullptr ? static_cast<Q2DPane*>(link->getObject()) : nullptr;
}

// A pane that had no parent was placed from a corner, so it is shifted to count from this pane's
// anchor: with a left bound of -50, a translation of 10 becomes -40. One taken from another parent
// keeps its translation. The link has to be in the list already, or moveBy() would not renew the
// matrix.
bool Q2DPane::adopt(Q2DPane* child, bool hadParent) {
  if (!hadParent) {
    child->moveBy(mBounds.x0, mBounds.y0);
    child->calcMtx();
  }
  return true;
}

bool Q2DPane::appendChild(Q2DPane* child) {
  if (child == nullptr) return false;
  // Has to be read before the append, after which the link is in a list in any case.
  const bool hadParent = child->mLink.getList() != nullptr;
  if (!mChildren.append(&child->mLink)) return false;
  return adopt(child, hadParent);
}

bool Q2DPane::prependChild(Q2DPane* child) {
  if (child == nullptr) return false;
  const bool hadParent = child->mLink.getList() != nullptr;
  if (!mChildren.prepend(&child->mLink)) return false;
  return adopt(child, hadParent);
}

bool Q2DPane::insertChild(Q2DPane* before, Q2DPane* child) {
  if (before == nullptr || child == nullptr) return false;
  // The insertion point has to be a direct child of this pane; a deeper descendant is refused.
  if (before->mLink.getList() != &mChildren) return false;
  const bool hadParent = child->mLink.getList() != nullptr;
  if (!mChildren.insert(&before->mLink, &child->mLink)) return false;
  return adopt(child, hadParent);
}

// Undoes the shift made by adopt(), so -40 becomes 10 again under a left bound of -50. The child
// is not deleted, and since the destructor no longer reaches it, it is the caller's to keep or
// delete.
bool Q2DPane::removeChild(Q2DPane* child) {
  if (child == nullptr || child->mLink.getList() != &mChildren) return false;
  if (!mChildren.remove(&child->mLink)) return false;
  child->moveBy(-mBounds.x0, -mBounds.y0);
  child->calcMtx();
  return true;
}

// Bit 0 of the index picks the right edge and bit 1 the bottom, so 3 is the bottom right corner.
// It uses the global matrix of the last draw(), so later moves do not show until the next one.
Q2DPoint3 Q2DPane::getGlobalCorner(std::uint8_t index) const {
  if (index >= 4) return Q2DPoint3{0.0f, 0.0f, 0.0f};
  const Vec in{(index & 1) != 0 ? mBounds.x1 : mBounds.x0, (index & 2) != 0 ? mBounds.y1 : mBounds.y0,
               0.0f};
  Vec out;
  vesper::mtx::mult_vec(mGlobalMtx, &in, &out);
  return Q2DPoint3{out.x, out.y, out.z};
}

// With adjust set, changes the pane's own alpha so that it looks about the same after the switch.
// Under one ancestor of alpha 128, turning inheritance off takes 200 to 100, and turning it on
// takes 100 to 199; the truncation loses the rest.
void Q2DPane::setInheritAlpha(bool on, bool adjust) {
  if (!adjust || mInheritAlpha == on) {
    mInheritAlpha = on;
    return;
  }
  float p = 255.0f;
  for (Q2DPane* ancestor = getParentPane(); ancestor != nullptr; ancestor = ancestor->getParentPane()) {
    if (ancestor->mAlpha == 0) {
      p = 0.0f;
      break;
    }
    p = std::trunc(static_cast<float>(ancestor->mAlpha) * p / 255.0f);
    // An ancestor that does not inherit still counts with its own alpha, but those above it have
    // no influence.
    if (!ancestor->mInheritAlpha) break;
  }
  std::uint8_t alpha;
  if (on) {
    // Zero is handled apart to avoid dividing by it. The cap is needed because a pane can be more
    // opaque than its ancestors allow: 200 under 128 would need 398.
    alpha = p == 0.0f ? 0
                      : static_cast<std::uint8_t>(std::min(
                            255.0f, std::trunc(static_cast<float>(mAlpha) / p * 255.0f)));
  } else {
    alpha = static_cast<std::uint8_t>(std::trunc(static_cast<float>(mAlpha) * p / 255.0f));
  }
  setAlpha(alpha);
  mInheritAlpha = on;
}

// The matrix is copied and stays in force for later draws, as draw() does not reset the flag.
// Children follow it through their parent's global matrix.
void Q2DPane::setGlobalMtx(const float (*mtx)[4]) {
  vesper::mtx::copy(mtx, mGivenGlobalMtx);
  mGlobalMtxGiven = true;
}

// The box is measured from the pane's global top left corner and can only narrow the clip
// rectangle. Since draw() sets that rectangle anew for a visible pane, the effect does not last
// beyond the next draw.
void Q2DPane::clipToBox(const Q2DBox& box) {
  mClipRect.x0 = std::max(mClipRect.x0, box.x0 + mGlobalBounds.x0);
  mClipRect.y0 = std::max(mClipRect.y0, box.y0 + mGlobalBounds.y0);
  mClipRect.x1 = std::min(mClipRect.x1, box.x1 + mGlobalBounds.x0);
  mClipRect.y1 = std::min(mClipRect.y1, box.y1 + mGlobalBounds.y0);
}

// Works out this pane's global state, draws it, then its children, which therefore appear on top.
// A hidden pane still updates its matrix and bounds and visits its children, so their positions
// stay current, but nothing below it is drawn. Inverted bounds end the walk for the whole subtree.
void Q2DPane::draw(float x, float y, const Q2DGrafContext* context, bool clip, bool visible) {
  if (mBounds.x1 < mBounds.x0 || mBounds.y1 < mBounds.y0) return;
  const bool v = visible && mVisible;
  mGlobalBounds = Q2DBox{mBounds.x0 + mTranslateX, mBounds.y0 + mTranslateY,
                         mBounds.x1 + mTranslateX, mBounds.y1 + mTranslateY};
  if (v) {
    mClipRect = mBounds;
    syncAlpha();
  }
  // Type 1 is the only one the cast to Q2DOrthoGraph below is meant for, so clipping is switched
  // off for this pane and its children with any other context.
  clip = clip && context->getGrafType() == 1;
  Q2DPane* parent = getParentPane();
  if (parent == nullptr) {
    mGlobalBounds.x0 += x, mGlobalBounds.x1 += x;
    mGlobalBounds.y0 += y, mGlobalBounds.y1 += y;
    makeMatrix(mTranslateX + x, mTranslateY + y);
    vesper::mtx::copy(mLocalMtx, mGlobalMtx);
  } else {
    // The difference is the global position of the parent's anchor: a global left edge of 100 and
    // a left bound of -50 give 150. These bounds follow translations only; scale and rotation are
    // carried by the matrix.
    const float dx = parent->mGlobalBounds.x0 - parent->mBounds.x0;
    const float dy = parent->mGlobalBounds.y0 - parent->mBounds.y0;
    mGlobalBounds.x0 += dx, mGlobalBounds.x1 += dx;
    mGlobalBounds.y0 += dy, mGlobalBounds.y1 += dy;
    vesper::mtx::concat(parent->mGlobalMtx, mLocalMtx, mGlobalMtx);
  }
  if (mGlobalMtxGiven) {
    vesper::mtx::copy(mGivenGlobalMtx, mGlobalMtx);
    // The bounds are rebuilt from the translation column, so that clipping agrees with the given
    // matrix.
    mGlobalBounds = Q2DBox{mBounds.x0 + mGlobalMtx[0][3], mBounds.y0 + mGlobalMtx[1][3],
                           mBounds.x1 + mGlobalMtx[0][3], mBounds.y1 + mGlobalMtx[1][3]};
  }
  if (parent == nullptr) {
    mClipRect = mGlobalBounds;
    mEffectiveAlpha = mAlpha;
  } else if (v) {
    if (clip) {
      mClipRect.x0 = std::max(mGlobalBounds.x0, parent->mClipRect.x0);
      mClipRect.y0 = std::max(mGlobalBounds.y0, parent->mClipRect.y0);
      mClipRect.x1 = std::min(mGlobalBounds.x1, parent->mClipRect.x1);
      mClipRect.y1 = std::min(mGlobalBounds.y1, parent->mClipRect.y1);
    }
    // Alpha multiplies down the tree in whole numbers: 128 under an effective 128 gives 64.
    mEffectiveAlpha = mInheritAlpha
                          ? static_cast<std::uint8_t>(mAlpha * parent->mEffectiveAlpha / 255)
                          : mAlpha;
  }
  if (v && !(clip && mClipRect.isEmpty())) {
    // The scissor goes into a local copy, so siblings and children still get the caller's context.
    // The copy has only the base part, which is why scissorBounds() is called on the original.
    Q2DGrafContext copy = *context;
    if (clip) {
      Q2DBox scissor;
      static_cast<const Q2DOrthoGraph*>(context)->scissorBounds(&scissor, mClipRect);
      copy.setScissorBox(scissor);
      copy.setScissor();
    }
    vesper::vx::set_cull_mode(mCullMode);
    drawSelf(x, y, copy.getViewMtx());
  }
  for (QSUPtrLink* link = mChildren.getFirst(); link != nullptr; link = link->getNext()) {
    // The draw position is already in the root's matrix, so children get zero; passing it on would
    // add it again at each level.
    static_cast<Q2DPane*>(link->getObject())->draw(0.0f, 0.0f, context, clip, v);
  }
}

// Tries the given archive, then a search without one, then the registered names. Each attempt
// reads the record from the stream itself, so the position is put back to its start before the
// next. Returns null if none succeeds.
void* Q2DPane::readResource(QSURandomInputStream* stream, std::uint32_t type, QKRArchive* archive) {
  const std::int32_t start = stream->streamPosition();
  QUTResourceRef ref;
  void* found = ref.getResource(stream, type, archive);
  if (found == nullptr && archive != nullptr) {
    stream->seekTo(start, QSURandomInputStream::kFromStart);
    found = ref.getResource(stream, type, nullptr);
  }
  if (found == nullptr && !Q2DNamedResources::empty()) {
    stream->seekTo(start, QSURandomInputStream::kFromStart);
    found = Q2DNamedResources::findFromStream(stream);
  }
  return found;
}
