/*
 * Gives the proving ground its picture, sound and touch controls. AddSandboxView clears the shared
 * state, has BuildVisuals add a scenery yard and meshes for the physics objects, then makes the
 * camera, the HUD, the on-screen buttons and the engine sound. Input flows through gHeld: buttons
 * set its flags, and SandboxManualControls merges them with the keyboard when the driver asks for
 * controls. Each frame WheelVisuals, SandboxCamera and SandboxHud read the physics objects back
 * and update what is shown. gState collects the figures that SandboxViewStateNow hands out.
 */
#include "game/scenes/sandbox_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/clip_synth.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/key_codes.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_world.h"
#include "engine/render/texture.h"
#include "engine/ui/ui_build.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_dropdown.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "engine/ui/ui_toggle.h"
#include "game/flow/display_texts.h"
#include "game/flow/game_scene_loader.h"
#include "game/scenes/render_yard.h"

namespace qs {
namespace {

// Look and feel, tuned by eye on screenshots.
constexpr int kSceneryContainers = 2000;
// The yard's ground lies at -69.57 m, so raising it by 69.57 m brings it level with the proving
// ground's floor at 0.
const Vec3 kSceneryOffset{0.0f, -YardMeasures::kGroundY, 240.0f};  // the yard lies ahead
constexpr float kChaseDistance = 16.0f, kChaseHeight = 6.5f;
constexpr float kOrbitDegreesPerPixel = 0.25f;
constexpr float kCameraFollow = 6.0f;      // 1/s, how fast the chase camera catches up
constexpr double kLanguageSeconds = 2.0;   // each language of the cycling line stays this long
// Pitch is 0.7 at rest and 1.4 at 20 km/h; the cap of 2.2 is reached just below 43 km/h.
constexpr float kEngineIdlePitch = 0.7f, kEnginePitchPerKmh = 0.035f, kEngineMaxPitch = 2.2f;
const Vec4 kPanel{0.06f, 0.08f, 0.11f, 0.72f};
const Vec4 kAccent{0.98f, 0.66f, 0.14f, 1};
const Vec4 kButton{0.16f, 0.44f, 0.76f, 0.92f};
const Vec4 kPedal{0.92f, 0.93f, 0.95f, 0.55f};

// Written by the controls, the camera, the HUD and the widget callbacks. It is file-wide, so
// AddSandboxView has to reset it for each new scene.
SandboxViewState gState;

// What the on-screen buttons hold down; read with the keyboard into the vehicle's controls.
struct HeldButtons {
  bool gas = false, brake = false, left = false, right = false, up = false, down = false;
  bool release = false;
};
HeldButtons gHeld;

}  // namespace

// Keyboard and buttons are combined by "or", so either can hold a control and letting go of one
// does not cancel the other.
SandboxControls SandboxManualControls() {
  auto key = [](char c) { return Input::GetKey(keys::Letter(c)); };
  SandboxControls c;
  c.throttle = (key('w') || gHeld.gas) ? 1.0f : 0.0f;
  c.brake = (key('s') || gHeld.brake) ? 1.0f : 0.0f;
  // Right minus left gives 1, -1 or 0, so holding both steers straight ahead.
  c.steer = float((key('d') || gHeld.right) - (key('a') || gHeld.left));
  c.hookUp = key('z') || gHeld.up;
  c.hookDown = key('x') || gHeld.down;
  c.release = key('t') || gHeld.release;
  // Set in this function alone, so it stays false while the scripted drive runs the vehicle.
  gState.gasHeld = c.throttle > 0;
  return c;
}

namespace {

std::shared_ptr<Material> Lit(const char* name, const Vec4& color, float specular = 0.2f) {
  auto m = std::make_shared<Material>(name, color);
  m->specular = specular;
  return m;
}

// The position is relative to the parent; with a null parent it is a place in the world.
SceneObject* Part(Scene& s, const char* name, Transform* parent, const Vec3& pos,
                  std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat) {
  SceneObject* o = s.CreateObject(name, parent);
  o->transform().setLocalPosition(pos);
  o->AddComponent<MeshRenderer>(std::move(mesh), std::move(mat));
  return o;
}

// Wheel shapes follow the wheel colliders' poses (suspension travel, steering, spin).
class WheelVisuals : public ComponentT<WheelVisuals> {
 public:
  WheelCollider* colliders[4] = {};
  Transform* shapes[4] = {};
  void LateUpdate() override {
    for (int i = 0; i < 4; ++i) {
      // A missing collider or shape skips that wheel and leaves the others working.
      if (!colliders[i] || !shapes[i]) continue;
      Vec3 p;
      Quat q;
      colliders[i]->GetWorldPose(p, q);
      shapes[i]->setPositionAndRotation(p, q);
    }
  }
  void RemapRefs(const RefRemapper& m) override {
    for (auto*& c : colliders) m(c);
    for (auto*& t : shapes) m(t);
  }
};

// Behind the vehicle, above the yard or beside it; one finger or the mouse turns it around.
class SandboxCamera : public ComponentT<SandboxCamera> {
 public:
  Transform* target = nullptr;
  int mode = 0;
  float orbit = 0.0f;

  void LateUpdate() override {
    if (!target) return;
    for (const Touch& t : Input::touches()) {
      if (t.phase != TouchPhase::Moved) continue;
      // A finger on a button or another widget must not turn the camera while it drives the truck.
      if (UiEventSystem::Of(scene()).IsTouchOverUi(t.fingerId)) continue;
      // Drags add up and are never wound back: 360 pixels to the right turn the view by 90
      // degrees, and it stays there.
      orbit += t.deltaPosition.x * kOrbitDegreesPerPixel;
    }
    gState.cameraOrbit = orbit;
    const Vec3 at = target->position();
    const float yaw = Yaw(target->rotation()) + orbit;
    Vec3 want;
    // The view from above ignores the orbit. The 1 cm offsets keep it from pointing exactly
    // straight down, where a look-at with a vertical up direction has no defined heading.
    if (mode == 1) {
      want = at + Vec3(0.01f, 55.0f, -0.01f);
    } else if (mode == 2) {
      // Twenty metres to the side: with the truck's yaw and the orbit at 0, the camera goes to +X
      // of it.
      want = at + QuatFromEuler(0, yaw + 90.0f, 0) * Vec3(0, 3.0f, 20.0f);
    } else {
      want = at + QuatFromEuler(0, yaw, 0) * Vec3(0, kChaseHeight, -kChaseDistance);
    }
    // The share of the way covered this frame, made independent of the frame rate: 1/60 s gives
    // about 0.095, and two such frames cover the same 0.18 as one of 1/30 s. Unscaled time keeps
    // the camera moving when game time is slowed or stopped.
    const float k = 1.0f - std::exp(-kCameraFollow * std::max(Time::unscaledDeltaTime(), 0.0f));
    Vec3 p = transform().position();
    // Beyond 60 m the camera jumps instead of gliding, as after a reset from far away. Changing
    // from the chase view to the top view is about 51 m and still glides.
    p = glm::length(p - want) > 60.0f ? want : p + (want - p) * k;
    transform().setPosition(p);
    // Aims 1.5 m above the truck's origin, from the smoothed position, so the truck stays centred
    // while the camera catches up.
    transform().lookAt(at + Vec3(0, 1.5f, 0));
  }
  void RemapRefs(const RefRemapper& m) override { m(target); }
};

// Speed readout, the line in every language, the engine's pitch.
class SandboxHud : public ComponentT<SandboxHud> {
 public:
  RigidBody* body = nullptr;
  UiText* speed = nullptr;
  UiText* cycling = nullptr;
  AudioSource* engine = nullptr;
  DisplayTexts texts;

  // If the texts fail to load, the error is logged and the cycling line stays empty; the rest of
  // the HUD works on.
  void Start() override {
    std::string error;
    if (!texts.Load(AssetDir() + "/lang/texts.json", &error)) Log::Error(error);
    if (engine) engine->Play();
  }
  void Update() override {
    // The body is needed by everything below in some way, so without a vehicle the language line
    // stands still too.
    if (!body) return;
    const float kmh = std::fabs(glm::dot(body->velocity(), body->transform().forward())) * 3.6f;
    gState.speedKmh = kmh;
    if (speed) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.0f km/h", kmh);
      speed->text = buf;
    }
    if (engine) {
      engine->pitch = std::min(kEngineMaxPitch, kEngineIdlePitch + kmh * kEnginePitchPerKmh);
      // Volume goes from 0.35 with no throttle to 0.75 at full, using the controls as the driver
      // last read them, so it follows the script as well.
      engine->volume = 0.35f + 0.4f * float(LastSandboxControls().throttle);
    }
    if (cycling && texts.loaded()) {
      const int n = int(texts.languages().size());
      // With three languages and 5 s on the clock, 5 / 2 is cut to 2, which picks the third.
      const int lang = int(Time::unscaledTime() / kLanguageSeconds) % n;
      // The text is replaced when the language changes. The check for an empty text covers the
      // first frame, when the language may already equal the initial 0 and nothing would be
      // written.
      if (lang != gState.language || cycling->text.empty()) {
        gState.language = lang;
        const std::string* hint = texts.Get("dropContainerName", lang);
        cycling->language = texts.languages()[size_t(lang)];
        cycling->text = hint ? *hint : "";
      }
    }
  }
  // Every pointer to another object belongs in this list; texts is held by value and needs no
  // remapping.
  void RemapRefs(const RefRemapper& m) override {
    m(body);
    m(speed);
    m(cycling);
    m(engine);
  }
};

// ---- building ----

UiRect* Rect(Scene& s, SceneObject* parent, Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size,
             const char* name = "Widget") {
  return ui::AddRect(s, parent, name, anchor, pivot, pos, size);
}

UiImage* Shape(UiRect* r, UiImage::Shape shape, Vec4 color, float radius = 12) {
  return ui::AddShape(r, shape, color, radius);
}

UiText* Label(Scene& s, SceneObject* parent, const std::string& text, float size,
              TextAlignH align = TextAlignH::Center) {
  UiText* t = ui::AddLabel(s, parent, text, size, align, 8);
  t->wrap = false;
  t->shadowColor = {0, 0, 0, 0.6f};
  return t;
}

UiButton* Button(Scene& s, SceneObject* canvas, const char* name, const std::string& label,
                 Vec2 anchor, Vec2 pos, Vec2 size, Vec4 color, UiImage::Shape shape) {
  // The anchor serves as the pivot too, so the position is measured from a canvas corner to the
  // button's same corner. Gas at {1, 0} with {-130, 40} has its lower right corner 130 units left
  // of and 40 above the canvas's.
  UiRect* r = Rect(s, canvas, anchor, anchor, pos, size, name);
  auto* b = r->gameObject().AddComponent<UiButton>();
  b->targetGraphic = Shape(r, shape, color, 18);
  Label(s, &r->gameObject(), label, 30);
  return b;
}

// A button that holds a flag while a finger (or the mouse) is down on it.
void Hold(UiButton* b, bool* flag) {
  b->onPress.AddListener([flag] { *flag = true; });
  b->onRelease.AddListener([flag] { *flag = false; });
}

void BuildVisuals(Scene& s, const SandboxParts& parts) {
  // The scenery yard: 2,000 boxes in blocks ahead of the proving ground, moved up to its floor.
  const size_t before = s.objects().size();
  // The options are filled by position: count, then seed. The third keeps its default, so
  // reordering the struct's fields would change this call without a word.
  RenderYard yard = BuildRenderYard(s, {kSceneryContainers, 7});
  std::vector<SceneObject*> made;
  // Objects created since the count was taken are the yard's. Nothing else may be created between
  // the two, or it would be moved along.
  for (size_t i = before; i < s.objects().size(); ++i) made.push_back(s.objects()[i].get());
  for (SceneObject* o : made)
    if (!o->transform().parent()) o->transform().translate(kSceneryOffset, false);
  // The yard brings its own camera, which would compete with the Main Camera made in
  // AddSandboxView.
  if (yard.camera) yard.camera->gameObject().SetActive(false);
  s.system<RenderWorld>().settings.groundHeight = 0.0f;

  // The stacks and the hanging box of the physics set-up, in liveries.
  auto box = ContainerBoxMesh(true);
  const auto liveries = ContainerLiveryMaterials();
  size_t n = 0;
  for (SceneObject* c : parts.containers)
    c->AddComponent<MeshRenderer>(box, liveries[(n++ * 5 + 2) % liveries.size()]);
  if (parts.hangingContainer)
    parts.hangingContainer->AddComponent<MeshRenderer>(box, liveries[0]);

  // The test vehicle: chassis, cab, wheels that follow their colliders.
  if (parts.vehicle) {
    Transform* v = &parts.vehicle->transform();
    auto paint = Lit("vehicle paint", {0.85f, 0.18f, 0.12f, 1}, 0.4f);
    auto dark = Lit("vehicle dark", {0.14f, 0.15f, 0.16f, 1});
    auto glass = Lit("cab glass", {0.22f, 0.32f, 0.40f, 1}, 0.9f);
    Part(s, "Chassis", v, {0, 0.35f, 0}, meshes::Box({2.3f, 0.5f, 6.0f}), dark);
    Part(s, "Cab", v, {0, 1.45f, 1.9f}, meshes::Box({2.4f, 1.8f, 2.0f}), paint);
    // The cab's front is at z 2.9, and the 4 cm pane centred at 2.91 stands 3 cm proud of it, so
    // the two surfaces do not flicker through each other.
    Part(s, "Windscreen", v, {0, 1.75f, 2.91f}, meshes::Box({2.1f, 0.8f, 0.04f}), glass);
    Part(s, "Deck", v, {0, 0.7f, -1.2f}, meshes::Box({2.4f, 0.2f, 3.6f}), paint);
    auto* wv = parts.vehicle->AddComponent<WheelVisuals>();
    auto tyre = meshes::Wheel(0.5f, 0.4f, 0.3f);
    auto rubber = Lit("tyre", {0.08f, 0.08f, 0.09f, 1}, 0.05f);
    for (int i = 0; i < 4; ++i) {
      // No parent: WheelVisuals places it in the world, and the origin given here is just a start
      // value.
      SceneObject* w = Part(s, "WheelShape", nullptr, Vec3(0.0f), tyre, rubber);
      wv->colliders[i] = parts.wheels[i];
      wv->shapes[i] = &w->transform();
    }
  }

  // The hook with its ropes, and the mark on the ground.
  if (parts.hook) {
    auto steel = Lit("hook", {0.95f, 0.75f, 0.15f, 1}, 0.5f);
    // The same size as the hook's collider in BuildSandbox; change the two together.
    Part(s, "HookShape", &parts.hook->transform(), Vec3(0.0f), meshes::Box({2.4f, 0.4f, 12.0f}),
         steel);
    auto rope = meshes::Box({0.06f, 30.0f, 0.06f});
    auto black = Lit("rope", {0.1f, 0.1f, 0.1f, 1});
    // Half the 30 m length plus 0.2 m, half the hook's height, puts the lower end exactly on the
    // hook's top face.
    for (float z : {-5.5f, 5.5f}) Part(s, "Rope", &parts.hook->transform(), {0, 15.2f, z}, rope, black);
  }
  if (parts.mark) {
    auto yellow = Lit("mark", {1.0f, 0.82f, 0.1f, 1});
    yellow->unlit = true;
    const Vec3 c = parts.mark->transform().position();
    // Takes x and z from the trigger but not its height, whose centre is 1.5 m up. The plate lies
    // from 2 to 4 cm above the ground, clear of the floor's surface, and repeats the trigger's 6
    // by 4 m.
    SceneObject* m = Part(s, "MarkShape", nullptr, {c.x, 0.03f, c.z}, meshes::Box({6.0f, 0.02f, 4.0f}),
                          yellow);
    m->GetComponent<MeshRenderer>()->castShadows = false;
  }
}

}  // namespace

const SandboxViewState& SandboxViewStateNow() { return gState; }

void AddSandboxView(Scene& s, const SandboxParts& parts) {
  gState = SandboxViewState{};
  // A button still held when the last scene went away may never report its release, and its flag
  // would go on driving the truck.
  gHeld = HeldButtons{};
  BuildVisuals(s, parts);

  SceneObject* camObj = s.CreateObject("Main Camera");
  auto* cam = camObj->AddComponent<Camera>();
  cam->fieldOfView = 55.0f;
  cam->farClipPlane = 900.0f;
  camObj->AddComponent<AudioListener>();
  auto* chase = camObj->AddComponent<SandboxCamera>();
  chase->target = parts.vehicle ? &parts.vehicle->transform() : nullptr;
  // Starts at the chase position for a truck facing +Z, so the first frames show no glide.
  if (parts.vehicle)
    camObj->transform().setPosition(parts.vehicle->transform().position() +
                                    Vec3(0, kChaseHeight, -kChaseDistance));

  // HUD.
  SceneObject* canvas = s.CreateObject("Canvas");
  canvas->AddComponent<UiCanvas>();
  canvas->AddComponent<UiRect>();

  UiRect* top = Rect(s, canvas, {0.5f, 1}, {0.5f, 1}, {0, -12}, {1180, 96}, "HudPanel");
  Shape(top, UiImage::Shape::RoundedRectangle, kPanel, 16);
  // Every language at once, then each language's own hint in turn.
  std::string all;
  {
    // Loaded here for this one line; SandboxHud loads its own copy. A failure leaves the line
    // empty and is not logged here, as the HUD's Start reads the same file and reports it.
    DisplayTexts t;
    std::string error;
    if (t.Load(AssetDir() + "/lang/texts.json", &error)) {
      for (int i = 0; i < int(t.languages().size()); ++i) {
        if (i) all += " \xC2\xB7 ";
        all += *t.Get("timeName", i);
      }
    }
  }
  UiRect* line1 = Rect(s, &top->gameObject(), {0.5f, 1}, {0.5f, 1}, {0, -4}, {1160, 44});
  Label(s, &line1->gameObject(), all, 24);
  UiRect* line2 = Rect(s, &top->gameObject(), {0.5f, 0}, {0.5f, 0}, {0, 4}, {1160, 44});
  UiText* cycling = Label(s, &line2->gameObject(), "", 28);
  cycling->color = kAccent;

  UiRect* speedRect = Rect(s, canvas, {0, 0}, {0, 0}, {24, 24}, {260, 84}, "Speed");
  Shape(speedRect, UiImage::Shape::RoundedRectangle, kPanel, 16);
  UiText* speed = Label(s, &speedRect->gameObject(), "0 km/h", 44);

  // A button, a toggle and a drop-down, each changing something one can see.
  UiButton* reset = Button(s, canvas, "ResetButton", "Reset", {0, 1}, {24, -128}, {200, 64},
                           kButton, UiImage::Shape::RoundedRectangle);
  RigidBody* body = parts.vehicleBody;
  const Vec3 start = parts.vehicleStart;
  // The body and start pose are captured by value, because parts is only a reference to the
  // caller's struct. Both velocities are cleared, or the truck would carry its old motion on from
  // the start. The hook and the containers stay as they are.
  reset->onClick.AddListener([body, start] {
    if (!body) return;
    body->transform().setPositionAndRotation(start, Quat(1, 0, 0, 0));
    body->setVelocity(Vec3(0.0f));
    body->setAngularVelocity(Vec3(0.0f));
    ++gState.resets;
  });

  // Back to the menu, when there is one to go back to.
  if (SceneManager::IsRegistered(kMenuSceneName)) {
    UiButton* menu = Button(s, canvas, "MenuButton", "Menu", {1, 1}, {-24, -128}, {160, 64},
                            kButton, UiImage::Shape::RoundedRectangle);
    menu->onClick.AddListener([] { SceneManager::LoadScene(kMenuSceneName); });
  }

  UiRect* tr = Rect(s, canvas, {0, 1}, {0, 1}, {24, -208}, {56, 56}, "ShadowToggle");
  auto* toggle = tr->gameObject().AddComponent<UiToggle>();
  toggle->targetGraphic = Shape(tr, UiImage::Shape::RoundedRectangle, {0.92f, 0.92f, 0.92f, 1}, 10);
  UiRect* check = Rect(s, &tr->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {34, 34});
  toggle->graphic = Shape(check, UiImage::Shape::RoundedRectangle, kButton, 7);
  // Matches the initial true in gState without calling a listener; the renderer's setting is first
  // written when the player changes the toggle.
  toggle->SetIsOnWithoutNotify(true);
  UiRect* tl = Rect(s, canvas, {0, 1}, {0, 1}, {92, -208}, {240, 56});
  Label(s, &tl->gameObject(), "Shadows", 28, TextAlignH::Left);
  RenderWorld* world = &s.system<RenderWorld>();
  toggle->onValueChanged.AddListener([world](bool on) {
    world->settings.shadows = on;
    gState.shadows = on;
  });

  UiRect* dr = Rect(s, canvas, {0, 1}, {0, 1}, {24, -288}, {240, 56}, "CameraDropdown");
  auto* dd = dr->gameObject().AddComponent<UiDropdown>();
  dd->targetGraphic = Shape(dr, UiImage::Shape::RoundedRectangle, {0.92f, 0.92f, 0.92f, 1}, 10);
  // The order is the meaning: the index goes straight into SandboxCamera's mode, where 1 is the
  // top view, 2 the side view and anything else the chase view.
  dd->options = {"Chase camera", "Top camera", "Side camera"};
  dd->fontSize = 24;
  UiText* caption = Label(s, &dr->gameObject(), "", 24, TextAlignH::Left);
  caption->color = {0.1f, 0.1f, 0.1f, 1};
  caption->shadowColor = {0, 0, 0, 0};
  dd->captionText = caption;
  dd->SetValueWithoutNotify(0);
  dd->onValueChanged.AddListener([chase](int v) {
    chase->mode = v;
    gState.cameraMode = v;
  });

  // On-screen pedals, steering and hook, for touch screens (the keyboard does the same).
  using S = UiImage::Shape;
  // Each flag is read at the driver's next fixed step, and only if SandboxManualControls is the
  // installed source. Under the scripted drive, pressing these has no effect.
  Hold(Button(s, canvas, "GasButton", "Gas", {1, 0}, {-130, 40}, {110, 150}, kPedal,
              S::RoundedRectangle),
       &gHeld.gas);
  Hold(Button(s, canvas, "BrakeButton", "Brake", {1, 0}, {-260, 40}, {110, 110}, kPedal,
              S::RoundedRectangle),
       &gHeld.brake);
  Hold(Button(s, canvas, "LeftButton", "<", {0, 0}, {300, 30}, {100, 100}, kPedal, S::Circle),
       &gHeld.left);
  Hold(Button(s, canvas, "RightButton", ">", {0, 0}, {420, 30}, {100, 100}, kPedal, S::Circle),
       &gHeld.right);
  Hold(Button(s, canvas, "HookUpButton", "Z", {1, 0}, {-130, 220}, {90, 80}, kPedal,
              S::RoundedRectangle),
       &gHeld.up);
  Hold(Button(s, canvas, "HookDownButton", "X", {1, 0}, {-230, 220}, {90, 80}, kPedal,
              S::RoundedRectangle),
       &gHeld.down);
  // Held down, it keeps the flag set, but the hook reacts to the press alone.
  Hold(Button(s, canvas, "ReleaseButton", "T", {1, 0}, {-330, 220}, {90, 80}, kAccent,
              S::Circle),
       &gHeld.release);

  auto* hud = canvas->AddComponent<SandboxHud>();
  hud->body = parts.vehicleBody;
  hud->speed = speed;
  hud->cycling = cycling;
  if (parts.vehicle) {
    // The source sits on the vehicle, so the sound comes partly from its place in the world. It is
    // started by SandboxHud's Start, not here; without a vehicle the HUD's engine stays null and
    // is skipped.
    auto* engine = parts.vehicle->AddComponent<AudioSource>();
    engine->clip = StandardClips().engineLoop;
    engine->loop = true;
    engine->spatialBlend = 0.6f;
    hud->engine = engine;
  }
}

}  // namespace qs
