// Assembles the level scene "1stScene" from data: the yard file (every position), the machine
// data files (every dimension), the templates and the panels. This is the one place that knows
// the whole wiring: it creates the objects and sets the fields components refer to each other
// through, as a scene editor would. Nothing here decides a rule of the game.
#include "game/scenes/level_scene.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/clip_synth.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_world.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_rect.h"
#include "game/flow/damage.h"
#include "game/flow/display_texts.h"
#include "game/flow/game_controller.h"
#include "game/flow/game_scene_loader.h"
#include "game/flow/placement/place_mark.h"
#include "game/flow/placement/retry_level_on_fail.h"
#include "game/hud/alert_visibility_changer.h"
#include "game/hud/follow_camera_transformer.h"
#include "game/hud/level_complete_text_color_change.h"
#include "game/hud/level_panels.h"
#include "game/hud/pause_panel_time_text_updater.h"
#include "game/hud/placement_gauge.h"
#include "game/hud/scroll_text_controller.h"
#include "game/hud/touch_camera.h"
#include "game/hud/touch_controls.h"
#include "game/levels/container_templates.h"
#include "game/levels/yard_data.h"
#include "game/scenes/yard_scenery.h"
#include "game/vehicles/common/look_at_script.h"
#include "game/vehicles/common/machine_models.h"
#include "game/vehicles/common/machine_setup.h"
#include "game/vehicles/common/simple_car_controller.h"
#include "game/vehicles/portal_crane/portal_crane_controller.h"
#include "game/vehicles/reachstacker/reachstacker_controller.h"
#include "game/vehicles/rtg/rtg_controller.h"
#include "game/vehicles/ship_crane/ship_crane_controller.h"
#include "game/vehicles/sideloader/sideloader_truck_controller.h"
#include "game/vehicles/straddle/straddle_controller.h"
#include "game/vehicles/truck/trailer_controller.h"
#include "game/vehicles/truck/truck_controller.h"

namespace qs {

namespace {

// Without lighting the colour looks the same in shade and sun, which suits marks and pointers.
std::shared_ptr<Material> Unlit(const char* name, const Vec4& c, bool transparent = false) {
  auto m = std::make_shared<Material>(name, c);
  m->unlit = true;
  m->transparent = transparent;
  return m;
}

// The pose is in world space even when a parent is given, so a path point stands where the yard
// file puts it, whatever its group's own transform is.
SceneObject* At(Scene& s, const char* name, const Pose& p, Transform* parent = nullptr) {
  SceneObject* o = s.CreateObject(name, parent);
  o->transform().setPositionAndRotation(p.position, p.rotation());
  return o;
}

// A painted frame on the ground of `markSize` (in the place's own axes), with a trigger over it
// and an arrow above: the drop place (a box, length along its x) and the trailer place (a
// trailer, length along its z).
template <class Place>
Place* MakePlace(Scene& s, const char* name, const Pose& pose, GameController* gc,
                 const Vec3& markSize, const Vec3& triggerSize) {
  SceneObject* o = At(s, name, pose);
  auto* place = o->AddComponent<Place>();
  place->gameRoot = gc;
  const Vec3 h = markSize * 0.5f;
  // The bars are 0.04 thick and centred at -lift, so taking off half of that puts their underside
  // exactly half a container below the place's centre.
  const float bar = 0.35f, lift = kContainerSize.y * 0.5f - 0.02f;
  // Placed with the container's centre height, the mark lies on the ground under it. The
  // first renderer is the one the place colours.
  auto paint = std::make_shared<Material>(std::string(name) + " mark", PlaceMark::kWaiting);
  // The four bars share this one material, so a colour set on it shows on the whole frame.
  paint->unlit = true;
  auto box = [&](const Vec3& at, const Vec3& size) {
    SceneObject* b = s.CreateObject("Mark", &o->transform());
    b->transform().setLocalPosition(at);
    b->AddComponent<MeshRenderer>(meshes::Box(size), paint)->castShadows = false;
  };
  // The frame lies outside the marked area: for a mark 2 wide the side bars are centred at 1.175
  // and cover 1 to 1.35. These two are longer by a bar at each end and fill the corners; the other
  // two stop at the mark's width, so no bars overlap.
  for (float x : {-h.x - bar * 0.5f, h.x + bar * 0.5f})
    box({x, -lift, 0}, {bar, 0.04f, markSize.z + 2 * bar});
  for (float z : {-h.z - bar * 0.5f, h.z + bar * 0.5f})
    box({0, -lift, z}, {markSize.x, 0.04f, bar});
  // The trigger has its own size, apart from the painted mark, so how close a load must come can
  // be tuned without changing the frame.
  o->AddComponent<BoxCollider>(triggerSize, Vec3(0.0f), true);
  SceneObject* arrow = MakeArrow(s, "PlaceArrow", {1.0f, 0.9f, 0.1f, 1}, &o->transform());
  arrow->transform().setLocalPosition({0, kArrowRise, 0});
  place->arrowObject = arrow;
  return place;
}

// Hangs the camera on the model part the rig names, so it moves with that part. If no part is
// named, or the model has none of that name, it hangs on the given root without a message, and the
// rig's local pose is then measured from there.
Camera* MakeRigCamera(Scene& s, const char* name, SceneObject* root, const MachineModel& model,
                      const CameraRig& rig) {
  Transform* parent = &root->transform();
  if (!rig.attachTo.empty()) {
    auto it = model.parts.find(rig.attachTo);
    if (it != model.parts.end() && it->second) parent = &it->second->transform();
  }
  SceneObject* o = s.CreateObject(name, parent);
  o->transform().setLocalPositionAndRotation(rig.local.position, rig.local.rotation());
  auto* cam = o->AddComponent<Camera>();
  cam->fieldOfView = rig.fieldOfView;
  cam->farClipPlane = 1500.0f;
  cam->nearClipPlane = 0.2f;
  // Every machine gets two of these cameras, so they start switched off and building the machines
  // leaves none of them drawing.
  cam->setEnabled(false);
  return cam;
}

// A machine added to kMachines needs a case here too: BuildLevelScene uses the result at once and
// casts it to the type made for that index, so the two switches must agree.
MachineController* AddMachineController(SceneObject* root, int index) {
  switch (index) {
    case kStraddle:
      return root->AddComponent<StraddleController>();
    case kReachstacker:
      return root->AddComponent<ReachstackerController>();
    case kRtgCrane:
      return root->AddComponent<RtgController>();
    case kPortTruck:
      return root->AddComponent<TruckController>();
    case kPortalCrane:
      return root->AddComponent<PortalCraneController>();
    case kShipCrane:
      return root->AddComponent<ShipCraneController>();
    case kSideloader:
      return root->AddComponent<SideloaderTruckController>();
    default:
      return nullptr;
  }
}

// The guidance pointer over a machine's cab: an arrow that turns toward the machine's target.
LookAtScript* MakePointer(Scene& s, SceneObject* root, float height) {
  // The script sits on an empty pivot and the arrow mesh hangs below it, so turning the pivot
  // turns the arrow. The height is measured from the machine's root.
  SceneObject* p = s.CreateObject("GuidancePointer", &root->transform());
  p->transform().setLocalPosition({0, height, 0});
  SceneObject* mesh = s.CreateObject("PointerMesh", &p->transform());
  mesh->AddComponent<MeshRenderer>(meshes::Arrow(2.5f, 1.4f, 0.3f),
                                   Unlit("pointer", {1.0f, 0.85f, 0.1f, 1}))
      ->castShadows = false;
  return p->AddComponent<LookAtScript>();
}

// The gap of the level's marked box, while it hangs from a spreader, to the nearer active one
// of its destination and the drop place; nothing otherwise.
std::optional<PlacementGaugeReading> HangingBoxReading(const GameController* gc) {
  // Without an active marked box there is nothing to measure, for instance on a level that has
  // none.
  if (!gc || !gc->target1 || !gc->target1->activeInHierarchy()) return std::nullopt;
  const RigidBody* body = gc->target1->GetComponent<RigidBody>();
  // Gravity is the sign of being held: a box whose body has gravity on is standing or falling, so
  // it gives no reading.
  if (!body || body->useGravity()) return std::nullopt;
  const Transform& box = gc->target1->transform();
  std::optional<PlacementGaugeReading> best;
  for (const Ref<SceneObject>& place : {gc->target2, gc->portalCraneDrop}) {
    if (!place || !place->activeInHierarchy()) continue;
    const Transform& t = place->transform();
    const PlacementGap gap =
        MeasurePlacementGap(box.position(), Yaw(box.rotation()), t.position(), Yaw(t.rotation()));
    // Only a strictly smaller distance replaces the best, so on a tie the destination, which is
    // tried first, stays. With the destination 12 away and the drop place 5 away the reading is
    // for the drop place; with neither active the result is empty.
    if (!best || gap.distance < best->gap.distance)
      best = PlacementGaugeReading{gap, kBoxYawTolerance};
  }
  return best;
}

// Ends the process with status 1, so callers need no path for failure after it. The message goes
// to the log and to the error stream.
[[noreturn]] void Fail(const std::string& message) {
  Log::Error(message);
  std::fprintf(stderr, "quayside: %s\n", message.c_str());
  std::exit(1);
}

}  // namespace

// Stops at the first file that fails and passes on that loader's message. The three results are
// handed over only after all have loaded, so on failure out is left as it was.
bool LoadLevelSceneData(LevelSceneData* out, std::string* error) {
  auto yard = std::make_shared<YardData>();
  if (!LoadYard(AssetDir() + "/yard.json", yard.get(), error)) return false;
  auto dims = std::make_shared<MachineDimensions>();
  if (!LoadMachineDimensions(AssetDir() + "/machines", dims.get(), error)) return false;
  auto texts = std::make_shared<DisplayTexts>();
  if (!texts->Load(AssetDir() + "/lang/texts.json", error)) return false;
  out->yard = std::move(yard);
  out->machines = std::move(dims);
  out->texts = std::move(texts);
  return true;
}

// Reads the files on the first call and hands out the same data from then on, so later levels skip
// the loading. A failed load ends the process, so a caller always gets complete data. The flag is
// a plain bool, so calls belong on one thread.
const LevelSceneData& SharedLevelSceneData() {
  static LevelSceneData data;
  static bool loaded = false;
  if (!loaded) {
    std::string error;
    if (!LoadLevelSceneData(&data, &error)) Fail(error);
    loaded = true;
  }
  return data;
}

// The order matters. The controller comes first because machines, trailers and places point back
// to it; the machines come before the places because the trailer place needs the portal crane; the
// SetUp calls come after all of these, and the panels are bound last. All three pointers in data
// must be set. The scene owns the returned controller, as a component of GameRoot.
GameController* BuildLevelScene(Scene& scene, const LevelSceneData& data) {
  const YardData& yard = *data.yard;
  // The same height serves the ground collider, the machines' lift and the path triggers below, so
  // all of them agree with the renderer.
  scene.system<RenderWorld>().settings.groundHeight = yard.groundY;
  BuildYardScenery(scene, yard);

  // The ground boxes stand and fall on: one static slab under the whole playing area, its top
  // at ground height (the drawn ground has no collider of its own).
  {
    SceneObject* ground = scene.CreateObject("GroundCollider");
    // The slab takes its footprint from the out-of-area volume, so the ground reaches as far as
    // that trigger does. It is 1 thick with its centre 0.5 below the ground height: with the
    // ground at 0 it fills -1 to 0.
    const Vec3 c = yard.outOfArea.pose.position;
    ground->transform().setPosition({c.x, yard.groundY - 0.5f, c.z});
    ground->AddComponent<BoxCollider>(Vec3(yard.outOfArea.size.x, 1.0f, yard.outOfArea.size.z));
  }

  SceneObject* root = scene.CreateObject("GameRoot");
  auto* gc = root->AddComponent<GameController>();
  // The controller shares ownership of the yard data, so the data stays alive for as long as the
  // controller uses it.
  gc->yard = data.yard;

  // Templates and the corner objects (each a plain box standing at its area's first cell).
  LevelTemplates t = BuildLevelTemplates(scene, gc);
  gc->containerObjects = t.containers;
  gc->arrowGreen = t.arrowGreen;
  gc->arrowRed = t.arrowRed;
  gc->containerDestination = t.containerDestination;
  gc->vehicleStopTargetObj = t.vehicleStopTargetObj;
  gc->vehicleStopTarget2Obj = t.vehicleStopTarget2Obj;
  // Counts the corners so that they take the plain templates in turn, starting again after the
  // last. With three plain templates, the fifth corner would take index 4 % 3 = 1.
  int n = 0;
  for (const auto& [name, pose] : yard.corners) {
    const Ref<SceneObject>& tmpl = t.containers[size_t(n++ % kPlainTemplates)];
    SceneObject* c = scene.Instantiate(*tmpl, pose.position, pose.rotation());
    c->name = name;
    // Switched on explicitly, so the corner box shows even when its template is kept inactive.
    c->SetActive(true);
    gc->cornerObjects.push_back({name, c});
  }

  // The machines: root at the start pose, model, controller, driving model, cameras, sound.
  LevelMachineModels models;
  // The machine's index picks its place in the yard data, its model and its vehicle slot alike, so
  // the three lists must keep the same order. The models are local to this function and serve the
  // SetUp calls further down.
  for (const MachineInfo& m : kMachines) {
    const MachinePlacement& place = yard.machines[size_t(m.index)];
    SceneObject* r = At(scene, std::string(m.rootName).c_str(), place.start);
    r->tag = std::string(m.tag);
    // A root may stand above the ground (the ship-to-shore crane's sits up at its boom, where
    // the fly-over and the switching distances measure it from); its model still stands on
    // the ground, under a child that takes up the difference.
    SceneObject* body = r;
    // A root 30 above the ground gets a child at local height -30, which brings the model back to
    // the ground. Differences up to 0.01 are ignored and the model is built straight on the root,
    // as it is for a root below the ground.
    const float lift = place.start.position.y - yard.groundY;
    if (lift > 0.01f) {
      body = scene.CreateObject("Model", &r->transform());
      body->transform().setLocalPosition({0, -lift, 0});
    }
    models.machines[size_t(m.index)] = BuildMachineModel(scene, body, m.index, *data.machines);
    const MachineModel& model = models.machines[size_t(m.index)];
    VehicleSlot& v = gc->vehicles[size_t(m.index)];
    v.obj = r;
    // The controller, driving model and engine sound go on the root, while the model and both
    // cameras go under body. For a raised machine these are two different objects.
    MachineController* ctl = AddMachineController(r, m.index);
    ctl->gameRoot = gc;
    ctl->initialPosition = place.start.position;
    ctl->initialRotation = place.start.rotation();
    v.script = ctl;
    // Only wheeled machines get a driving model and an engine sound here. For the cranes without
    // wheels these slot fields are not filled in this loop, so code that goes through all slots
    // has to allow for that.
    if (m.wheeled) {
      v.driving = r->AddComponent<SimpleCarController>();
      auto* engine = r->AddComponent<AudioSource>();
      engine->clip = StandardClips().engineLoop;
      engine->loop = true;
      v.audioSource = engine;
    }
    const std::string key(m.key);
    // The rigs hang from body, so a raised machine's camera poses are measured from the ground and
    // not from its lifted root.
    v.outCamera = MakeRigCamera(scene, (key + "OutCamera").c_str(), body, model, place.outside);
    v.cabCamera = MakeRigCamera(scene, (key + "CabCamera").c_str(), body, model, place.cab);
    AddTouchCameras(scene, gc, m.index, v.outCamera.get(), v.cabCamera.get());
    auto* listener = v.outCamera->gameObject().AddComponent<AudioListener>();
    // Each machine has a listener on its outside camera. They start switched off, so that the
    // machines do not all listen at once.
    listener->setEnabled(false);
    v.listener = listener;
    // Gives the controller a typed pointer to each machine. The static casts do no check at run
    // time; they hold because AddMachineController made that very type for the same index.
    switch (m.index) {
      case kStraddle:
        gc->straddleScript = static_cast<StraddleController*>(ctl);
        gc->straddleScript->lookAtScript = MakePointer(scene, r, 19.0f);
        break;
      case kReachstacker:
        gc->reachScript = static_cast<ReachstackerController*>(ctl);
        break;
      case kRtgCrane:
        gc->rtgScript = static_cast<RtgController*>(ctl);
        break;
      case kPortTruck:
        gc->truckScript = static_cast<TruckController*>(ctl);
        gc->truckScript->lookAtScript = MakePointer(scene, r, 5.5f);
        break;
      case kPortalCrane: {
        auto* pc = static_cast<PortalCraneController*>(ctl);
        gc->portalCraneScript = pc;
        // A model without this part leaves the field as it was, and building goes on. The spreader
        // and leg collider lookups work the same way.
        if (auto it = model.parts.find("spawnPivot"); it != model.parts.end())
          pc->spawnPivot = it->second;
        if (auto it = model.parts.find("spreader"); it != model.parts.end() && it->second)
          pc->spreaderBody = it->second->GetComponent<RigidBody>();
        break;
      }
      case kShipCrane: {
        auto* sc = static_cast<ShipCraneController*>(ctl);
        gc->shipCraneScript = sc;
        if (auto it = model.parts.find("legCollider"); it != model.parts.end())
          sc->legCollider = it->second;
        break;
      }
      case kSideloader:
        gc->sideloaderTruckScript = static_cast<SideloaderTruckController*>(ctl);
        gc->sideloaderTruckScript->lookAtScript = MakePointer(scene, r, 6.0f);
        break;
    }
  }

  // The port truck's trailer, and the automatic truck with its own.
  auto makeTrailer = [&](const char* name, const Pose& pose, MachineModel& model) {
    // Used for both trailers, which differ only in name, pose and the place their model is stored.
    SceneObject* tr = At(scene, name, pose);
    tr->tag = "Trailer";
    // The model is written into the caller's slot because the SetUp calls need it later. It must
    // be built before the lookups below, which search what it created.
    model = BuildTrailerModel(scene, tr, *data.machines);
    auto* ctl = tr->AddComponent<TrailerController>();
    ctl->gameRoot = gc;
    ctl->initialPosition = pose.position;
    ctl->initialRotation = pose.rotation();
    // Looks under the trailer's own transform first and turns to the model's list of parts only if
    // that finds nothing.
    if (Transform* p = tr->transform().find("ContainerPivot"))
      ctl->containerPivot = &p->gameObject();
    else if (auto it = model.parts.find("ContainerPivot"); it != model.parts.end())
      ctl->containerPivot = it->second;
    // No body is added here, so this finds one only if building the model put it on the trailer's
    // root.
    ctl->trailerRigidbody = tr->GetComponent<RigidBody>();
    return ctl;
  };
  gc->trailerController = makeTrailer("trailerObj", yard.trailerStart, models.trailer);
  gc->trailerObj = &gc->trailerController->gameObject();
  {
    // The automatic truck uses the port truck's model and controller type but takes no vehicle
    // slot, and gets no rig cameras, listener or engine sound here. The game controller reaches it
    // through the truckAuto and trailerAuto fields.
    SceneObject* at = At(scene, "truckAutoObj", yard.autoTruck.start);
    at->tag = "PortTruck";
    models.autoTruck = BuildMachineModel(scene, at, kPortTruck, *data.machines);
    auto* ctl = at->AddComponent<TruckController>();
    ctl->gameRoot = gc;
    ctl->initialPosition = yard.autoTruck.start.position;
    ctl->initialRotation = yard.autoTruck.start.rotation();
    gc->truckAutoController = at->AddComponent<SimpleCarController>();
    gc->truckAutoObj = at;
    gc->trailerAutoController =
        makeTrailer("trailerAutoObj", yard.autoTrailerStart, models.autoTrailer);
    gc->trailerAutoObj = &gc->trailerAutoController->gameObject();
  }

  // Places.
  gc->dropScript =
      MakePlace<ContainerAtDrop>(scene, "portalCraneDrop", yard.dropPlace, gc, kContainerLocalSize,
                                 kContainerLocalSize + Vec3(1.0f, 1.0f, 1.0f));
  gc->portalCraneDrop = &gc->dropScript->gameObject();
  // Here the container's size has its length along z, to match a trailer, while the drop place
  // above uses the local size with its length along x. The drop trigger is the box plus half a
  // unit on every side; this one has fixed measures.
  gc->trailerPlaceScript =
      MakePlace<ContainerAtTarget>(scene, "portalCraneDestination", yard.trailerPlace, gc,
                                   kContainerSize, Vec3(3.0f, 4.0f, 14.0f));
  // Needs the portal crane's controller, which the machine loop has set by now.
  gc->trailerPlaceScript->crane = gc->portalCraneScript;
  gc->portalCraneDestination = &gc->trailerPlaceScript->gameObject();
  {
    // A trigger only: nothing is drawn here, unlike at the two marked places.
    SceneObject* spawn = At(scene, "portalCraneSpawnLocation", yard.spawnArea.pose);
    spawn->AddComponent<BoxCollider>(yard.spawnArea.size, Vec3(0.0f), true);
    gc->portalCraneSpawnLocation = spawn;
  }
  for (const PathGroupData& g : yard.pathGroups) {
    SceneObject* group = scene.CreateObject(g.name);
    // The trigger's offset is counted from the point itself. With the ground at 0, a point at
    // height 2 and a trigger 3 high get 0 - 2 + 1.5 = -0.5, so the trigger's centre is at 1.5 and
    // its bottom at 0.
    for (const PathPointData& p : g.points) {
      SceneObject* o = At(scene, p.name.c_str(), p.pose, &group->transform());
      o->tag = "PathPoint";
      // The trigger's bottom on the ground, wherever the point's own height is.
      o->AddComponent<BoxCollider>(
          p.size, Vec3(0, yard.groundY - p.pose.position.y + p.size.y * 0.5f, 0), true);
    }
    // The names must match the yard file exactly. A group with another name is still created, but
    // the controller gets no reference to it.
    if (g.name == "PortalCranePathGroup") gc->PortalCranePathGroup = group;
    if (g.name == "ShipCranePathGroup") gc->ShipCranePathGroup = group;
    if (g.name == "RtgCranePathGroup") gc->RtgCranePathGroup = group;
  }
  // This and the next object are bare poses, with no camera or mesh added to them here.
  gc->AutodriveTruckPortalCraneLookAt =
      At(scene, "AutodriveTruckPortalCraneLookAt", yard.autodriveTruckPortalCraneLookAt);
  gc->autoTruckCamObject = At(scene, "autoTruckCamObject", yard.autoTruckCamObject);
  {
    // This trigger covers the same footprint as the ground slab, so whatever leaves it has also
    // left the ground.
    SceneObject* out = At(scene, "OutOfArea", yard.outOfArea.pose);
    out->AddComponent<BoxCollider>(yard.outOfArea.size, Vec3(0.0f), true);
    out->AddComponent<RetryLevelOnFail>()->gameRoot = gc;
  }

  // The machines' working parts, now that every model and place stands.
  SetUpDriving(scene, *gc, models, *data.machines);
  // These calls reach the machines, trailers and places through the controller's fields and the
  // models, so any new object they need has to be created above this point.
  SetUpCoupling(scene, *gc, models);
  SetUpTrucksAndSideloader(scene, *gc, models, yard);
  SetUpStraddle(scene, *gc, models, yard);
  SetUpReachstacker(scene, *gc, models, yard);
  SetUpRtg(scene, *gc, models, yard);
  SetUpPortalCrane(scene, *gc, models, yard);
  SetUpShipCrane(scene, *gc, models, yard);
  SetUpDamageAndAds(scene, *gc, models, *data.texts, GameSceneLoader::selectedLanguage);

  // Level-wide sounds.
  auto sound = [&](const char* name, AudioClipRef clip, bool loop) {
    // The sources hang under GameRoot and are only prepared here; nothing starts them at this
    // point.
    auto* a = scene.CreateObject(name, &root->transform())->AddComponent<AudioSource>();
    a->clip = std::move(clip);
    a->loop = loop;
    return a;
  };
  gc->engineSound = sound("engineSound", StandardClips().engineLoop, true);
  gc->engineStartSound = sound("engineStartSound", StandardClips().engineStart, false);
  gc->bellSound = sound("bellSound", StandardClips().bell, false);

  // The fly-over camera.
  {
    // Unlike the machines' cameras this one is not switched off, so the scene has a view as soon
    // as it is built. Its depth of 1 puts it above cameras of a lower depth.
    SceneObject* fly = At(scene, "FlyoverCamera", yard.flyoverStart);
    auto* cam = fly->AddComponent<Camera>();
    cam->fieldOfView = 55.0f;
    cam->farClipPlane = 1500.0f;
    cam->depth = 1.0f;
    auto* follow = fly->AddComponent<FollowCameraTransformer>();
    follow->gameRoot = gc;
    follow->targetCamera = cam;
    gc->cameraFollower = follow;
  }

  // Panels and the HUD.
  SceneObject* canvas = scene.CreateObject("Canvas");
  canvas->AddComponent<UiCanvas>();
  canvas->AddComponent<UiRect>();
  // The panels come back as a bundle of references, which are copied into the controller one by
  // one. A new panel element therefore needs both a field in the bundle and a line below.
  const LevelPanels p =
      BuildLevelPanels(scene, canvas, *data.texts, GameSceneLoader::selectedLanguage);
  gc->pausePanel = p.pausePanel;
  gc->levelEndPanel = p.levelEndPanel;
  gc->gameOverPanelObj = p.gameOverPanelObj;
  gc->repairPanelObj = p.repairPanelObj;
  gc->pausePanelLevelText = p.pausePanelLevelText;
  gc->levelEndPanelLevelText = p.levelEndPanelLevelText;
  gc->countdownText = p.countdownText;
  gc->containerLeftText = p.containerLeftText;
  gc->containerTextObj = p.containerTextObj;
  gc->lifeText = p.lifeText;
  gc->lifeTextObj = p.lifeTextObj;
  gc->watchText = p.watchText;
  gc->speedoObj = p.speedoObj;
  gc->speedometerNeedleTransform = p.speedometerNeedleTransform;
  gc->alertTextScript = p.alertTextScript;
  gc->scrollTextScript = p.scrollTextScript;
  // The link back is set only if the panels made this script; the clock and level-complete scripts
  // further down are treated the same way.
  if (p.scrollTextScript) p.scrollTextScript->gameRoot = gc;
  gc->levelCompletedObj = p.levelCompletedObj;
  gc->timeoutObj = p.timeoutObj;
  gc->nextLevelButtonObj = p.nextLevelButtonObj;
  gc->watchButtonEndObj = p.watchButtonEndObj;
  gc->watchTextObj = p.watchTextObj;
  gc->coinsObj = p.coinsObj;
  gc->levelPointText = p.levelPointText;
  gc->levelTimeText = p.levelTimeText;
  gc->distanceText = p.distanceText;
  gc->angleText = p.angleText;
  gc->timePointText = p.timePointText;
  gc->distancePointText = p.distancePointText;
  gc->anglePointText = p.anglePointText;
  gc->levelEndWatchText = p.levelEndWatchText;
  gc->totalXpText = p.totalXpText;
  gc->levelCoinsText = p.coinsText;
  // Skips a button that the panels did not create, so a layout may leave one out. The handlers
  // keep a plain pointer to the controller, which lives in the same scene as the buttons.
  auto bind = [](const Ref<UiButton>& b, auto fn) {
    if (b) b->onClick.AddListener(fn);
  };
  bind(p.pauseButton, [gc] { gc->OnPauseClick(); });
  bind(p.pauseResumeButton, [gc] { gc->OnResumeClick(); });
  // Pause, level end and game over each have their own retry button, and all lead to the same
  // handler. The main menu buttons below do likewise, with the repair panel's added.
  for (const Ref<UiButton>* b : {&p.pauseRetryButton, &p.endRetryButton, &p.gameOverRetryButton})
    bind(*b, [gc] { gc->OnRetryClick(); });
  for (const Ref<UiButton>* b : {&p.pauseMainMenuButton, &p.endMainMenuButton,
                                 &p.gameOverMainMenuButton, &p.repairMainMenuButton})
    bind(*b, [gc] { gc->OnMainMenuClick(); });
  bind(p.endNextLevelButton, [gc] { gc->OnNextLevelClick(); });
  // The skip button of the time-out variant (endWatchButton is the same button).
  bind(p.endSkipButton, [gc] { gc->OnWatchForNextLevel(); });

  // On-screen controls and indicators: the T, C and V buttons feed the unified input on their
  // own; the controller shows and hides them per machine and colours the navigation arrow.
  gc->attachButtonObj = p.attachButtonObj;
  // The controller gets both the button's object, to show or hide it, and its text, to change the
  // wording.
  gc->openSprButtonObj = p.openSprButtonObj;
  gc->cButtonObj = p.cButtonObj;
  gc->vButtonObj = p.vButtonObj;
  gc->openSprButtonText = p.openSprButtonText;
  gc->attachButton = p.attachButtonScript;
  bind(p.openSprButton, [gc] { gc->OnClickOpenSpreader(); });
  gc->naviObj = p.naviObj;
  gc->naviImage = p.naviImage;
  if (p.pauseClockScript) p.pauseClockScript->gameRoot = gc;
  if (p.levelCompleteScript) p.levelCompleteScript->gameRoot = gc;
  // The readout follows the level's marked box while a spreader holds it (its body then has
  // gravity off) toward the nearer of its destination and the drop place.
  if (p.placementGauge)
    p.placementGauge->source = [root = Ref<GameController>(gc)] {
      // Asked anew for each reading, so the gauge follows boxes picked up later. HangingBoxReading
      // accepts a null controller and then gives no reading.
      return HangingBoxReading(root.get());
    };
  BuildTouchControls(scene, canvas, gc, *data.texts, GameSceneLoader::selectedLanguage);
  return gc;
}

// The first call may take longer, as it reads the asset files, and a file that fails to load ends
// the process. The returned controller is not needed here because the scene keeps it.
void BuildLevelSceneFromAssets(Scene& scene) {
  BuildLevelScene(scene, SharedLevelSceneData());
}

}  // namespace qs
