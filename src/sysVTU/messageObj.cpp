// The game's message control.
#include "T2QME/messageObj.h"

#include "Quarto/Q2D/Q2DGrafContext.h"
#include "T2QME/messageMgr.h"
#include "T2QME/messageRendering.h"
#include "T2QME/messageSequence.h"
#include "sysVTU/System.h"

namespace T2QME {

namespace {
constexpr const char* kFile = "src\\sysVTU\\messageObj";
// The processors' factories are the header's own.
constexpr const char* kHeader = "include\\T2QME/messageObj";
}  // namespace

// The base starts without processors; initialize() fills them in.
TControl::TControl() : QMessage::TControl(nullptr, nullptr) {}

TControl::~TControl() {
  QKRDelete(mSequenceProcessor);
  QKRDelete(mRenderer);
  // The base's pointers name the two objects just deleted, so they are cleared before the base
  // destructor runs.
  mSequence = nullptr;
  mRendering = nullptr;
}

// The order matters: the factories need mReference, the reference needs the container for its
// colour lookups, and onInit() may use both processors. It returns what onInit() returns.
bool TControl::initialize() {
  if (sys != nullptr) sys->heapStatusBegin("QMessage実装クラス");
  getReference();
  getResourceContainer();
  mSequenceProcessor = createSequenceProcessor();
  mRenderer = createRenderingProcessor();
  if (mReference != nullptr) mReference->mContainer = mContainer;
  mSequence = mSequenceProcessor;
  mRendering = mRenderer;
  if (sys != nullptr) sys->heapStatusEnd("QMessage実装クラス");
  if (sys != nullptr) sys->heapStatusBegin("個別初期化");
  const bool result = onInit();
  if (sys != nullptr) sys->heapStatusEnd("個別初期化");
  return result;
}

void TControl::reset() {
  QMessage::TControl::reset();
  mWord = 0.0f;
  mStatus = 0;
  if (mSequenceProcessor != nullptr) mSequenceProcessor->resetFlags();
  if (mRenderer != nullptr) mRenderer->resetOffsets();
}

bool TControl::update(Controller* pad1, Controller* pad2) { return process(); }

bool TControl::process() {
  const bool running = QMessage::TControl::update();
  if (mRenderer != nullptr) mRenderer->tick();
  // kEnded is set only after the message has run at least once. Both bits stay set until reset()
  // clears mStatus.
  if ((mStatus & kRunning) != 0 && !running) {
    mStatus |= kEnded;
  } else if (running) {
    mStatus |= kRunning;
  }
  return running;
}

void TControl::draw(const float (*paneMtx)[4], const float (*viewMtx)[4]) {
  if (mRenderer != nullptr) {
    // Only the pointers are kept, so both matrices have to stay alive until render() is done.
    mRenderer->mPaneMtx = paneMtx;
    mRenderer->mViewMtx = viewMtx;
  }
  render();
}

void TControl::drawDefault(Q2DGrafContext*) { render(); }

bool TControl::selectByPackedText(std::uint64_t value) {
  char text[9];
  // Copies the bytes in memory order, so the first character is the value's first byte in memory.
  // The eighth is copied but parseMessageIdText() does not read it.
  for (int i = 0; i < 8; ++i) text[i] = reinterpret_cast<const char*>(&value)[i];
  text[8] = '\0';
  return selectByText(text);
}

bool TControl::selectByText(const char* text) {
  std::uint32_t id = 0, subId = 0;
  parseMessageIdText(text, &id, &subId);
  return selectById(id, subId);
}

// Clears the old state, selects the message, then measures it, so that line widths and page ranges
// are ready before the first draw. The measuring runs whether or not the id was found.
bool TControl::selectById(std::uint32_t id, std::uint32_t subId) {
  reset();
  const bool found = setMessageCodeFromID(id, subId);
  if (mRenderer != nullptr) mRenderer->layoutById(id, subId);
  return found;
}

bool TControl::selectByCode(std::uint32_t code) {
  reset();
  // The upper half selects the resource and the lower half the entry: 0x00020005 means resource 2,
  // entry 5.
  const bool found = setMessageCode(code >> 16, code & 0xFFFF);
  if (mRenderer != nullptr) mRenderer->layoutByCode(code);
  return found;
}

bool TControl::selectByEntry(std::uint32_t resource, std::uint32_t entry) {
  reset();
  const bool found = setMessageCode(resource, entry);
  // Packs mGroup and mIndex, the control's own record of the selection, into the form
  // layoutByCode() splits again.
  if (mRenderer != nullptr) mRenderer->layoutByCode(std::uint32_t{mGroup} << 16 | mIndex);
  return found;
}

TReference* TControl::getReference() {
  mReference = Mgr::sInstance != nullptr ? Mgr::sInstance->getReference() : nullptr;
  return mReference;
}

QMessage::TResourceContainer* TControl::getResourceContainer() {
  mContainer = Mgr::sInstance != nullptr ? Mgr::sInstance->getResourceContainer() : nullptr;
  return mContainer;
}

TSequenceProcessor* TControl::createSequenceProcessor() {
  T2_ASSERT(kHeader, mReference != nullptr);
  // Without a reference no processor is made; that is why the methods here test both pointers
  // before use.
  if (mReference == nullptr) return nullptr;
  return new (4) TSequenceProcessor(mReference, this);
}

TRenderingProcessor* TControl::createRenderingProcessor() {
  T2_ASSERT(kHeader, mReference != nullptr);
  if (mReference == nullptr) return nullptr;
  return new (4) TRenderingProcessor(mReference);
}

bool TControl::setPads(Controller* pad1, Controller* pad2) {
  if (mSequenceProcessor == nullptr) return false;
  mSequenceProcessor->setPads(pad1, pad2);
  return true;
}

void TControl::setFont(QUTFont* font) {
  T2_ASSERT(kFile, mRenderer != nullptr);
  if (mRenderer != nullptr) mRenderer->mFont = font;
}

void TControl::setRubyFont(QUTFont* font) {
  if (mRenderer == nullptr) return;
  // Null means the manager's ruby font, not no ruby font.
  if (font == nullptr && Mgr::sInstance != nullptr) font = Mgr::sInstance->getRubyFont();
  mRenderer->mRubyFont = font;
}

void TControl::setTextOrigin(int x, int y) { setRendererOrigin(mRenderer, x, y); }

}  // namespace T2QME
