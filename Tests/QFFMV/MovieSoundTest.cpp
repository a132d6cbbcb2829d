// A movie's sound on the manual null device, end to end through the stream,
// the kit and the sound output: the tone it carries, silence while paused,
// and pictures that keep time with the sound.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "MovieFixture.h"
#include "Platform/AX.h"
#include "Platform/MIX.h"
#include "XQMem/XQMem.h"

namespace {

constexpr uint32_t RATE = 48000, TONE = 1000, SECONDS = 2;
constexpr uint64_t MOVIE_SAMPLES = uint64_t(RATE) * SECONDS;
constexpr uint64_t PICTURES = 30 * SECONDS;
// What one audio frame (5 ms) takes from the kit at the movie's rate.
constexpr uint64_t FRAME_SAMPLES = RATE / 200;

// The ring's state and the output's clock, read together.
struct tRing {
  uint32_t m_Rp, m_Wp, m_Data;
  uint64_t m_Played;
  bool operator==(const tRing& o) const {
    return m_Rp == o.m_Rp && m_Wp == o.m_Wp && m_Data == o.m_Data && m_Played == o.m_Played;
  }
};
tRing ReadRing(CriSmpMvSoundWii* p) {
  std::lock_guard<std::recursive_mutex> Lock(p->mutex_sound_hn);
  return {p->rp, p->wp, p->ndata, p->total_play_nsmpls};
}

// The left channel of the output's last Frames audio frames.
std::vector<int16_t> LastOutput(uint32_t Frames) {
  std::vector<int16_t> Out(size_t(Frames) * AX_FRAME_SAMPLES * 2);
  const uint32_t Got = HostAudioRead(HostAudioBus::Output, Out.data(), Frames);
  std::vector<int16_t> Left;
  for (size_t i = 0; i < size_t(Got) * AX_FRAME_SAMPLES; ++i) Left.push_back(Out[2 * i]);
  return Left;
}

// A movie with sound, 30 pictures a second, as the manual null device mixes
// it one audio frame at a time.
struct tSoundMovie {
  uint32_t m_Rate;           // samples a second
  uint64_t m_Samples;        // the sound's length
  uint64_t m_Pictures;
  HostMVCounters m_Start;    // the kit's counters before the stream was opened

  // What one audio frame (5 ms) takes from the kit.
  uint64_t FrameSamples() const { return m_Rate / 200; }
  // Waits until the kit, which decodes on a thread of its own, has queued the
  // sound that the next audio frame's refill asks for and decoded every
  // picture due by the end of that frame; the owner looks for its picture
  // meanwhile.  Answers whether a picture was taken.
  bool BeforeAudioFrame(tQFFMV::tStream* p, CriSmpMvSoundWii* pSound) const {
    bool bTaken = false;
    MovieWaitUntil([&] {
      if (p->GetNextFrame()) bTaken = true;
      const HostMVCounters Now = HostMVGetCounters();
      const uint64_t Queued = Now.m_SamplesQueued - m_Start.m_SamplesQueued;
      const uint64_t Pulled = Now.m_SamplesDelivered - m_Start.m_SamplesDelivered;
      const uint64_t Due = std::min<uint64_t>(m_Pictures, (ReadRing(pSound).m_Played + FrameSamples()) * 30 / m_Rate + 1);
      return (Queued >= Pulled + 2 * FrameSamples() || Queued + FrameSamples() >= m_Samples) &&
             Now.m_FramesDecoded - m_Start.m_FramesDecoded >= Due;
    });
    return bTaken;
  }
};

uint32_t SignChanges(const std::vector<int16_t>& Samples) {
  uint32_t n = 0;
  for (size_t i = 1; i < Samples.size(); ++i) n += (Samples[i - 1] < 0) != (Samples[i] < 0);
  return n;
}

}  // namespace

class QFFMVSound : public MovieTest {
 protected:
  void SetUp() override {
    MovieTest::SetUp();
    if (!AXIsInit()) {
      AXInit();
      MIXInit();
    }
  }
};

TEST_F(QFFMVSound, TheToneIsHeardSilencedWhilePausedAndThePicturesKeepTimeWithIt) {
  WriteMovie("Movies/tone.usm", MovieDesc(8, 8, PICTURES, 30,
                                          "sound 1 48000\ntone " + std::to_string(SECONDS) + " 0.5 1000\n"));
  const HostMVCounters Start = HostMVGetCounters();
  tQFFMV::tStream* p = tQFFMV::OpenStream("tone", tQFFMV::NORMAL, true, 0);
  auto* s = static_cast<tWIIFMVStream*>(p);
  ASSERT_TRUE(WaitFor(p, tQFFMV::READY));
  CriSmpMvSoundWii* pSound = tQFFMVTestAccess::Sound(*s);
  ASSERT_NE(pSound, nullptr);
  ASSERT_NE(pSound->axvoice[0], nullptr) << "the movie's sound has its voice";
  EXPECT_EQ(HostAudioInspectVoice(pSound->axvoice[0]).m_SrcRatio, 98304u) << "48,000 Hz through the 32,000 Hz mixer";

  // One audio frame at a time, as the console mixes them.  Before each, the
  // owner looks for its picture, and the kit (which decodes on a thread of
  // its own) is given the time to decode the sound the next refill asks for
  // and every picture due by the end of that frame.
  const tSoundMovie Movie{RATE, MOVIE_SAMPLES, PICTURES, Start};
  int32_t WorstGap = 0;
  bool bTimed = false;
  auto Frame = [&] {
    if (Movie.BeforeAudioFrame(p, pSound)) bTimed = true;
    if (bTimed) {
      const int32_t Played = int32_t(ReadRing(pSound).m_Played * 1000 / RATE);
      WorstGap = std::max(WorstGap, std::abs(int32_t(p->GetTime()) - Played));
    }
    HostAudioRunFrames(1);
  };

  // A second of the movie: the output carries the tone.  Over the last half
  // second, TONE / 2 periods of two sign changes each, within 1 %.
  for (int32_t i = 0; i < 220 && ReadRing(pSound).m_Played < RATE; ++i) Frame();
  ASSERT_GE(ReadRing(pSound).m_Played, RATE) << "a second of sound played";
  const std::vector<int16_t> Heard = LastOutput(100);
  ASSERT_EQ(Heard.size(), 100u * AX_FRAME_SAMPLES);
  EXPECT_NEAR(double(SignChanges(Heard)), double(TONE), TONE / 100.0);
  EXPECT_GT(*std::max_element(Heard.begin(), Heard.end()), 4000);

  // Paused: silence, and neither the ring nor the clocks move.
  p->Pause(true);
  ASSERT_TRUE(WaitFor(p, tQFFMV::PAUSED));
  // The first frames after the pause count what played before it and top
  // the ring up; a picture that came due then is taken.
  HostAudioRunFrames(2);
  p->GetNextFrame();
  const tRing Held = ReadRing(pSound);
  const uint32_t HeldTime = p->GetTime();
  for (int32_t i = 0; i < 20; ++i) {
    HostAudioRunFrames(1);
    EXPECT_EQ(p->GetNextFrame(), nullptr) << "no picture comes due while paused";
  }
  const std::vector<int16_t> Quiet = LastOutput(20);
  EXPECT_EQ(*std::max_element(Quiet.begin(), Quiet.end()), 0);
  EXPECT_EQ(*std::min_element(Quiet.begin(), Quiet.end()), 0);
  EXPECT_TRUE(ReadRing(pSound) == Held);
  EXPECT_EQ(p->GetTime(), HeldTime);

  // Resumed and played to the end: the picture's time never strays 50 ms
  // from the sound's.
  p->Pause(false);
  ASSERT_TRUE(WaitFor(p, tQFFMV::PLAYING));
  for (int32_t i = 0; i < 400 && ReadRing(pSound).m_Played < MOVIE_SAMPLES + FRAME_SAMPLES; ++i) Frame();
  EXPECT_TRUE(MovieWaitUntil([&] {
    p->GetNextFrame();
    return p->Finished();
  }));
  EXPECT_EQ(tQFFMVTestAccess::FrameInfo(*s).frame_id, PICTURES - 1) << "the last picture was shown";
  EXPECT_LE(WorstGap, 50);
  QFDelete(p);
}

TEST_F(QFFMVSound, AFlacHeaderThatDisagreesWithItsTrackGivesWayToTheTrack) {
  // A mono movie whose FLAC stream header (in the track's codec data, after
  // "fLaC" and a 4-byte block header) is made to claim two channels: the
  // decoder believes the header, while the frames and the track say one.
  WriteMovie("Movies/header.usm", MovieDesc(8, 8, 6, 30, "sound 1 32000\ntone 0.2 0.5 1000\n"));
  const std::string Path = m_Disc / "Movies/header.usm";
  std::string Bytes;
  {
    std::ifstream In(Path, std::ios::binary);
    Bytes.assign(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
  }
  const size_t Marker = Bytes.find("fLaC");
  ASSERT_NE(Marker, std::string::npos);
  ASSERT_EQ(Bytes.find("fLaC", Marker + 1), std::string::npos);
  // Stream header byte 12: the channel count less one in bits 3 to 1.
  char& rChannels = Bytes[Marker + 8 + 12];
  ASSERT_EQ((rChannels >> 1) & 7, 0) << "mono as written";
  rChannels = char((rChannels & ~0x0E) | (1 << 1));
  std::ofstream(Path, std::ios::binary) << Bytes;
  RefreshDisc();

  const tSoundMovie Movie{32000, 6400, 6, HostMVGetCounters()};
  tQFFMV::tStream* p = tQFFMV::OpenStream("header", tQFFMV::NORMAL, true, 0);
  ASSERT_TRUE(WaitFor(p, tQFFMV::READY));
  CriSmpMvSoundWii* pSound = tQFFMVTestAccess::Sound(*static_cast<tWIIFMVStream*>(p));
  ASSERT_NE(pSound, nullptr);
  // Played to the end: every picture shown and the sound heard.
  int32_t Taken = 0;
  for (int32_t i = 0; i < 200 && ReadRing(pSound).m_Played < Movie.m_Samples + Movie.FrameSamples(); ++i) {
    Taken += Movie.BeforeAudioFrame(p, pSound);
    HostAudioRunFrames(1);
  }
  EXPECT_TRUE(MovieWaitUntil([&] {
    Taken += p->GetNextFrame() != nullptr;
    return p->Finished();
  }));
  EXPECT_EQ(Taken, 6);
  EXPECT_GE(ReadRing(pSound).m_Played, Movie.m_Samples) << "the sound was decoded as the track's mono";
  QFDelete(p);
}
