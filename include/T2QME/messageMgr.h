// File: T2QME/messageMgr.h
//
// The one message manager: the game font, the button-icon textures, and the
// parsed message data ("tufflet2.bmg") and colour table ("tufflet2.bmc") of
// the player's language, reached by the processors through the game's
// reference. Created once at start-up and kept for the whole run. Every
// missing file, parse failure or invalid font stops the game. Also the
// message-id text helpers and the stand-alone renderer helpers that 2D
// screens use to print one message into a pane. Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QMessage/QMessageControl.h"

class QUTFont;
class QUTTexture;

namespace T2QME {

class TRenderingProcessor;

// The game's reference: the resource container and the word-insertion
// texts. The word text is one global buffer, valid until the next call.
class TReference : public QMessage::TReference, public QKRHeapObject {
 public:
  explicit TReference(const QMessage::TResourceContainer* container = nullptr)
      : QMessage::TReference(container) {}
  ~TReference() override;
  // Word 0: "テスト" (Shift-JIS, as the message texts are); any other word:
  // the decimal text of a counter that counts every call (8 bits).
  const char* getString(std::uint32_t number) const override;
};

class Mgr : public QKRDisposer {
 public:
  static constexpr int kIconCount = 11;
  static constexpr std::uint32_t kCacheFontSize = 312000;
  static const char* const kIconNames[kIconCount];
  static const char* const kMessageArchives[7];
  static const char* const kFontArchives[7];
  static const char kPreloadText[];

  // Allocates the manager on the current heap and loads everything; `heap`
  // carries the Japanese font archive while its glyphs are cached.
  static Mgr* create(QKRHeap* heap);

  explicit Mgr(QKRHeap* heap);
  ~Mgr() override;

  // The icon at (row, column): row 0 only, the column below the row length.
  QUTTexture* getIcon(int row, int column) const;
  QUTFont* getFont() const { return mFont; }
  QUTFont* getRubyFont() const { return mRubyFont; }
  QMessage::TResourceContainer* getResourceContainer() { return &mResources; }
  TReference* getReference() const { return mReference; }

  QUTFont* mFont = nullptr;
  QUTFont* mRubyFont = nullptr;
  QUTTexture** mIcons[1] = {nullptr};
  std::uint32_t mIconCounts[1] = {0};
  std::uint8_t mReady = 0;
  QMessage::TResourceContainer mResources;
  TReference* mReference = nullptr;

  static Mgr* sInstance;

 private:
  void loadFont(const char* name, QKRHeap* heap);
  void loadIcons();
  void loadMessages();
  void allocIconRow(int row, std::uint32_t count);
  void setIcon(int row, std::uint32_t column, QUTTexture* texture);
};

// Message-id text: four digits of the id, a separator, two digits of the sub
// id. The first character gives its digit or 0; every later digit shifts
// the value and adds; other characters are skipped; character 4 is never
// read. The text must hold seven characters.
void parseMessageIdText(const char* text, std::uint32_t* id, std::uint32_t* subId);
// A pane tag whose low seven bytes hold the text, first character most
// significant.
void convertPaneTag(std::uint64_t tag, std::uint32_t* id, std::uint32_t* subId);

// Stand-alone renderers for 2D screens.
void createStandaloneRenderer(TRenderingProcessor** out);
void renderMessageById(TRenderingProcessor* renderer, std::uint32_t id, std::uint32_t subId);
void renderMessageByText(TRenderingProcessor* renderer, const char* text);
void setRendererOrigin(TRenderingProcessor* renderer, int x, int y);
inline TRenderingProcessor** getRendererHolder(TRenderingProcessor** holder) { return holder; }

}  // namespace T2QME
