// The portal crane: a four-legged portal on the quay that trucks drive under, a slewing upper
// body with the machinery house, the cab and the counterweight, a luffing jib pushed by a
// two-part cylinder, and at the jib's tip the hoist with its ropes and the spreader.
//
// The parts carry the names the crane's companion code looks for, under "PortalCrane3":
// PCMainBody / PCUpperBodyPivot / PCUpperBody (slews about Y) / PCMainArmPivot / PCMainArm
// (luffs) / JibHead (kept level: turned back by the luff) / PCSpreaderPivot (hoists) / Ropes and
// PCSpreaderBody (the spreader, turned back against the slew). The cylinder halves PCUpperArm
// and PCExtensionArm sit at their pivots and face each other's "UpDummy".
#include <cmath>

#include "engine/core/scene.h"
#include "game/vehicles/common/machine_models.h"
#include "game/vehicles/common/machine_table.h"
#include "game/vehicles/portal_crane/portal_crane_controller.h"

namespace qs {

namespace {
// The dimensions' struct is shared by every machine's code and has no room for controls: the
// reader keeps the crane's here, with the two limits that are no part's motion, and the scene
// wiring hands them to the controller.
struct StoredPortal {
  PortalCraneControls controls;
  float outsideDepth = 6.5f;
  float sectorHalfAngle = 68.0f;
};
StoredPortal& Stored() {
  static StoredPortal s;
  return s;
}
}  // namespace

const PortalCraneControls& PortalCraneControlData() {
  return Stored().controls;
}
float PortalCraneOutsideDepth() {
  return Stored().outsideDepth;
}
float PortalCraneSectorHalfAngle() {
  return Stored().sectorHalfAngle;
}

void ReadPortalCraneControls(DimReader& r, PortalCraneControls* c) {
  r.Num("turnRate", &c->turnRate, 0.01f, 1.0f);
  r.Num("luffRate", &c->luffRate, 0.005f, 0.5f);
  r.Num("hoistUpRate", &c->hoistUpRate, 0.0005f, 0.2f);
  r.Num("hoistDownRate", &c->hoistDownRate, 0.0005f, 0.2f);
  r.Num("freeTurnTravel", &c->freeTurnTravel, -200.0f, 5.0f);
  r.Num("autoTurnRate", &c->autoTurnRate, 1.0f, 90.0f);
  r.Num("autoTurnSlowdown", &c->autoTurnSlowdown, 0.1f, 1.0f);
  r.Num("autoTurnSlowest", &c->autoTurnSlowest, 0.01f, 1.0f);
  r.Num("headingTolerance", &c->headingTolerance, 0.01f, 5.0f);
  r.Num("autoLuffRate", &c->autoLuffRate, 0.5f, 60.0f);
  r.Num("overTargetTolerance", &c->overTargetTolerance, 0.01f, 1.0f);
  r.Num("autoHoistUpRate", &c->autoHoistUpRate, 0.1f, 30.0f);
  r.Num("autoHoistDownRate", &c->autoHoistDownRate, 0.1f, 30.0f);
  r.Num("lowerSlowZone", &c->lowerSlowZone, 0.0f, 30.0f);
  r.Num("lowerSlowFactor", &c->lowerSlowFactor, 0.01f, 1.0f);
  r.Num("onTargetTolerance", &c->onTargetTolerance, 0.01f, 1.0f);
}

Vec3 PortalDims::TipAt(float luff) const {
  const float e = (jibBaseElevation + luff) * kDeg2Rad;
  return {0, jibPivotHeight + jibLength * std::sin(e), jibPivotZ + jibLength * std::cos(e)};
}

void ReadPortalDims(DimReader& r, PortalDims* d) {
  r.Num("gauge", &d->gauge, 5.0f, 20.0f);
  r.Num("portalLength", &d->portalLength, 5.0f, 20.0f);
  r.Num("portalHeight", &d->portalHeight, 6.7f, 20.0f);
  r.Num("legWidth", &d->legWidth, 0.5f, 3.0f);
  r.Num("houseLength", &d->houseLength, 3.0f, 15.0f);
  r.Num("houseWidth", &d->houseWidth, 2.0f, 10.0f);
  r.Num("houseHeight", &d->houseHeight, 2.0f, 8.0f);
  r.Num("tailRadius", &d->tailRadius, 2.0f, 12.0f);
  r.Num("jibPivotZ", &d->jibPivotZ, 0.0f, 8.0f);
  r.Num("jibPivotHeight", &d->jibPivotHeight, 8.0f, 30.0f);
  r.Num("jibLength", &d->jibLength, 10.0f, 60.0f);
  r.Num("jibBaseElevation", &d->jibBaseElevation, 0.0f, 60.0f);
  r.Num("jibWidth", &d->jibWidth, 0.5f, 3.0f);
  r.Num("luffMin", &d->luffMin, -40.0f, 0.0f);
  r.Num("luffMax", &d->luffMax, 0.0f, 60.0f);
  r.Num("hoistUp", &d->hoistUp, 0.0f, 5.0f);
  r.Num("hoistDownSector", &d->hoistDownSector, 1.0f, 60.0f);
  r.Num("hoistDownOutside", &d->hoistDownOutside, 1.0f, 60.0f);
  r.Num("sectorHalfAngle", &d->sectorHalfAngle, 0.0f, 180.0f);
  r.Num("mass", &d->mass, 20000.0f, 800000.0f);
  r.Colour("paint", &d->paint);
  r.Colour("spreaderPaint", &d->spreaderPaint);
  r.Spreader(&d->spreader);
  r.Rope(&d->rope);
  PortalCraneControls controls;
  r.Section("controls", [&](DimReader& c) { ReadPortalCraneControls(c, &controls); });
  if (!r.ok()) return;
  Stored() = {controls, d->hoistDownOutside, d->sectorHalfAngle};
  r.Check(controls.freeTurnTravel < -d->hoistDownSector ||
              controls.freeTurnTravel > -d->hoistDownOutside,
          "controls",
          "freeTurnTravel must lie below the deepest travel (slewing never restricted) or above "
          "the outside limit");
  r.Check(d->jibPivotHeight > d->SlewTop(), "jibPivotHeight",
          "the jib must pivot on the upper body, above the slewing ring");
  r.Check(d->jibBaseElevation + d->luffMax < 85.0f, "luffMax",
          "the jib must not luff past upright");
  // At its steepest the jib still lowers a box lying across it past the portal's legs.
  r.Check(d->TipAt(d->luffMax).z - BoxMeasures::k40.x * 0.5f > d->gauge * 0.5f + d->legWidth,
          "luffMax", "at its steepest the jib must still lower a box past the portal's legs");
  r.Check(d->tailRadius > d->houseLength - d->jibPivotZ + 0.3f, "tailRadius",
          "the counterweight must stand behind the machinery house");
  // At its steepest, the spreader must reach the roof of a box on the ground.
  const float sprAt = d->TipAt(d->luffMax).y - 0.5f - d->rope.lengthPerScale * d->rope.restScale -
                      d->spreader.frameHeight - d->spreader.headHeight;
  r.Check(sprAt - d->hoistDownSector <= BoxMeasures::k40.y + 0.01f, "hoistDownSector",
          "must bring the spreader to the ground at the steepest jib");
  r.Check(d->hoistDownOutside <= d->hoistDownSector, "hoistDownOutside",
          "outside the working sector the spreader stays higher than inside it");
}

MachineModel BuildPortalCraneModel(Scene& scene, SceneObject* root, const PortalDims& d) {
  MachineModel m;
  m.root = root;
  modelkit::Kit k(scene, m);
  if (root->tag == "Untagged") root->tag = std::string(kMachines[kPortalCrane].tag);
  auto paint = k.Paint(d.paint, 0.35f);
  auto sprPaint = k.Paint(d.spreaderPaint, 0.3f);
  k.Body(root, d.mass);

  SceneObject* crane = k.Empty("PortalCrane3", root, Vec3(0.0f));
  SceneObject* body = k.Empty("PCMainBody", crane, Vec3(0.0f));
  const float gx = d.gauge * 0.5f, gz = d.portalLength * 0.5f;
  const float top = d.portalHeight;
  // Portal: legs on rail bogies, beams around the top, a cross under the slewing ring.
  for (float sx : {-1.0f, 1.0f})
    for (float sz : {-1.0f, 1.0f}) {
      k.Box("Bogie", body, {sx * gx, 0.6f, sz * gz}, {d.legWidth + 0.2f, 1.2f, 3.0f}, k.dark);
      SceneObject* leg = k.Box("Leg", body, {sx * gx, (1.2f + top) * 0.5f, sz * gz},
                               {d.legWidth, top - 1.2f, d.legWidth}, paint);
      k.Solid(leg, {d.legWidth, top - 1.2f, d.legWidth});
    }
  for (float s : {-1.0f, 1.0f}) {
    SceneObject* bx = k.Box("PortalBeamX", body, {0, top + 0.6f, s * gz},
                            {d.gauge + d.legWidth, 1.2f, d.legWidth}, paint);
    k.Solid(bx, {d.gauge + d.legWidth, 1.2f, d.legWidth});
    SceneObject* bz = k.Box("PortalBeamZ", body, {s * gx, top + 0.6f, 0},
                            {d.legWidth, 1.2f, d.portalLength}, paint);
    k.Solid(bz, {d.legWidth, 1.2f, d.portalLength});
    // Knee braces under the beams stiffen the corners.
    for (float t : {-1.0f, 1.0f})
      k.Beam("Knee", body, {s * gx, top - 2.5f, t * (gz - 0.3f)}, {s * gx, top, t * (gz - 2.8f)},
             {0.4f, 0.4f}, paint);
  }
  k.Box("CrossX", body, {0, top + 0.6f, 0}, {d.gauge, 1.2f, 2.6f}, paint);
  k.Box("CrossZ", body, {0, top + 0.6f, 0}, {2.6f, 1.2f, d.portalLength}, paint);
  k.Cylinder("SlewRing", body, {0, top + 1.5f, 0}, 2.6f, 0.6f, k.dark);

  // Upper body, slewing about its Y.
  // The upper body turns about the root's own vertical: its frame stands on the ground.
  SceneObject* pivot = k.Empty("PCUpperBodyPivot", body, Vec3(0.0f));
  const float u = d.SlewTop();
  SceneObject* upper = k.Name("upperBody", k.Empty("PCUpperBody", pivot, Vec3(0.0f)));
  k.Name("lookatBase", k.Empty("LookatBase", upper, Vec3(0.0f)));
  k.Name("lookatPivot", k.Empty("LookatContainer", pivot, Vec3(0.0f)));
  const float houseFront = d.jibPivotZ;
  const float houseBack = houseFront - d.houseLength;
  k.Box("Platform", upper, {0, u + 0.2f, (houseFront + houseBack) * 0.5f - 0.5f},
        {d.houseWidth + 0.6f, 0.4f, d.houseLength + 1.0f}, k.dark);
  k.Box("MachineryHouse", upper,
        {0, u + 0.4f + d.houseHeight * 0.5f, (houseFront + houseBack) * 0.5f},
        {d.houseWidth, d.houseHeight, d.houseLength}, paint);
  const float cwLen = d.tailRadius + houseBack;  // from the house's back to the tail radius
  k.Box("Counterweight", upper, {0, u + 1.9f, houseBack - cwLen * 0.5f},
        {d.houseWidth - 0.8f, 3.0f, cwLen}, k.concrete);
  // The A-frame at the front of the house carries the jib's foot.
  const float footY = d.jibPivotHeight;
  for (float sx : {-1.0f, 1.0f})
    k.Beam("JibFoot", upper, {sx * (d.jibWidth * 0.5f + 0.3f), u + 0.4f, houseFront - 1.5f},
           {sx * (d.jibWidth * 0.5f + 0.3f), footY, houseFront}, {0.5f, 0.5f}, paint);
  // The cab hangs on the house's front corner, high, with a view down along the jib; the cab
  // camera of the yard file looks out of its windows.
  k.Cab(upper, {d.houseWidth * 0.5f - 0.55f, u + d.houseHeight * 0.62f, houseFront + 0.1f},
        {1.8f, 2.4f, 2.0f}, paint);
  // The hoist's tower over the house, with the rope sheaves at its head.
  const float towerTop = u + d.houseHeight + 7.0f;
  for (float sx : {-1.0f, 1.0f}) {
    k.Beam("TowerFront", upper, {sx * 1.6f, u + d.houseHeight + 0.4f, houseFront - 1.0f},
           {sx * 0.9f, towerTop, houseFront - 2.5f}, {0.6f, 0.6f}, paint);
    k.Beam("TowerBack", upper, {sx * 1.6f, u + d.houseHeight + 0.4f, houseBack + 0.8f},
           {sx * 0.9f, towerTop, houseFront - 2.5f}, {0.6f, 0.6f}, paint);
  }
  k.Box("TowerHead", upper, {0, towerTop + 0.3f, houseFront - 2.5f}, {2.6f, 0.8f, 1.2f}, paint);

  // Jib: the pivot at the house front; the boom lies at its built-in elevation in its frame.
  SceneObject* armPivot = k.Empty("PCMainArmPivot", upper, {0, footY, d.jibPivotZ});
  SceneObject* arm = k.Name("mainArm", k.Empty("PCMainArm", armPivot, Vec3(0.0f)));
  const Quat elev = AngleAxis(-d.jibBaseElevation, kRight);
  SceneObject* line = k.Empty("JibLine", arm, Vec3(0.0f), elev);
  const float L = d.jibLength;
  // A box jib, deepest at its foot.
  k.Box("JibRoot", line, {0, 0, L * 0.2f}, {d.jibWidth, d.jibWidth * 1.3f, L * 0.4f}, paint);
  k.Box("JibOuter", line, {0, 0, L * 0.69f}, {d.jibWidth * 0.85f, d.jibWidth * 0.9f, L * 0.6f},
        paint);
  k.Box("JibTipBlock", line, {0, 0.2f, L - 0.4f}, {d.jibWidth + 0.2f, 1.0f, 1.2f}, k.dark);
  const Vec3 tip = d.TipAt(0.0f) - Vec3(0, footY, d.jibPivotZ);
  SceneObject* head = k.Name("jibHead", k.Empty("JibHead", arm, tip));
  SceneObject* hoist = k.Name("spreaderPivot", k.Empty("PCSpreaderPivot", head, {0, -0.5f, 0}));
  const SpreaderDims& s = d.spreader;
  const float ropeLen = d.rope.lengthPerScale * d.rope.restScale;
  k.Ropes(hoist, Vec3(0.0f), ropeLen, 2, d.rope,
          {{-0.5f, -0.8f}, {0.5f, -0.8f}, {-0.5f, 0.8f}, {0.5f, 0.8f}});
  // The frame lies across the jib: boxes stand along the rows, square to the jib at rest.
  k.Spreader(hoist, {0, -ropeLen - s.headHeight - s.frameHeight, 0}, Quat(1, 0, 0, 0), s, sprPaint,
             false, "PCSpreaderBody", 90.0f);

  // The luffing cylinder in two halves, from the house front to the jib's underside.
  const float e = d.jibBaseElevation * kDeg2Rad;
  const float along = L * 0.28f;
  const Vec3 onArm(0, along * std::sin(e) - 0.7f * std::cos(e),
                   along * std::cos(e) + 0.7f * std::sin(e));
  const Vec3 onHouse(0, u + 0.9f, houseFront + 0.6f);
  const Vec3 armAtRest = Vec3(0, footY, d.jibPivotZ) + onArm;  // in the upper body's frame
  const float len = glm::length(armAtRest - onHouse);
  SceneObject* upPivot = k.Empty("PCUpperArmPivot", upper, onHouse);
  SceneObject* upArm = k.Name("upperArm", k.Empty("PCUpperArm", upPivot, Vec3(0.0f),
                                                  LookRotation(armAtRest - onHouse, kUp)));
  k.Box("Barrel", upArm, {0, 0, len * 0.3f}, {0.6f, 0.6f, len * 0.6f}, k.dark);
  k.Name("upperArmDummy", k.Empty("PCUpperArmUpDummy", upArm, Vec3(0.0f)));
  SceneObject* extPivot = k.Empty("PCExtensionArmPivot", arm, onArm);
  SceneObject* extArm = k.Name("extensionArm", k.Empty("PCExtensionArm", extPivot, Vec3(0.0f),
                                                       LookRotation(onHouse - armAtRest, kUp)));
  k.Box("Rod", extArm, {0, 0, len * 0.3f}, {0.35f, 0.35f, len * 0.6f}, k.steel);
  k.Name("extensionArmDummy", k.Empty("PCExtensionArmUpDummy", extArm, Vec3(0.0f)));

  k.Motion("slew", "upperBody", kUp, true, -360.0f, 360.0f);
  k.Motion("luff", "mainArm", -kRight, true, d.luffMin, d.luffMax);
  k.Motion("level", "jibHead", kRight, true, d.luffMin, d.luffMax);
  k.Motion("hoist", "spreaderPivot", kUp, false, -d.hoistDownSector, d.hoistUp);
  k.Motion("spreaderTurn", "spreader", kUp, true, -360.0f, 360.0f);
  m.spreaderRestHeight = d.TipAt(0.0f).y - 0.5f - ropeLen - s.headHeight - s.frameHeight;
  k.MeasureSize();
  return m;
}

}  // namespace qs
