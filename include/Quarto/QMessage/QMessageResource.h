// File: Quarto/QMessage/QMessageResource.h
//
// Message files ("MESG", kind "bmg1") and colour files ("MGCL", kind
// "bmc1") parsed into a resource container: one resource per message
// file (one message group), the colour table and the text encoding shared
// by all. Files are read in place (big-endian) and must stay loaded; every
// look-up is bounded by the block it reads.
// Threads: the game thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/gadget/QGadget.h"

namespace QMessage {

// Creation flags.
constexpr std::uint32_t kHeaderOnly = 0x10;      // messages: stop after the header; colours: accept other blocks
constexpr std::uint32_t kReplaceColours = 0x20;  // colours: a second file replaces the first; messages: no resource is fine
constexpr std::uint32_t kAcceptUnknown = 0x40;   // messages: unknown blocks are skipped
constexpr std::uint32_t kReplaceGroup = 0x80;    // messages: at DAT1, earlier resources of the group go

// One block of a file: its data from the block's start and its size.
struct TBlockView {
  const std::uint8_t* mData = nullptr;
  std::uint32_t mSize = 0;
  bool present() const { return mData != nullptr; }
};

class TResource : public QKRHeapObject {
 public:
  // The INF1 group, or 0xFFFFFFFF without an INF1 block.
  std::uint32_t getGroup() const;
  std::uint32_t getMessageCount() const;
  std::uint32_t getEntrySize() const;
  // The entry of a message (offset and attributes), null past the count or
  // outside the block.
  const std::uint8_t* getMessageEntry(std::uint32_t index) const;
  // The message's text and the bytes from there to the end of the text
  // data (the text ends with a NUL inside them, or at their end); null when
  // the entry or its offset lies outside.
  const char* getMessageText(std::uint32_t index, std::uint32_t* available) const;
  // The first MID1 entry equal to the identifier the pair forms, or
  // 0xFFFF; `valid` tells whether the pair fits the format.
  std::uint32_t getMessageIndexFromID(std::uint32_t a, std::uint32_t b, bool* valid) const;

  TResource* mNext = nullptr;
  TResource* mPrev = nullptr;
  const std::uint8_t* mHeader = nullptr;
  TBlockView mINF1;
  TBlockView mText;  // DAT1 + 8
  TBlockView mStrings;  // STR1 + 8
  TBlockView mMID1;
};

class TResourceContainer {
 public:
  using TLeadByte = bool (*)(int byte);

  class TCResource {
   public:
    virtual ~TCResource();
    virtual TResource* Do_create();
    virtual void Do_destroy(TResource* resource);
    void append(TResource* resource);
    void remove(TResource* resource);
    TResource* begin() const { return mHead; }
    std::uint32_t size() const { return mCount; }

   private:
    TResource* mHead = nullptr;
    TResource* mTail = nullptr;
    std::uint32_t mCount = 0;
  };

  TResourceContainer() = default;
  virtual ~TResourceContainer();
  TResourceContainer(const TResourceContainer&) = delete;
  TResourceContainer& operator=(const TResourceContainer&) = delete;

  // Sets the encoding and its lead-byte test (none for 0 and above 3).
  void setEncoding(std::uint8_t encoding);
  TResource* findResource(std::uint32_t group) const;
  // A message by code (group << 16 | index); null when not found.
  const char* getMessageText(std::uint32_t code, std::uint32_t* available) const;
  // Colour n of the colour table (4 bytes), null outside it.
  const std::uint8_t* getColour(std::uint32_t number) const;
  // Destroys every resource.
  void destroyResources();

  std::uint8_t mEncoding = 0;
  TLeadByte mLeadByte = nullptr;
  TCResource mResources;
  const std::uint8_t* mColourHeader = nullptr;
  TBlockView mCLT1;
};

class TReference {
 public:
  explicit TReference(const TResourceContainer* container = nullptr) : mContainer(container) {}
  virtual ~TReference();
  // A text to insert into a message; null in the base.
  virtual const char* getString(std::uint32_t number) const;
  const TResourceContainer* mContainer;
};

class TParse : public QGadget::binary::TParse_header_block {
 public:
  explicit TParse(TResourceContainer* container) : mContainer(container) {}
  ~TParse() override;
  bool parse(const std::uint8_t* data, std::uint32_t size, std::uint32_t flags);
  bool parseHeader(QGadget::binary::TParseCursor* cursor, std::uint32_t* blockCount, std::uint32_t flags) override;
  bool parseBlock(QGadget::binary::TParseCursor* cursor, void* state, std::uint32_t flags) override;

 private:
  TResourceContainer* mContainer;
  TResource* mResource = nullptr;
  const std::uint8_t* mFile = nullptr;
  std::uint32_t mFileSize = 0;
};

class TParse_color : public QGadget::binary::TParse_header_block {
 public:
  explicit TParse_color(TResourceContainer* container) : mContainer(container) {}
  ~TParse_color() override;
  bool parse(const std::uint8_t* data, std::uint32_t size, std::uint32_t flags);
  bool parseHeader(QGadget::binary::TParseCursor* cursor, std::uint32_t* blockCount, std::uint32_t flags) override;
  bool parseBlock(QGadget::binary::TParseCursor* cursor, void* state, std::uint32_t flags) override;

 private:
  TResourceContainer* mContainer;
  const std::uint8_t* mFile = nullptr;
  std::uint32_t mFileSize = 0;
};

}  // namespace QMessage
