// The first models of the seven machines and the trailer: their dimensions as commented data
// (assets/machines/<key>.json), and builders that put a machine's parts, bodies, colliders and
// spreader triggers under a root object.
//
// Conventions every model keeps, so that the machine code only sets local positions and
// rotations:
// - The root stands at the centre of the machine's footprint on the ground, +Z forward, +X right.
// - A spreader's origin is the middle of its underside (where it meets a gripped container's
//   roof); its child "SpawnPivot" is where a carried container's centre sits, 1.295 m lower, and
//   its rotation is the rotation a carried container must have (re-seat copies to it). The four
//   corner triggers "SprColFL", "SprColFR", "SprColRL", "SprColRR" (front = the spreader's +Z,
//   left = its -X) reach a little below the underside, into a container's "ContainerCollider";
//   the trigger "SpreaderBody" reaches further down, so that a target under the spreader is seen
//   before the spreader meets it. The spreader carries a kinematic RigidBody.
// - Ropes are one object whose mesh is centred on its origin and stretched by the local scale
//   along one axis (RopeRig): its length is scale x lengthPerScale. A hoist that moves the
//   spreader by h moves the rope's centre by h / 2 and changes the scale by h / lengthPerScale.
// - Every moving part's way of moving is listed in MachineModel::motions: which part, the local
//   axis, and the range measured from its pose as built (metres, or degrees about the axis).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/math.h"

namespace qs {

class Scene;
class SceneObject;
class Mesh;
class Material;

// A 40 ft container's size and the spacing of its top corner castings' holes (twistlocks).
struct BoxMeasures {
  static constexpr Vec3 k40{2.44f, 2.59f, 12.19f};
  static constexpr float kHalfHeight = 1.295f;
  static constexpr float kTwistlockAlong40 = 11.99f, kTwistlockAlong20 = 5.86f;
  static constexpr float kTwistlockAcross = 2.26f;
};

// ---- Dimensions, as read from assets/machines/<key>.json ----
// Fields carry the names of the files' entries; each entry's note says what it is and why.

struct SpreaderDims {
  float frameHeight = 0.45f;         // underside to the top of the main frame
  float headHeight = 0.5f;           // the head block above the frame, where the ropes end
  float bodyTriggerDepth = 1.2f;     // "SpreaderBody" reaches this far below the underside
  float bodyTriggerWidth = 1.6f;     // across the container
  float bodyTriggerLength = 10.0f;   // along the container
  float cornerTriggerReach = 0.25f;  // the corner triggers reach this far below the underside
  float mass = 10000.0f;
};

struct RopeDims {
  float lengthPerScale = 0.016f;  // metres of rope per unit of local scale
  float restScale = 100.0f;       // the scale as built (the spreader at rest)
  float radius = 0.03f;
};

struct StraddleDims {
  float innerWidth, legWidth, length, wheelDiameter, wheelWidth, axleSpacing, sillHeight, sillDepth,
      topBeamDepth, cabWidth, cabHeight, cabLength, spreaderRestUnderside, hoistTravel, mass;
  Vec3 paint, spreaderPaint;
  SpreaderDims spreader;
  RopeDims rope;
};

struct ReachstackerDims {
  float width, chassisLength, chassisHeight, wheelbase, frontAxleZ, frontWheelDiameter,
      rearWheelDiameter, wheelWidth, cabWidth, cabHeight, cabLength, cabZ, counterweightLength,
      counterweightHeight, boomPivotHeight, boomPivotZ, boomLength, boomBaseElevation, boomWidth,
      boomHeight, luffRange, telescopeTravel, headDrop, armTravel, mass;
  Vec3 paint, spreaderPaint;
  SpreaderDims spreader;
  // Where the boom's tip is at rest (luff 0, telescope in), in the root's frame.
  Vec3 TipAtRest() const;
};

struct RtgDims {
  float span, wheelbase, wheelDiameter, wheelWidth, legWidth, girderDepth, trolleyHeight,
      trolleyLength, trolleyWidth, trolleyTravelMinus, trolleyTravelPlus, spreaderRestBelowTrolley,
      hoistTravel, truckLaneX, firstRowX, mass;
  Vec3 paint, trimPaint, spreaderPaint;
  SpreaderDims spreader;
  RopeDims rope;
};

struct TruckDims {
  float width, length, wheelbase, frontAxleZ, frontWheelDiameter, rearWheelDiameter, wheelWidth,
      frameHeight, cabWidth, cabHeight, cabLength, fifthWheelZ, fifthWheelHeight, mass;
  Vec3 paint;
};

struct TrailerDims {
  float width, length, deckHeight, beamDepth, kingpinZ, axleZ0, axleZ1, wheelDiameter, wheelWidth,
      mass;
  Vec3 paint;
};

struct SideloaderDims {
  float width, length, tractorLength, frontAxleZ, wheelbase, frontWheelDiameter, rearWheelDiameter,
      wheelWidth, cabHeight, cabLength, deckHeight, deckLength, deckZ, trailerAxleZ, columnWidth,
      slideTravel, liftUp, liftDown, legReach, mass;
  Vec3 paint, cranePaint, spreaderPaint;
  SpreaderDims spreader;
  // Between the two cranes' columns: a box's length, a column and a hand's breadth each side.
  float CraneSpacing() const { return BoxMeasures::k40.z + columnWidth + 0.3f; }
};

struct PortalDims {
  float gauge, portalLength, portalHeight, legWidth, houseLength, houseWidth, houseHeight,
      tailRadius, jibPivotZ, jibPivotHeight, jibLength, jibBaseElevation, jibWidth, luffMin,
      luffMax, hoistUp, hoistDownSector, hoistDownOutside, sectorHalfAngle, mass;
  Vec3 paint, spreaderPaint;
  SpreaderDims spreader;
  RopeDims rope;
  // Top of the slewing ring, where the upper body turns.
  float SlewTop() const { return portalHeight + 1.8f; }
  // The jib's tip at a luff angle (degrees), in the upper body's frame (which stands on the
  // ground, as the root does).
  Vec3 TipAt(float luff) const;
};

struct ShipCraneDims {
  float gauge, portalLength, legWidth, portalBeamHeight, boomHeight, boomDepth, girderSpacing,
      outreach, backreach, apexHeight, apexX, trolleyLength, trolleyTravelBack, trolleyTravelOut,
      quayEdgeX, spreaderRestUnderside, hoistUp, hoistDownGround, hoistDownDeck, railTravelMinus,
      railTravelPlus, trolleyRestX, mass;
  Vec3 paint, spreaderPaint;
  SpreaderDims spreader;
  RopeDims rope;
  // Where the ropes end at rest: the hoist point under the trolley.
  float RopeTop() const {
    return spreaderRestUnderside + spreader.frameHeight + spreader.headHeight +
           rope.lengthPerScale * rope.restScale;
  }
};

struct MachineDimensions {
  StraddleDims straddle;
  ReachstackerDims reachstacker;
  RtgDims rtg;
  TruckDims truck;
  TrailerDims trailer;
  SideloaderDims sideloader;
  PortalDims portal;
  ShipCraneDims ship;
};

// Reads the eight files <dir>/<key>.json (straddle, reachstacker, rtg, truck, trailer, portal,
// ship, sideloader). Every number needs a "<name>_note" beside it; unknown entries, missing
// ones, wrong types and values out of range fail with a message naming the file and the entry
// ("assets/machines/rtg.json: span: missing").
bool LoadMachineDimensions(const std::string& dir, MachineDimensions* out, std::string* error);
// One machine's file from text, for tests: `key` is the file's key.
bool LoadMachineDimensionsFromString(const std::string& key, const std::string& json,
                                     const std::string& fileName, MachineDimensions* out,
                                     std::string* error);

// Reads one section of a dimensions file, remembering the first fault. Each machine's model
// file says what its section holds.
class DimReader {
 public:
  DimReader(const nlohmann::json& j, std::string file, std::string path = "");
  // A number in [min, max] with its note.
  void Num(const char* key, float* out, float min, float max);
  // A colour: three numbers in [0, 1] with a note.
  void Colour(const char* key, Vec3* out);
  // A nested section, read through its own reader; its fault becomes this one's.
  template <class F>
  void Section(const char* key, F&& read) {
    if (!ok()) return;
    const nlohmann::json* s = take(key);
    if (!s) return;
    DimReader sub(*s, file_, entry(key));
    if (!sub.ok()) return fail(sub);
    read(sub);
    sub.Finish();
    if (!sub.ok()) fail(sub);
  }
  void Spreader(SpreaderDims* out);
  void Rope(RopeDims* out);
  // A rule between entries: when `holds` is false, fails naming `key`.
  void Check(bool holds, const char* key, const std::string& why);
  // Fails on entries nobody read.
  void Finish();
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  const nlohmann::json* take(const char* key);
  std::string entry(const char* key) const;
  void fail(const char* key, const std::string& why);
  void fail(const DimReader& sub) { error_ = sub.error_; }
  const nlohmann::json* j_;
  std::string file_, path_, error_;
  std::vector<std::string> read_;
};

// Each machine's section reader, in its model file.
void ReadStraddleDims(DimReader& r, StraddleDims* d);
void ReadReachstackerDims(DimReader& r, ReachstackerDims* d);
void ReadRtgDims(DimReader& r, RtgDims* d);
void ReadTruckDims(DimReader& r, TruckDims* d);
void ReadTrailerDims(DimReader& r, TrailerDims* d);
void ReadSideloaderDims(DimReader& r, SideloaderDims* d);
void ReadPortalDims(DimReader& r, PortalDims* d);
void ReadShipCraneDims(DimReader& r, ShipCraneDims* d);

// ---- Models ----

// How one moving part moves: along (or, for a rotation, about) `axis` in its parent's frame,
// by an amount in [min, max] measured from its pose as built (0 there). Metres or degrees.
// Parts that turn are built with no rotation of their own, so a turn by v is AngleAxis(v, axis).
struct PartMotion {
  std::string part;
  Vec3 axis{0, 1, 0};
  bool rotation = false;
  float min = 0.0f, max = 0.0f;
};

// The rope object and how it stretches (see the note atop this file).
struct RopeRig {
  SceneObject* object = nullptr;
  int axis = 2;  // 1: local y, 2: local z
  float lengthPerScale = 1.0f;
  float restScale = 1.0f;
  float restLength() const { return lengthPerScale * restScale; }
};

// A wheel: the anchor at the wheel's centre (where a wheel collider goes) and the visual as its
// first child, which the driving model turns and spins.
struct ModelWheel {
  SceneObject* anchor = nullptr;
  SceneObject* visual = nullptr;
  float radius = 0.5f;
  int axle = 0;  // 0 at the front
  bool left = false;
  bool steer = false;
  bool drive = false;
};

struct MachineModel {
  SceneObject* root = nullptr;
  // By key ("spreader", "trolley", "cab", ...) and by the part's object name ("WinchBed",
  // "PCUpperBody", "SprColFL", ...).
  std::map<std::string, SceneObject*> parts;
  std::map<std::string, PartMotion> motions;
  std::vector<ModelWheel> wheels;
  RopeRig rope;
  // Overall size (x across, y up, z along) and the centre of that box, in the root's frame.
  Vec3 size{0.0f};
  Vec3 centre{0.0f};
  // Height above the root of the spreader's underside at rest.
  float spreaderRestHeight = 0.0f;

  SceneObject* part(const std::string& name) const {
    auto it = parts.find(name);
    return it == parts.end() ? nullptr : it->second;
  }
};

// Builds the machine with the given vehicle index under root. The port truck's index builds
// the tractor; its trailer is BuildTrailerModel's.
MachineModel BuildMachineModel(Scene& scene, SceneObject* root, int vehicleIndex,
                               const MachineDimensions& dims);
// The trailer: tag "Trailer" on root, child "ContainerPivot" where a carried container's centre
// sits (deck + 1.295, turned like the trailer).
MachineModel BuildTrailerModel(Scene& scene, SceneObject* root, const MachineDimensions& dims);

MachineModel BuildStraddleModel(Scene& scene, SceneObject* root, const StraddleDims& d);
MachineModel BuildReachstackerModel(Scene& scene, SceneObject* root, const ReachstackerDims& d);
MachineModel BuildRtgModel(Scene& scene, SceneObject* root, const RtgDims& d);
MachineModel BuildTruckModel(Scene& scene, SceneObject* root, const TruckDims& d);
MachineModel BuildSideloaderModel(Scene& scene, SceneObject* root, const SideloaderDims& d);
MachineModel BuildPortalCraneModel(Scene& scene, SceneObject* root, const PortalDims& d);
MachineModel BuildShipCraneModel(Scene& scene, SceneObject* root, const ShipCraneDims& d);

// ---- Building blocks shared by the model files ----
namespace modelkit {

struct SpreaderParts {
  SceneObject* spreader = nullptr;
  SceneObject* spawnPivot = nullptr;
  SceneObject* body = nullptr;   // "SpreaderBody"
  SceneObject* corners[4] = {};  // FL, FR, RL, RR
  SceneObject* arms[2] = {};     // telescopic ends (-Z, +Z), when asked for
};

// One build's materials and meshes: parts that share a size share a mesh, parts that share a
// colour share a material, so the renderer draws them together.
class Kit {
 public:
  Kit(Scene& scene, MachineModel& model);
  Scene& scene;
  MachineModel& model;

  std::shared_ptr<Material> Paint(const Vec3& colour, float specular = 0.3f);
  std::shared_ptr<Material> steel, dark, glass, rope, tyre, lamp, warning, concrete;

  std::shared_ptr<Mesh> BoxMesh(const Vec3& size);
  std::shared_ptr<Mesh> CylinderMesh(float radius, float height, int segments = 16);
  std::shared_ptr<Mesh> WheelMesh(float radius, float width);

  SceneObject* Empty(const std::string& name, SceneObject* parent, const Vec3& pos,
                     const Quat& rot = Quat(1, 0, 0, 0));
  SceneObject* Box(const std::string& name, SceneObject* parent, const Vec3& centre,
                   const Vec3& size, const std::shared_ptr<Material>& mat,
                   const Quat& rot = Quat(1, 0, 0, 0));
  // A box of the given section (width x, height y) running from a to b.
  SceneObject* Beam(const std::string& name, SceneObject* parent, const Vec3& a, const Vec3& b,
                    const Vec2& section, const std::shared_ptr<Material>& mat);
  // Upright cylinder (axis along the parent's Y unless rot says otherwise).
  SceneObject* Cylinder(const std::string& name, SceneObject* parent, const Vec3& centre,
                        float radius, float height, const std::shared_ptr<Material>& mat,
                        const Quat& rot = Quat(1, 0, 0, 0));
  // A cab centred at `centre` of parent: painted below the windows, glazed above, a roof. Its
  // object (the eye of the cab camera) sits at the windows' middle; registered as "cab".
  SceneObject* Cab(SceneObject* parent, const Vec3& centre, const Vec3& size,
                   const std::shared_ptr<Material>& paint);
  // A solid box collider on o, in o's frame.
  void Solid(SceneObject* o, const Vec3& size, const Vec3& centre = Vec3(0.0f));
  // Makes o a kinematic body of the given mass.
  void Body(SceneObject* o, float mass);
  // A wheel with its axle along X; `twin` adds a second tyre beside it (inside).
  ModelWheel Wheel(const std::string& name, SceneObject* parent, const Vec3& centre, float radius,
                   float width, int axle, bool steer, bool drive, bool twin = false);
  // A spreader for a 40 ft box under parent. With `arms` its ends are two telescopic arms, built
  // closed at the 20 ft corner spacing and running out `armTravel` each to 40 ft.
  // `frameYaw` turns everything but the spreader object itself (and so its body) about its Y,
  // for a machine whose code re-seats containers at an angle to the spreader object.
  SpreaderParts Spreader(SceneObject* parent, const Vec3& pos, const Quat& rot,
                         const SpreaderDims& d, const std::shared_ptr<Material>& paint,
                         bool arms = false, const std::string& name = "Spreader",
                         float frameYaw = 0.0f);
  // The hoist ropes from `top` down to `bottom` (parent frame, the spreader's head at the
  // bottom), one strand at each of `strands` (x, z offsets), stretching along local y (axis 1)
  // or local z (axis 2). The rest length top - bottom must be lengthPerScale x restScale.
  RopeRig Ropes(SceneObject* parent, const Vec3& top, float restLength, int axis, const RopeDims& d,
                const std::vector<Vec2>& strands);
  // Registers a part under its key (and its object's name, unless taken) and returns it.
  SceneObject* Name(const std::string& key, SceneObject* o);
  void Motion(const std::string& key, const std::string& part, const Vec3& axis, bool rotation,
              float min, float max);
  // Rear lamps: a dark housing with a dim red lens that is always there, and over it the lit
  // lenses the driving model switches (their renderers start off), registered as the parts
  // "brakeLightLeft"/"Right" (and "reverseLightLeft"/"Right" with `reversing`). `centre` is the
  // right lamp's face (x > 0); the left one mirrors it.
  void RearLamps(SceneObject* parent, const Vec3& centre, bool reversing);
  // Every part's world box, for the model's overall size.
  void MeasureSize();

 private:
  std::map<std::string, std::shared_ptr<Mesh>> meshes_;
  std::map<std::string, std::shared_ptr<Material>> paints_;
};

}  // namespace modelkit

}  // namespace qs
