// The message manager: font, button icons and message data of the
// player's language; the game's reference; the id-text helpers and the
// stand-alone renderers.
#include "T2QME/messageMgr.h"

#include <cstdio>

#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QUtility/QUTCacheFont.h"
#include "Quarto/QUtility/QUTResFont.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "T2QME/messageRendering.h"
#include "sysVTU/System.h"

namespace T2QME {

namespace {
constexpr const char* kFile = "src\\sysVTU\\messageMgr";
// The index of Japanese in both kMessageArchives and kFontArchives.
constexpr int kJapanese = 5;

// The word text and its counter, one for every reference.
std::uint8_t gWordCounter = 0;
// Each getString() call with a number other than 0 overwrites this buffer, so a returned word is
// good only until the next such call. The counter is one byte, so its longest text, "255", fits.
char gWordText[8];

// "テスト" in the messages' Shift-JIS.
constexpr char kTestWord[] = "\x83\x65\x83\x58\x83\x67";

// Falls back to index 0 without a System or with a language above 6, which keeps the index inside
// the seven-entry archive tables.
int languageIndex() { return sys != nullptr && sys->mLanguage <= 6 ? static_cast<int>(sys->mLanguage) : 0; }
}  // namespace

Mgr* Mgr::sInstance = nullptr;

const char* const Mgr::kIconNames[kIconCount] = {"a_btn.bti", "b_btn.bti", "c_btn.bti",  "x_btn.bti",
                                                 "y_btn.bti", "z_btn.bti", "l_btn.bti",  "r_btn.bti",
                                                 "3d_btn.bti", "st_btn.bti", "t_btn.bti"};

// Indexed by languageIndex(), so the order has to match the language numbers.
const char* const Mgr::kMessageArchives[7] = {
    "/message/mesRes_eng.szs", "/message/mesRes_fra.szs", "/message/mesRes_ger.szs", "/message/mesRes_hol.szs",
    "/message/mesRes_ita.szs", "/message/mesRes_jpn.szs", "/message/mesRes_spa.szs"};

const char* const Mgr::kFontArchives[7] = {"/message/font_foreign.szs", "/message/font_foreign.szs",
                                           "/message/font_foreign.szs", "/message/font_foreign.szs",
                                           "/message/font_foreign.szs", "/message/font_jpn.szs",
                                           "/message/font_foreign.szs"};

// Tab, 40 hiragana, tab, 40 katakana, tab (Shift-JIS, as the font file
// holds them).
const char Mgr::kPreloadText[] =
    "\t"
    "\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x82\xa9\x82\xab\x82\xad\x82\xaf\x82\xb1"
    "\x82\xb3\x82\xb5\x82\xb7\x82\xb9\x82\xbb\x82\xbd\x82\xbf\x82\xb7\x82\xc4\x82\xc6"
    "\x82\xc8\x82\xc9\x82\xca\x82\xcb\x82\xcc\x82\xcd\x82\xd0\x82\xb7\x82\xd6\x82\xd9"
    "\x82\xdc\x82\xdd\x82\xde\x82\xdf\x82\xe0\x82\xe2\x82\xe4\x82\xe6\x82\xed\x82\xf1"
    "\t"
    "\x83\x41\x83\x43\x83\x45\x83\x47\x83\x49\x83\x4a\x83\x4c\x83\x4e\x83\x50\x83\x52"
    "\x83\x54\x83\x56\x83\x58\x83\x5a\x83\x5c\x83\x5e\x83\x60\x83\x63\x83\x65\x83\x67"
    "\x83\x69\x83\x6a\x83\x6b\x83\x6c\x83\x6d\x83\x6e\x83\x71\x83\x74\x83\x77\x83\x7a"
    "\x83\x7d\x83\x7e\x83\x80\x83\x81\x83\x82\x83\x84\x83\x86\x83\x88\x83\x8f\x83\x93"
    "\t";

TReference::~TReference() = default;

// The number matters only in being 0 or not. Other numbers return a running count: "1" on the
// first call, up to "255", then "0" as the byte wraps.
const char* TReference::getString(std::uint32_t number) const {
  if (number == 0) return kTestWord;
  ++gWordCounter;
  std::snprintf(gWordText, sizeof gWordText, "%d", gWordCounter);
  return gWordText;
}

// The manager itself lives on the current heap (the system heap in the
// resident load): `heap` is the loading section's, which dies with it, and
// only holds the Japanese font archive while the glyphs are cached.
Mgr* Mgr::create(QKRHeap* heap) { return new Mgr(heap); }

Mgr::Mgr(QKRHeap* heap) {
  T2_ASSERT(kFile, sInstance == nullptr);
  // Set before the loading starts. The loaders below put the font, the icons and the messages in
  // place, and mReady is set only after them.
  sInstance = this;
  sys->heapStatusBegin("font res");
  loadFont("tufflet2main.bfn", heap);
  sys->heapStatusEnd("font res");
  sys->heapStatusBegin("tex res");
  loadIcons();
  sys->heapStatusEnd("tex res");
  QKRHeap* current = QKRHeap::getCurrentHeap();
  loadMessages();
  // Puts back the heap noted before loadMessages(), whichever one is current by now.
  QKRHeap::makeCurrent(current);
  mReady = 1;
}

Mgr::~Mgr() {
  // Only the registered manager clears the pointer.
  if (sInstance == this) sInstance = nullptr;
}

// Japanese gets a cache font filled from a temporary archive; other languages get a resource font
// that works on the file in its archive, which is therefore left mounted. On a failed load the
// function returns without setting mFont.
void Mgr::loadFont(const char* name, QKRHeap* heap) {
  if (languageIndex() == kJapanese) {
    QKRArchive* archive = QKRArchive::mount(kFontArchives[kJapanese], QKRArchive::kMountMem, heap, -1);
    T2_ASSERT(kFile, archive != nullptr);
    if (archive == nullptr) return;
    void* file = archive->loadByName(0, name);
    T2_ASSERT(kFile, file != nullptr);
    if (file == nullptr) return;
    const auto size = static_cast<std::uint32_t>(archive->dataSize(file));
    auto* font = new (QKRHeap::getCurrentHeap(), 0)
        QUTCacheFont(static_cast<std::uint8_t*>(file), size, kCacheFontSize, QKRHeap::getCurrentHeap());
    T2_ASSERT(kFile, font != nullptr && font->isValid());
    if (font == nullptr || !font->isValid()) return;
    font->mPagingMode = 1;
    // The glyphs have to be cached here, while the file is still loaded; the archive is released
    // and dismounted just below.
    font->preloadString(kPreloadText, false);
    mFont = font;
    archive->release(file);
    archive->dismount();
    return;
  }
  QKRArchive* archive = QKRArchive::mount(kFontArchives[0], QKRArchive::kMountMem, QKRHeap::getCurrentHeap(), 1);
  T2_ASSERT(kFile, archive != nullptr);
  if (archive == nullptr) return;
  void* file = archive->loadByName(0, name);
  T2_ASSERT(kFile, file != nullptr);
  if (file == nullptr) return;
  const auto size = static_cast<std::uint32_t>(archive->dataSize(file));
  mFont = new (QKRHeap::getCurrentHeap(), 0) QUTResFont(file, size, QKRHeap::getCurrentHeap());
}

// There is one row, and it is allocated once: a second call is refused, so the first array is not
// lost.
void Mgr::allocIconRow(int row, std::uint32_t count) {
  T2_ASSERT(kFile, row == 0 && mIcons[0] == nullptr);
  if (row != 0 || mIcons[0] != nullptr) return;
  // The parentheses zero the array, so an icon that fails to load stays null.
  mIcons[0] = new (QKRHeap::getCurrentHeap(), 0) QUTTexture*[count]();
  // A failed allocation leaves the count at 0, and setIcon() and getIcon() then refuse every
  // column.
  mIconCounts[0] = mIcons[0] != nullptr ? count : 0;
}

void Mgr::setIcon(int row, std::uint32_t column, QUTTexture* texture) {
  T2_ASSERT(kFile, row == 0 && column < mIconCounts[0]);
  if (row != 0 || column >= mIconCounts[0]) return;
  mIcons[0][column] = texture;
}

void Mgr::loadIcons() {
  QKRArchive* archive =
      QKRArchive::mount("/user/Gorvath/arc/gameTex.szs", QKRArchive::kMountMem, QKRHeap::getCurrentHeap(), 1);
  T2_ASSERT(kFile, archive != nullptr);
  if (archive == nullptr) return;
  allocIconRow(0, kIconCount);
  // The position in kIconNames becomes the column, which is also the icon number in a message's
  // icon tag and the row of the icon colour table. A missing image leaves its column null and does
  // not shift the others.
  for (std::uint32_t i = 0; i < kIconCount; ++i) {
    void* image = archive->loadByName(0, kIconNames[i]);
    T2_ASSERT(kFile, image != nullptr);
    if (image == nullptr) continue;
    auto* texture = new (QKRHeap::getCurrentHeap(), 0) QUTTexture();
    if (texture == nullptr) continue;
    texture->storeImage(image, 0, static_cast<std::uint32_t>(archive->dataSize(image)));
    // The image stays the archive's: a texture set up from a header owns
    // at most its palette.
    setIcon(0, i, texture);
  }
}

void Mgr::loadMessages() {
  sys->heapStatusBegin("MessageMgr");
  const int language = languageIndex();
  QKRArchive* archive =
      QKRArchive::mount(kMessageArchives[language], QKRArchive::kMountMem, QKRHeap::getCurrentHeap(), 1);
  T2_ASSERT(kFile, archive != nullptr);
  // Made before the archive is checked, so controls get a reference even when the messages could
  // not be mounted.
  mReference = new (QKRHeap::getCurrentHeap(), 0) TReference(&mResources);
  if (archive == nullptr) return;
  void* bmg = archive->loadByName(0, "tufflet2.bmg");
  T2_ASSERT(kFile, bmg != nullptr);
  if (bmg != nullptr) {
    QMessage::TParse parse(&mResources);
    const bool parsed =
        parse.parse(static_cast<const std::uint8_t*>(bmg), static_cast<std::uint32_t>(archive->dataSize(bmg)), 0);
    T2_ASSERT(kFile, parsed);
  }
  // The second file is read into the same mResources as the first. Each is handled on its own, so
  // a missing one does not stop the other.
  void* bmc = archive->loadByName(0, "tufflet2.bmc");
  T2_ASSERT(kFile, bmc != nullptr);
  if (bmc != nullptr) {
    QMessage::TParse_color parse(&mResources);
    const bool parsed =
        parse.parse(static_cast<const std::uint8_t*>(bmc), static_cast<std::uint32_t>(archive->dataSize(bmc)), 0);
    T2_ASSERT(kFile, parsed);
  }
  sys->heapStatusEnd("MessageMgr");
}

// Returns null for a column outside the row, and for an icon that did not load; the icon tag then
// draws nothing.
QUTTexture* Mgr::getIcon(int row, int column) const {
  T2_ASSERT(kFile, row == 0 && column >= 0 && static_cast<std::uint32_t>(column) < mIconCounts[0]);
  if (row != 0 || column < 0 || static_cast<std::uint32_t>(column) >= mIconCounts[0]) return nullptr;
  return mIcons[0][column];
}

// Reads characters 0 to 3 as the id and 5 and 6 as the sub id, and skips character 4: "0123_04"
// gives 123 and 4. It does not stop at a zero byte, so the text needs seven readable characters.
void parseMessageIdText(const char* text, std::uint32_t* id, std::uint32_t* subId) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  const auto number = [&](const char* p, int count) {
    std::uint32_t value = digit(p[0]) ? static_cast<std::uint32_t>(p[0] - '0') : 0;
    for (int i = 1; i < count; ++i) {
      // A character that is no digit is passed over without adding a decimal place: "12a4" gives
      // 124.
      if (digit(p[i])) value = value * 10 + static_cast<std::uint32_t>(p[i] - '0');
    }
    return value;
  };
  *id = 0;
  *subId = 0;
  *id = number(text, 4);
  *subId = number(text + 5, 2);
}

void convertPaneTag(std::uint64_t tag, std::uint32_t* id, std::uint32_t* subId) {
  // The low seven bytes, first character first.
  char text[8];
  // The first character sits in bits 48 to 55 and the top byte is ignored: 0x00303132335F3034
  // gives "0123_04".
  for (int i = 0; i < 7; ++i) text[i] = static_cast<char>(tag >> (8 * (6 - i)));
  text[7] = '\0';
  parseMessageIdText(text, id, subId);
}

// Without a manager the renderer still gets made, with a null reference and no fonts. The ruby
// font is the main font here.
void createStandaloneRenderer(TRenderingProcessor** out) {
  Mgr* mgr = Mgr::sInstance;
  *out = new (4) TRenderingProcessor(mgr != nullptr ? mgr->getReference() : nullptr);
  if (*out == nullptr) return;
  (*out)->mFont = mgr != nullptr ? mgr->getFont() : nullptr;
  (*out)->mRubyFont = (*out)->mFont;
}

// Runs the message twice: layoutById() measures the lines, then the second run draws them with the
// widths it found. An unknown id is not drawn.
void renderMessageById(TRenderingProcessor* renderer, std::uint32_t id, std::uint32_t subId) {
  renderer->layoutById(id, subId);
  renderer->reset(nullptr);
  if (renderer->jumpToMessageID(id, subId)) renderer->processUntil(nullptr);
}

void renderMessageByText(TRenderingProcessor* renderer, const char* text) {
  std::uint32_t id = 0, subId = 0;
  parseMessageIdText(text, &id, &subId);
  renderMessageById(renderer, id, subId);
}

// Moves the pen and also the origin that placePenX() and placePenY() go back to on each new line.
void setRendererOrigin(TRenderingProcessor* renderer, int x, int y) {
  renderer->mPenX = renderer->mLineStartX = static_cast<float>(x);
  renderer->mPenY = renderer->mTopY = static_cast<float>(y);
}

}  // namespace T2QME
