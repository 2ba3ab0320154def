// Drawn poses between physics steps, through the real frame loop: physics at 50 Hz, frames at
// 60 Hz. A stand-in for the renderer asks for the drawn poses exactly where GlRenderer does
// (RenderWorld::PrepareDrawnPoses in OnRender) and notes what it would draw.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <vector>

#include "engine/core/frame_loop.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/pose_history.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_world.h"

namespace qs {
namespace {

constexpr double kFrame = 1.0 / 60;
const Vec3 kVelocity{3.0f, 0.0f, 0.0f};
constexpr float kSpin = 0.5f;  // rad/s about Y
const Vec3 kCabOffset{0.0f, 3.0f, -3.0f};
const Vec3 kSpreaderOffset{0.0f, 2.0f, 0.0f};
constexpr float kHoistPerFrame = 0.01f;

class DrawRecorder : public EngineModule {
 public:
  std::function<void(Scene&, const DrawnPoses&)> onDraw;
  void OnRender(Scene& scene) override {
    const DrawnPoses& poses = scene.system<RenderWorld>().PrepareDrawnPoses();
    if (onDraw) onDraw(scene, poses);
  }
};

// Raises its object at frame rate, as a crane's code lifts a spreader in Update.
class Hoist : public ComponentT<Hoist> {
 public:
  void Update() override {
    Vec3 p = transform().localPosition();
    p.y += kHoistPerFrame;
    transform().setLocalPosition(p);
  }
};

enum class When { Update, LateUpdate, FixedUpdate };

// Puts its object somewhere else once, as a level's reset puts a machine back at its start.
class Teleporter : public ComponentT<Teleporter> {
 public:
  When when = When::Update;
  int64_t atFrame = 0;
  Vec3 to{0.0f};
  bool done = false;
  void Update() override { maybe(When::Update); }
  void LateUpdate() override { maybe(When::LateUpdate); }
  void FixedUpdate() override { maybe(When::FixedUpdate); }

 private:
  void maybe(When w) {
    if (done || w != when || Time::frameCount() < atFrame) return;
    transform().setPosition(to);
    done = true;
  }
};

struct Machine {
  SceneObject* root = nullptr;
  MeshRenderer* body = nullptr;
  Camera* cab = nullptr;
  SceneObject* spreader = nullptr;
  MeshRenderer* spreaderRenderer = nullptr;
};

// A body coasting at constant velocity and spin with no gravity, a cab camera on it and a
// kinematic spreader under it that code hoists every frame; beside it, sleeping boxes.
Machine BuildMachine(Scene& s) {
  s.system<PhysicsWorld>().setGravity(Vec3(0.0f));
  Machine m;
  m.root = s.CreateObject("Machine");
  m.root->AddComponent<BoxCollider>(Vec3(2, 1, 4));
  auto* rb = m.root->AddComponent<RigidBody>(1000.0f);
  rb->setAngularDrag(0.0f);
  rb->setVelocity(kVelocity);
  rb->setAngularVelocity({0, kSpin, 0});
  m.body = m.root->AddComponent<MeshRenderer>();
  SceneObject* cab = s.CreateObject("Cab", &m.root->transform());
  cab->transform().setLocalPositionAndRotation(kCabOffset, QuatFromEuler(15, 0, 0));
  m.cab = cab->AddComponent<Camera>();
  m.spreader = s.CreateObject("Spreader", &m.root->transform());
  m.spreader->transform().setLocalPosition(kSpreaderOffset);
  m.spreader->AddComponent<BoxCollider>(Vec3(1, 0.2f, 1));
  m.spreader->AddComponent<RigidBody>(100.0f)->setIsKinematic(true);
  m.spreader->AddComponent<Hoist>();
  m.spreaderRenderer = m.spreader->AddComponent<MeshRenderer>();
  for (int i = 0; i < 40; ++i) {
    SceneObject* box = s.CreateObject("Box");
    box->transform().setPosition({float(i % 8) * 3.0f, 0.0f, 30.0f + float(i / 8) * 3.0f});
    box->AddComponent<BoxCollider>(Vec3(2.4f, 2.6f, 2.4f));
    box->AddComponent<RigidBody>(20000.0f)->startAsleep = true;
    box->AddComponent<MeshRenderer>();
  }
  return m;
}

class PoseInterpolationTest : public testing::Test {
 protected:
  void SetUp() override {
    SceneManager::ClearForTests();
    FrameLoop::ResetForTests();
  }
  void TearDown() override {
    FrameLoop::RemoveModule(&recorder_);
    SceneManager::ClearForTests();
    FrameLoop::ResetForTests();
  }
  Scene& Load(SceneBuilder fn) {
    SceneManager::Register("pose-test", std::move(fn));
    SceneManager::LoadSceneNow("pose-test");
    return *SceneManager::active();
  }
  DrawRecorder recorder_;
};

void ExpectNear(const Vec3& a, const Vec3& b, float tol, const char* what) {
  EXPECT_LT(glm::length(a - b), tol) << what << ": (" << a.x << ", " << a.y << ", " << a.z
                                     << ") against (" << b.x << ", " << b.y << ", " << b.z << ")";
}

void ExpectNear(const Mat4& a, const Mat4& b, float tol, const char* what) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      EXPECT_NEAR(a[c][r], b[c][r], tol) << what << " [" << c << "][" << r << "]";
}

TEST_F(PoseInterpolationTest, SteadyMotionIsDrawnInEvenStepsWhileTheRealPoseJumpsAtSteps) {
  Machine m;
  Load([&](Scene& s) { m = BuildMachine(s); });
  FrameLoop::AddModule(&recorder_);
  std::vector<Vec3> drawn, real;
  std::vector<int> steps;
  recorder_.onDraw = [&](Scene&, const DrawnPoses& poses) {
    const Mat4& body = poses.Matrix(*m.body);
    drawn.push_back(Vec3(body[3]));
    real.push_back(m.root->transform().position());
    steps.push_back(FrameLoop::fixedStepsLastFrame());
    if (m.root->transform().position() == Vec3(body[3])) return;  // nothing recorded yet
    EXPECT_EQ(poses.bodies(), 1) << "only the moving body is drawn off its pose";
    // The cab camera sees the body's drawn pose: its offset is carried by the drawn motion.
    const Quat bodyRot = glm::quat_cast(Mat4(body));
    ExpectNear(poses.Position(*m.cab), Vec3(body * Vec4(kCabOffset, 1)), 1e-4f, "cab");
    EXPECT_LT(AngleBetween(poses.Rotation(*m.cab), bodyRot * m.cab->transform().localRotation()),
              0.01f);
    // The hoisted spreader stands at this frame's height on the body's drawn pose.
    const Transform& sp = m.spreader->transform();
    const Mat4 local =
        glm::translate(Mat4(1.0f), sp.localPosition()) * glm::mat4_cast(sp.localRotation());
    ExpectNear(poses.Matrix(*m.spreaderRenderer), body * local, 1e-4f, "spreader");
  };
  for (int i = 0; i < 61; ++i) FrameLoop::Tick(kFrame);

  // From the third frame on the history holds a step (the first draw asks for one).
  const float perFrame = kVelocity.x * float(kFrame);
  for (size_t i = 4; i < drawn.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "frame " << i);
    EXPECT_NEAR(drawn[i].x - drawn[i - 1].x, perFrame, 2e-4f);
    const float realMove = real[i].x - real[i - 1].x;
    if (steps[i] == 0)
      EXPECT_EQ(realMove, 0.0f);
    else
      EXPECT_NEAR(realMove, kVelocity.x * Time::kFixedStep * float(steps[i]), 2e-4f);
  }
}

TEST_F(PoseInterpolationTest, ATeleportIsNeverDrawnAsASlide) {
  const Vec3 far{200.0f, 5.0f, -40.0f};
  const When cases[] = {When::Update, When::LateUpdate, When::FixedUpdate};
  for (When when : cases) {
    SCOPED_TRACE(testing::Message() << "teleport in phase " << int(when));
    SceneManager::ClearForTests();
    FrameLoop::ResetForTests();
    Machine m;
    Teleporter* tp = nullptr;
    Load([&](Scene& s) {
      m = BuildMachine(s);
      tp = m.root->AddComponent<Teleporter>();
      tp->when = when;
      tp->atFrame = 20;
      tp->to = far;
    });
    FrameLoop::AddModule(&recorder_);
    std::vector<Vec3> drawn;
    std::vector<bool> after;
    recorder_.onDraw = [&](Scene&, const DrawnPoses& poses) {
      drawn.push_back(Vec3(poses.Matrix(*m.body)[3]));
      after.push_back(tp->done);
      // Whatever is drawn, the cab camera rides with it.
      ExpectNear(poses.Position(*m.cab), Vec3(poses.Matrix(*m.body) * Vec4(kCabOffset, 1)), 1e-3f,
                 "cab");
    };
    for (int i = 0; i < 40; ++i) FrameLoop::Tick(kFrame);
    FrameLoop::RemoveModule(&recorder_);

    // One step of travel is all a drawn pose may be away from a real one; a slide would put
    // frames on the way from the old place to the new.
    const float step = glm::length(kVelocity) * Time::kFixedStep * 1.01f;
    bool sawNew = false;
    for (size_t i = 0; i < drawn.size(); ++i) {
      const float toNew = glm::length(drawn[i] - far);
      const float fromStart = glm::length(drawn[i]);
      if (after[i]) {
        sawNew = true;
        EXPECT_LT(toNew, kVelocity.x * float(kFrame) * 25.0f) << "frame " << i;
        // Even on the frame of the move, nothing between the old place and the new.
        EXPECT_GT(glm::dot(drawn[i] - far, kVelocity), -step) << "frame " << i;
      } else {
        EXPECT_LT(fromStart, 3.0f) << "frame " << i;
      }
    }
    EXPECT_TRUE(sawNew);
  }
}

// What a run reads, bit for bit, every frame: the bodies' poses and change flags, and the
// physics state.
struct Trace {
  std::vector<float> values;
  std::vector<uint64_t> hashes;
  bool operator==(const Trace& o) const {
    return hashes == o.hashes && values.size() == o.values.size() &&
           std::memcmp(values.data(), o.values.data(), values.size() * sizeof(float)) == 0;
  }
};

Trace RunTraced(DrawRecorder* recorder, bool* madeHistory) {
  SceneManager::ClearForTests();
  FrameLoop::ResetForTests();
  Machine m;
  SceneManager::Register("pose-trace", [&](Scene& s) {
    m = BuildMachine(s);
    // Into the first row of sleeping boxes, so bodies wake and collide.
    m.root->transform().setPosition({3.0f, 0.0f, 24.0f});
    m.root->GetComponent<RigidBody>()->setVelocity({0.5f, 0.0f, 4.0f});
  });
  SceneManager::LoadSceneNow("pose-trace");
  Scene& scene = *SceneManager::active();
  if (recorder) FrameLoop::AddModule(recorder);
  Trace trace;
  auto note = [&](const Transform& tr) {
    const Vec3 p = tr.position(), lp = tr.localPosition();
    const Quat q = tr.rotation(), lq = tr.localRotation();
    for (float v : {p.x, p.y, p.z, q.x, q.y, q.z, q.w, lp.x, lp.y, lp.z, lq.x, lq.y, lq.z, lq.w})
      trace.values.push_back(v);
    trace.values.push_back(tr.hasChanged ? 1.0f : 0.0f);
  };
  for (int i = 0; i < 150; ++i) {
    FrameLoop::Tick(kFrame);
    note(m.root->transform());
    note(m.spreader->transform());
    note(m.cab->transform());
    for (RigidBody* rb : scene.FindObjectsOfType<RigidBody>()) note(rb->transform());
    trace.hashes.push_back(scene.system<PhysicsWorld>().StateHash());
  }
  *madeHistory = scene.findSystem<PoseHistory>() != nullptr;
  if (recorder) FrameLoop::RemoveModule(recorder);
  return trace;
}

TEST_F(PoseInterpolationTest, DrawingLeavesEverythingARunReadsUntouched) {
  bool headlessHistory = true, drawnHistory = false;
  int offPose = 0;
  recorder_.onDraw = [&](Scene&, const DrawnPoses& poses) { offPose += poses.bodies(); };
  const Trace headless = RunTraced(nullptr, &headlessHistory);
  const Trace drawnRun = RunTraced(&recorder_, &drawnHistory);
  EXPECT_FALSE(headlessHistory) << "a run that draws nothing keeps no history";
  EXPECT_TRUE(drawnHistory);
  EXPECT_GT(offPose, 100) << "the drawn run did draw between steps";
  EXPECT_TRUE(headless == drawnRun) << "drawing changed what the run reads";
}

}  // namespace
}  // namespace qs
