// The RTG crane: two portal sides, each a sill on two rubber-tyred bogies with two legs, 23.47 m
// apart between the wheel lanes; two main girders across the span carry the trolley (the winch
// bed), which runs along the root's X with the hoist, the spreader on its ropes and the cab
// hung at its side. The crane drives along its +Z over the block.
//
// The spreader object is turned a quarter (+90 degrees of yaw) against the trolley and its
// frame a quarter back: the crane's code re-seats a box at the spreader's yaw minus 90, which so
// comes out square to the crane, as the box is (SpawnPivot carries the same rotation).
#include "engine/core/scene.h"
#include "engine/render/material.h"
#include "game/vehicles/common/machine_models.h"
#include "game/vehicles/common/machine_table.h"
#include "game/vehicles/rtg/rtg_controller.h"

namespace qs {

namespace {
// The dimensions' struct is shared by every machine's code and has no room for controls: the
// reader keeps the crane's here, and the scene wiring hands them to the controller.
RtgControls& StoredControls() {
  static RtgControls c;
  return c;
}
}  // namespace

const RtgControls& RtgControlData() {
  return StoredControls();
}

void ReadRtgControls(DimReader& r, RtgControls* c) {
  r.Num("winchbedRate", &c->winchbedRate, 0.001f, 0.1f);
  r.Num("hoistRate", &c->hoistRate, 0.001f, 0.1f);
  r.Num("cameraTurnRate", &c->cameraTurnRate, 10.0f, 720.0f);
}

void ReadRtgDims(DimReader& r, RtgDims* d) {
  r.Num("span", &d->span, 10.0f, 40.0f);
  r.Num("wheelbase", &d->wheelbase, 3.0f, 12.0f);
  r.Num("wheelDiameter", &d->wheelDiameter, 0.8f, 2.2f);
  r.Num("wheelWidth", &d->wheelWidth, 0.3f, 1.0f);
  r.Num("legWidth", &d->legWidth, 0.4f, 2.0f);
  r.Num("girderDepth", &d->girderDepth, 0.5f, 3.0f);
  r.Num("trolleyHeight", &d->trolleyHeight, 8.0f, 35.0f);
  r.Num("trolleyLength", &d->trolleyLength, 2.0f, 8.0f);
  r.Num("trolleyWidth", &d->trolleyWidth, 3.0f, 10.0f);
  r.Num("trolleyTravelMinus", &d->trolleyTravelMinus, 0.0f, 20.0f);
  r.Num("trolleyTravelPlus", &d->trolleyTravelPlus, 0.0f, 20.0f);
  r.Num("spreaderRestBelowTrolley", &d->spreaderRestBelowTrolley, 0.5f, 6.0f);
  r.Num("hoistTravel", &d->hoistTravel, 2.0f, 30.0f);
  r.Num("truckLaneX", &d->truckLaneX, -20.0f, 20.0f);
  r.Num("firstRowX", &d->firstRowX, -20.0f, 20.0f);
  r.Num("mass", &d->mass, 20000.0f, 400000.0f);
  r.Colour("paint", &d->paint);
  r.Colour("trimPaint", &d->trimPaint);
  r.Colour("spreaderPaint", &d->spreaderPaint);
  r.Spreader(&d->spreader);
  r.Rope(&d->rope);
  RtgControls controls;
  r.Section("controls", [&](DimReader& c) { ReadRtgControls(c, &controls); });
  if (!r.ok()) return;
  StoredControls() = controls;
  const float inner = d->span * 0.5f - d->legWidth * 0.5f - 0.3f;
  r.Check(-d->trolleyTravelMinus - BoxMeasures::k40.x * 0.5f > -inner, "trolleyTravelMinus",
          "a carried box must stay clear of the legs");
  r.Check(d->trolleyTravelPlus + BoxMeasures::k40.x * 0.5f < inner, "trolleyTravelPlus",
          "a carried box must stay clear of the legs");
  r.Check(d->truckLaneX >= -d->trolleyTravelMinus && d->truckLaneX <= d->trolleyTravelPlus,
          "truckLaneX", "the trolley must reach the truck lane");
  const float lastRow = d->firstRowX + 5 * 2.53f;
  r.Check(d->firstRowX >= -d->trolleyTravelMinus && lastRow <= d->trolleyTravelPlus, "firstRowX",
          "the trolley must reach all six rows (2.53 m apart)");
  const float lowest = d->trolleyHeight - d->spreaderRestBelowTrolley - d->hoistTravel;
  r.Check(lowest <= BoxMeasures::k40.y + 0.01f, "hoistTravel",
          "must bring the spreader down to the roof of a box on the ground (2.59)");
  // The ropes at rest end in the trolley, which stands on the girders (1 m under the winch
  // bed's origin is the girders' underside).
  const float ropeTop = d->rope.lengthPerScale * d->rope.restScale - d->spreaderRestBelowTrolley +
                        d->spreader.frameHeight + d->spreader.headHeight;
  r.Check(ropeTop > d->girderDepth - 1.0f && ropeTop < d->girderDepth + 1.0f, "rope",
          "the ropes at rest must end in the trolley's frame, over the girders");
}

MachineModel BuildRtgModel(Scene& scene, SceneObject* root, const RtgDims& d) {
  MachineModel m;
  m.root = root;
  modelkit::Kit k(scene, m);
  if (root->tag == "Untagged") root->tag = std::string(kMachines[kRtgCrane].tag);
  auto paint = k.Paint(d.paint, 0.35f);
  auto trim = k.Paint(d.trimPaint, 0.3f);
  auto sprPaint = k.Paint(d.spreaderPaint, 0.3f);
  k.Body(root, d.mass);

  const float xs = d.span * 0.5f;
  const float r = d.wheelDiameter * 0.5f;
  const float zb = d.wheelbase * 0.5f;
  const float pitch = d.wheelDiameter + 0.25f;  // the two wheels of a bogie
  const float sillY = 2 * r + 0.7f;             // underside of the sill
  const float sillTop = sillY + 1.0f;
  const float girderBottom = d.trolleyHeight - 1.0f;
  const float girderTop = girderBottom + d.girderDepth;
  const float gz = d.trolleyWidth * 0.5f - 0.45f;  // the girders under the trolley's wheels

  for (int side = 0; side < 2; ++side) {
    const float sx = side == 0 ? -1.0f : 1.0f;
    const std::string n = side == 0 ? "Left" : "Right";
    SceneObject* sill = k.Box("Sill" + n, root, {sx * xs, sillY + 0.5f, 0},
                              {d.legWidth + 0.2f, 1.0f, d.wheelbase + pitch + 0.8f}, paint);
    k.Solid(sill, {d.legWidth + 0.2f, 1.0f, d.wheelbase + pitch + 0.8f});
    // Brake and reversing lamps on the sill's rear end (the crane's -Z); the driving model shows
    // and hides them.
    {
      auto brakeRed = k.Paint({0.95f, 0.08f, 0.05f}, 0.0f);
      brakeRed->unlit = true;
      const Vec3 at(sx * xs, sillY + 0.5f, -(d.wheelbase + pitch + 0.8f) * 0.5f - 0.03f);
      k.Name("brakeLight" + n,
             k.Box("BrakeLight" + n, root, at + Vec3(0, 0.2f, 0), {0.4f, 0.2f, 0.05f}, brakeRed));
      k.Name("reverseLight" + n,
             k.Box("ReverseLight" + n, root, at - Vec3(0, 0.2f, 0), {0.35f, 0.16f, 0.05f}, k.lamp));
    }
    for (int end = 0; end < 2; ++end) {
      const float sz = end == 0 ? 1.0f : -1.0f;
      k.Box("Bogie", root, {sx * xs, 2 * r + 0.35f, sz * zb}, {0.8f, 0.7f, pitch + 0.6f}, k.dark);
      for (int w = 0; w < 2; ++w) {
        const float z = sz * zb + (w == 0 ? 0.5f : -0.5f) * pitch;
        // Every wheel is driven; those at the front corners steer (all swivel to cross blocks).
        k.Wheel("Wheel" + n + std::to_string(end * 2 + w), root, {sx * xs, r, z}, r, d.wheelWidth,
                end * 2 + w, end == 0, true);
      }
      const Vec3 foot(sx * xs, sillTop, sz * zb), head(sx * xs, girderBottom, sz * gz);
      SceneObject* leg = k.Beam("Leg" + n, root, foot, head, {d.legWidth, d.legWidth}, paint);
      k.Solid(leg, {d.legWidth, d.legWidth, glm::length(head - foot)});
    }
    // The portal side's top beam joins the girder ends; a tie halfway up stiffens the legs.
    k.Box("PortalBeam" + n, root, {sx * xs, (girderBottom + girderTop) * 0.5f, 0},
          {d.legWidth, d.girderDepth, 2 * gz + 0.9f}, paint);
    // Knee braces from each leg to the girder over it stiffen the portal against the span.
    for (float sz : {-1.0f, 1.0f})
      k.Beam("Knee" + n, root, {sx * xs, girderBottom - 2.5f, sz * (gz + (zb - gz) * 0.15f)},
             {sx * (xs - 2.5f), girderBottom, sz * gz}, {0.5f, 0.5f}, paint);
    const float tieY = (sillTop + girderBottom) * 0.5f;
    const float tieZ = zb + (gz - zb) * 0.5f;
    k.Box("Tie" + n, root, {sx * xs, tieY, 0}, {d.legWidth * 0.7f, 0.6f, 2 * tieZ}, paint);
  }
  for (float sz : {-1.0f, 1.0f}) {
    SceneObject* g = k.Box("Girder", root, {0, (girderBottom + girderTop) * 0.5f, sz * gz},
                           {d.span + d.legWidth, d.girderDepth, 0.9f}, paint);
    k.Solid(g, {d.span + d.legWidth, d.girderDepth, 0.9f});
  }
  // The diesel generator on one sill, within the wheel lane.
  k.Box("PowerHouse", root, {xs, sillTop + 1.2f, 0}, {d.legWidth + 0.4f, 2.4f, 3.6f}, trim);

  // The trolley on the girders: its origin is the winch bed's, the spreader hangs from it.
  SceneObject* trolley = k.Name("trolley", k.Empty("WinchBed", root, {0, d.trolleyHeight, 0}));
  const float body = girderTop - d.trolleyHeight;  // the trolley's frame stands on the girders
  k.Box("TrolleyFrame", trolley, {0, body + 0.4f, 0}, {d.trolleyLength, 0.8f, d.trolleyWidth},
        trim);
  k.Box("HoistHouse", trolley, {0, body + 1.4f, -0.4f},
        {d.trolleyLength - 1.0f, 1.2f, d.trolleyWidth - 2.0f}, trim);
  for (float sz : {-1.0f, 1.0f})
    k.Box("Drum", trolley, {0, body - 0.15f, sz * 0.9f}, {1.6f, 0.5f, 0.6f}, k.dark);
  // The cab hangs beside the front girder, clear of the spreader's ends and the ropes.
  const float cabH = 2.1f, cabL = 1.5f;
  const Vec3 cabAt(1.0f, -0.05f, gz + 0.45f + cabL * 0.5f + 0.1f);
  k.Cab(trolley, cabAt, {1.6f, cabH, cabL}, trim);
  k.Box("CabHanger", trolley,
        {cabAt.x, (cabAt.y + cabH * 0.5f + body + 0.8f) * 0.5f, cabAt.z - 0.3f},
        {0.3f, body + 0.8f - cabAt.y - cabH * 0.5f, 0.3f}, k.dark);

  const SpreaderDims& s = d.spreader;
  modelkit::SpreaderParts sp =
      k.Spreader(trolley, {0, -d.spreaderRestBelowTrolley, 0}, AngleAxis(90.0f, kUp), s, sprPaint,
                 false, "Spreader", -90.0f);
  (void)sp;
  const float ropeLen = d.rope.lengthPerScale * d.rope.restScale;
  const float ropeTop = -d.spreaderRestBelowTrolley + s.frameHeight + s.headHeight + ropeLen;
  k.Ropes(trolley, {0, ropeTop, 0}, ropeLen, 2, d.rope,
          {{-0.55f, -0.9f}, {0.55f, -0.9f}, {-0.55f, 0.9f}, {0.55f, 0.9f}});

  k.Motion("trolley", "trolley", kRight, false, -d.trolleyTravelMinus, d.trolleyTravelPlus);
  k.Motion("hoist", "spreader", kUp, false, -d.hoistTravel, 0.0f);
  m.spreaderRestHeight = d.trolleyHeight - d.spreaderRestBelowTrolley;
  k.MeasureSize();
  return m;
}

}  // namespace qs
