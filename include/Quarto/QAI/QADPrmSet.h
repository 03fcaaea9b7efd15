// File: Quarto/QAI/QADPrmSet.h
//
// Parameter sets for audio data the game reads at run time: a set holds an
// ordered list of typed parameters and reads them from a big-endian input
// stream (bytes skipped before and after the list, each parameter followed
// by its own padding), writes them back the same way, and can hold child
// sets. A record set with children reads its count, then that many
// children, each reading itself. Reads from a stream that ran short leave
// the stream's short bit set (the values not read stay as they were); no
// read touches memory outside its parameter. Game thread only.
#pragma once

#include <cstdint>
#include <new>

#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/support/QSUInputStream.h"
#include "Quarto/support/QSUPtrList.h"
#include "Quarto/support/QSUTree.h"

// The node of an editor link this program does not have: it keeps nothing.
class QADHioNode {
 public:
  explicit QADHioNode(const char* name = nullptr);
  virtual ~QADHioNode();
  virtual void update();
};

namespace QADUtility {

class PrmSetBase;

class PrmBase {
 public:
  // Appended to `owner`'s parameters when given (null: added later through
  // PrmSetBase::addParam). `padding` bytes follow the value in the stream.
  explicit PrmBase(PrmSetBase* owner = nullptr, std::uint8_t padding = 0);
  virtual ~PrmBase();
  PrmBase(const PrmBase&) = delete;
  PrmBase& operator=(const PrmBase&) = delete;

  // The value, then `padding` zero bytes.
  virtual void write(QSUOutputStream& out) const;
  // The value, then `padding` bytes skipped.
  virtual void read(QSUInputStream& in);

  QSUPtrLink mLink;
  std::uint8_t mPadding;

 protected:
  virtual void writeValue(QSUOutputStream& out) const = 0;
  virtual void readValue(QSUInputStream& in) = 0;
};

// A number of sizeof(T) bytes, big-endian. Instances exist for the 8-,
// 16- and 32-bit integers and for f32.
template <typename T>
class Prm : public PrmBase {
 public:
  explicit Prm(PrmSetBase* owner = nullptr, T value = T{}, std::uint8_t padding = 0)
      : PrmBase(owner, padding), mValue(value) {}

  T get() const { return mValue; }
  void set(T value) { mValue = value; }

  T mValue;

 protected:
  void writeValue(QSUOutputStream& out) const override;
  void readValue(QSUInputStream& in) override;
};

// The editor forms read and write as their plain parameter.
template <typename T>
class PrmHio : public Prm<T> {
 public:
  using Prm<T>::Prm;
};
template <typename T>
class PrmSlider : public PrmHio<T> {
 public:
  using PrmHio<T>::PrmHio;
};
template <typename T>
class PrmRadioButton : public PrmHio<T> {
 public:
  using PrmHio<T>::PrmHio;
};

// A text in a caller's buffer of `capacity` bytes. With `length` above 0
// the stream holds exactly `length` bytes (the text padded with zeros);
// otherwise a zero-terminated text. What does not fit the buffer (a
// terminator needs room too, except for a fixed text that fills it
// exactly) is skipped and sets the stream's short bit.
class StrPrm : public PrmBase {
 public:
  StrPrm(PrmSetBase* owner, char* buffer, std::int32_t length, std::uint32_t capacity,
         std::uint8_t padding = 0);

  const char* get() const { return mBuffer; }

  char* mBuffer;
  std::int32_t mLength;
  std::uint32_t mCapacity;

 protected:
  void writeValue(QSUOutputStream& out) const override;
  void readValue(QSUInputStream& in) override;
};

class StrEditBox : public StrPrm {
 public:
  using StrPrm::StrPrm;
};

// Tree behaviour of the sets, with hooks that do nothing here: told when
// this node is linked under a parent or taken out, and when a child is
// linked or taken out.
class NodeTree {
 public:
  explicit NodeTree(void* object) : mTree(object) {}
  virtual ~NodeTree();

  virtual void onLinked();
  virtual void onUnlinked();
  virtual void onChildLinked(NodeTree* child);
  virtual void onChildUnlinked(NodeTree* child);

  QSUTree mTree;
};

class PrmSetTree : public NodeTree {
 public:
  using NodeTree::NodeTree;
};

class PrmSetBase : public QKRDisposer, public PrmSetTree {
 public:
  explicit PrmSetBase(void* argument = nullptr);
  // Takes every parameter out of the list, then leaves the tree.
  ~PrmSetBase() override;

  virtual void onCreate();
  // Skips `mSkipBefore` bytes, reads every parameter in list order, skips
  // `mSkipAfter` bytes.
  virtual void read(QSUInputStream& in);
  virtual void onRead();
  virtual void onChanged();
  // The record sets with children give child `index`; none here.
  virtual PrmSetBase* getChildSet(std::uint32_t index);
  virtual void onDestroy();

  // The mirror of read: zeros for the skipped bytes.
  void write(QSUOutputStream& out) const;
  bool addParam(PrmBase* param);

  // Child sets, in order.
  bool appendChild(PrmSetBase* child);
  PrmSetBase* getParentSet() const;
  PrmSetBase* getNthChild(std::uint32_t index) const;
  std::uint32_t getNumChildren() const { return mTree.getNumChildren(); }

  std::uint8_t mSkipBefore = 0;
  std::uint8_t mSkipAfter = 0;
  void* mSetArgument;
  QSUPtrList mParams;
  void* mExtra[4] = {};
};

// A record set owning `mCount` children of kind T (a PrmSetBase with a
// default constructor), made as one array on the current heap when the set
// is read and read in order after the set's own parameters. The derived
// record adds `mCount` to its parameters where its data has the count.
// Reading again replaces the children. Children stop at the first one
// that finds the stream short, and none are made when the heap has no
// room (the stream's short bit is set then too).
template <typename T>
class PrmSetRc : public PrmSetBase {
 public:
  explicit PrmSetRc(void* argument = nullptr) : PrmSetBase(argument), mCount(nullptr, 0) {}
  ~PrmSetRc() override { releaseChildren(); }

  void read(QSUInputStream& in) override {
    PrmSetBase::read(in);
    releaseChildren();
    const std::uint32_t count = mCount.get();
    if (count == 0 || !in.isGood()) return;
    void* block = QKRHeap::alloc(static_cast<std::uint32_t>(sizeof(T)) * count,
                                 alignof(T) < 4 ? 4 : static_cast<int>(alignof(T)), nullptr);
    if (block == nullptr) {
      in.setState(QSUIosBase::kShort);
      return;
    }
    mChildren = static_cast<T*>(block);
    for (std::uint32_t i = 0; i < count && in.isGood(); ++i) {
      T* child = new (&mChildren[i]) T();
      mMade = i + 1;
      appendChild(child);
      child->read(in);
    }
  }
  PrmSetBase* getChildSet(std::uint32_t index) override {
    return index < mMade ? &mChildren[index] : nullptr;
  }
  T* getChild(std::uint32_t index) { return index < mMade ? &mChildren[index] : nullptr; }
  std::uint32_t getChildCount() const { return mMade; }

  Prm<std::uint8_t> mCount;

 private:
  void releaseChildren() {
    for (std::uint32_t i = mMade; i > 0; --i) mChildren[i - 1].~T();
    QKRHeap::freeFromAnyHeap(mChildren);
    mChildren = nullptr;
    mMade = 0;
  }

  T* mChildren = nullptr;
  std::uint32_t mMade = 0;
};

}  // namespace QADUtility
