// File: Quarto/QMessage/QMessageControl.h
//
// Message processors and the message control. A text is a byte string:
// 0 ends it, 0x1A starts a tag (length, group, 16-bit code, data), other
// bytes are characters (two bytes after a lead byte of the encoding). The
// sequence processor decides how far a message has come (waits, jumps,
// branches); the rendering processor replays it from its start to that
// point. Texts from message files are read within their text data: a text
// or tag that runs past it, or a tag shorter than its 5-byte head, ends
// the text. Inserts nest at most 4 deep, and one `process` call takes at
// most kMaxJumpsPerProcess jumps and branches.
// Threads: the game thread.
#pragma once

#include <cstdint>

#include "Quarto/QMessage/QMessageResource.h"

namespace QMessage {

class TControl;

constexpr std::uint32_t kInsertDepth = 4;
constexpr std::uint32_t kMaxJumpsPerProcess = 256;

class TProcessor {
 public:
  explicit TProcessor(const TReference* reference) : mReference(reference) {}
  virtual ~TProcessor() = 0;
  virtual void onReset() {}
  virtual void onCharacter(std::uint32_t /*character*/) {}
  virtual bool onTag(std::uint32_t /*tag*/, const void* /*data*/, std::uint32_t /*size*/) { return false; }
  virtual bool onSystemTag(std::uint32_t /*tag*/, const void* /*data*/, std::uint32_t /*size*/) { return false; }
  virtual void onSelectBegin(std::uint32_t /*count*/) {}
  virtual void onSelectEnd() {}
  virtual void onSelectSeparator() {}
  virtual void onResetText(const char* text) = 0;
  virtual bool isIdle() const { return true; }
  virtual void begin(const void* entry, const char* text) = 0;
  virtual void end() = 0;
  virtual void processTag(std::uint32_t tag, const void* data, std::uint32_t size) = 0;
  virtual void processSystemTag(std::uint32_t tag, const void* data, std::uint32_t size) = 0;

  // Starts over at a text that ends (at the latest) at `limit`; a null
  // limit trusts the text's own 0 byte.
  void reset(const char* text, const char* limit = nullptr);
  const TResource* getResource(std::uint32_t group);
  std::uint32_t getMessageCodeFromID(std::uint32_t a, std::uint32_t b);
  bool jumpToMessage(std::uint32_t group, std::uint32_t index);
  bool jumpToMessageID(std::uint32_t a, std::uint32_t b);
  // One character, tag or text end; false when the text is over.
  bool step();

  // The message's entry and text (with its limit); false when not found.
  bool findMessage(std::uint32_t group, std::uint32_t index, const std::uint8_t** entry, const char** text,
                   const char** limit);
  bool insertText(const char* text, const char* limit);

  struct TSaved {
    const char* mPosition;
    const char* mLimit;
  };

  const TReference* mReference;
  const TResource* mResource = nullptr;
  const char* mPosition = nullptr;
  const char* mLimit = nullptr;
  TSaved mStack[kInsertDepth] = {};
  std::uint32_t mStackCount = 0;

 protected:
  void commonTag(std::uint32_t tag, const std::uint8_t* data, std::uint32_t size);
  void commonSystemTag(std::uint32_t tag, const std::uint8_t* data, std::uint32_t size);

 private:
  bool endOfText();
  bool returnFromInsert();
  void beginSelect(bool wide, std::uint32_t count, const std::uint8_t* data, std::uint32_t size);
  bool insertChoice();
  std::uint8_t byteAt(const char* p) const;

  bool mSelecting = false;
  bool mSelectWide = false;
  const char* mSelectBase = nullptr;
  const std::uint8_t* mSelectNext = nullptr;
  std::uint32_t mSelectRemaining = 0;
  const char* mSelectLimit = nullptr;
};

class TSequenceProcessor : public TProcessor {
 public:
  enum TState : std::uint32_t { kIdle = 0, kEnded = 1, kRunning = 2, kJumpPending = 3, kBranchPending = 4 };
  static constexpr std::uint32_t kChoiceUndecided = 0xFFFFFFFFu;
  static constexpr std::uint32_t kNoBranch = 0xFFFFFFFEu;

  TSequenceProcessor(const TReference* reference, TControl* control) : TProcessor(reference), mControl(control) {}
  void onResetText(const char* text) override { mState = text != nullptr ? kRunning : kIdle; }
  bool isIdle() const override { return mState == kIdle; }
  void begin(const void* entry, const char* text) override { onBegin(entry, text); }
  void end() override;
  void processTag(std::uint32_t tag, const void* data, std::uint32_t size) override;
  void processSystemTag(std::uint32_t tag, const void* data, std::uint32_t size) override;

  virtual void onBegin(const void* /*entry*/, const char* /*text*/) {}
  virtual void onEnd() {}
  virtual bool canContinue() { return true; }
  virtual bool canJump() { return true; }
  virtual void onJump(const void* /*entry*/, const char* /*text*/) {}
  virtual void onBranchBegin(std::uint32_t /*tag*/, const void* /*data*/) {}
  virtual std::uint32_t getBranchChoice() { return kNoBranch; }
  virtual void onBranch(const void* /*entry*/, const char* /*text*/) {}

  // Runs until it must wait (the position) or the text is over (null).
  const char* process(const char* stop);

  TControl* mControl;
  std::uint32_t mState = kIdle;
  // The pending jump: a code (group << 16 | index).
  std::uint32_t mJumpCode = 0;
  // The branch table: 32-bit codes or 16-bit indices of the current
  // resource.
  const std::uint8_t* mBranchTable = nullptr;
  bool mBranchCodes = false;
  std::uint32_t mBranchCount = 0;

 private:
  // Makes the message the control's; false when it is not found.
  bool takeMessage(std::uint32_t group, std::uint32_t index, bool branch);
};

class TRenderingProcessor : public TProcessor {
 public:
  explicit TRenderingProcessor(const TReference* reference) : TProcessor(reference) {}
  void onResetText(const char*) override {}
  void begin(const void* entry, const char* text) override { onBegin(entry, text); }
  void end() override { onEnd(); }
  void processTag(std::uint32_t tag, const void* data, std::uint32_t size) override;
  void processSystemTag(std::uint32_t tag, const void* data, std::uint32_t size) override;
  virtual void onBegin(const void* /*entry*/, const char* /*text*/) {}
  virtual void onEnd() {}

  // Steps until the position, then `end`; stops earlier at the text's end.
  void processUntil(const char* position);
};

class TControl {
 public:
  TControl(TSequenceProcessor* sequence, TRenderingProcessor* rendering)
      : mSequence(sequence), mRendering(rendering) {}
  virtual ~TControl();

  bool setMessageCode(std::uint32_t group, std::uint32_t index);
  bool setMessageCodeFromID(std::uint32_t a, std::uint32_t b);
  bool update();
  void render();
  void reset();

  TSequenceProcessor* mSequence;
  TRenderingProcessor* mRendering;
  std::uint16_t mGroup = 0xFFFF;
  std::uint16_t mIndex = 0xFFFF;
  const TResource* mResource = nullptr;
  const std::uint8_t* mEntry = nullptr;
  const char* mText = nullptr;
  const char* mTextLimit = nullptr;
  const char* mPosition = nullptr;
  const char* mRenderStart = nullptr;
  TProcessor::TSaved mSavedStack[kInsertDepth] = {};
  std::uint32_t mSavedCount = 0;
};

}  // namespace QMessage
