// File: Quarto/QAI/QAISeqControl.h
//
// The sequence control: a fixed number of players, each playing one music
// sequence on its own root track. It starts sequences by id (replacing or
// refusing what a player holds by priority), gets their data through the
// game's data callback or its own data cache, starts the root track with an optional fade-in,
// merges each sequence's moves once per game frame into a parameter slot
// that the audio thread applies to the root track, fades sequences out on
// request and releases them when they end. Game thread only, except the
// slot's apply step (audio thread).
#pragma once

#include <atomic>
#include <cstdint>

#include "Quarto/QAI/QAISeControl.h"
#include "Quarto/QAI/QAISeqDataCache.h"
#include "Quarto/QAI/QAISequence.h"
#include "Quarto/QAS/QASDriver.h"

class QAIBasic;
class QKRArchive;

namespace QAInter {

// The values one track of a sequence is to take, handed to the audio
// thread as a one-shot command.
struct TrackParamSlot {
  enum : std::uint32_t {
    kVolumeBit = 1u << 0,
    kPitchBit = 1u << 1,
    kPanBit = 1u << 2,
    kFxBit = 1u << 3,
    kDolbyBit = 1u << 4,
    kInterruptBit = 1u << 6,
    kTempoBit = 1u << 7,
  };
  // Or-ed into `index` for a track two levels below the root.
  static constexpr std::uint32_t kTwoLevel = 0x800;
  static constexpr std::uint32_t kRootIndex = 0xFFFF;

  QASTrack* track = nullptr;
  QASTrack* owner = nullptr;  // the root track
  std::uint32_t index = kRootIndex;
  std::uint32_t pending = 0;
  float volume = 1.0f, pitch = 1.0f, pan = 0.5f, fx = 0.0f, dolby = 0.0f;
  std::int32_t interrupt = 0;
  float tempo = 1.0f;
  QASCommand node;

  // The track the slot drives now, looked up from the root (null when it
  // is not open).
  QASTrack* findTrack() const;
  // Sends the pending values to the track's parameter block, and a
  // pending interrupt request as interrupt 5 (audio thread).
  static void apply(void* slot);
};

class SeqControl;

// The effect sequence as the effect control drives it: the tracks of the
// sequence in the control's effect-sequence slot are the effect voices.
// Every call does nothing (reads give 0) while no effect sequence runs.
// Game thread only.
class SeqEffectTracks final : public EffectTracks {
 public:
  explicit SeqEffectTracks(SeqControl& control) : mControl(control) {}
  ~SeqEffectTracks() override;
  std::uint16_t readPort(std::uint8_t track, std::uint8_t port) override;
  void writePort(std::uint8_t track, std::uint8_t port, std::uint16_t value) override;
  void requestInterrupt(std::uint8_t track) override;
  std::uint8_t pauseMode() override;
  void setParam(std::uint8_t track, Param param, float value) override;
  void queue(std::uint8_t track) override;
  void duckOthers(float value, std::uint32_t frames) override;

 private:
  SeqControl& mControl;
};

class SeqControl {
 public:
  static constexpr std::uint32_t kPlayers = 8;
  // Room for twice the players; the sequence handle setting says how
  // many of them are handed out.
  static constexpr std::uint32_t kHandles = 2 * kPlayers;

  enum State : std::uint8_t {
    kFree = 0, kLoading = 1, kReady = 2, kRootStarted = 3, kPlaying = 4, kFadingOut = 5
  };
  enum Flag : std::uint32_t {
    kLoadPending = 1u << 0,
    kStopRequested = 1u << 1,
    kTempoMoving = 1u << 2,
    kPortMoves = 1u << 4,
    kMuteChanges = 1u << 5,
    kTrackVolume = 1u << 6,
    kTrackPan = 1u << 7,
    kTrackDolby = 1u << 8,
    kTrackPitch = 1u << 9,
    kTrackFx = 1u << 11,
    kStagedPorts = 1u << 12,
    kVolumeChanged = 1u << 18,
    kPanChanged = 1u << 19,
    kPitchChanged = 1u << 20,
    kFxChanged = 1u << 21,
    kDolbyChanged = 1u << 22,
    kTrackInterrupts = 1u << 23,
  };
  static constexpr std::uint32_t kTracks = QAISequence::kTracks;

  // What the game's data callback gives in phase 0: where the sequence's
  // data is and how long it is; `mustLoad` asks the kit to read it there
  // (then a non-zero `size` is the room the buffer has: a larger entry is
  // refused).
  struct DataResult {
    const void* data = nullptr;
    std::uint32_t size = 0;
    std::uint8_t mustLoad = 0;
  };
  // Phase 0 asks for the data (with `mustLoad` the kit reads the sequence
  // archive's entry into `data`), 1 reports that a read the kit started
  // has finished, 2 says the data is no longer needed.
  using DataCallback = void (*)(DataResult* result, std::uint32_t phase,
                                std::uint16_t dataNumber, QAISequence* handle);

  struct Player {
    std::uint8_t pauseCommand = 0;
    std::uint8_t pauseValue = 0;
    std::uint8_t hold = 0;
    std::uint32_t flags = 0;
    // Bit i: track slot i is set up (also set from the audio thread when
    // the data opens a track).
    std::atomic<std::uint32_t> initialisedTracks{0};
    // The merged values last sent to the root.
    float volume = 1.0f, pitch = 1.0f, fx = 0.0f, pan = 0.5f, dolby = 0.0f, tempo = 1.0f;
    // Per track, the values last sent (volume, pan, pitch, fx, dolby, in
    // the order of the move groups).
    float lastTrack[kTracks][QAISequence::kGroups] = {};
    // This frame's pending bits per track slot, the root's last.
    std::uint32_t pending[kTracks + 1] = {};
    const void* data = nullptr;
    std::uint32_t size = 0;
    std::uint8_t loading = 0;
    // The cache slot being read into (SeqDataCache index as in
    // QAISequence::mCacheSlot, 255 none) and the number read.
    std::uint8_t loadSlot = 255;
    std::int32_t loadNumber = -1;
    QAISequence* readHandle = nullptr;
    // The game's buffer of a sequence stopped while the kit reads into
    // it is given up once the read is done.
    std::uint8_t giveUpAfterRead = 0;
    // Set by the task thread when a read without waiting is done, with
    // the bytes it read.
    std::atomic<bool> readDone{false};
    std::atomic<std::uint32_t> readBytes{0};
    QAISequence* handle = nullptr;
    QASTrack root;
    QASTrackParamBlock block{};
    TrackParamSlot rootSlot;
    TrackParamSlot trackSlots[kTracks];
  };

  SeqControl();
  ~SeqControl();
  SeqControl(const SeqControl&) = delete;
  SeqControl& operator=(const SeqControl&) = delete;

  static SeqControl* getCurrent() { return sCurrent; }

  using Factory = QAISequence* (*)();
  using Destroyer = void (*)(QAISequence* handle);
  // Where the handles come from and go back to (either null: plain
  // sequence handles on the audio heap).
  static void setFactory(Factory factory, Destroyer destroyer);

  // Stops whatever plays, makes the handles anew (as many as the sequence
  // handle setting, at least one, at most kHandles) and registers the
  // sequence start with the audio system. False when no handle could be
  // made (every start then fails).
  bool init();
  std::uint32_t getHandleCount() const { return mHandleCount; }
  void setDataCallback(DataCallback callback) { mDataCallback = callback; }
  // The sequence archive, whose entries are the data numbers.
  void setArchiveCache(QKRArchive* archive) { mArchive = archive; }
  QKRArchive* getArchiveCache() const { return mArchive; }
  // The cache used while no data callback is installed. False when the
  // audio heap cannot hold it (sequences then find no data).
  bool initDataCache(std::uint32_t autoSlots, std::uint32_t autoSlotSize,
                     std::uint32_t staySlots, std::uint32_t stayDataSize);
  SeqDataCache& getDataCache() { return mCache; }
  // The sequence archive's path: the audio resource folder (when set),
  // the sequence folder and the archive name. False (buffer holding as
  // much as fits) when it does not fit in `size` bytes.
  static bool buildArchivePath(char* buffer, std::uint32_t size);

  // False when nothing was started (the handle slot, if given, then holds
  // null unless the start was dropped in favour of a running sequence).
  // Without a handle slot the player's default slot is used.
  bool startSequence(QAISound** handleSlot, const QAISoundActor* actor, std::uint32_t soundId,
                     std::uint32_t fadeFrames, std::uint8_t listener, const SoundInfo* info);
  void stopSequence(QAISequence* handle, std::uint32_t fadeFrames);
  void processFrame();

  void setHold(QAISequence* handle, std::uint8_t flag);
  void setPauseMode(QAISequence* handle, std::uint8_t mode, std::uint8_t value);
  void markMoving(QAISequence* handle, QAISequence::Group group);
  void markTempoMoving(QAISequence* handle);
  void markPortsMoving(QAISequence* handle);
  bool isStopPending(const QAISequence* handle) const;
  // The per-track helpers of a sequence handle.
  void setTrackMove(QAISequence* handle, QAISequence::Group group, std::uint8_t track,
                    float value, std::uint32_t frames);
  void setTrackMute(QAISequence* handle, std::uint8_t track, bool muted);
  void setTrackPort(QAISequence* handle, std::uint8_t track, std::uint8_t port,
                    std::uint16_t value);
  void requestTrackInterrupt(QAISequence* handle, std::uint8_t track, std::uint8_t value);

  // Called when sequence data opens a child track (the audio system's
  // track callback, audio thread): the player whose root the track hangs
  // from (with the sequence's info flag 8: whose root's child it hangs
  // from) sets up the track's parameter slot with the channels the
  // sequence's info flags give it. False when no playing sequence owns it.
  bool registerTrack(QASTrack* track);
  // The same for the sound of player `player` with the channels a caller
  // gives (bits 0-4 count): the sound layer's sequences carry their own
  // info records. False when the player's sound does not play the track.
  bool setupPlayerTrack(std::uint32_t player, QASTrack* track, std::uint32_t channels);

  // The handle slot of the effect sequence, whose tracks play the effects,
  // and the effect control's view of it. The sequence control hands that
  // view to the effect control while the effect sequence runs.
  QAISound** getEffectSequenceSlot() { return &mEffectSequence; }
  QAISequence* getEffectSequence() const;
  EffectTracks* getEffectTracks() { return &mEffectTracks; }
  // The audio system's default start-up hook: the effect sequence (id
  // 0x80000800: number 0, two-level tracks) into the effect-sequence slot
  // with a fade of 1 frame, for all listeners.
  static void startEffectSequence(QAIBasic* system);
  // Volume move 9 of every other sequence that does not duck itself
  // (info flag 8) to `value` over `frames` (the music under effects).
  void duckForEffects(float value, std::uint32_t frames);

  // The event that releases sequences waiting for it (wait id equal, or
  // one of the wildcards 0xFF00FF00 any event, 0xFFFF any event below
  // 0x10000, 0xFFFF0000 any event whose low 16 bits are 0); -1 none.
  void setEventId(std::int32_t id) { mEventId = id; }
  std::int32_t getEventId() const { return mEventId; }

  Player& getPlayer(std::uint32_t i) { return mPlayers[i]; }
  QAISound** getDefaultSlot(std::uint32_t player) { return &mDefaultSlots[player]; }
  std::uint32_t getFreeHandles() const;

 private:
  QAISequence* acquire();
  void release(QAISequence& s);
  void releaseData(QAISequence& s);
  void stopNow(QAISequence& s);
  void duckOthers(const QAISequence& s, float value);
  void applyPause(Player& p, QAISequence& s, std::uint8_t mode, std::uint8_t value);
  void load(Player& p);
  void loadFromCache(Player& p);
  SeqDataCache::Slot* cacheSlot(std::uint8_t index);
  static bool isPlayingNumber(std::int32_t number, void* control);
  void finishRead(Player& p);
  void startRoot(Player& p);
  void merge(Player& p);
  void sendPending(Player& p);
  // The effect control gets the effect sequence's tracks while it plays.
  void handEffectTracks();
  // A sequence with an actor: its positions refreshed, then distance
  // volume, pan and doppler pitch into move 4.
  void place(QAISequence& s);
  void releaseWaits();
  Player* playerOf(const QAISequence* handle);
  // Sets up slot i (kTracks: the root) with the channel mask `channels`.
  void initSlot(Player& p, std::uint32_t i, std::uint32_t channels);
  void initMissingSlots(Player& p);
  void resetLastValues(Player& p);
  void mergePorts(Player& p, QAISequence& s);
  void mergeMutes(Player& p, QAISequence& s);
  void mergeTracks(Player& p, QAISequence& s);
  void mergeInterrupts(Player& p, QAISequence& s);
  void mergeStagedPorts(Player& p, QAISequence& s);

  friend class SeqEffectTracks;
  static SeqControl* sCurrent;

  void destroyHandles();

  QAISequence* mHandles[kHandles] = {};
  bool mUsed[kHandles] = {};
  std::uint32_t mHandleCount = 0;
  Destroyer mDestroyer = nullptr;  // of the factory that made the handles
  QAISound* mDefaultSlots[kPlayers] = {};
  Player mPlayers[kPlayers];
  DataCallback mDataCallback = nullptr;
  QKRArchive* mArchive = nullptr;
  SeqDataCache mCache;
  QAISound* mEffectSequence = nullptr;
  std::int32_t mEventId = -1;
  SeqEffectTracks mEffectTracks{*this};
};

}  // namespace QAInter
