// Reading assets/yard.json.
//
// The reader is strict on purpose: the layout is hand-edited data, and a typo must not turn into
// a machine standing at the origin. Every entry is required unless noted, every unknown key is
// an error (keys starting with "_" are notes and skipped), every number must be finite, and the
// cross references (area corners, path `next` names) are resolved here, so the scene builder
// can trust what it gets. Messages read "<file>: <entry>: <problem>", the entry written as a
// path through the file ("machines.rtg.cab.position").
#include "game/levels/yard_data.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <tuple>

#include "engine/core/file_read.h"

namespace qs {
namespace {

using nlohmann::json;

// Thrown inside the reader only; LoadYardFromString turns it into the message.
struct YardError {
  // An empty entry stands for the whole document and is printed as "the file", for instance when
  // the top level is a list instead of an object.
  std::string entry, problem;
};

// Throws, so code after a failed check may rely on the check having held; no reader needs an else
// branch or a return code. The exception ends the whole read at the first problem found.
[[noreturn]] void Fail(const std::string& entry, const std::string& problem) {
  throw YardError{entry, problem};
}

// The root's path is empty, so a top-level key comes out bare ("groundY") and deeper ones gain a
// dot ("truck.pivotHeight").
std::string Join(const std::string& path, const std::string& key) {
  return path.empty() ? key : path + "." + key;
}
std::string Index(const std::string& path, size_t i) {
  return path + "[" + std::to_string(i) + "]";
}

const char* TypeName(const json& j) {
  if (j.is_object()) return "an object";
  if (j.is_array()) return "a list";
  if (j.is_string()) return "a text";
  if (j.is_boolean()) return "true or false";
  if (j.is_number()) return "a number";
  return "null";
}

// An object whose keys are checked against the ones the reader asks for.
class Obj {
 public:
  // Keeps a reference to the JSON, not a copy, so the document must outlive the Obj. The check
  // uses path_ because the path argument has already been moved from.
  Obj(const json& j, std::string path) : j_(j), path_(std::move(path)) {
    if (!j.is_object()) Fail(path_, std::string("must be an object, not ") + TypeName(j));
  }
  // Call last: every key not asked for (and not a note) is an error.
  void Done() const {
    // Compares what the file holds with what was asked for, so a new field must be read through
    // this object before Done runs, or files that contain it are refused. Calling Done too early
    // would report valid keys as unknown.
    for (const auto& [k, v] : j_.items())
      if (!k.empty() && k[0] != '_' && !seen_.count(k)) Fail(Join(path_, k), "unknown entry");
  }
  // Does not mark the key as asked for. A reader that only tests with Has would still make Done
  // reject the key.
  bool Has(const std::string& key) const { return j_.contains(key); }
  // Marks the key as asked for and fails if it is absent, which is what makes entries required by
  // default. The result refers into the document and lives as long as it does.
  const json& At(const std::string& key) {
    seen_.insert(key);
    if (!j_.contains(key)) Fail(Join(path_, key), "missing");
    return j_.at(key);
  }
  std::string Path(const std::string& key) const { return Join(path_, key); }
  const std::string& path() const { return path_; }
  const json& raw() const { return j_; }

  float Number(const std::string& key) { return ReadNumber(At(key), Path(key)); }
  // Covers an optional entry: the fallback applies only when the key is absent. A key that is
  // present with null or the wrong type still fails in the strict overload. The comma expression
  // notes the key and then yields the fallback.
  float Number(const std::string& key, float fallback) {
    return Has(key) ? Number(key) : (seen_.insert(key), fallback);
  }
  // The test runs on the value after it was narrowed to float, so 1e-50, which is positive in the
  // file but becomes 0 as a float, is refused too.
  float Positive(const std::string& key) {
    const float v = Number(key);
    if (!(v > 0.0f)) Fail(Path(key), "must be above 0");
    return v;
  }
  // Accepts whole numbers from least to 100000, both ends included. The parser stores 3.0 as a
  // floating-point number, so it is refused even though its value is whole. The range is checked
  // in long long, before the cast to int could lose anything.
  int Int(const std::string& key, int least) {
    const json& v = At(key);
    if (!v.is_number_integer())
      Fail(Path(key), std::string("must be a whole number, not ") + TypeName(v));
    const long long n = v.get<long long>();
    if (n < least || n > 100000)
      Fail(Path(key), "must be a whole number from " + std::to_string(least) + " to 100000");
    return int(n);
  }
  bool Bool(const std::string& key) {
    const json& v = At(key);
    if (!v.is_boolean()) Fail(Path(key), std::string("must be true or false, not ") + TypeName(v));
    return v.get<bool>();
  }
  std::string Text(const std::string& key) {
    const json& v = At(key);
    if (!v.is_string()) Fail(Path(key), std::string("must be a text, not ") + TypeName(v));
    return v.get<std::string>();
  }
  std::string Text(const std::string& key, const std::string& fallback) {
    return Has(key) ? Text(key) : (seen_.insert(key), fallback);
  }
  Vec3 Vector(const std::string& key) { return ReadVec3(At(key), Path(key)); }
  Vec3 Vector(const std::string& key, const Vec3& fallback) {
    return Has(key) ? Vector(key) : (seen_.insert(key), fallback);
  }
  // [min, max] with min < max.
  std::pair<float, float> Range(const std::string& key) {
    const json& v = At(key);
    if (!v.is_array() || v.size() != 2) Fail(Path(key), "must be a list of two numbers");
    const float a = ReadNumber(v[0], Index(Path(key), 0));
    const float b = ReadNumber(v[1], Index(Path(key), 1));
    if (!(a < b)) Fail(Path(key), "the first number must be below the second");
    return {a, b};
  }

  // Every coordinate, size and spacing passes through here. The limit is checked on the double
  // before narrowing: 1000000 passes, 1000001 does not. Near that limit neighbouring floats are
  // 1/16 apart, so larger values would place things ever more coarsely.
  static float ReadNumber(const json& v, const std::string& path) {
    if (!v.is_number()) Fail(path, std::string("must be a number, not ") + TypeName(v));
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 1e6) Fail(path, "out of range");
    return float(d);
  }
  // Each component gets its own indexed path, so a bad second number is reported as "position[1]"
  // and not just as "position".
  static Vec3 ReadVec3(const json& v, const std::string& path) {
    if (!v.is_array() || v.size() != 3) Fail(path, "must be a list of three numbers");
    return Vec3(ReadNumber(v[0], Index(path, 0)), ReadNumber(v[1], Index(path, 1)),
                ReadNumber(v[2], Index(path, 2)));
  }

 private:
  const json& j_;
  std::string path_;
  std::set<std::string> seen_;
};

// Besides checking the type, refuses an empty list, so a machine without a footprint box, an area
// without corners or a group without points fails here. Returns the same reference it was given.
const json& List(const json& j, const std::string& path) {
  if (!j.is_array()) Fail(path, std::string("must be a list, not ") + TypeName(j));
  if (j.empty()) Fail(path, "is empty");
  return j;
}

// For a pose whose keys sit among others in a larger object, as in boxes, rigs and path points. It
// does not call Done; the caller does that after reading the rest. The euler entry may be left out
// and then means no rotation.
Pose ReadPose(Obj& o) {
  Pose p;
  p.position = o.Vector("position");
  p.euler = o.Vector("euler", Vec3(0.0f));
  return p;
}
// For an object that is a pose and nothing else: it calls Done itself, so any key besides position
// and euler is an error.
Pose ReadPose(const json& j, const std::string& path) {
  Obj o(j, path);
  Pose p = ReadPose(o);
  o.Done();
  return p;
}
BoxArea ReadBox(const json& j, const std::string& path) {
  Obj o(j, path);
  BoxArea b;
  b.pose = ReadPose(o);
  b.size = o.Vector("size");
  // A height of 0 is allowed, which describes a flat patch; a width or length of 0 is not.
  if (!(b.size.x > 0.0f && b.size.y >= 0.0f && b.size.z > 0.0f))
    Fail(o.Path("size"), "must be above 0 across and along, and not below 0 up");
  o.Done();
  return b;
}
CameraRig ReadRig(const json& j, const std::string& path) {
  Obj o(j, path);
  CameraRig r;
  r.local = ReadPose(o);
  // The limits are exclusive, so exactly 1 or 179 fails. This keeps the angle well away from 0 and
  // 180, where a perspective projection breaks down.
  r.fieldOfView = o.Number("fieldOfView", 60.0f);
  if (!(r.fieldOfView > 1.0f && r.fieldOfView < 179.0f))
    Fail(o.Path("fieldOfView"), "must lie between 1 and 179 degrees");
  r.attachTo = o.Text("attachTo", "");
  o.Done();
  return r;
}
// Serves both the machines table and the automatic truck. The nested readers each check their own
// keys, and the Done here covers only start, outside, cab and footprint.
MachinePlacement ReadMachine(const json& j, const std::string& path) {
  Obj o(j, path);
  MachinePlacement m;
  m.start = ReadPose(o.At("start"), o.Path("start"));
  m.outside = ReadRig(o.At("outside"), o.Path("outside"));
  m.cab = ReadRig(o.At("cab"), o.Path("cab"));
  const json& fp = List(o.At("footprint"), o.Path("footprint"));
  for (size_t i = 0; i < fp.size(); ++i)
    m.footprint.push_back(ReadBox(fp[i], Index(o.Path("footprint"), i)));
  o.Done();
  return m;
}

bool Contains(const std::vector<std::string>& list, const std::string& s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

const std::vector<std::string>& PathGroupNames() {
  static const std::vector<std::string> names{"RtgCranePathGroup", "PortalCranePathGroup",
                                              "ShipCranePathGroup"};
  return names;
}
const std::vector<std::string>& SurfaceKinds() {
  static const std::vector<std::string> kinds{"lane",  "pad",   "rail", "quay",
                                              "water", "track", "hull"};
  return kinds;
}

// Walks the names in the file first, so a misspelt corner is reported as no corner of the yard,
// and looks for absent ones afterwards. ReadAreas checks its references against the map filled
// here.
void ReadCorners(Obj& top, YardData& y) {
  Obj o(top.At("corners"), top.Path("corners"));
  for (const auto& [name, v] : o.raw().items()) {
    if (!name.empty() && name[0] == '_') continue;
    if (!Contains(RequiredCornerNames(), name)) Fail(o.Path(name), "no corner of the yard");
    Pose p = ReadPose(o.At(name), o.Path(name));
    const float yaw = p.euler.y;
    // Pitch and roll must be exactly 0, because StackFootprint works from the yaw alone. A box
    // covers the same ground after half a turn, so the range from 0 up to but not including 180
    // still allows every footprint: write 90 for -90, and 0 for 180.
    if (!(yaw >= 0.0f && yaw < 180.0f) || p.euler.x != 0.0f || p.euler.z != 0.0f)
      Fail(o.Path(name) + ".euler", "a corner may only turn about Y, by less than 180 degrees");
    y.corners[name] = p;
  }
  for (const std::string& name : RequiredCornerNames())
    if (!y.corners.count(name)) Fail(o.Path(name), "missing");
  o.Done();
}

// Needs y.corners to be complete. On success every required area is present once and every
// required corner belongs to exactly one area; the order of areas and of their corners is kept
// from the file.
void ReadAreas(Obj& top, YardData& y) {
  const std::string path = top.Path("areas");
  const json& list = List(top.At("areas"), path);
  std::map<std::string, std::string> owner;  // corner -> area
  for (size_t i = 0; i < list.size(); ++i) {
    Obj o(list[i], Index(path, i));
    YardArea a;
    a.name = o.Text("name");
    if (!Contains(RequiredAreaNames(), a.name))
      Fail(o.Path("name"), "no area of the yard: " + a.name);
    // The lookup sees the areas pushed by earlier rounds, which is why an area is added to y only
    // at the end of its own round.
    if (y.area(a.name)) Fail(o.Path("name"), "a second area " + a.name);
    // From here the corner messages use the area's name ("areas.ship.corners[0]"), which is easier
    // to find in the file than the position in the list. Messages made through o keep the index,
    // since the name is not known when o is built.
    const std::string at = Join(path, a.name);
    const json& cs = List(o.At("corners"), at + ".corners");
    for (size_t c = 0; c < cs.size(); ++c) {
      const std::string cp = Index(at + ".corners", c);
      if (!cs[c].is_string()) Fail(cp, std::string("must be a text, not ") + TypeName(cs[c]));
      const std::string name = cs[c].get<std::string>();
      if (!y.corners.count(name)) Fail(cp, "unknown corner " + name);
      // Catches a corner listed twice in one area as well as one shared by two areas; either would
      // grow two stacks from the same spot.
      if (owner.count(name)) Fail(cp, name + " already belongs to " + owner[name]);
      owner[name] = a.name;
      a.corners.push_back(name);
    }
    a.w = o.Int("w", 1);
    a.l = o.Int("l", 1);
    a.h = o.Int("h", 1);
    a.x = o.Positive("x");
    a.y = o.Positive("y");
    a.z = o.Positive("z");
    // 0 and 1 both mean no gaps, as StackPosition only splits for a count above 1. Both split
    // entries must be written even when unused.
    a.splitCount = o.Int("splitCount", 0);
    a.splitDistance = o.Number("splitDistance");
    if (a.splitDistance < 0.0f) Fail(o.Path("splitDistance"), "must not be below 0");
    o.Done();
    y.areas.push_back(std::move(a));
  }
  for (const std::string& name : RequiredAreaNames())
    if (!y.area(name)) Fail(Join(path, name), "missing");
  // Reported under "corners" and not "areas", because no single area is at fault when a corner was
  // left out of all of them.
  for (const std::string& name : RequiredCornerNames())
    if (!owner.count(name)) Fail(Join("corners", name), "belongs to no area");
}

// Requires each known group exactly once, with at least one point, and point names that are unique
// over all groups. Links between points stay inside their group.
void ReadPathGroups(Obj& top, YardData& y) {
  const std::string path = top.Path("pathGroups");
  const json& list = List(top.At("pathGroups"), path);
  std::set<std::string> allNames;  // scene objects: one name each across the groups
  for (size_t i = 0; i < list.size(); ++i) {
    Obj o(list[i], Index(path, i));
    PathGroupData g;
    g.name = o.Text("name");
    if (!Contains(PathGroupNames(), g.name))
      Fail(o.Path("name"), "no path group of the yard: " + g.name);
    if (y.pathGroup(g.name)) Fail(o.Path("name"), "a second group " + g.name);
    const std::string at = Join(path, g.name);
    const json& pts = List(o.At("points"), at + ".points");
    for (size_t k = 0; k < pts.size(); ++k) {
      Obj p(pts[k], Index(at + ".points", k));
      PathPointData d;
      d.name = p.Text("name");
      if (d.name.empty()) Fail(p.Path("name"), "is empty");
      if (!allNames.insert(d.name).second) Fail(p.Path("name"), "a second point " + d.name);
      d.pose = ReadPose(p);
      d.targetSpeed = p.Int("targetSpeed", 0);
      d.instantiateContainerAtPath = p.Bool("instantiateContainerAtPath");
      // Must be written for every point; the last point of a route gives an empty text.
      d.next = p.Text("next");
      // The fallback is the member's own default, so a point without a size keeps the 6 x 4 x 2
      // box set in PathPointData.
      d.size = p.Vector("size", d.size);
      if (!(d.size.x > 0.0f && d.size.y > 0.0f && d.size.z > 0.0f))
        Fail(p.Path("size"), "must be above 0 every way");
      p.Done();
      g.points.push_back(std::move(d));
    }
    // Runs only after all points of the group are read, because next usually names a point further
    // down the list. Checking it in the loop above would refuse such forward links.
    for (size_t k = 0; k < g.points.size(); ++k) {
      const std::string& next = g.points[k].next;
      if (next.empty()) continue;
      bool found = false;
      for (const PathPointData& q : g.points) found = found || q.name == next;
      if (!found)
        Fail(Index(at + ".points", k) + ".next", "names no point of " + g.name + ": " + next);
    }
    o.Done();
    y.pathGroups.push_back(std::move(g));
  }
  for (const std::string& name : PathGroupNames())
    if (!y.pathGroup(name)) Fail(Join(path, name), "missing");
}

void ReadMachines(Obj& top, YardData& y) {
  Obj o(top.At("machines"), top.Path("machines"));
  // kMachines drives the loop: its key selects the entry in the file and its index the slot in
  // y.machines. A machine added to the table therefore needs an entry in the file, and an entry
  // the table lacks is refused by Done.
  for (const MachineInfo& m : kMachines)
    y.machines[size_t(m.index)] = ReadMachine(o.At(std::string(m.key)), o.Path(std::string(m.key)));
  o.Done();
}

// Unlike areas and path groups there is no list of required names: any set of surfaces passes as
// long as there is at least one, the names differ and each kind is known.
void ReadSurfaces(Obj& top, YardData& y) {
  const std::string path = top.Path("surfaces");
  const json& list = List(top.At("surfaces"), path);
  std::set<std::string> names;
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string at = Index(path, i);
    Obj o(list[i], at);
    SurfaceData s;
    s.name = o.Text("name");
    if (s.name.empty()) Fail(o.Path("name"), "is empty");
    if (!names.insert(s.name).second) Fail(o.Path("name"), "a second surface " + s.name);
    s.kind = o.Text("kind");
    if (!Contains(SurfaceKinds(), s.kind)) Fail(o.Path("kind"), "no kind of surface: " + s.kind);
    s.area.pose = ReadPose(o);
    s.area.size = o.Vector("size");
    if (!(s.area.size.x > 0.0f && s.area.size.z > 0.0f && s.area.size.y >= 0.0f))
      Fail(o.Path("size"), "must be above 0 across and along, and not below 0 up");
    o.Done();
    y.surfaces.push_back(std::move(s));
  }
}

void ReadTruck(Obj& top, YardData& y) {
  Obj o(top.At("truck"), top.Path("truck"));
  TruckGeometry& t = y.truck;
  t.trailerSize = o.Vector("trailerSize");
  if (!(t.trailerSize.x > 0.0f && t.trailerSize.y > 0.0f && t.trailerSize.z > 0.0f))
    Fail(o.Path("trailerSize"), "must be above 0 every way");
  t.trailerBehind = o.Positive("trailerBehind");
  t.pivotHeight = o.Positive("pivotHeight");
  // Read without a sign check, unlike the two distances before it, so zero and negative values are
  // accepted.
  t.triggerAhead = o.Number("triggerAhead");
  o.Done();
}

void ReadReach(Obj& top, YardData& y) {
  Obj o(top.At("reach"), top.Path("reach"));
  CraneReach& r = y.reach;
  std::tie(r.rtgTrolleyMin, r.rtgTrolleyMax) = o.Range("rtgTrolley");
  std::tie(r.portalMinRadius, r.portalMaxRadius) = o.Range("portalRadius");
  r.portalDeckSector = o.Positive("portalDeckSector");
  std::tie(r.shipRailMin, r.shipRailMax) = o.Range("shipRail");
  std::tie(r.shipTrolleyMin, r.shipTrolleyMax) = o.Range("shipTrolley");
  r.shipDeckFrom = o.Number("shipDeckFrom");
  // Uses the trolley limits read two lines up, so shipTrolley must be read first. Both ends are
  // excluded, which leaves the trolley some travel on either side of the deck boundary; with the
  // defaults, 18.24 lies between -7.3 and 60.
  if (!(r.shipDeckFrom > r.shipTrolleyMin && r.shipDeckFrom < r.shipTrolleyMax))
    Fail(o.Path("shipDeckFrom"), "must lie within shipTrolley");
  o.Done();
}

// ReadCorners must come before ReadAreas; the other sections do not depend on each other, and
// their order only decides which of several errors is reported first. The literal paths passed
// below are complete because these entries sit at the top level. A failure leaves y half filled,
// so the caller must discard it.
void Read(const json& root, YardData& y) {
  Obj top(root, "");
  y.groundY = top.Number("groundY");
  ReadTruck(top, y);
  ReadReach(top, y);
  ReadCorners(top, y);
  ReadAreas(top, y);
  y.dropPlace = ReadPose(top.At("dropPlace"), "dropPlace");
  y.trailerPlace = ReadPose(top.At("trailerPlace"), "trailerPlace");
  y.spawnArea = ReadBox(top.At("spawnArea"), "spawnArea");
  ReadPathGroups(top, y);
  y.autodriveTruckPortalCraneLookAt =
      ReadPose(top.At("autodriveTruckPortalCraneLookAt"), "autodriveTruckPortalCraneLookAt");
  y.autoTruckCamObject = ReadPose(top.At("autoTruckCamObject"), "autoTruckCamObject");
  ReadMachines(top, y);
  y.trailerStart = ReadPose(top.At("trailerStart"), "trailerStart");
  y.autoTruck = ReadMachine(top.At("autoTruck"), "autoTruck");
  y.autoTrailerStart = ReadPose(top.At("autoTrailerStart"), "autoTrailerStart");
  y.flyoverStart = ReadPose(top.At("flyoverStart"), "flyoverStart");
  y.outOfArea = ReadBox(top.At("outOfArea"), "outOfArea");
  ReadSurfaces(top, y);
  top.Done();
}

// "line 3, column 7" for a byte offset into the text.
std::string Where(const std::string& text, size_t byte) {
  size_t line = 1, col = 1;
  for (size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

}  // namespace

// Built once on first use and kept for the life of the program. Holds 51 names without repeats;
// ReadCorners refuses a file with one more or one fewer.
const std::vector<std::string>& RequiredCornerNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (int g : {1, 2, 3, 4, 6, 7})
      for (int k : {1, 3, 5})
        n.push_back("container" + std::to_string(g) + "_" + std::to_string(k));
    for (const char* s :
         {"container5_1", "container8", "container9", "container10", "container11", "container12_1",
          "container12_4", "container13_1", "container13_4", "container12_2", "container12_3",
          "container13_2", "container13_3", "containerPortalCrane", "containerPortalCrane2",
          "containerTrain", "containerShip"})
      n.push_back(s);
    // This loop and the two after it add 8 + 4 + 4 = 16 names, the number yard_data.h gives for
    // the corners no level builds.
    for (int g : {1, 2, 3, 4})
      for (int k : {2, 4}) n.push_back("container" + std::to_string(g) + "_" + std::to_string(k));
    for (int k = 2; k <= 5; ++k) n.push_back("container5_" + std::to_string(k));
    for (int g : {6, 7})
      for (int k : {2, 4}) n.push_back("container" + std::to_string(g) + "_" + std::to_string(k));
    return n;
  }();
  return names;
}

const std::vector<std::string>& RequiredAreaNames() {
  static const std::vector<std::string> names{"lines",           "rtgBlock",
                                              "blocks8and9",     "blocks10and11",
                                              "outerReachLines", "innerReachLines",
                                              "portalCraneArea", "portalCraneSideArea",
                                              "train",           "ship",
                                              "unbuilt"};
  return names;
}

// Returns a pointer into the pathGroups vector, or nullptr when the name is absent. Adding a group
// may move the vector's storage and leave earlier pointers dangling.
const PathGroupData* YardData::pathGroup(const std::string& name) const {
  for (const PathGroupData& g : pathGroups)
    if (g.name == name) return &g;
  return nullptr;
}

// Like pathGroup, the pointer refers into a vector and holds only until areas changes. ReadAreas
// also uses the nullptr result to detect duplicates and gaps.
const YardArea* YardData::area(const std::string& name) const {
  for (const YardArea& a : areas)
    if (a.name == name) return &a;
  return nullptr;
}

const Pose* YardData::corner(const std::string& name) const {
  auto it = corners.find(name);
  return it == corners.end() ? nullptr : &it->second;
}

// Caps the read at 4 MiB and leaves the parsing and all checks to LoadYardFromString, passing the
// path on as the name used in messages. On failure error is set and out is not touched.
bool LoadYard(const std::string& path, YardData* out, std::string* error) {
  // The whole terminal's layout: tens of kilobytes, never megabytes.
  constexpr size_t kMaxYardBytes = size_t(4) << 20;
  std::string text, why;
  if (!ReadBoundedFile(path, kMaxYardBytes, &text, &why)) {
    // A missing file needs no reason; a device, a pipe or a runaway file does.
    std::error_code ec;
    *error = path + ": cannot be read";
    // The error_code overload does not throw if the file's status cannot be read; the message then
    // simply goes without a reason.
    if (std::filesystem::exists(path, ec)) *error += ": " + why;
    return false;
  }
  return LoadYardFromString(text, path, out, error);
}

// Works on a local YardData and moves it to out only after every check has passed, so a failed
// load leaves the caller's previous layout whole. error is written only on failure.
bool LoadYardFromString(const std::string& text, const std::string& fileName, YardData* out,
                        std::string* error) {
  json root;
  try {
    // The parse_error handler has to stand before the one for json::exception, its base class, or
    // the position would be lost. The library counts bytes from 1 and uses 0 for an unknown place,
    // hence the step back by one before Where.
    root = json::parse(text);
  } catch (const json::parse_error& e) {
    *error = fileName + ": not valid JSON at " + Where(text, e.byte > 0 ? e.byte - 1 : 0);
    return false;
  } catch (const json::exception& e) {
    // A number too large for a double, which the parser reports apart from syntax errors.
    *error = fileName + ": not valid JSON: " + e.what();
    return false;
  }
  YardData y;
  y.file = fileName;
  try {
    // Only YardError is caught here. A type error thrown by the JSON library would leave this
    // function, so a reader must check a value's type before calling get on it.
    Read(root, y);
  } catch (const YardError& e) {
    *error =
        fileName + ": " + (e.entry.empty() ? std::string("the file") : e.entry) + ": " + e.problem;
    return false;
  }
  *out = std::move(y);
  return true;
}

// Gives the centre of the box. Columns and rows run along world X and Z whatever the corner's yaw,
// which turns the boxes but not the grid.
Vec3 StackPosition(const YardArea& area, const Pose& corner, int column, int row, int tier) {
  // The integer division counts the gaps passed so far: with splitCount 2, rows 0 and 1 have none,
  // rows 2 and 3 one, row 4 two. With z 12.77 and splitDistance 1, row 4 lies 4 * 12.77 + 2 * 1 =
  // 53.08 from the corner. The test also avoids dividing by 0.
  const int gaps = area.splitCount > 1 ? row / area.splitCount : 0;
  return corner.position + Vec3(float(column) * area.x, float(tier) * area.y,
                                float(row) * area.z + float(gaps) * area.splitDistance);
}

BoxArea StackFootprint(const YardArea& area, const Pose& corner) {
  // The builder gives every box the corner's rotation; its size is the 40 ft box's, in the
  // box's own axes (its length along its x: at a yaw of 90 it lies along world Z).
  const Vec3 box{12.19f, 2.59f, 2.44f};
  // The centres of the two opposite corner boxes span the whole area, split gaps included, since w
  // and l are at least 1 and the spacings are not negative. Tier 0 serves for both because the
  // height is worked out separately.
  const Vec3 first = StackPosition(area, corner, 0, 0, 0);
  const Vec3 last = StackPosition(area, corner, area.w - 1, area.l - 1, 0);
  const float yaw = corner.euler.y * kDeg2Rad;
  // A turned corner turns each box about its own centre: take the box's extent along the axes.
  const float ex = std::fabs(std::cos(yaw)) * box.x + std::fabs(std::sin(yaw)) * box.z;
  const float ez = std::fabs(std::sin(yaw)) * box.x + std::fabs(std::cos(yaw)) * box.z;
  BoxArea b;
  // The corner marks the centre of the lowest box, so the ground is half a box below it. The top
  // box adds its full height, not the tier spacing: 3 tiers at 2.62 give 2 * 2.62 + 2.59 = 7.83.
  const float bottom = first.y - box.y * 0.5f;
  const float height = float(area.h - 1) * area.y + box.y;
  b.pose.position =
      Vec3((first.x + last.x) * 0.5f, bottom + height * 0.5f, (first.z + last.z) * 0.5f);
  // Half a box sticks out beyond the outer centres on each side, which adds one full extent: 4
  // columns at 2.53 with yaw 90 give 7.59 + 2.44 = 10.03 across. The pose's euler stays 0, as the
  // turn is already part of the size.
  b.size = Vec3(last.x - first.x + ex, height, last.z - first.z + ez);
  return b;
}

// The root's full rotation carries the box's centre, but the box itself keeps only the sum of both
// yaws, in line with BoxArea being a box with a yaw. Pitch and roll of either pose do not reach
// the result's rotation.
BoxArea PlaceBox(const Pose& root, const BoxArea& local) {
  BoxArea b;
  b.pose.position = root.position + root.rotation() * local.pose.position;
  b.pose.euler = Vec3(0.0f, Wrap360(root.euler.y + local.pose.euler.y), 0.0f);
  b.size = local.size;
  return b;
}

}  // namespace qs
