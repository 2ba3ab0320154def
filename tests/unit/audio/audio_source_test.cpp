/*
 * Plays synthetic tones through the audio system's loopback backend and measures the samples that
 * come back, so what a player would hear is checked without a sound device. The fixture opens the
 * output and loads an empty scene, to which the tests add sources and listeners. Sound is pulled
 * in two ways: Hear renders blocks directly, while FrameLoop::Tick runs a whole frame and leaves
 * its share in lastFrameMix. Both move playing sources on, so a test's position checks depend on
 * how much it has pulled so far.
 */
#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_system.h"
#include "engine/core/frame_loop.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "mix_probe.h"

namespace qs {
namespace {

using test::Frequency;
using test::Rms;
using test::Sine;

constexpr double kFrame = 1.0 / 60.0;
// Counted per channel: the stereo mix of a block holds twice as many floats. At 440 Hz a block
// spans 44 cycles, enough for a steady level and frequency.
constexpr int kBlock = AudioSystem::kMixRate / 10;  // 0.1 s

class AudioTest : public testing::Test {
 protected:
  // The scene has to be registered before it is loaded, and its builder does nothing, so each test
  // starts with no objects.
  void SetUp() override {
    SceneManager::ClearForTests();
    FrameLoop::ResetForTests();
    ASSERT_EQ(AudioSystem::Open(AudioBackend::Loopback), AudioBackend::Loopback);
    SceneManager::Register("audio", [](Scene&) {});
    SceneManager::LoadSceneNow("audio");
    scene = SceneManager::active();
  }
  // Scenes go first, so the sources are cleared while the output is still open.
  void TearDown() override {
    SceneManager::ClearForTests();
    FrameLoop::ResetForTests();
    AudioSystem::Close();
  }
  // Looping is the default so that a tone does not run out while a test listens to several blocks.
  AudioSource* Source(AudioClipRef clip, bool loop = true, Vec3 at = {0, 0, 0}) {
    SceneObject* o = scene->CreateObject("speaker");
    o->transform().setPosition(at);
    auto* s = o->AddComponent<AudioSource>();
    s->clip = std::move(clip);
    s->loop = loop;
    return s;
  }
  // A listener, enabled by a frame as components are.
  AudioListener* Listener(Vec3 at, float yaw) {
    SceneObject* o = scene->CreateObject("ears");
    o->transform().setPositionAndRotation(at, QuatFromEuler(0, yaw, 0));
    auto* l = o->AddComponent<AudioListener>();
    FrameLoop::Tick(kFrame);
    return l;
  }
  // A block heard after a settling block, so gain and pitch changes have ramped in.
  static std::vector<float> Hear() {
    // Each call uses up 0.2 s of a source at pitch 1, though just the second half is returned.
    AudioSystem::Render(kBlock);
    return AudioSystem::Render(kBlock);
  }

  Scene* scene = nullptr;
};

TEST_F(AudioTest, PlayingSourceIsHeardUntilStopped) {
  AudioSource* s = Source(Sine(440, 1));
  EXPECT_EQ(Rms(Hear()), 0.0) << "nothing plays before Play";
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_GT(Rms(Hear()), 0.1);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(Rms(Hear()), 0.0);
  // Stop rewinds, unlike Pause, which keeps the position.
  EXPECT_EQ(s->time(), 0.0f);
}

TEST_F(AudioTest, VolumeScalesAndMuteSilences) {
  AudioSource* s = Source(Sine(440, 1));
  s->Play();
  // Levels are compared with this one, so the tone's own amplitude cancels out.
  const double full = Rms(Hear());
  ASSERT_GT(full, 0.1);
  struct Case {
    float volume;
    bool mute;
    double ratio;
  };
  // A volume of 3 is held to 1. The last row follows silence, so it also shows that full level
  // comes back.
  const Case cases[] = {{0.5f, false, 0.5}, {0.25f, false, 0.25}, {1.0f, true, 0.0},
                        {0.0f, false, 0.0}, {3.0f, false, 1.0},   {1.0f, false, 1.0}};
  for (const Case& c : cases) {
    s->volume = c.volume;
    s->mute = c.mute;
    EXPECT_NEAR(Rms(Hear()) / full, c.ratio, 0.02) << "volume " << c.volume << " mute " << c.mute;
  }
  s->mute = true;
  Hear();
  EXPECT_TRUE(s->isPlaying()) << "a muted source keeps playing";
}

TEST_F(AudioTest, PitchChangesTheFrequency) {
  AudioSource* s = Source(Sine(440, 2));
  s->Play();
  for (float pitch : {0.5f, 1.0f, 1.5f, 2.0f}) {
    s->pitch = pitch;
    // The tolerance is 2% of the expected pitch: at 1.5 that is 660 Hz, give or take 13.2.
    EXPECT_NEAR(Frequency(Hear()), 440.0 * pitch, 440.0 * pitch * 0.02) << "pitch " << pitch;
  }
}

TEST_F(AudioTest, ClipWithoutLoopEndsAndTimeAdvancesThroughFrames) {
  AudioSource* s = Source(Sine(300, 0.25), /*loop=*/false);
  s->Play();
  // Nine frames are 0.15 s of a 0.25 s clip, so it is still sounding. The eight that follow bring
  // it to 0.283 s, and the last of them lies wholly past the end, which is why its mix is exactly
  // silent.
  for (int i = 0; i < 9; ++i) FrameLoop::Tick(kFrame);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 9 * kFrame, 0.005);
  EXPECT_EQ(AudioSystem::lastFrameMix().size(), size_t(2 * AudioSystem::kMixRate / 60));
  EXPECT_GT(Rms(AudioSystem::lastFrameMix()), 0.1);
  for (int i = 0; i < 8; ++i) FrameLoop::Tick(kFrame);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(Rms(AudioSystem::lastFrameMix()), 0.0);

  // A loop wraps instead, and pitch 2 runs through it twice as fast.
  s->loop = true;
  s->pitch = 2;
  s->Play();
  // Nine frames at pitch 2 cover 0.30 s of the clip; less one pass of 0.25 s, that leaves 0.05 s.
  for (int i = 0; i < 9; ++i) FrameLoop::Tick(kFrame);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 2 * 9 * kFrame - 0.25, 0.01);
}

TEST_F(AudioTest, FramesPullExactlyRealTimeWorthOfMix) {
  AudioSource* s = Source(Sine(440, 1));
  s->Play();
  struct Case {
    double frame;
    int frames;
  };
  // Any part of a sample a frame leaves over has to be carried to the next. The tolerance is one
  // sample for the whole run, so even a small loss per frame would show after 1000 frames.
  for (const Case& c : {Case{1.0 / 144, 144}, Case{1.0 / 30, 30}, Case{0.013, 1000}}) {
    size_t samples = 0;
    for (int i = 0; i < c.frames; ++i) {
      FrameLoop::Tick(c.frame);
      samples += AudioSystem::lastFrameMix().size() / AudioSystem::kMixChannels;
    }
    EXPECT_NEAR(double(samples), c.frame * c.frames * AudioSystem::kMixRate, 1.0) << c.frame;
  }
  // A paused game (time scale near 0) still sounds in real time.
  Time::setTimeScale(0.0001f);
  FrameLoop::Tick(0.1);
  EXPECT_EQ(AudioSystem::lastFrameMix().size(), size_t(AudioSystem::kMixRate / 10 * 2));
  // The scale is static state, so it is put back.
  Time::setTimeScale(1);
}

TEST_F(AudioTest, TimeCanBeSetPausedAndResumed) {
  AudioSource* s = Source(Sine(300, 2), false);
  s->setTime(1.5f);
  EXPECT_FLOAT_EQ(s->time(), 1.5f) << "kept for the next Play";
  s->Play();
  FrameLoop::Tick(kFrame);
  EXPECT_NEAR(s->time(), 1.5 + kFrame, 0.005);
  // On a playing source the new position shows at once, before another frame.
  s->setTime(0.25f);
  EXPECT_NEAR(s->time(), 0.25, 0.005);
  s->Pause();
  // These frames would move a running source on by 0.167 s.
  for (int i = 0; i < 10; ++i) FrameLoop::Tick(kFrame);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(s->isPaused());
  EXPECT_NEAR(s->time(), 0.25, 0.005);
  EXPECT_EQ(Rms(AudioSystem::lastFrameMix()), 0.0);
  s->UnPause();
  FrameLoop::Tick(kFrame);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.25 + kFrame, 0.005);
  // The earlier Play began at 1.5 because that time was set while the source was stopped. On a
  // source already running, Play goes back to 0.
  s->Play();
  EXPECT_NEAR(s->time(), 0.0, 0.001) << "Play starts over";
  // A time beyond the 2 s clip must end up inside it; the test does not fix where.
  s->setTime(99.0f);
  EXPECT_LT(s->time(), 2.0f);
}

TEST_F(AudioTest, ListenerSpaceIsLeftHandedWorldInOpenAlFrame) {
  struct Case {
    Vec3 listener;
    float yaw;
    Vec3 world;
    Vec3 al;  // OpenAL listener frame: +x right, +y up, -z ahead
  };
  // The world has +Z ahead and OpenAL has -Z ahead, so the depth changes sign once the listener's
  // position and yaw are taken out. In the last row (10, 5, 12) less (10, 2, 10) is (0, 3, 2),
  // which becomes (0, 3, -2).
  const Case cases[] = {
      {{0, 0, 0}, 0, {0, 0, 5}, {0, 0, -5}},      // straight ahead
      {{0, 0, 0}, 0, {5, 0, 0}, {5, 0, 0}},       // +X is to the right of a listener facing +Z
      {{0, 0, 0}, 90, {5, 0, 0}, {0, 0, -5}},     // turned toward +X, it is ahead
      {{0, 0, 0}, 180, {5, 0, 0}, {-5, 0, 0}},    // turned round, +X is to the left
      {{10, 2, 10}, 0, {10, 5, 12}, {0, 3, -2}},  // offsets are relative to the listener
  };
  for (const Case& c : cases) {
    // Listeners from earlier rows stay in the scene. The newest one enabled is the one that
    // counts, so they do not disturb this row.
    Listener(c.listener, c.yaw);
    const Vec3 got = AudioSystem::ListenerSpace(c.world);
    EXPECT_NEAR(glm::length(got - c.al), 0.0f, 1e-4f)
        << "yaw " << c.yaw << " got " << got.x << "," << got.y << "," << got.z;
  }
}

TEST_F(AudioTest, SpatialSourcesPanAndFadeWithDistance) {
  AudioListener* ears = Listener({0, 0, 0}, 0);
  AudioSource* s = Source(Sine(440, 1), true, {5, 0, 0});
  s->spatialBlend = 1;
  s->Play();
  auto mix = Hear();
  EXPECT_GT(Rms(mix, 1), 2 * Rms(mix, 0)) << "right of the listener: the right ear";
  // No frame runs between this turn and Hear, so rendering itself has to pick up the listener's
  // new facing.
  ears->transform().setRotation(QuatFromEuler(0, 180, 0));
  mix = Hear();
  EXPECT_GT(Rms(mix, 0), 2 * Rms(mix, 1)) << "listener turned round";

  s->spatialBlend = 0;
  mix = Hear();
  EXPECT_NEAR(Rms(mix, 0), Rms(mix, 1), 1e-3) << "2D ignores the position";

  s->spatialBlend = 1;
  // Straight ahead both ears hear the same, so distance alone changes the level.
  auto at = [&](float ahead) {
    s->transform().setPosition({0, 0, ahead});
    return Rms(Hear());
  };
  const double oneMetre = at(1);
  EXPECT_NEAR(at(4) / oneMetre, 0.25, 0.01) << "inverse distance beyond minDistance";
  EXPECT_NEAR(at(40) / oneMetre, 0.025, 0.005);
  EXPECT_NEAR(at(0.5f) / oneMetre, 1.0, 0.05) << "full volume within minDistance";
  s->maxDistance = 10;
  // At 40 m the source is now treated as if at 10 m, giving 1/10 where the check above gave 1/40.
  EXPECT_NEAR(at(40) / oneMetre, 0.1, 0.01) << "no further fall-off beyond maxDistance";
}

TEST_F(AudioTest, MostRecentlyEnabledListenerHears) {
  AudioListener* a = Listener({0, 0, 0}, 0);
  AudioListener* b = Listener({100, 0, 0}, 0);
  EXPECT_EQ(AudioListener::current(), b);
  b->setEnabled(false);
  EXPECT_EQ(AudioListener::current(), a);
  // Deactivating the object counts as disabling its listener.
  a->gameObject().SetActive(false);
  EXPECT_EQ(AudioListener::current(), nullptr);
  b->setEnabled(true);
  EXPECT_EQ(AudioListener::current(), b);
}

TEST_F(AudioTest, EnablingPlaysOnAwakeDisablingStops) {
  SceneObject* o = scene->CreateObject("horn");
  // The object stays inactive while the source is set up, so playOnAwake and the clip are in place
  // when it is enabled.
  o->SetActive(false);
  auto* s = o->AddComponent<AudioSource>();
  s->clip = Sine(500, 1);
  s->loop = true;
  s->playOnAwake = true;
  EXPECT_FALSE(s->isPlaying());
  o->SetActive(true);
  FrameLoop::Tick(kFrame);
  EXPECT_TRUE(s->isPlaying());
  SceneObject* copy = scene->Instantiate(*o);
  FrameLoop::Tick(kFrame);
  auto* c = copy->GetComponent<AudioSource>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->clip, s->clip);
  EXPECT_TRUE(c->isPlaying()) << "the copy plays on its own awake";
  o->SetActive(false);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(c->isPlaying());
}

TEST_F(AudioTest, SourcesSurviveTheOutputClosingAndReopening) {
  AudioSource* s = Source(Sine(440, 1));
  s->Play();
  AudioSystem::Close();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(AudioSystem::Render(kBlock).empty());
  ASSERT_EQ(AudioSystem::Open(AudioBackend::Loopback), AudioBackend::Loopback);
  // Reopening does not resume what was playing; the source has to be started again.
  s->Play();
  EXPECT_GT(Rms(Hear()), 0.1);
  // A source without a clip says so and stays quiet.
  AudioSource* empty = Source(nullptr);
  empty->Play();
  EXPECT_FALSE(empty->isPlaying());
}

}  // namespace
}  // namespace qs
