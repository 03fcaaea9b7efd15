// The game's movie object: the movie table, its work heap, the load step on
// the disc thread, start, drawing with captions and the end.
#include "Game/VMFPlayer.h"

#include <cstdint>

#include "Caption/captionMgr.h"
#include "Quarto/QKernel/QKRDvdFile.h"
#include "Quarto/QKernel/QKRSolidHeap.h"
#include "TSM/CreaturePrm.h"
#include "TSM/SoundScene.h"
#include "TSSystem/SysIF.h"
#include "qstl/fatal.h"
#include "sysCommonU/Stream.h"
#include "sysVTU/CommonSaveData.h"
#include "sysVTU/Delegate.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"
#include "sysVTU/VMFPlayer.h"
#include "vesper/vi/vi.h"

namespace Game {

namespace {
constexpr const char* kFile = "src\\sysVTU\\tufflet2VMFPlayer";
}

// load takes an index into this table and hands the same index to selectMovieAudio, so the order
// of the rows matters. A null second path means a movie without captions.
const VMFPlayer::Movie VMFPlayer::kMovies[kMovieCount] = {
    {"/vmf/opening1.vmf", "/vmf/opening1.ini"},
    {"/vmf/opening2.vmf", "/vmf/opening2.ini"},
    {"/vmf/ending1.vmf", "/vmf/ending1.ini"},
    {"/vmf/ending2.vmf", nullptr},
    {"/vmf/staffroll.vmf", nullptr},
    {"/vmf/play1.vmf", nullptr},
    {"/vmf/play2.vmf", nullptr},
    {"/vmf/play3.vmf", nullptr},
    {"/vmf/play4.vmf", nullptr},
    {"/vmf/play5.vmf", nullptr},
    {"/vmf/play6.vmf", nullptr},
    {"/vmf/crime.vmf", "/vmf/crime.ini"},
};

VMFPlayer::VMFPlayer() : CNode("VMFPlayer") {
  mCaptions = new Caption::Mgr();
  if (mCaptions != nullptr) add(mCaptions);
  // The delegate wraps loadResource so that the disc thread can call it on this object.
  mDelegate = new Delegate<VMFPlayer>(this, &VMFPlayer::loadResource);
}

VMFPlayer::~VMFPlayer() {
  VMFPlayerStop();
  VMFPlayerShutdown();
}

// Must run once before load, since loadResource gives up without a heap. A null parent means the
// current heap, which is current again on return.
void VMFPlayer::createHeap(QKRHeap* parent) {
  T2_ASSERT(kFile, mHeap == nullptr);
  QKRHeap* const previous = QKRHeap::getCurrentHeap();
  QKRHeap::makeCurrent(parent != nullptr ? parent : previous);
  mHeap = QKRSolidHeap::create(kHeapSize, QKRHeap::getCurrentHeap(), false);
  T2_ASSERT(kFile, mHeap != nullptr);
  QKRHeap::makeCurrent(previous);
}

// Starts the load and returns at once. The paths and the state are set before the request goes
// out, because loadResource reads the paths on the disc thread.
void VMFPlayer::load(int index) {
  if (index < 0 || index >= kMovieCount) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  mMoviePath = kMovies[index].movie;
  mCaptionPath = kMovies[index].captions;
  mState = kLoading;
  if (VMFPlayerInit() == 0) Sys::panic(kFile, __LINE__, "VMFPlayerInit failure.");
  sys->runOnDvdThread(&mRequest, mDelegate);
  TSM::CreaturePrm::selectMovieAudio(index);
}

// Runs on the disc thread. The player is stopped and the captions are reset before freeAll,
// because the last movie's work area and caption file lie on that heap.
void VMFPlayer::loadResource() {
  T2_ASSERT(kFile, mHeap != nullptr);
  if (mHeap == nullptr) return;
  VMFPlayerStop();
  if (mCaptions != nullptr) mCaptions->reset();
  mHeap->freeAll();
  // From here each way out must call endChangeCurrentHeap, as the failed open below does.
  sys->startChangeCurrentHeap(mHeap);
  if (mCaptionPath != nullptr && mCaptionPath[0] != '\0') {
    std::uint32_t size = 0;
    void* file = QKRDvdRipper::loadToMainRam(mCaptionPath, nullptr, 1, 0, mHeap, 1, 0, nullptr, &size);
    if (file == nullptr) {
      // A missing caption file doesn't end the load; the movie is still opened below.
      Sys::panic(kFile, __LINE__, "fail to open the caption file\n[%s]\n", mCaptionPath);
    } else if (mCaptions != nullptr) {
      // Bounded by the file: a caption file is read like any disc file.
      RamStream stream(file, static_cast<int>(size));
      stream.setTextMode();
      mCaptions->read(stream);
    }
  }
  if (mMoviePath != nullptr) {
    if (VMFPlayerOpen(mMoviePath, 0) == 0) {
      Sys::panic(kFile, __LINE__, "Fail to open the vmf file\n[%s]\n", mMoviePath);
      sys->endChangeCurrentHeap();
      return;
    }
    VMFPlayerGetVideoInfo(&mVideo);
    VMFPlayerGetAudioInfo(&mAudio);
    // The size is asked for once the file is open, and the work area comes from mHeap, so the next
    // load's freeAll takes it back.
    void* work = QKRHeap::alloc(VMFPlayerGetWorkSize(), 32, nullptr);
    if (work == nullptr) OSPanic(kFile, __LINE__, "Can't allocate the memory");
    VMFPlayerSetWorkArea(work);
    const CommonSaveData* save = sys->getCommonSaveData();
    // Track 1 needs both a second audio track and sound mode 2. With two tracks and mode 2 it is
    // 1; with a single track, or no save data, it is 0.
    const std::uint32_t track = mAudio.trackCount >= 2 && save != nullptr && save->mSoundMode == 2 ? 1 : 0;
    if (VMFPlayerPrepare(0, 0, track) == 0) Sys::panic(kFile, __LINE__, "Fail to prepare\n");
  }
  sys->endChangeCurrentHeap();
}

// An idle player has no request outstanding and counts as finished.
bool VMFPlayer::isLoadFinished() { return mState == kIdle || sys->isDvdRequestDone(&mRequest); }

bool VMFPlayer::pause() {
  if (mState != kLoaded) return false;
  VMFPlayerPause();
  return true;
}

bool VMFPlayer::start() {
  // Comes before the state test, so the jingle stops even when the start is refused.
  TSM::stopGlobalJingle(30);
  if (mState != kLoaded) return false;
  VMFPlayerPlay();
  const TSSystem::SysIF* sound = TSSystem::SysIF::sInstance;
  const float music = sound != nullptr ? sound->getBgmVolume() : 1.0f;
  // Scales the music volume to 0..127 and drops the fraction: 0.5 gives 63.5 and so 63. Values
  // above 127 are cut off below.
  const auto volume = static_cast<std::int32_t>(music * 127.0f);
  VMFPlayerSetVolume(static_cast<float>(volume < 127 ? volume : 127), 0);
  return true;
}

bool VMFPlayer::isFinished() { return VMFPlayerGetState() == kVMFPlayed; }

int VMFPlayer::stopAndRelease() {
  VMFPlayerStop();
  const int closed = VMFPlayerClose();
  VMFPlayerShutdown();
  return closed;
}

// Moves kLoading on to kLoaded, which start and pause need, so it has to be called while a movie
// loads. Captions follow mFrame, the frame number from the last draw.
void VMFPlayer::update() {
  switch (mState) {
    case kIdle:
      return;
    case kLoading:
      if (isLoadFinished()) mState = kLoaded;
      return;
    case kLoaded:
      if (mCaptions != nullptr) mCaptions->update(mFrame);
      return;
    default:
      Sys::panic(kFile, __LINE__, "Unknown State : %d \n", mState);
      return;
  }
}

void VMFPlayer::draw(Graphics& graphics) {
  const vesper::vi::VideoMode* mode = System::getRenderModeObj();
  // Centres the picture. The casts to signed come before the subtraction so that a video wider
  // than the screen gives a negative offset: 640 and 608 give 16, 640 and 704 give -32.
  const auto x = (static_cast<std::int32_t>(mode->fb_width) - static_cast<std::int32_t>(mVideo.width)) / 2;
  const auto y = (static_cast<std::int32_t>(mode->efb_height) - static_cast<std::int32_t>(mVideo.height)) / 2;
  drawAt(graphics, x, y, mVideo.width, mVideo.height);
}

// x and y are passed on unchanged, so the picture grows from that corner and isn't centred again.
void VMFPlayer::drawScaled(Graphics& graphics, std::int32_t x, std::int32_t y, float scale) {
  drawAt(graphics, x, y, static_cast<std::uint32_t>(static_cast<float>(mVideo.width) * scale),
         static_cast<std::uint32_t>(static_cast<float>(mVideo.height) * scale));
}

void VMFPlayer::drawAt(Graphics& graphics, std::int32_t x, std::int32_t y, std::uint32_t width,
                       std::uint32_t height) {
  if (!isLoadFinished()) return;
  graphics.setOrtho2D();
  // The frame is drawn first and its number kept for the captions, then shown frames are released,
  // and the captions go on top.
  mFrame = VMFPlayerDrawFrame(System::getRenderModeObj(), x, y, width, height);
  VMFPlayerReleaseShownFrames();
  if (mCaptions != nullptr) mCaptions->draw(graphics);
}

}  // namespace Game
