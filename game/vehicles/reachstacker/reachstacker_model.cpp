// The reachstacker: chassis on big twin front wheels and a steering rear axle, the cab in the
// middle, the counterweight at the back; the boom on a rear pivot over the cab, luffed by two
// lift cylinders, its telescope carrying the rotator and the spreader, which lies across the
// machine (a box is taken from its long side).
//
// The chain from the boom to the spreader keeps the spreader level with one rotation: the boom
// turns about X by the luff angle, the telescope and the tip hold the boom's built-in elevation
// and its inverse, so the head under the tip stands level when it is turned back by the luff.
#include <algorithm>
#include <cmath>

#include "engine/core/scene.h"
#include "engine/render/material.h"
#include "game/vehicles/common/machine_models.h"
#include "game/vehicles/common/machine_table.h"
#include "game/vehicles/reachstacker/reachstacker_controller.h"

namespace qs {

namespace {
// The dimensions' struct is shared by every machine's code and has no room for controls: the
// reader keeps the reachstacker's here, and the scene wiring hands them to the controller.
ReachstackerControls& StoredControls() {
  static ReachstackerControls c;
  return c;
}
}  // namespace

const ReachstackerControls& ReachstackerControlData() {
  return StoredControls();
}

void ReadReachstackerControls(DimReader& r, ReachstackerControls* c) {
  r.Num("luffRate", &c->luffRate, 0.005f, 0.5f);
  r.Num("telescopeRate", &c->telescopeRate, 0.0002f, 0.02f);
  r.Num("armRate", &c->armRate, 0.1f, 5.0f);
  r.Num("lowestPivot", &c->lowestPivot, BoxMeasures::kHalfHeight, 3.0f);
}

Vec3 ReachstackerDims::TipAtRest() const {
  const float e = boomBaseElevation * kDeg2Rad;
  return {0, boomPivotHeight + boomLength * std::sin(e), boomPivotZ + boomLength * std::cos(e)};
}

void ReadReachstackerDims(DimReader& r, ReachstackerDims* d) {
  r.Num("width", &d->width, 2.5f, 5.0f);
  r.Num("chassisLength", &d->chassisLength, 5.0f, 12.0f);
  r.Num("chassisHeight", &d->chassisHeight, 0.8f, 2.5f);
  r.Num("wheelbase", &d->wheelbase, 3.0f, 10.0f);
  r.Num("frontAxleZ", &d->frontAxleZ, 0.0f, 6.0f);
  r.Num("frontWheelDiameter", &d->frontWheelDiameter, 0.8f, 2.2f);
  r.Num("rearWheelDiameter", &d->rearWheelDiameter, 0.8f, 2.2f);
  r.Num("wheelWidth", &d->wheelWidth, 0.3f, 1.0f);
  r.Num("cabWidth", &d->cabWidth, 0.8f, 2.5f);
  r.Num("cabHeight", &d->cabHeight, 1.2f, 3.0f);
  r.Num("cabLength", &d->cabLength, 0.8f, 3.0f);
  r.Num("cabZ", &d->cabZ, -4.0f, 4.0f);
  r.Num("counterweightLength", &d->counterweightLength, 0.3f, 3.0f);
  r.Num("counterweightHeight", &d->counterweightHeight, 0.3f, 3.0f);
  r.Num("boomPivotHeight", &d->boomPivotHeight, 2.0f, 6.0f);
  r.Num("boomPivotZ", &d->boomPivotZ, -6.0f, 0.0f);
  r.Num("boomLength", &d->boomLength, 4.0f, 14.0f);
  r.Num("boomBaseElevation", &d->boomBaseElevation, -15.0f, 20.0f);
  r.Num("boomWidth", &d->boomWidth, 0.4f, 1.6f);
  r.Num("boomHeight", &d->boomHeight, 0.4f, 1.8f);
  r.Num("luffRange", &d->luffRange, 10.0f, 70.0f);
  r.Num("telescopeTravel", &d->telescopeTravel, 1.0f, 10.0f);
  r.Num("headDrop", &d->headDrop, 0.5f, 3.0f);
  r.Num("armTravel", &d->armTravel, 0.5f, 4.0f);
  r.Num("mass", &d->mass, 10000.0f, 150000.0f);
  r.Colour("paint", &d->paint);
  r.Colour("spreaderPaint", &d->spreaderPaint);
  r.Spreader(&d->spreader);
  ReachstackerControls controls;
  r.Section("controls", [&](DimReader& c) { ReadReachstackerControls(c, &controls); });
  if (!r.ok()) return;
  StoredControls() = controls;
  const Vec3 tip = d->TipAtRest();
  r.Check(tip.y - d->headDrop <= BoxMeasures::k40.y, "boomBaseElevation",
          "at rest the spreader must reach the roof of a box on the ground (2.59)");
  r.Check(tip.z - BoxMeasures::k40.x * 0.5f >= d->chassisLength * 0.5f, "boomLength",
          "at rest the spreader's box must stand clear of the chassis front");
  // The boom at rest lies over the cab roof.
  const float e = d->boomBaseElevation * kDeg2Rad;
  const float overCab = d->boomPivotHeight + (d->cabZ - d->boomPivotZ) * std::tan(e);
  r.Check(overCab - d->boomHeight * 0.5f > d->chassisHeight + d->cabHeight, "boomPivotHeight",
          "the boom at rest must clear the cab roof");
  r.Check(
      d->armTravel * 2 + BoxMeasures::kTwistlockAlong20 <= BoxMeasures::kTwistlockAlong40 + 0.01f,
      "armTravel", "the arms must not run out past the 40 ft corner spacing");
}

MachineModel BuildReachstackerModel(Scene& scene, SceneObject* root, const ReachstackerDims& d) {
  MachineModel m;
  m.root = root;
  modelkit::Kit k(scene, m);
  if (root->tag == "Untagged") root->tag = std::string(kMachines[kReachstacker].tag);
  auto paint = k.Paint(d.paint, 0.35f);
  auto sprPaint = k.Paint(d.spreaderPaint, 0.3f);
  k.Body(root, d.mass);

  const float half = d.chassisLength * 0.5f;
  const float rf = d.frontWheelDiameter * 0.5f, rr = d.rearWheelDiameter * 0.5f;
  const float xw = d.width * 0.5f - d.wheelWidth * 0.5f;
  const float rearZ = d.frontAxleZ - d.wheelbase;
  const float frameW = 2.0f * (xw - d.wheelWidth * 1.6f);  // between the inner front tyres
  const float frameBottom = 0.55f;

  // Chassis: the main frame, the front axle housing, the rear counterweight over the rear axle.
  SceneObject* frame = k.Box("Chassis", root, {0, (frameBottom + d.chassisHeight) * 0.5f, 0},
                             {frameW, d.chassisHeight - frameBottom, d.chassisLength}, paint);
  k.Solid(frame, {frameW, d.chassisHeight - frameBottom, d.chassisLength});
  k.Box("FrontAxle", root, {0, rf, d.frontAxleZ}, {2 * xw - d.wheelWidth, 0.5f, 0.6f}, k.dark);
  k.Box("RearAxle", root, {0, rr, rearZ}, {2 * xw - d.wheelWidth - 0.8f, 0.35f, 0.4f}, k.dark);
  const float cwBottom = 2 * rr + 0.1f;
  SceneObject* cw =
      k.Box("Counterweight", root,
            {0, cwBottom + d.counterweightHeight * 0.5f, -half + d.counterweightLength * 0.5f},
            {d.width - 0.2f, d.counterweightHeight, d.counterweightLength}, paint);
  k.Solid(cw, {d.width - 0.2f, d.counterweightHeight, d.counterweightLength});
  // Brake and reversing lamps in the counterweight's back; the driving model shows and hides
  // them.
  auto brakeRed = k.Paint({0.95f, 0.08f, 0.05f}, 0.0f);
  brakeRed->unlit = true;
  for (int side = 0; side < 2; ++side) {
    const float sx = side == 0 ? -1.0f : 1.0f;
    const std::string n = side == 0 ? "Left" : "Right";
    const float y = cwBottom + 0.35f, z = -half - 0.03f;
    k.Name("brakeLight" + n, k.Box("BrakeLight" + n, root, {sx * (d.width * 0.5f - 0.45f), y, z},
                                   {0.35f, 0.18f, 0.05f}, brakeRed));
    k.Name("reverseLight" + n, k.Box("ReverseLight" + n, root, {sx * (d.width * 0.5f - 0.9f), y, z},
                                     {0.3f, 0.16f, 0.05f}, k.lamp));
  }
  k.Box("EngineHood", root,
        {0, d.chassisHeight + 0.6f,
         (d.cabZ - d.cabLength * 0.5f - half + d.counterweightLength) * 0.5f},
        {frameW + 0.6f, 1.2f, (d.cabZ - d.cabLength * 0.5f) - (-half + d.counterweightLength)},
        paint);
  // Fenders over the front wheels.
  for (float sx : {-1.0f, 1.0f})
    k.Box("Fender", root, {sx * (xw - d.wheelWidth * 0.5f), 2 * rf + 0.08f, d.frontAxleZ},
          {2 * d.wheelWidth + 0.1f, 0.12f, 2 * rf * 0.9f}, k.dark);

  for (int side = 0; side < 2; ++side) {
    const float sx = side == 0 ? -1.0f : 1.0f;
    const std::string n = side == 0 ? "Left" : "Right";
    // Front: the driven twin tyres; rear: single steering tyres.
    k.Wheel("WheelFront" + n, root, {sx * xw, rf, d.frontAxleZ}, rf, d.wheelWidth, 0, false, true,
            true);
    k.Wheel("WheelRear" + n, root, {sx * (xw - 0.4f), rr, rearZ}, rr, d.wheelWidth, 1, true, false);
  }

  // The cab in the middle, under the boom.
  const float cabY = d.chassisHeight + d.cabHeight * 0.5f;
  k.Cab(root, {0, cabY, d.cabZ}, {d.cabWidth, d.cabHeight, d.cabLength}, paint);
  k.Solid(k.Empty("CabSolid", root, {0, cabY, d.cabZ}), {d.cabWidth, d.cabHeight, d.cabLength});

  // Boom: rear pivot on two brackets; the outer boom and the telescope lie at the built-in
  // elevation inside the boom's frame.
  const Vec3 pivot(0, d.boomPivotHeight, d.boomPivotZ);
  for (float sx : {-1.0f, 1.0f})
    k.Box("BoomBracket", root,
          {sx * (d.boomWidth * 0.5f + 0.15f), (cwBottom + pivot.y) * 0.5f, pivot.z},
          {0.25f, pivot.y - cwBottom + 0.4f, 1.0f}, paint);
  SceneObject* boom = k.Name("boom", k.Empty("Boom", root, pivot));
  const Quat elev = AngleAxis(-d.boomBaseElevation, kRight);
  SceneObject* line = k.Empty("BoomLine", boom, Vec3(0.0f), elev);
  const float outerLen = d.boomLength - 1.2f;
  k.Box("BoomOuter", line, {0, 0, outerLen * 0.5f - 0.5f}, {d.boomWidth, d.boomHeight, outerLen},
        paint);
  k.Cylinder("BoomPin", line, Vec3(0.0f), 0.3f, d.boomWidth + 0.6f, k.steel,
             AngleAxis(90.0f, kForward));
  SceneObject* tele = k.Name("telescope", k.Empty("Telescope", boom, Vec3(0.0f), elev));
  const float innerLen = 4.5f;
  k.Box("BoomInner", tele, {0, 0, d.boomLength - innerLen * 0.5f + 0.2f},
        {d.boomWidth - 0.2f, d.boomHeight - 0.2f, innerLen}, paint);
  SceneObject* tip =
      k.Empty("BoomTip", tele, {0, 0, d.boomLength}, AngleAxis(d.boomBaseElevation, kRight));
  SceneObject* head = k.Name("spreaderHead", k.Empty("SpreaderHead", tip, Vec3(0.0f)));
  const SpreaderDims& s = d.spreader;
  const float link = d.headDrop - s.frameHeight - s.headHeight;
  k.Box("TipYoke", head, {0, 0, 0}, {d.boomWidth - 0.1f, 0.6f, 0.6f}, k.dark);
  k.Cylinder("Rotator", head, {0, -link * 0.5f, 0}, 0.32f, link, k.dark);
  // Across the machine: turned a quarter so that its length (its +Z) runs along the root's X.
  modelkit::SpreaderParts sp =
      k.Spreader(head, {0, -d.headDrop, 0}, AngleAxis(90.0f, kUp), s, sprPaint, true);
  k.Name("armLeft", sp.arms[0]);
  k.Name("armRight", sp.arms[1]);

  // Lift cylinders: the barrel on the chassis front, the rod on the boom's underside; each end
  // is turned to face the other (the machine turns them again every frame as the boom moves).
  // The rod's end on the boom at luff angle a, in the boom pivot's frame turned by a.
  const float along = 4.5f;
  auto onBoom = [&](float a) {
    const float e = (d.boomBaseElevation + a) * kDeg2Rad;
    return Vec3(0, along * std::sin(e) - d.boomHeight * 0.5f * std::cos(e),
                along * std::cos(e) + d.boomHeight * 0.5f * std::sin(e));
  };
  const Vec3 upLocal = onBoom(0.0f);
  for (int side = 0; side < 2; ++side) {
    const float sx = side == 0 ? -1.0f : 1.0f;
    const std::string n = side == 0 ? "RSLp" : "RSRp";
    const float x = sx * (d.boomWidth * 0.5f + 0.35f);
    const Vec3 downAt(x, d.chassisHeight - 0.6f, half - 0.2f);
    const Vec3 upAt = upLocal + Vec3(x, 0, 0);
    const Vec3 upWorld = pivot + upAt;
    SceneObject* down = k.Empty(n + "DownDummy", root, downAt, LookRotation(upWorld - downAt, kUp));
    SceneObject* up = k.Empty(n + "UpDummy", boom, upAt, LookRotation(downAt - upWorld, kUp));
    // Each half long enough to meet the other with the boom raised, short enough to stay
    // within the cylinder's length with it lowered.
    const float rest = glm::length(upWorld - downAt);
    const float raised = glm::length(pivot + onBoom(d.luffRange) + Vec3(x, 0, 0) - downAt);
    const float halfLen = std::min(rest - 0.1f, raised * 0.5f + 0.4f);
    k.Box("Barrel", down, {0, 0, halfLen * 0.5f}, {0.36f, 0.36f, halfLen}, k.dark);
    k.Box("Rod", up, {0, 0, halfLen * 0.5f}, {0.2f, 0.2f, halfLen}, k.steel);
    k.Name(side == 0 ? "liftLeftDown" : "liftRightDown", down);
    k.Name(side == 0 ? "liftLeftUp" : "liftRightUp", up);
  }

  k.Motion("luff", "boom", kRight, true, -d.luffRange, 0.0f);
  k.Motion("telescope", "telescope", elev * kForward, false, 0.0f, d.telescopeTravel);
  k.Motion("level", "spreaderHead", kRight, true, 0.0f, d.luffRange);
  k.Motion("armLeft", "armLeft", -kForward, false, 0.0f, d.armTravel);
  k.Motion("armRight", "armRight", kForward, false, 0.0f, d.armTravel);
  m.spreaderRestHeight = d.TipAtRest().y - d.headDrop;
  k.MeasureSize();
  return m;
}

}  // namespace qs
