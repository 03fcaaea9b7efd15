// Sequences as the scenes drive them: delayed starts and resumes, pauses
// and ducks on the sound's volume channel 11, the option volumes on
// channel 8 (the one stream that ignores them), the two volume lists and
// their bounded scans.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "plugProjectFaldrinU/SoundFixture.h"
#include "sysCommonU/Stream.h"

namespace {

using TSSystem::SeqBase;

class SoundSequence : public sound_test::SoundTest {};

// A music sequence whose starts are counted: what the scene's frame and the
// resume ask of it.
class CountedBgm : public TSSystem::BgmSeq {
 public:
  CountedBgm() : BgmSeq(nullptr, TSSystem::mainSeqInfo()) {}
  void startSeq() override { ++starts; }
  int starts = 0;
};

float target(QAISequence& sound, int channel) { return sound.volumeMove(channel).target; }

TEST_F(SoundSequence, APlayReservationStartsOnItsFrameAndAResumeOnItsOwn) {
  struct Case {
    std::uint16_t count;
    int startFrame;  // 0: never
  };
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{3, 3}}) {
    SCOPED_TRACE(c.count);
    CountedBgm seq;
    seq.mPlayReservation = c.count;
    int started = 0;
    for (int frame = 1; frame <= 5; ++frame) {
      seq.exec();
      if (seq.starts == 1 && started == 0) started = frame;
    }
    EXPECT_EQ(started, c.startFrame);
    EXPECT_EQ(seq.starts, c.count == 0 ? 0 : 1);
  }
  // A resume reserved for 2 frames undoes a stop-pause by a new start.
  CountedBgm seq;
  TSSystem::SeqSound sound;
  seq.mSound = &sound;
  seq.pauseOn(SeqBase::kStopped);
  seq.mSound = nullptr;  // the kit ended it
  seq.mResumeReservation = 2;
  seq.exec();
  EXPECT_EQ(seq.starts, 0);
  seq.exec();
  EXPECT_EQ(seq.starts, 1) << "pauseOff after a stop restarts from the beginning";
  EXPECT_EQ(seq.mPauseState, SeqBase::kNotPaused);
}

TEST_F(SoundSequence, PausesDuckOrSilenceChannelElevenAndASecondPauseIsIgnored) {
  struct Case {
    std::int32_t type;
    float channel11;
  };
  for (const Case c : {Case{SeqBase::kSilenced, 0.0f}, Case{SeqBase::kDucked, 38.0f / 127.0f}}) {
    SCOPED_TRACE(c.type);
    CountedBgm seq;
    TSSystem::SeqSound sound;
    seq.mSound = &sound;
    seq.pauseOn(c.type);
    EXPECT_EQ(seq.mPauseState, c.type);
    EXPECT_NEAR(target(sound, 11), c.channel11, 1e-6f);
    EXPECT_GT(sound.volumeMove(11).stepsLeft, 1) << "a fade, not at once";
    seq.pauseOn(SeqBase::kSilenced);
    EXPECT_EQ(seq.mPauseState, c.type) << "a second pause before the resume is ignored";
    EXPECT_NEAR(target(sound, 11), c.channel11, 1e-6f);
    seq.pauseOff();
    EXPECT_EQ(seq.mPauseState, SeqBase::kNotPaused);
    EXPECT_FLOAT_EQ(target(sound, 11), 1.0f);
    seq.mSound = nullptr;
  }
  CountedBgm silent;
  silent.pauseOn(SeqBase::kDucked);
  EXPECT_EQ(silent.mPauseState, SeqBase::kNotPaused) << "nothing plays: not paused";
  panics_.messages().clear();
  silent.pauseOn(4);
  EXPECT_EQ(panics_.only(), "T2Assert") << "a pause type above 3";
  EXPECT_EQ(silent.mPauseState, SeqBase::kNotPaused);
}

TEST_F(SoundSequence, TheMusicVolumeIsStoredBeforeAnySceneAndTakenAtTheNextStart) {
  ASSERT_EQ(scenes()->getCurrentScene(), nullptr);
  sound()->setBgmVolume(0.0f);
  EXPECT_FLOAT_EQ(sound()->getBgmVolume(), 0.0f);
  struct Case {
    std::uint32_t streamId;  // 0: a music sequence
    float channel8;
    float channel3;
  };
  for (const Case c : {Case{0, 0.0f, 0.8f}, Case{0xC0011000u, 0.0f, 0.5f}, Case{0xC001101Fu, 1.0f, 0.8f}}) {
    SCOPED_TRACE(c.streamId);
    TSSystem::SeqSound sound;
    if (c.streamId == 0) {
      TSSystem::BgmSeq seq("forest.bms", TSSystem::mainSeqInfo());
      seq.mSound = &sound;
      seq.applyVolumes();
      seq.mSound = nullptr;
    } else {
      TSSystem::StreamBgm seq(c.streamId, TSSystem::otherSeqInfo());
      seq.mStream = &sound;
      seq.applyVolumes();
      seq.mStream = nullptr;
    }
    EXPECT_FLOAT_EQ(target(sound, 8), c.channel8);
    EXPECT_FLOAT_EQ(target(sound, 3), c.channel3);
  }
  sound()->setSeVolume(0.25f);
  EXPECT_FLOAT_EQ(sound()->getSeVolume(), 0.25f);
}

TEST_F(SoundSequence, TheListsGiveStartVolumesAndAMissingEntryStops) {
  TSSystem::SeqDataList* seqs = TSSystem::SeqDataList::sInstance;
  TSSystem::StreamDataList* streams = TSSystem::StreamDataList::sInstance;
  ASSERT_NE(seqs, nullptr);
  ASSERT_NE(streams, nullptr);
  EXPECT_EQ(seqs->getVolume("forest.bms"), 100);
  EXPECT_EQ(streams->getVolume(0xC001101Fu), 90) << "keyed by the low 12 bits";
  EXPECT_EQ(panics_.only(), "");
  seqs->getVolume("absent.bms");
  EXPECT_EQ(panics_.only(), "seq list\nnot find\n(absent.bms)\n");
  panics_.messages().clear();
  streams->getVolume(0xC0011FFFu);
  EXPECT_EQ(panics_.only(), "stream list\nnot find\n(id=4095)\n");
}

// A list loaded from a test file of its own.
class OwnList : public TSSystem::SeqDataList {
 public:
  void setText(const char* text) {
    mSize = static_cast<std::uint32_t>(std::strlen(text));
    mData = static_cast<char*>(QKRHeap::alloc(mSize, 4, QKRHeap::getCurrentHeap()));
    std::memcpy(mData, text, mSize);
  }
};

TEST_F(SoundSequence, AScanEndsAtTheDataWithoutItsEndMark) {
  // The test lists are not the resident ones.
  TSSystem::SeqDataList* resident = TSSystem::SeqDataList::sInstance;
  TSSystem::SeqDataList::sInstance = nullptr;
  struct Case {
    const char* text;
    const char* name;
    int volume;  // -1: not found
  };
  const Case cases[] = {
      {"a.bms 10\nb.bms 20", "b.bms", 20},                 // no end mark, found last
      {"a.bms 10\nb.bms 20", "c.bms", -1},                 // no end mark, not found
      {"a.bms 10\nb.bms", "b.bms", -1},                     // the last record is cut
      {"a.bms 10\nb.b", "b.bms", -1},                       // a token cut at the end
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.bms 5 c.bms 6", "c.bms", 6},  // overlong name
      {"a.bms 10 endoffile b.bms 20", "b.bms", -1},         // nothing after the end mark
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    panics_.messages().clear();
    OwnList list;
    list.setText(c.text);
    const int volume = list.getVolume(c.name);
    if (c.volume < 0) {
      EXPECT_NE(panics_.only().find("not find"), std::string::npos);
    } else {
      EXPECT_EQ(panics_.only(), "");
      EXPECT_EQ(volume, c.volume);
    }
  }
  TSSystem::SeqDataList::sInstance = resident;
}

TEST_F(SoundSequence, AFileMissingFromTheArchiveStopsItsInit) {
  TSSystem::BgmSeq seq("absent.bms", TSSystem::mainSeqInfo());
  // Listed, so the list lookup passes.
  TSSystem::SeqDataList* resident = TSSystem::SeqDataList::sInstance;
  TSSystem::SeqDataList::sInstance = nullptr;
  seq.init();
  EXPECT_EQ(panics_.only(), "not find(absent.bms)");
  EXPECT_EQ(seq.mHeap, nullptr);
  TSSystem::SeqDataList::sInstance = resident;
}

}  // namespace
