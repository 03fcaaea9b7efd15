// File: T2QME/messageSequence.h
//
// How fast a message appears: the kit steps through the text one element
// at a time while isReady answers yes. This processor gives the typing
// speed, the page break that waits for the A button, A held to type faster
// and B to fast-forward to the next page, and hooks for the sounds of the
// window family. Jumps and branches are never taken: a message waits there.
// Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QMessage/QMessageControl.h"
#include "vesper/input/pad_types.h"

class Controller;

namespace T2QME {

class TSequenceProcessor : public QMessage::TSequenceProcessor {
 public:
  static constexpr float kDefaultWait = 0.11f;
  static constexpr float kPageWait = 0.5f;
  static constexpr std::uint32_t kButtonA = vesper::input::kButtonA;
  static constexpr std::uint32_t kButtonB = vesper::input::kButtonB;
  static constexpr std::uint32_t kSystemSePageAdvance = 6144;

  // State flag bits.
  static constexpr std::uint32_t kStopped = 1u << 0;
  static constexpr std::uint32_t kPageWaiting = 1u << 1;
  static constexpr std::uint32_t kPageTurned = 1u << 2;
  static constexpr std::uint32_t kFastForward = 1u << 3;

  TSequenceProcessor(const QMessage::TReference* reference, QMessage::TControl* control);
  ~TSequenceProcessor() override;

  void onCharacter(std::uint32_t code) override;
  bool onTag(std::uint32_t tag, const void* data, std::uint32_t size) override;
  bool onSystemTag(std::uint32_t, const void*, std::uint32_t) override { return false; }

  void onBegin(const void* entry, const char* text) override;
  void onEnd() override {}
  bool canContinue() override { return isReady(); }
  bool canJump() override { return false; }
  void onJump(const void*, const char*) override { mTimer = mWait; }
  void onBranchBegin(std::uint32_t, const void*) override {}
  std::uint32_t getBranchChoice() override { return kChoiceUndecided; }
  void onBranch(const void*, const char*) override { mTimer = mWait; }

  virtual bool isReady();
  virtual void onPageAdvance();
  virtual void onFirstCharacter(std::uint32_t /*code*/) {}
  virtual void onNextCharacter(std::uint32_t /*code*/) {}
  virtual void onWaitBegin() {}
  virtual void onSkip() {}
  virtual void resetFlags() { mFlags = 0; }

  void setPads(Controller* pad1, Controller* pad2) {
    mPad1 = pad1;
    mPad2 = pad2;
  }
  void startPageWait();

  float mWait = kDefaultWait;
  float mTimer = 0.0f;
  Controller* mPad1 = nullptr;
  Controller* mPad2 = nullptr;
  int mPageCharacters = 0;
  std::uint32_t mFlags = 0;
  std::uint8_t mTextStyle = 0;
};

// The whole message at once: the picture-book, caption and no-sequence
// processors.
class TSeqProcNoSeq : public TSequenceProcessor {
 public:
  using TSequenceProcessor::TSequenceProcessor;
  bool isReady() override { return true; }
};

}  // namespace T2QME
