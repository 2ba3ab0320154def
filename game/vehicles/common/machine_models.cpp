/*
 * Reads the machines' measures from JSON, checks them, and builds scene objects from measures. A
 * DimReader keeps its first error and skips later reads, so reading functions can list their
 * entries without testing each one; Finish then refuses entries that were not asked for. Loading
 * fills a copy and hands it over only when everything has passed. BuildMachineModel picks the
 * builder for a machine index. Kit offers shared materials and meshes and larger pieces such as
 * wheels, spreaders and ropes, and records wheels, named parts and motions in its MachineModel;
 * MeasureSize counts only what has been placed before it is called.
 */
#include "game/vehicles/common/machine_models.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/file_read.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "game/vehicles/common/machine_table.h"

namespace qs {

// ---- Reading ----

DimReader::DimReader(const nlohmann::json& j, std::string file, std::string path)
    : j_(&j), file_(std::move(file)), path_(std::move(path)) {
  // A value that is not an object sets the error at once, so every later read is skipped. The
  // members are used here because the parameters have been moved from.
  if (!j.is_object())
    error_ = file_ + ": " + (path_.empty() ? "top level" : path_) + ": must be an object";
}

// Gives the dotted name used in messages: key "mass" in a reader whose path is "spreader" becomes
// "spreader.mass".
std::string DimReader::entry(const char* key) const {
  return path_.empty() ? std::string(key) : path_ + "." + key;
}

// Keeps the first error only, since later ones are often just its consequences.
void DimReader::fail(const char* key, const std::string& why) {
  if (ok()) error_ = file_ + ": " + entry(key) + ": " + why;
}

// Returns null both for a missing key and after an earlier error, so callers simply return. The
// key is noted as read before the lookup, which is how Finish knows it is expected.
const nlohmann::json* DimReader::take(const char* key) {
  if (!ok()) return nullptr;
  read_.push_back(key);
  auto it = j_->find(key);
  if (it == j_->end()) {
    fail(key, "missing");
    return nullptr;
  }
  return &*it;
}

// Writes *out only after the value and its note have both passed, so a failed entry leaves the old
// value in place. The range is tested as a double, before narrowing to float.
void DimReader::Num(const char* key, float* out, float min, float max) {
  const nlohmann::json* v = take(key);
  if (!v) return;
  if (!v->is_number()) return fail(key, "must be a number");
  const double x = v->get<double>();
  if (!std::isfinite(x) || x < min || x > max) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%g is outside [%g, %g]", x, double(min), double(max));
    return fail(key, buf);
  }
  // The note is compulsory: "mass" needs a non-empty "mass_note" beside it. Fetching it through
  // take also keeps Finish from calling it unknown.
  const std::string note = std::string(key) + "_note";
  const nlohmann::json* n = take(note.c_str());
  if (!n) return;
  if (!n->is_string() || n->get<std::string>().empty())
    return fail(note.c_str(), "must be a text saying why the value is what it is");
  *out = float(x);
}

void DimReader::Colour(const char* key, Vec3* out) {
  const nlohmann::json* v = take(key);
  if (!v) return;
  if (!v->is_array() || v->size() != 3) return fail(key, "must be three numbers (r, g, b)");
  // Collected here first, so that a bad third number cannot leave *out half changed.
  Vec3 c;
  for (int i = 0; i < 3; ++i) {
    const nlohmann::json& e = (*v)[size_t(i)];
    if (!e.is_number() || e.get<double>() < 0 || e.get<double>() > 1)
      return fail(key, "each of r, g, b must be a number in [0, 1]");
    c[i] = e.get<float>();
  }
  // The note must exist here too but, unlike the one in Num, may be empty.
  const std::string note = std::string(key) + "_note";
  const nlohmann::json* n = take(note.c_str());
  if (!n) return;
  if (!n->is_string()) return fail(note.c_str(), "must be a text");
  *out = c;
}

void DimReader::Spreader(SpreaderDims* d) {
  Section("spreader", [&](DimReader& r) {
    r.Num("frameHeight", &d->frameHeight, 0.1f, 1.5f);
    r.Num("headHeight", &d->headHeight, 0.1f, 2.0f);
    // The upper limit here is not the last word: 2.4 passes this line but fails the check below,
    // which needs less than 2.32 (2.62 - 0.3).
    r.Num("bodyTriggerDepth", &d->bodyTriggerDepth, 0.2f, 2.5f);
    r.Num("bodyTriggerWidth", &d->bodyTriggerWidth, 0.3f, 2.4f);
    r.Num("bodyTriggerLength", &d->bodyTriggerLength, 1.0f, 12.0f);
    r.Num("cornerTriggerReach", &d->cornerTriggerReach, 0.05f, 0.55f);
    r.Num("mass", &d->mass, 100.0f, 40000.0f);
    // Deeper than a tier would let an empty spreader see the box under the one it lands on.
    r.Check(d->bodyTriggerDepth < 2.62f - 0.3f, "bodyTriggerDepth",
            "must stay well under one tier (2.62) so only the top box of a stack is seen");
  });
}

void DimReader::Rope(RopeDims* d) {
  Section("rope", [&](DimReader& r) {
    // This and restScale multiply: Ropes makes strands lengthPerScale long and stretches them by
    // restScale, so 0.5 and 12 hang 6 long.
    r.Num("lengthPerScale", &d->lengthPerScale, 1e-4f, 10.0f);
    r.Num("restScale", &d->restScale, 0.01f, 1000.0f);
    r.Num("radius", &d->radius, 0.005f, 0.2f);
  });
}

// For rules beyond a single range. It does nothing after an error, so a value that was never read
// is not judged.
void DimReader::Check(bool holds, const char* key, const std::string& why) {
  if (ok() && !holds) fail(key, why);
}

// Call it last: it compares the object's keys with those read so far, so an entry read afterwards
// would be refused as unknown. This is what catches a misspelt optional or extra key.
void DimReader::Finish() {
  if (!ok()) return;
  for (auto it = j_->begin(); it != j_->end(); ++it) {
    const std::string& k = it.key();
    if (k == "_about") continue;
    if (std::find(read_.begin(), read_.end(), k) == read_.end())
      return fail(k.c_str(), "unknown entry");
  }
}

namespace {

// The key serves twice: it is the file's name without ".json" and the name by which a caller picks
// the reader. The lambdas capture nothing, which lets them convert to plain function pointers.
struct FileEntry {
  const char* key;
  void (*read)(DimReader&, MachineDimensions*);
};

// A machine's measures: a few kilobytes of JSON, never megabytes.
constexpr size_t kMaxMachineFileBytes = size_t(4) << 20;

// The eight files, each read into its part of MachineDimensions.
const std::array<FileEntry, 8> kFiles{{
    {"straddle", [](DimReader& r, MachineDimensions* d) { ReadStraddleDims(r, &d->straddle); }},
    {"reachstacker",
     [](DimReader& r, MachineDimensions* d) { ReadReachstackerDims(r, &d->reachstacker); }},
    {"rtg", [](DimReader& r, MachineDimensions* d) { ReadRtgDims(r, &d->rtg); }},
    {"truck", [](DimReader& r, MachineDimensions* d) { ReadTruckDims(r, &d->truck); }},
    {"trailer", [](DimReader& r, MachineDimensions* d) { ReadTrailerDims(r, &d->trailer); }},
    {"portal", [](DimReader& r, MachineDimensions* d) { ReadPortalDims(r, &d->portal); }},
    {"ship", [](DimReader& r, MachineDimensions* d) { ReadShipCraneDims(r, &d->ship); }},
    {"sideloader",
     [](DimReader& r, MachineDimensions* d) { ReadSideloaderDims(r, &d->sideloader); }},
}};

}  // namespace

// Replaces one machine's part of *out and keeps the other parts. On failure it returns false with
// *error set and *out unchanged.
bool LoadMachineDimensionsFromString(const std::string& key, const std::string& json,
                                     const std::string& fileName, MachineDimensions* out,
                                     std::string* error) {
  const FileEntry* f = nullptr;
  for (const FileEntry& e : kFiles)
    if (key == e.key) f = &e;
  if (!f) {
    *error = fileName + ": no machine has the key \"" + key + "\"";
    return false;
  }
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(json);
  } catch (const nlohmann::json::exception& e) {
    // Syntax errors, and numbers too large for a double, which the parser reports apart.
    *error = fileName + ": not valid JSON: " + e.what();
    return false;
  }
  // Read into a copy so that a bad file leaves what was loaded before untouched.
  MachineDimensions next = *out;
  // The reader keeps a pointer to j, not a copy, so j must outlive it.
  DimReader r(j, fileName);
  f->read(r, &next);
  // Must come before the ok() test, because an unknown entry also counts as a failure.
  r.Finish();
  if (!r.ok()) {
    *error = r.error();
    return false;
  }
  *out = next;
  return true;
}

// All files or nothing: it starts from default measures, not from *out, and assigns *out at the
// very end. The fit of trailer and tractor is tested only here, as it needs two files: a
// deckHeight of 1.25 puts the plate at 1.10, so fifthWheelHeight must be within 0.02 of that.
bool LoadMachineDimensions(const std::string& dir, MachineDimensions* out, std::string* error) {
  MachineDimensions next{};
  for (const FileEntry& f : kFiles) {
    const std::string path = dir + "/" + f.key + ".json";
    std::string text, why;
    if (!ReadBoundedFile(path, kMaxMachineFileBytes, &text, &why)) {
      *error = path + ": cannot be opened: " + why;
      return false;
    }
    // Each call adds its part to the same next. The path goes in as the file name, so the error
    // text already says which file failed.
    if (!LoadMachineDimensionsFromString(f.key, text, path, &next, error)) return false;
  }
  // The trailer's kingpin plate, 0.15 m under its deck, rests on the tractor's fifth wheel.
  if (std::fabs(next.trailer.deckHeight - 0.15f - next.truck.fifthWheelHeight) > 0.02f) {
    *error = dir +
             "/trailer.json: deckHeight: the kingpin plate (0.15 under the deck) must rest "
             "on the tractor's fifth wheel (truck.json: fifthWheelHeight)";
    return false;
  }
  *out = next;
  return true;
}

// ---- Building ----

MachineModel BuildMachineModel(Scene& scene, SceneObject* root, int vehicleIndex,
                               const MachineDimensions& d) {
  switch (vehicleIndex) {
    case kStraddle:
      return BuildStraddleModel(scene, root, d.straddle);
    case kReachstacker:
      return BuildReachstackerModel(scene, root, d.reachstacker);
    case kRtgCrane:
      return BuildRtgModel(scene, root, d.rtg);
    case kPortTruck:
      return BuildTruckModel(scene, root, d.truck);
    case kPortalCrane:
      return BuildPortalCraneModel(scene, root, d.portal);
    case kShipCrane:
      return BuildShipCraneModel(scene, root, d.ship);
    case kSideloader:
      return BuildSideloaderModel(scene, root, d.sideloader);
    default:
      break;
  }
  // An unknown index is not an error: the caller gets a model that holds the root and nothing
  // built.
  MachineModel none;
  none.root = root;
  return none;
}

namespace modelkit {
namespace {

std::shared_ptr<Material> Lit(const std::string& name, const Vec4& c, float specular) {
  auto m = std::make_shared<Material>(name, c);
  m->specular = specular;
  return m;
}

// Makes a cache key with three decimals, so sizes that round alike share one entry: 0.1231 and
// 0.1234 both give " 0.123". The kind in front keeps a box and a cylinder with the same three
// numbers apart.
std::string SizeKey(const char* kind, std::initializer_list<float> v) {
  std::string k = kind;
  char buf[24];
  for (float x : v) {
    std::snprintf(buf, sizeof buf, " %.3f", double(x));
    k += buf;
  }
  return k;
}

}  // namespace

// These materials are made once per Kit and shared by all parts that use them, so changing one
// later changes every such part.
Kit::Kit(Scene& s, MachineModel& m) : scene(s), model(m) {
  steel = Lit("steel", {0.55f, 0.56f, 0.57f, 1}, 0.5f);
  dark = Lit("chassis dark", {0.16f, 0.16f, 0.17f, 1}, 0.2f);
  glass = Lit("cab glass", {0.16f, 0.24f, 0.30f, 1}, 0.9f);
  glass->shininess = 60.0f;
  rope = Lit("wire rope", {0.20f, 0.20f, 0.21f, 1}, 0.6f);
  tyre = Lit("tyre", {1, 1, 1, 1}, 0.1f);  // the wheel mesh carries its own colours
  lamp = Lit("lamp", {1.0f, 0.93f, 0.75f, 1}, 0.0f);
  lamp->unlit = true;
  warning = Lit("warning red", {0.75f, 0.10f, 0.08f, 1}, 0.3f);
  concrete = Lit("counterweight", {0.42f, 0.42f, 0.40f, 1}, 0.1f);
}

std::shared_ptr<Material> Kit::Paint(const Vec3& c, float specular) {
  const std::string k = SizeKey("paint", {c.x, c.y, c.z, specular});
  // A reference into the map, so the assignment below also fills the cache. Callers asking for the
  // same colour and specular get the same material, and a change to it shows on all of them.
  auto& m = paints_[k];
  if (!m) m = Lit("paint", Vec4(c, 1.0f), specular);
  return m;
}

// Equal sizes share one mesh, so a mesh obtained here must not be edited for the sake of a single
// part.
std::shared_ptr<Mesh> Kit::BoxMesh(const Vec3& size) {
  auto& m = meshes_[SizeKey("box", {size.x, size.y, size.z})];
  if (!m) m = meshes::Box(size);
  return m;
}

std::shared_ptr<Mesh> Kit::CylinderMesh(float radius, float height, int segments) {
  auto& m = meshes_[SizeKey("cyl", {radius, height, float(segments)})];
  if (!m) m = meshes::Cylinder(radius, height, segments);
  return m;
}

std::shared_ptr<Mesh> Kit::WheelMesh(float radius, float width) {
  auto& m = meshes_[SizeKey("wheel", {radius, width})];
  // The last two arguments follow from the radius or are fixed, so radius and width are enough for
  // the key.
  if (!m) m = meshes::Wheel(radius, width, radius * 0.55f, 20);
  return m;
}

// Position and rotation are relative to the parent; with a null parent the object is created
// without one.
SceneObject* Kit::Empty(const std::string& name, SceneObject* parent, const Vec3& pos,
                        const Quat& rot) {
  SceneObject* o = scene.CreateObject(name, parent ? &parent->transform() : nullptr);
  o->transform().setLocalPositionAndRotation(pos, rot);
  return o;
}

// The size is built into the mesh and the object's scale is left alone, so children attached to a
// box are not stretched.
SceneObject* Kit::Box(const std::string& name, SceneObject* parent, const Vec3& centre,
                      const Vec3& size, const std::shared_ptr<Material>& mat, const Quat& rot) {
  SceneObject* o = Empty(name, parent, centre, rot);
  o->AddComponent<MeshRenderer>(BoxMesh(size), mat);
  return o;
}

SceneObject* Kit::Beam(const std::string& name, SceneObject* parent, const Vec3& a, const Vec3& b,
                       const Vec2& section, const std::shared_ptr<Material>& mat) {
  const Vec3 d = b - a;
  // The ends must differ, or there is no direction to turn to. The 0.99 below means within about 8
  // degrees of vertical, where kUp would run almost along the beam and could not fix its roll.
  const float len = glm::length(d);
  // A vertical beam has no heading of its own: keep it square to the parent.
  const Vec3 up = std::fabs(d.y) > 0.99f * len ? kForward : kUp;
  return Box(name, parent, (a + b) * 0.5f, {section.x, section.y, len}, mat, LookRotation(d, up));
}

SceneObject* Kit::Cylinder(const std::string& name, SceneObject* parent, const Vec3& centre,
                           float radius, float height, const std::shared_ptr<Material>& mat,
                           const Quat& rot) {
  SceneObject* o = Empty(name, parent, centre, rot);
  o->AddComponent<MeshRenderer>(CylinderMesh(radius, height), mat);
  return o;
}

SceneObject* Kit::Cab(SceneObject* parent, const Vec3& centre, const Vec3& size,
                      const std::shared_ptr<Material>& paint) {
  // The cab's object sits at the middle of the glass, not at centre, and the three boxes are
  // shifted back to suit. With size.y 2.0 the lower part is 0.76, the roof 0.14 and the glass
  // 1.10, so eyeY is 0.31. The height must exceed about 0.23 to leave any glass.
  const float lower = size.y * 0.38f, roof = 0.14f, glassH = size.y - lower - roof;
  const float eyeY = -size.y * 0.5f + lower + glassH * 0.5f;
  SceneObject* cab = Name("cab", Empty("Cab", parent, centre + Vec3(0, eyeY, 0)));
  Box("CabBody", cab, {0, -size.y * 0.5f + lower * 0.5f - eyeY, 0}, {size.x, lower, size.z}, paint);
  Box("CabGlass", cab, Vec3(0.0f), {size.x - 0.06f, glassH, size.z - 0.06f}, glass);
  Box("CabRoof", cab, {0, glassH * 0.5f + roof * 0.5f, 0}, {size.x + 0.08f, roof, size.z + 0.08f},
      paint);
  return cab;
}

void Kit::Solid(SceneObject* o, const Vec3& size, const Vec3& centre) {
  // The false makes a solid collider, where the spreader's sensing boxes pass true to be triggers.
  o->AddComponent<BoxCollider>(size, centre, false);
}

void Kit::Body(SceneObject* o, float mass) {
  auto* b = o->AddComponent<RigidBody>(mass);
  // Kinematic: the body follows its transform instead of being pushed by forces.
  b->setIsKinematic(true);
}

ModelWheel Kit::Wheel(const std::string& name, SceneObject* parent, const Vec3& centre,
                      float radius, float width, int axle, bool steer, bool drive, bool twin) {
  ModelWheel w;
  w.anchor = Empty(name, parent, centre);
  // The visual is a child at zero offset, so it can spin without turning the anchor.
  w.visual = Empty(name + "Mesh", w.anchor, Vec3(0.0f));
  w.visual->AddComponent<MeshRenderer>(WheelMesh(radius, width), tyre);
  if (twin) {
    // The inner tyre of a twin sits beside the outer one, toward the machine's middle.
    const float inward = centre.x > 0 ? -1.0f : 1.0f;
    // Hung under the visual so that both tyres turn together. A tyre 0.4 wide at x = 1.2 gets its
    // twin at 0.76, which leaves a gap of 0.04.
    Empty(name + "Twin", w.visual, {inward * (width + 0.04f), 0, 0})
        ->AddComponent<MeshRenderer>(WheelMesh(radius, width), tyre);
  }
  w.radius = radius;
  w.axle = axle;
  w.left = centre.x < 0;
  w.steer = steer;
  w.drive = drive;
  // The model stores a copy, so changes a caller makes to the returned wheel do not reach it.
  model.wheels.push_back(w);
  return w;
}

SpreaderParts Kit::Spreader(SceneObject* parent, const Vec3& pos, const Quat& rot,
                            const SpreaderDims& d, const std::shared_ptr<Material>& paint,
                            bool arms, const std::string& name, float frameYaw) {
  SpreaderParts p;
  const Vec3 box = BoxMeasures::k40;
  const float h = d.frameHeight;
  const float cx = BoxMeasures::kTwistlockAcross * 0.5f;
  const float cz40 = BoxMeasures::kTwistlockAlong40 * 0.5f;
  const float cz20 = BoxMeasures::kTwistlockAlong20 * 0.5f;
  // The origin lies on the frame's underside: beams rise from y = 0 and twistlocks hang below it,
  // so y = 0 is the level of a gripped box's roof.
  p.spreader = Empty(name, parent, pos, rot);
  Body(p.spreader, d.mass);
  SceneObject* s = p.spreader;
  // The yaw turns the frame with its arms, triggers and spawn pivot, while the spreader object
  // that carries the body keeps rot.
  if (frameYaw != 0.0f) s = Empty("SpreaderFrame", s, Vec3(0.0f), AngleAxis(frameYaw, kUp));

  // Main frame: a box-section beam along the length, the head block on top where the ropes end.
  const float mainLen = arms ? BoxMeasures::kTwistlockAlong20 + 0.6f : box.z - 0.4f;
  Box("SpreaderBeam", s, {0, h * 0.5f, 0}, {0.8f, h, mainLen}, paint);
  Box("SpreaderHead", s, {0, h + d.headHeight * 0.5f, 0}, {1.6f, d.headHeight, 2.4f}, dark);
  // The ends: cross beams with a twistlock under each corner. On telescopic spreaders the ends
  // sit on arms that run out of the main beam.
  const std::string side[2] = {"Rear", "Front"};
  for (int e = 0; e < 2; ++e) {
    const float sz = e == 0 ? -1.0f : 1.0f;
    SceneObject* end = s;
    float cz = cz40;
    if (arms) {
      // An arm at local zero stands at the 20-foot position. Sliding it outward along z by cz40 -
      // cz20 brings its twistlocks to the 40-foot corners. Index 0 is the rear end (-Z), named
      // Left.
      end = p.arms[e] = Empty(e == 0 ? "SpreaderArmLeft" : "SpreaderArmRight", s, Vec3(0.0f));
      cz = cz20;
      // The arm's inner part stays inside the main beam at full travel.
      Box("ArmBeam", end, {0, h * 0.55f, sz * (cz - 1.4f)}, {0.55f, h * 0.7f, 3.0f}, steel);
    }
    Box("EndBeam" + side[e], end, {0, h * 0.5f, sz * cz}, {box.x, h, 0.45f}, paint);
    for (float sx : {-1.0f, 1.0f})
      Box("Twistlock", end, {sx * cx, -0.06f, sz * cz}, {0.22f, 0.12f, 0.22f}, dark);
  }

  // Corner triggers: reach from inside the frame down into the box's roof.
  const char* names[4] = {"SprColFL", "SprColFR", "SprColRL", "SprColRR"};
  const float reach = d.cornerTriggerReach;
  for (int i = 0; i < 4; ++i) {
    const float sx = (i % 2 == 0) ? -1.0f : 1.0f;
    // Corners 0 and 1 are at the front, 2 and 3 at the rear, and even ones are on the left. Each
    // hangs on its arm, if there is one, and so travels with the twistlock.
    const int e = i < 2 ? 1 : 0;
    SceneObject* end = arms ? p.arms[e] : s;
    const float cz = arms ? cz20 : cz40;
    SceneObject* c =
        Empty(names[i], end, {sx * cx, 0.1f - (reach + 0.1f) * 0.5f, (e == 1 ? 1.0f : -1.0f) * cz});
    // The top is always 0.1 above the underside and the bottom at -reach: a reach of 0.3 gives a
    // box 0.4 high centred at -0.1.
    c->AddComponent<BoxCollider>(Vec3(0.3f, reach + 0.1f, 0.3f), Vec3(0.0f), true);
    p.corners[i] = c;
    Name(names[i], c);
  }
  // Body trigger: from just inside the frame down by its depth.
  const float top = 0.1f;
  // Same scheme as the corners: a depth of 1.5 gives a height of 1.6 centred at -0.7, from 0.1
  // down to -1.5.
  p.body = Empty("SpreaderBody", s, {0, (top - d.bodyTriggerDepth) * 0.5f, 0});
  p.body->AddComponent<BoxCollider>(
      Vec3(d.bodyTriggerWidth, top + d.bodyTriggerDepth, d.bodyTriggerLength), Vec3(0.0f), true);
  // Half a box height below the underside, where the centre of a box lies when its roof touches
  // the frame.
  p.spawnPivot = Empty("SpawnPivot", s, {0, -BoxMeasures::kHalfHeight, 0});
  // These keys do not depend on the name passed in, so a second spreader in the same model takes
  // them over.
  Name("spreader", p.spreader);
  Name("spawnPivot", p.spawnPivot);
  Name("bodyTrigger", p.body);
  return p;
}

RopeRig Kit::Ropes(SceneObject* parent, const Vec3& top, float restLength, int axis,
                   const RopeDims& d, const std::vector<Vec2>& strands) {
  RopeRig rig;
  rig.axis = axis;
  rig.lengthPerScale = d.lengthPerScale;
  rig.restScale = d.restScale;
  // Local z stretched: the object is tipped so that its +Z points down and its +Y along the
  // parent's +Z; local y stretched: it stands as the parent does.
  const Quat rot = axis == 2 ? AngleAxis(90.0f, kRight) : Quat(1, 0, 0, 0);
  // The pivot is the middle of the ropes, so whoever changes the scale must also move the object
  // by half the change in length to keep the top still. restLength only places it and should equal
  // lengthPerScale times restScale, or the strands miss top.
  rig.object = Empty("Ropes", parent, top - Vec3(0, restLength * 0.5f, 0), rot);
  auto mesh = std::make_shared<Mesh>("ropes");
  const float u = d.lengthPerScale;
  std::shared_ptr<Mesh> strand = meshes::Rope(u, d.radius, 6);
  for (const Vec2& s : strands) {
    // The strand hangs from +u/2 to -u/2 along local y; for a z rope it turns onto local z.
    Mat4 m = glm::translate(Mat4(1.0f), axis == 2 ? Vec3(s.x, s.y, 0) : Vec3(s.x, 0, s.y));
    if (axis == 2) m = m * glm::mat4_cast(AngleAxis(90.0f, kRight));
    // Matrices act from right to left: the strand is first lifted by half its length to centre it,
    // then turned if need be, then moved to its place.
    m = glm::translate(m, Vec3(0, u * 0.5f, 0));
    mesh->Append(*strand, m);
  }
  mesh->Touch();
  auto* r = rig.object->AddComponent<MeshRenderer>(mesh, rope);
  r->castShadows = false;
  Vec3 scale(1.0f);
  // Only the rope's own axis is stretched, so strands keep their thickness and spacing.
  scale[axis] = d.restScale;
  rig.object->transform().setLocalScale(scale);
  // A model holds one rig; a second call replaces it.
  model.rope = rig;
  Name("ropes", rig.object);
  return rig;
}

// The two entries treat duplicates differently: a repeated key takes the newest object, while
// emplace leaves an object name with whichever came first.
SceneObject* Kit::Name(const std::string& key, SceneObject* o) {
  model.parts[key] = o;
  // Also under the object's own name, which camera rigs and companion code may use.
  model.parts.emplace(o->name, o);
  return o;
}

void Kit::Motion(const std::string& key, const std::string& part, const Vec3& axis, bool rotation,
                 float min, float max) {
  // Only records the motion; using the same key again replaces the earlier record.
  model.motions[key] = PartMotion{part, axis, rotation, min, max};
}

void Kit::RearLamps(SceneObject* parent, const Vec3& centre, bool reversing) {
  // Made once per call and shared by both sides. Unlit, so the lamp shows its full colour even in
  // shade.
  const auto lit = [] {
    auto m = std::make_shared<Material>("brake lamp lit", Vec4(1.0f, 0.08f, 0.05f, 1));
    m->unlit = true;
    return m;
  }();
  const auto white = [] {
    auto m = std::make_shared<Material>("reversing lamp lit", Vec4(1.0f, 1.0f, 0.95f, 1));
    m->unlit = true;
    return m;
  }();
  const float w = reversing ? 0.44f : 0.3f;
  for (int side = 0; side < 2; ++side) {
    const float sx = side == 0 ? -1.0f : 1.0f;  // left is -X
    const std::string n = side == 0 ? "Left" : "Right";
    // centre is given for the right-hand lamp, with positive x, and mirrored for the left.
    const Vec3 c(centre.x * sx, centre.y, centre.z);
    Box("LampHousing", parent, c + Vec3(0, 0, 0.05f), {w + 0.06f, 0.2f, 0.1f}, dark);
    const float redX = reversing ? sx * 0.07f : 0.0f;  // red outside, white inside
    Box("TailLens", parent, c + Vec3(redX, 0, -0.005f), {0.28f, 0.14f, 0.02f}, warning);
    // Lies 0.015 further back than the red lens, so it covers the lens once it is shown.
    SceneObject* brake =
        Box("BrakeLamp" + n, parent, c + Vec3(redX, 0, -0.02f), {0.26f, 0.12f, 0.02f}, lit);
    // Only the renderer is off; the object stays findable by its key, ready to be switched on.
    brake->GetComponent<MeshRenderer>()->setEnabled(false);
    Name("brakeLight" + n, brake);
    if (!reversing) continue;
    // On the right side the white lamp spans -0.21 to -0.09 and the red lens -0.07 to 0.21, so
    // they do not overlap.
    SceneObject* rev = Box("ReverseLamp" + n, parent, c + Vec3(-sx * 0.15f, 0, -0.02f),
                           {0.12f, 0.12f, 0.02f}, white);
    rev->GetComponent<MeshRenderer>()->setEnabled(false);
    Name("reverseLight" + n, rev);
  }
}

void Kit::MeasureSize() {
  std::vector<MeshRenderer*> rs;
  model.root->GetComponentsInChildren(rs, true);
  // Measuring in the root's own frame makes the result independent of where the machine stands and
  // which way it faces.
  const Mat4 toRoot = model.root->transform().worldToLocal();
  Vec3 lo(1e9f), hi(-1e9f);
  for (MeshRenderer* r : rs) {
    if (!r->mesh) continue;
    const Mat4 m = toRoot * r->gameObject().transform().localToWorld();
    const Vec3 a = r->mesh->boundsMin(), b = r->mesh->boundsMax();
    for (int i = 0; i < 8; ++i) {
      // The bits of i choose the corner: 5 takes b.x, a.y, b.z. All eight are needed because a
      // turned part can have its extremes at any of them.
      const Vec3 c(i & 1 ? b.x : a.x, i & 2 ? b.y : a.y, i & 4 ? b.z : a.z);
      const Vec3 p = Vec3(m * Vec4(c, 1));
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
  }
  // With no renderers lo and hi would still hold their crossed starting values and give a huge
  // negative size.
  if (rs.empty()) lo = hi = Vec3(0.0f);
  model.size = hi - lo;
  model.centre = (hi + lo) * 0.5f;
}

}  // namespace modelkit
}  // namespace qs
