// The cut-scene sound control: the music by name, the game scene's music
// and ambience around the cut scene, the listener's cameras.
#include "TSM/Demo.h"

#include <cstring>

#include "Quarto/QAI/QAIBasic.h"
#include "Quarto/QAI/QAISeControl.h"
#include "Quarto/QAI/QAISound.h"
#include "Quarto/QAI/QAISoundInfo.h"
#include "Quarto/QStudio/QStudioSoundAdaptor.h"
#include "TSM/Directors.h"
#include "TSM/ObjCalc.h"
#include "TSM/SceneMgr.h"
#include "TSM/SoundScene.h"
#include "TSSystem/EnvSe.h"
#include "TSSystem/SceneMgr.h"
#include "TSSystem/Seq.h"
#include "TSSystem/SysIF.h"
#include "TSSystem/TSCommon.h"

namespace TSM {

namespace {

// Runs the sound of one cut scene from start to end. The name picks a stream, a start sound and an
// end callback; start then hangs a demo scene under the current game scene, and onDemoStart pauses
// or stops the game's music and ambience. onDemoEnd undoes this and gives the cameras back. The
// player's calls init, start, setSuspendCount, fadeOut and end drive these steps through mState,
// while mStarted and mEnded record whether a demo scene was set up and already finished.
constexpr const char* kFile = "src/TSM/TSMDemo";
constexpr std::uint8_t kNoWaveScene = 255;
// The pollution drones that keep sounding in a cave whose event counter
// has not started, and the two sources a day-end cut scene silences.
constexpr std::uint32_t kDrones[] = {12409, 12410};
constexpr std::uint32_t kDayEndSilenced[] = {16404, 16405};
constexpr std::uint32_t kMutedCategories[] = {5, 2};

// Pairs a cut-scene name with its stream; many names share one.
struct Named {
  const char* name;
  std::uint32_t stream;
};

// A null name matches nothing, so callers may pass an unset mName.
bool is(const char* a, const char* b) { return a != nullptr && std::strcmp(a, b) == 0; }

bool inList(const char* name, const char* const* names, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (is(name, names[i])) return true;
  }
  return false;
}

// Takes the count from the array type, so a list can grow without a number to update.
template <std::size_t N>
bool inList(const char* name, const char* const (&names)[N]) {
  return inList(name, names, N);
}

// The last step's table.
constexpr Named kTable[] = {
    {"g04_find_treasure", 0xC0011027},
    {"g2D_red_extract", 0xC0011027},
    {"g2E_black_extract", 0xC0011027},
    {"g37_get_tobin", 0xC0011027},
    {"s0C_cv_escape", 0xC0011028},
    {"g01_pick_me", 0xC0011029},
    {"g05_find_cave_f_01", 0xC0011029},
    {"g05_find_cave_f_02", 0xC0011029},
    {"g05_find_cave_f_03", 0xC0011029},
    {"g05_find_cave_f_04", 0xC0011029},
    {"g05_find_cave_l_01", 0xC0011029},
    {"g05_find_cave_l_02", 0xC0011029},
    {"g05_find_cave_l_03", 0xC0011029},
    {"g05_find_cave_t_01", 0xC0011029},
    {"g05_find_cave_t_02", 0xC0011029},
    {"g05_find_cave_t_03", 0xC0011029},
    {"g05_find_cave_y_01", 0xC0011029},
    {"g05_find_cave_y_02", 0xC0011029},
    {"g05_find_cave_y_03", 0xC0011029},
    {"g05_find_cave_y_04", 0xC0011029},
    {"g0A_cv_find_hole", 0xC0011029},
    {"g0B_cv_find_fountain", 0xC0011029},
    {"g19_find_rock", 0xC0011029},
    {"g38_find_whitepom", 0xC0011029},
    {"g39_find_blackpom", 0xC0011029},
    {"g18_find_gate", 0xC001102A},
    {"x12_drain_water", 0xC001102A},
    {"x13_exp_leafvodizo", 0xC001102A},
    {"g34_yellow_extract", 0xC001102B},
    {"x01_gamestart", 0xC001102C},
    {"x02_watch_red_tufflet", 0xC001102D},
    {"x06_join", 0xC001102E},
    {"x10_find_yellow_onyon", 0xC001102F},
    {"x11_find_blue_onyon", 0xC0011030},
    {"x16_hiba", 0xC0011031},
    {"g2B_white_poison", 0xC0011031},
    {"g36_find_tobin", 0xC0011031},
    {"x20_blackman", 0xC0011032},
    {"s13_tufflet_supply", 0xC0011033},
    {"g09_first_sunset", 0xC0011033},
    {"g16_100_tufflet", 0xC0011033},
    {"g16_95_tufflet", 0xC0011033},
    {"g2C_inout_red", 0xC0011033},
    {"x08_cv_suck_carcass", 0xC0011033},
    {"x09_exp_detector", 0xC0011033},
    {"x14_white_dig", 0xC0011033},
    {"g35_president_gamestart", 0xC0011033},
    {"x15_exp_x", 0xC0011033},
    {"x17_join_guide", 0xC0011033},
    {"x18_exp_pellet", 0xC0011033},
    {"x01_coursein_forest", 0xC0011034},
    {"x01_coursein_yakushima", 0xC0011034},
    {"x01_coursein_last", 0xC0011034},
    {"x05_tobinstart", 0xC0011035},
    {"s0B_cv_coursein", 0xC0011036},
    {"s0E_return_cave", 0xC0011037},
    {"e00_E3_cavestart", 0xC0011039},
    {"g07_cv_gamestart", 0xC001103A},
    {"g08_first_return", 0xC001103B},
    {"x03_find_red_onyon", 0xC001103C},
    {"g29_inout_white", 0xC0011048},
    {"g32_get_map", 0xC0011048},
    {"x04_exp_y", 0xC0011049},
    {"x07_first_recovery", 0xC0011049},
    {"g26_inout_black", 0xC001104A},
};

// "s16_find_item_00" to "s16_find_item_12".
bool isFindItem(const char* name) {
  static constexpr char kPrefix[] = "s16_find_item_";
  // sizeof counts the terminating zero, which is not part of the prefix.
  constexpr std::size_t n = sizeof(kPrefix) - 1;
  if (name == nullptr || std::strncmp(name, kPrefix, n) != 0) return false;
  const char* d = name + n;
  // Exactly two digits must follow. The tests stop at the first mismatch, so a shorter name is not
  // read past its end. "s16_find_item_07" passes, while "s16_find_item_7" does not.
  if (d[0] < '0' || d[0] > '9' || d[1] < '0' || d[1] > '9' || d[2] != '\0') return false;
  return (d[0] - '0') * 10 + (d[1] - '0') <= 12;
}

constexpr const char* kSuckEquipment[] = {"s17_suck_equipment", "s22_cv_suck_equipment"};
constexpr const char* kSuckTreasure[] = {"s10_suck_treasure", "s22_cv_suck_treasure"};
constexpr const char* kDayEnd[] = {"s01_dayend",  "s02_dayend_result", "s04_dayend_veskdown",
                                   "s05_tuffletzero", "s06_dayend_tuffletzero", "s09_holein",
                                   "s0C_cv_escape", "s12_cv_giveup",   "s21_dayend_takeoff"};
constexpr const char* kStartSe14340[] = {"s10_suck_treasure",   "s11_dope_first_b",    "s11_dope_first_r",
                                         "s11_dopebin_first_b", "s11_dopebin_first_r", "s17_suck_equipment",
                                         "s22_cv_suck_equipment", "s22_cv_suck_treasure", "x19_vs_bedama"};

// The sequence set-up record of cut-scene streams.
TSSystem::SeqInfo demoSeqInfo(const char* name) {
  // The braces zero the record, so the bytes not set below are 0.
  TSSystem::SeqInfo info{};
  info.raw[4] = 127;
  info.raw[5] = 3;
  const float one = 1.0f;
  // Copied bytewise because raw is addressed by byte offset; the float fills raw[8] to raw[11].
  std::memcpy(&info.raw[8], &one, sizeof(one));
  info.raw[12] = is(name, "s02_dayend_result") ? 45 : 60;
  return info;
}

void setCategoriesBlocked(bool blocked) {
  QAIBasic* system = QAIBasic::getCurrent();
  QAInter::SeControl* control = system != nullptr ? system->getSeControl() : nullptr;
  // Without a running sound system there is nothing to block, and the call has no effect.
  if (control == nullptr) return;
  for (std::uint32_t category : kMutedCategories) control->setBlocked(category, blocked);
}

void setListenerMode(std::int32_t mode) {
  if (ObjCalcBase::sInstance != nullptr) ObjCalcBase::sInstance->setMode(mode);
}

// The drones of a cave whose event counter has not started sound again.
void wakeDrones(Scene_Game* game, TSSystem::EnvSeList* env) {
  // Does nothing outside caves or once the event counter runs, so callers need not check.
  if (!game->isCaveScene() || game->isEventCounterRunning()) return;
  for (std::uint32_t id : kDrones) env->activateById(id, true);
}

// Whether the scene is still in the scene chain (a game scene deleted
// first took its demo scene with it).
bool inChain(const TSSystem::Scene* scene) {
  TSSystem::SceneMgr* scenes = TSSystem::SceneMgr::sInstance;
  if (scenes == nullptr) return false;
  // Compares addresses only and does not read through `scene`, so the question may be asked about
  // a scene that is already deleted.
  for (TSSystem::Scene* s = scenes->getGlobalScene(); s != nullptr; s = s->getChild()) {
    if (s == scene) return true;
  }
  return false;
}

}  // namespace

bool Demo::isKeyParam(const void* param) {
  // Small numbers are the day-end kinds, not strings.
  if (reinterpret_cast<std::uintptr_t>(param) <= 0xFFFF) return false;
  return std::strcmp(static_cast<const char*>(param), "key") == 0;
}

bool Demo::isDayEnd(const char* name) { return inList(name, kDayEnd); }

// Tries the rules in order and the first match wins, so a name that fits several gets the
// earliest. The scene matters only for "s09_holein", which has one stream for caves and one for
// elsewhere.
std::int64_t Demo::chooseStream(const DemoArg& arg, bool cave) {
  const char* name = arg.mName;
  if (name == nullptr) return kNoStream;
  // 1.
  if (is(name, "s02_dayend_result")) return 0xC0011012;
  // The caller supplies the stream for this one.
  if (is(name, "s01_dayend")) return arg.mStreamId;
  if (is(name, "s03_veskdown")) return 0xC0011005;
  if (is(name, "s05_tuffletzero")) return 0xC0011006;
  if (is(name, "s11_dope_first_b") || is(name, "s11_dope_first_r")) return 0xC0011001;
  if (is(name, "s11_dopebin_first_b") || is(name, "s11_dopebin_first_r")) return 0xC0011008;
  // 2.
  if (isKeyParam(arg.mParam)) {
    // With "key", both groups share one stream. Otherwise equipment plays the caller's stream and
    // treasure a fixed one: "s10_suck_treasure" gives 0xC0011007 with "key" and 0xC0011001
    // without.
    if (inList(name, kSuckEquipment) || inList(name, kSuckTreasure)) return 0xC0011007;
  } else {
    if (inList(name, kSuckEquipment)) return arg.mStreamId;
    if (inList(name, kSuckTreasure)) return 0xC0011001;
  }
  // 3.
  if (is(name, "s04_dayend_veskdown") || is(name, "s06_dayend_tuffletzero")) return 0xC001101D;
  if (is(name, "g1A_red_doping")) return 0xC0011009;
  if (is(name, "g1B_black_doping")) return 0xC0011047;
  if (is(name, "g02_boot_onyonR") || is(name, "g1E_boot_onyonY") || is(name, "g20_boot_onyonB")) return 0xC001100C;
  static constexpr const char* kMeet[] = {"g03_meet_redtufflet", "g1F_meet_yellowtufflet", "g21_meet_bluetufflet",
                                          "g24_meet_blacktufflet", "g27_meet_whitetufflet"};
  if (inList(name, kMeet)) return 0xC001100D;
  if (is(name, "g33_camera_demo")) return 0xC0011024;
  // 4.
  if (is(name, "s09_holein")) return cave ? 0xC0011046 : 0xC0011026;
  // 5.
  if (isFindItem(name)) return 0xC0011027;
  // The table comes last, so it serves names that no rule above has settled.
  for (const Named& n : kTable) {
    if (is(name, n.name)) return n.stream;
  }
  return kNoStream;
}

Demo::~Demo() {
  // A cut scene dropped before its end still gives the cameras back, because the demo scene's info
  // points to vectors inside this object.
  if (mStarted != 0 && !mEnded) restoreGameCameras();
  // Deleting the game scene may already have taken mScene along; the chain test prevents a second
  // deletion.
  if (mScene != nullptr && inChain(mScene)) TSSystem::SceneMgr::sInstance->deleteScene(mScene);
  mScene = nullptr;
  delete[] mName;
}

bool Demo::named(const char* name) const { return is(mName, name); }

// For steps that need a game scene: it asserts when there is none and still returns null, so
// callers test the result.
Scene_Game* Demo::gameScene() const {
  SceneBase* scene = hasCurrentSoundScene() ? getCurrentScene() : nullptr;
  TS_ASSERT(kFile, scene != nullptr && scene->isGameScene());
  return scene != nullptr && scene->isGameScene() ? static_cast<Scene_Game*>(scene) : nullptr;
}

TSSystem::SeqBase* Demo::newDemoSeq(const DemoArg& arg, std::uint8_t* waveScene) {
  *waveScene = kNoWaveScene;
  // Having no game scene is allowed here and counts as not being in a cave.
  Scene_Game* game = hasCurrentSoundScene() ? dynamic_cast<Scene_Game*>(getCurrentScene()) : nullptr;
  // The stream is kept wider than an id and is compared with kNoStream before it is narrowed for
  // StreamBgm.
  mStream = chooseStream(arg, game != nullptr && game->isCaveScene());
  TSSystem::SeqBase* music = nullptr;
  if (mStream != kNoStream) music = new TSSystem::StreamBgm(static_cast<std::uint32_t>(mStream), demoSeqInfo(arg.mName));
  const char* name = arg.mName;
  if (inList(name, kStartSe14340)) {
    // Zero keeps onDemoStart from starting the demo's own stream; the start sound plays in its
    // place.
    mRestartMainMusic = 0;
    mStartSe = 14340;
  }
  if (is(name, "g2F_appear_hole")) {
    mStartSe = 6172;
    mEndCallback = keyGetMusicCallback;
  }
  if (is(name, "g30_appear_fountain")) mEndCallback = keyGetMusicCallback;
  // For "x03_find_red_onyon" the stream is only delayed: onDemoCue starts it at cue 0.
  if (is(name, "x20_blackman") || is(name, "x03_find_red_onyon")) mRestartMainMusic = 0;
  if (is(name, "s01_dayend")) {
    // For the day end the parameter is a small number, not a string: 2 gives 2213, 1 gives 2212
    // and anything else 2211.
    const auto word = reinterpret_cast<std::uintptr_t>(arg.mParam);
    mStartSe = word == 2 ? 2213 : word == 1 ? 2212 : 2211;
  }
  if (is(name, "x20_blackman")) mStartSe = 22907;
  return music;
}

void Demo::setupDemoScene(const DemoArg& arg, Scene_Demo* scene) {
  if (is(arg.mName, "s21_dayend_takeoff")) scene->mUnattachedAllowed = 1;
}

void Demo::start(const Vec* const cameras[3], const DemoArg& arg) {
  auto* info = new TSGame::SceneInfo();
  info->setFlag(1, 2);
  // The info keeps the pointers, not the values, so the camera vectors must live as long as the
  // demo scene uses them.
  info->mPositions[0] = cameras[0];
  info->mSeconds[0] = cameras[1];
  // The third entry is passed on as rows of a matrix; start() without arguments gives null here.
  info->mMatrices[0] = reinterpret_cast<const float(*)[4]>(cameras[2]);
  info->mKind = 255;
  info->mListenerCount = 1;
  std::uint8_t waveScene = kNoWaveScene;
  const DemoArg copy = arg;
  TSSystem::SeqBase* music = newDemoSeq(copy, &waveScene);
  if (arg.mName != nullptr) {
    // The name is copied because onDemoStart, onDemoCue and onDemoEnd compare it later, when the
    // caller's string may be gone.
    const std::size_t n = std::strlen(arg.mName);
    mName = new char[n + 1];
    std::memcpy(mName, arg.mName, n + 1);
  }
  Scene_Game* game = gameScene();
  mScene = new Scene_Demo(waveScene, info);
  // The demo scene has to be in the chain before updateDeepest looks for the deepest scene, and
  // its music is appended before the load is waited for.
  if (game != nullptr) game->setChild(mScene);
  if (TSSystem::SceneMgr::sInstance != nullptr) TSSystem::SceneMgr::sInstance->updateDeepest();
  if (music != nullptr) mScene->appendSeq(music);
  setupDemoScene(copy, mScene);
  // From here on end and the destructor know there is something to undo.
  mStarted = 1;
  mScene->loadAndWait();
}

void Demo::onDemoStart() {
  Scene_Game* game = gameScene();
  if (mScene == nullptr || game == nullptr) return;
  mScene->setCameras();
  setListenerMode(ObjCalcBase::kCutScene);
  game->onDemoBegin();
  TSSystem::EnvSeList* env = game->getEnvSeList();
  // A resume still reserved by an earlier cut scene's end would otherwise lift the pause set
  // below.
  if (env != nullptr) env->cancelPauseOff();
  // An ordinary cut scene pauses the game's music, to be resumed at the end. A day end stops it
  // instead.
  if (!isDayEnd(mName)) {
    game->getSeqMgr().pauseOnAllSeq(1);
    if (env != nullptr) env->setAllMode(2);
  } else {
    game->getSeqMgr().stopAllSeq(15);
    if (env != nullptr) {
      env->deactivateAll();
      // The drones are woken after everything was switched off; in the other order they would be
      // silenced again.
      wakeDrones(game, env);
      for (std::uint32_t id : kDayEndSilenced) env->deactivateById(id, true);
    }
  }
  // This one stops the game's music too, although it is not in the day-end list.
  if (named("x19_vs_bedama")) game->getSeqMgr().stopAllSeq(15);
  if (named("x06_join")) {
    TSSystem::SeqBase* second = game->getSeqMgr().getSeq(1);
    TS_ASSERT(kFile, second != nullptr);
    if (second != nullptr) second->stopSeq(5);
  }
  // The block is lifted by the first cue or, failing that, by onDemoEnd.
  if (named("x01_gamestart")) setCategoriesBlocked(true);
  // -1 stands for no sound.
  if (mStartSe != -1) TSSystem::playSystemSe(static_cast<std::uint32_t>(mStartSe));
  // Needs both a sequence in the demo scene and a name that did not clear mRestartMainMusic.
  if (mScene->getSeqMgr().getFirstSeq() != nullptr && mRestartMainMusic != 0) mScene->startMainSeq();
}

void Demo::onDemoCue(std::uint32_t value) {
  if (mScene == nullptr) return;
  if (named("x01_gamestart")) {
    // Any cue value brings the categories back and fades the stream out; the red onyon's stream
    // starts at value 0 only.
    setCategoriesBlocked(false);
    mScene->stopMainSeq(5);
  } else if (named("x03_find_red_onyon") && value == 0) {
    mScene->startMainSeq();
  }
}

void Demo::stopDemoSeqs(std::uint32_t frames) {
  // The music ends two frames ahead of the picture's fade: 30 becomes 28. Values below 2 give 0,
  // since the unsigned subtraction would wrap.
  if (mScene != nullptr) mScene->getSeqMgr().stopAllSeq(frames >= 2 ? frames - 2 : 0);
}

void Demo::restoreGameCameras() {
  // Looks the scene up without gameScene's assertion, because the destructor may call this when no
  // game scene is current. The listener mode is reset in either case.
  Scene_Game* game = hasCurrentSoundScene() ? dynamic_cast<Scene_Game*>(getCurrentScene()) : nullptr;
  if (game != nullptr) game->setCameras();
  setListenerMode(ObjCalcBase::kNormal);
}

void Demo::onDemoEnd() {
  Scene_Game* game = gameScene();
  if (game == nullptr) return;
  // The cameras go back before the game scene is told of the end.
  restoreGameCameras();
  // Keeps a later end or the destructor from undoing the cut scene twice.
  mEnded = true;
  game->onDemoEnd();
  if (TSSystem::EnvSeList* env = game->getEnvSeList()) {
    if (!isDayEnd(mName)) {
      // Mirrors onDemoStart: paused ambience is reserved to resume, while a day end leaves it
      // switched off except for the drones.
      env->reservePauseOff();
    } else {
      env->deactivateAll();
      wakeDrones(game, env);
      env->setAllMode(0);
    }
  }
  if (named("x06_join")) game->startMainSeq();
  if (named("g03_meet_redtufflet") || named("x20_blackman")) {
    // These two scenes bring in the game's second sequence, started before the resume of all
    // sequences is reserved.
    TSSystem::SeqBase* second = game->getSeqMgr().getSeq(1);
    TS_ASSERT(kFile, second != nullptr);
    if (second != nullptr) second->startSeq();
  }
  game->getSeqMgr().reservePauseOffAll();
  // The game start's muted sounds come back with its end at the latest
  // (its cue brings them back earlier when the player raises one).
  if (named("x01_gamestart")) setCategoriesBlocked(false);
  // The callback runs before the end sound, once the game's sound has been handed back.
  if (mEndCallback != nullptr) mEndCallback();
  if (mEndSe != -1) TSSystem::playSystemSe(static_cast<std::uint32_t>(mEndSe));
}

// --- the player's older names ---

void Demo::init(const Vector3f* position, const Vector3f* target, const DemoSoundInfo& info) {
  // A missing vector is taken as the origin.
  mCameraVectors[0] = position != nullptr ? *position : Vector3f{0, 0, 0};
  mCameraVectors[1] = target != nullptr ? *target : Vector3f{0, 0, 0};
  mInfo = info;
  mState = kInitialised;
}

void Demo::start() {
  // Only a fresh init allows a start, so calling it twice plays the cut scene once.
  if (mState != kInitialised) return;
  // Set before the scene test: a silent cut scene still passes through its states, but mStarted
  // stays as it was, so end has nothing to undo.
  mState = kStarted;
  // Without a game scene (sections without play music) the cut scene is
  // silent.
  if (!hasCurrentSoundScene() || !getCurrentScene()->isGameScene()) return;
  // Copied into members because start stores their addresses in the scene info; locals would be
  // gone after this call.
  mListener[0] = Vec{mCameraVectors[0].x, mCameraVectors[0].y, mCameraVectors[0].z};
  mListener[1] = Vec{mCameraVectors[1].x, mCameraVectors[1].y, mCameraVectors[1].z};
  const Vec* cameras[3] = {&mListener[0], &mListener[1], nullptr};
  DemoArg arg;
  arg.mParam = mInfo.mSound;
  arg.mName = mInfo.mName;
  arg.mStreamId = mInfo.mSoundNumber;
  start(cameras, arg);
  // Must follow start, which creates the scene and chooses the start sound used here.
  onDemoStart();
}

void Demo::fadeOut(std::uint32_t frames) {
  mFadeFrames = frames;
  // Only a started cut scene changes state, but the frames are noted and the sequences stopped in
  // any state.
  if (mState == kStarted) mState = kFading;
  stopDemoSeqs(frames);
}

// The player tells the count each time a message of the cut scene lets it
// go on: the count is the cut scene's sound cue (0 for the first message).
void Demo::setSuspendCount(std::uint32_t count) {
  mSuspendCount = count;
  onDemoCue(count);
}

void Demo::end() {
  // Read before onDemoEnd sets mEnded. A cut scene that never got a demo scene, or has already
  // ended, only changes its state.
  const bool played = mStarted != 0 && !mEnded;
  mState = kEnded;
  if (played) onDemoEnd();
}

// ---- studio sounds ----

void startSoundAt(QAIBasic* system, std::uint32_t id, QAISound** handleSlot, const float* position,
                  std::uint32_t fadeFrames, std::uint32_t info, std::uint8_t listener) {
  if (!QAIBasic::isAudioEnabled()) {
    // With audio off the caller's handle is cleared, so it does not keep pointing to an earlier
    // sound.
    if (handleSlot != nullptr) *handleSlot = nullptr;
    return;
  }
  // An id missing from the sound table starts nothing.
  if (system == nullptr || QAInter::soundInfoTable().find(id) == nullptr) return;
  QAISoundActor actor;
  actor.position = position;
  actor.actorInfo = info;
  system->startSoundById(id, handleSlot, &actor, fadeFrames, listener);
}

namespace {

class StudioSoundStarter : public QStudio_QAudio::TSoundStarter {
 public:
  void startSoundAt(QAIBasic* system, std::uint32_t id, QAISound** handleSlot, const float* position,
                    std::uint32_t fadeFrames) override {
    // The qualifier is needed: inside the class the plain name finds the member, which takes fewer
    // arguments. Studio sounds carry no actor info and go to all listeners.
    TSM::startSoundAt(system, id, handleSlot, position, fadeFrames, 0, QAISound::kAllListeners);
  }
};

}  // namespace

QStudio_QAudio::TSoundStarter* studioSoundStarter() {
  // One shared starter, created on the first call; callers get a pointer to it and must not delete
  // it.
  static StudioSoundStarter starter;
  return &starter;
}

}  // namespace TSM
