// The ship-to-shore crane: a portal on two rails along the quay (along Z), its legs joined low
// by portal beams the trucks pass under and high by the beams the girders rest on; twin girders
// run along +X from the backreach over the landside, through the portal, to the boom hinged at
// the waterside and reaching far out over the ship. The A-frame above holds the boom on
// forestays and the backreach on backstays. The trolley runs along the girders with the cab
// under it and the spreader on its ropes.
//
// The parts carry the names the crane's companion code looks for, under "shipcrane":
// ShipCraneBody / WbDummy / WinchBed (the trolley) / SprDummy (the hoist point) / Spreader (with
// its Ropes, stretched along their local y), and ShipCraneBody / BridgePivot (the boom's hinge) /
// SCBridgeArmDownDummy / BridgeArmLeftHinge (where the left forestay "SCBridgeArm" ends).
#include <cmath>

#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "game/vehicles/common/machine_models.h"
#include "game/vehicles/common/machine_table.h"
#include "game/vehicles/ship_crane/ship_crane_controller.h"

namespace qs {

namespace {
// The dimensions' struct is shared by every machine's code and has no room for controls: the
// reader keeps the crane's here, and the set-up hands them to the controller.
ShipCraneControls& StoredControls() {
  static ShipCraneControls c;
  return c;
}
}  // namespace

const ShipCraneControls& ShipCraneControlData() {
  return StoredControls();
}

void ReadShipCraneControls(DimReader& r, ShipCraneControls* c) {
  r.Num("railRate", &c->railRate, 0.001f, 0.1f);
  r.Num("trolleyRate", &c->trolleyRate, 0.001f, 0.1f);
  r.Num("hoistRate", &c->hoistRate, 0.001f, 0.1f);
  r.Num("cabTurnRate", &c->cabTurnRate, 10.0f, 360.0f);
  float speed = float(c->autoTruckSpeed);
  r.Num("autoTruckSpeed", &speed, 5.0f, 40.0f);
  c->autoTruckSpeed = int(std::lround(speed));
}

void ReadShipCraneDims(DimReader& r, ShipCraneDims* d) {
  r.Num("gauge", &d->gauge, 10.0f, 50.0f);
  r.Num("portalLength", &d->portalLength, 10.0f, 30.0f);
  r.Num("legWidth", &d->legWidth, 0.8f, 4.0f);
  r.Num("portalBeamHeight", &d->portalBeamHeight, 6.0f, 25.0f);
  r.Num("boomHeight", &d->boomHeight, 20.0f, 70.0f);
  r.Num("boomDepth", &d->boomDepth, 1.0f, 6.0f);
  r.Num("girderSpacing", &d->girderSpacing, 3.0f, 10.0f);
  r.Num("outreach", &d->outreach, 20.0f, 80.0f);
  r.Num("backreach", &d->backreach, 5.0f, 40.0f);
  r.Num("apexHeight", &d->apexHeight, 30.0f, 110.0f);
  r.Num("apexX", &d->apexX, -30.0f, 30.0f);
  r.Num("trolleyLength", &d->trolleyLength, 3.0f, 12.0f);
  r.Num("trolleyTravelBack", &d->trolleyTravelBack, 0.0f, 60.0f);
  r.Num("trolleyTravelOut", &d->trolleyTravelOut, 10.0f, 100.0f);
  r.Num("quayEdgeX", &d->quayEdgeX, 0.0f, 40.0f);
  r.Num("spreaderRestUnderside", &d->spreaderRestUnderside, 10.0f, 60.0f);
  r.Num("hoistUp", &d->hoistUp, 0.0f, 5.0f);
  r.Num("hoistDownGround", &d->hoistDownGround, 5.0f, 60.0f);
  r.Num("hoistDownDeck", &d->hoistDownDeck, 5.0f, 70.0f);
  r.Num("railTravelMinus", &d->railTravelMinus, 0.0f, 300.0f);
  r.Num("railTravelPlus", &d->railTravelPlus, 0.0f, 300.0f);
  r.Num("trolleyRestX", &d->trolleyRestX, -20.0f, 20.0f);
  r.Num("mass", &d->mass, 100000.0f, 3000000.0f);
  r.Colour("paint", &d->paint);
  r.Colour("spreaderPaint", &d->spreaderPaint);
  r.Spreader(&d->spreader);
  r.Rope(&d->rope);
  ShipCraneControls controls;
  r.Section("controls", [&](DimReader& c) { ReadShipCraneControls(c, &controls); });
  if (!r.ok()) return;
  StoredControls() = controls;
  const float xw = d->gauge * 0.5f;
  r.Check(std::fabs(d->trolleyRestX) + d->trolleyLength * 0.5f < xw - d->legWidth * 0.5f,
          "trolleyRestX", "the trolley rests between the legs");
  r.Check(d->quayEdgeX > xw + d->legWidth, "quayEdgeX", "the quay edge lies beyond the rail");
  r.Check(d->trolleyRestX + d->trolleyTravelOut + d->trolleyLength * 0.5f < xw + d->outreach,
          "trolleyTravelOut", "the trolley must stay on the boom");
  r.Check(d->trolleyRestX - d->trolleyTravelBack - d->trolleyLength * 0.5f > -xw - d->backreach,
          "trolleyTravelBack", "the trolley must stay on the backreach");
  r.Check(d->spreaderRestUnderside - d->hoistDownGround <= BoxMeasures::k40.y + 0.01f,
          "hoistDownGround", "over the quay the spreader must reach the roof of a box on it");
  r.Check(d->hoistDownDeck >= d->hoistDownGround, "hoistDownDeck",
          "over the ship the spreader reaches at least as deep as over the quay");
  r.Check(d->RopeTop() < d->boomHeight + d->boomDepth, "spreaderRestUnderside",
          "the ropes at rest must end under the trolley, between the girders");
  r.Check(d->apexHeight > d->boomHeight + d->boomDepth + 8.0f, "apexHeight",
          "the A-frame must stand well over the girders to hold the boom");
}

MachineModel BuildShipCraneModel(Scene& scene, SceneObject* root, const ShipCraneDims& d) {
  MachineModel m;
  m.root = root;
  modelkit::Kit k(scene, m);
  if (root->tag == "Untagged") root->tag = std::string(kMachines[kShipCrane].tag);
  auto paint = k.Paint(d.paint, 0.35f);
  auto sprPaint = k.Paint(d.spreaderPaint, 0.3f);
  k.Body(root, d.mass);
  k.Name("root", root);

  SceneObject* crane = k.Empty("shipcrane", root, Vec3(0.0f));
  SceneObject* body = k.Empty("ShipCraneBody", crane, Vec3(0.0f));
  const float xw = d.gauge * 0.5f, zl = d.portalLength * 0.5f, lw = d.legWidth;
  const float gy = d.boomHeight, gtop = d.boomHeight + d.boomDepth;
  const float gz = d.girderSpacing * 0.5f;
  const float sillTop = 3.0f;
  for (float sx : {-1.0f, 1.0f}) {
    SceneObject* sill =
        k.Box("Sill", body, {sx * xw, 2.2f, 0}, {lw, 1.6f, d.portalLength + 4.0f}, paint);
    k.Solid(sill, {lw, 1.6f, d.portalLength + 4.0f});
    for (float sz : {-1.0f, 1.0f}) {
      k.Box("Bogie", body, {sx * xw, 0.7f, sz * (zl + 1.0f)}, {lw - 0.2f, 1.4f, 5.0f}, k.dark);
      SceneObject* leg = k.Box("Leg", body, {sx * xw, (sillTop + gy) * 0.5f, sz * zl},
                               {lw, gy - sillTop, lw}, paint);
      k.Solid(leg, {lw, gy - sillTop, lw});
    }
    // Upper portal beams along the rails, under the girders.
    k.Box("UpperPortalBeam", body, {sx * xw, gy - 1.25f, 0}, {lw, 2.5f, d.portalLength + lw},
          paint);
  }
  for (float sz : {-1.0f, 1.0f}) {
    SceneObject* beam = k.Box("PortalBeam", body, {0, d.portalBeamHeight + 1.25f, sz * zl},
                              {d.gauge + lw, 2.5f, lw * 0.8f}, paint);
    k.Solid(beam, {d.gauge + lw, 2.5f, lw * 0.8f});
    k.Box("UpperCrossBeam", body, {0, gy - 1.25f, sz * zl}, {d.gauge + lw, 2.0f, lw * 0.8f}, paint);
  }
  // Twin girders: the fixed part from the backreach's end to the hinge at the waterside.
  const float backEnd = -xw - d.backreach, hingeX = xw + 2.0f, tipX = xw + d.outreach;
  for (float sz : {-1.0f, 1.0f})
    k.Box("Girder", body, {(backEnd + hingeX) * 0.5f, gy + d.boomDepth * 0.5f, sz * gz},
          {hingeX - backEnd, d.boomDepth, 1.4f}, paint);
  k.Box("MachineryHouse", body, {backEnd + d.backreach * 0.45f, gtop + 2.0f, 0},
        {d.backreach * 0.55f, 4.0f, d.girderSpacing + 1.6f}, paint);
  // The boom, hinged at the waterside.
  SceneObject* boom =
      k.Name("boom", k.Empty("BridgePivot", body, {hingeX, gy + d.boomDepth * 0.5f, 0}));
  for (float sz : {-1.0f, 1.0f})
    k.Box("BoomGirder", boom, {(tipX - hingeX) * 0.5f, 0, sz * gz},
          {tipX - hingeX, d.boomDepth, 1.4f}, paint);
  k.Box("BoomTip", boom, {tipX - hingeX - 0.5f, 0, 0}, {1.0f, d.boomDepth, d.girderSpacing + 1.4f},
        paint);
  for (int i = 1; i < 5; ++i)
    k.Box("BoomTie", boom, {(tipX - hingeX) * float(i) / 5.0f, d.boomDepth * 0.5f - 0.3f, 0},
          {0.6f, 0.6f, d.girderSpacing}, paint);

  // The A-frame: legs up from the upper portal's corners to the apex.
  const Vec3 apex(d.apexX, d.apexHeight, 0);
  for (float sz : {-1.0f, 1.0f}) {
    const Vec3 a = apex + Vec3(0, 0, sz * gz);
    k.Beam("AFrameFront", body, {xw, gtop, sz * zl}, a, {1.4f, 1.4f}, paint);
    k.Beam("AFrameBack", body, {-xw, gtop, sz * zl}, a, {1.4f, 1.4f}, paint);
    k.Beam("Backstay", body, a, {backEnd + 1.0f, gtop, sz * gz}, {0.5f, 0.5f}, paint);
  }
  k.Box("Apex", body, apex + Vec3(0, 0.7f, 0), {1.8f, 1.4f, d.girderSpacing + 1.8f}, paint);
  // Forestays from the apex to the boom; the left one is the arm the companion code aims.
  const float stayX = hingeX + (tipX - hingeX) * 0.55f;
  SceneObject* down =
      k.Empty("SCBridgeArmDownDummy", boom, {stayX - hingeX, d.boomDepth * 0.5f, 0});
  SceneObject* hinge = k.Empty("BridgeArmLeftHinge", down, {0, 0, -gz});
  const Vec3 hingeAt = Vec3(stayX, gtop, -gz);
  const Vec3 apexL = apex + Vec3(0, 0, -gz);
  SceneObject* arm =
      k.Name("bridgeArm", k.Empty("SCBridgeArm", body, apexL, LookRotation(hingeAt - apexL, kUp)));
  const float stayLen = glm::length(hingeAt - apexL);
  k.Box("Stay", arm, {0, 0, stayLen * 0.5f}, {0.5f, 0.5f, stayLen}, paint);
  k.Beam("ForestayRight", body, apex + Vec3(0, 0, gz), {stayX, gtop, gz}, {0.5f, 0.5f}, paint);
  k.Name("bridgeArmHinge", hinge);

  // Trolley, cab and spreader. WbDummy marks the trolley's rest, on the ground under it (camera
  // rigs are placed in its frame as in the root's); the trolley runs along its x.
  const float ropeTop = d.RopeTop();
  SceneObject* wb = k.Empty("WbDummy", body, {d.trolleyRestX, 0, 0});
  SceneObject* trolley = k.Name("trolley", k.Empty("WinchBed", wb, Vec3(0.0f)));
  k.Box("TrolleyFrame", trolley, {0, ropeTop + 1.7f, 0},
        {d.trolleyLength, 3.4f, d.girderSpacing - 1.6f}, k.dark);
  k.Box("TrolleyDeck", trolley, {0, ropeTop + 3.5f, 0},
        {d.trolleyLength, 0.4f, d.girderSpacing + 1.6f}, paint);
  k.Cab(trolley, {-d.trolleyLength * 0.5f + 0.3f, ropeTop - 1.3f, 0}, {2.2f, 2.6f, 2.4f}, paint);
  SceneObject* sprDummy = k.Name("sprDummy", k.Empty("SprDummy", trolley, {0, ropeTop, 0}));
  const SpreaderDims& s = d.spreader;
  const float ropeLen = d.rope.lengthPerScale * d.rope.restScale;
  modelkit::SpreaderParts sp = k.Spreader(sprDummy, {0, -ropeLen - s.headHeight - s.frameHeight, 0},
                                          Quat(1, 0, 0, 0), s, sprPaint);
  // Ropes ride on the spreader: their top stays at the hoist point as it moves.
  k.Ropes(sp.spreader, {0, s.frameHeight + s.headHeight + ropeLen, 0}, ropeLen, 1, d.rope,
          {{-0.5f, -0.9f}, {0.5f, -0.9f}, {-0.5f, 0.9f}, {0.5f, 0.9f}});
  k.Name("outCamPivot", k.Empty("SCOutCamPivot", root, {0, d.spreaderRestUnderside, 0}));

  // The keep-out some levels switch on: along both rails, a little wider than the legs.
  SceneObject* keep = k.Name("legCollider", k.Empty("LegCollider", root, Vec3(0.0f)));
  for (float sx : {-1.0f, 1.0f})
    keep->AddComponent<BoxCollider>(Vec3(lw + 2.0f, 3.0f, d.portalLength + lw + 4.0f),
                                    Vec3(sx * xw, 1.5f, 0), false);
  keep->SetActive(false);

  k.Motion("travel", "root", kForward, false, -d.railTravelMinus, d.railTravelPlus);
  k.Motion("trolley", "trolley", kRight, false, -d.trolleyTravelBack, d.trolleyTravelOut);
  k.Motion("hoist", "spreader", kUp, false, -d.hoistDownDeck, d.hoistUp);
  // The hoist's range while the spreader is over the quay, and the trolley's range over the
  // ship, where the hoist may use its full depth.
  k.Motion("hoistOverQuay", "spreader", kUp, false, -d.hoistDownGround, d.hoistUp);
  k.Motion("trolleyOverShip", "trolley", kRight, false, d.quayEdgeX - d.trolleyRestX,
           d.trolleyTravelOut);
  m.spreaderRestHeight = d.spreaderRestUnderside;
  k.MeasureSize();
  return m;
}

}  // namespace qs
