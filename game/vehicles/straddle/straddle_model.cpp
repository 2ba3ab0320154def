// The straddle carrier: two side frames, each a sill on four wheels in line with two legs and a
// brace, joined at the top by cross girders and the hoist beam the ropes hang from; the cab
// high at the front, the machinery house on top, the spreader inside on its ropes.
#include "engine/core/scene.h"
#include "engine/render/material.h"
#include "game/vehicles/common/machine_models.h"
#include "game/vehicles/common/machine_table.h"
#include "game/vehicles/straddle/straddle_controller.h"

namespace qs {

namespace {
// The dimensions' struct is shared by every machine's code and has no room for controls: the
// reader keeps the straddle carrier's here, and the scene wiring hands them to the controller.
StraddleControls& StoredControls() {
  static StraddleControls c;
  return c;
}
}  // namespace

const StraddleControls& StraddleControlData() {
  return StoredControls();
}

void ReadStraddleControls(DimReader& r, StraddleControls* c) {
  r.Num("hoistRate", &c->hoistRate, 0.001f, 0.05f);
  r.Num("destinationClearance", &c->destinationClearance, 0.0f, 0.5f);
  r.Num("forgetDestinationKmh", &c->forgetDestinationKmh, 1.0f, 60.0f);
  r.Num("fallDepth", &c->fallDepth, 0.5f, 50.0f);
  r.Num("brokenSpreaderHeight", &c->brokenSpreaderHeight, -1000.0f, 1000.0f);
}

void ReadStraddleDims(DimReader& r, StraddleDims* d) {
  r.Num("innerWidth", &d->innerWidth, 2.8f, 5.0f);
  r.Num("legWidth", &d->legWidth, 0.3f, 1.5f);
  r.Num("length", &d->length, 5.0f, 14.0f);
  r.Num("wheelDiameter", &d->wheelDiameter, 0.6f, 2.5f);
  r.Num("wheelWidth", &d->wheelWidth, 0.2f, 1.2f);
  r.Num("axleSpacing", &d->axleSpacing, 1.0f, 4.0f);
  r.Num("sillHeight", &d->sillHeight, 0.5f, 4.0f);
  r.Num("sillDepth", &d->sillDepth, 0.3f, 2.0f);
  r.Num("topBeamDepth", &d->topBeamDepth, 0.3f, 2.5f);
  r.Num("cabWidth", &d->cabWidth, 0.8f, 3.0f);
  r.Num("cabHeight", &d->cabHeight, 1.2f, 3.5f);
  r.Num("cabLength", &d->cabLength, 0.8f, 3.0f);
  r.Num("spreaderRestUnderside", &d->spreaderRestUnderside, 5.0f, 20.0f);
  r.Num("hoistTravel", &d->hoistTravel, 1.0f, 15.0f);
  r.Num("mass", &d->mass, 5000.0f, 200000.0f);
  r.Colour("paint", &d->paint);
  r.Colour("spreaderPaint", &d->spreaderPaint);
  r.Spreader(&d->spreader);
  r.Rope(&d->rope);
  StraddleControls controls;
  r.Section("controls", [&](DimReader& c) { ReadStraddleControls(c, &controls); });
  if (!r.ok()) return;
  StoredControls() = controls;
  r.Check(d->innerWidth > BoxMeasures::k40.x + 0.4f, "innerWidth",
          "must clear a 2.44 m box with 0.2 m each side");
  r.Check(4 * d->axleSpacing - d->axleSpacing + d->wheelDiameter <= d->length + 0.2f, "axleSpacing",
          "four wheels in line must fit under the sill (length)");
  r.Check(d->sillHeight >= d->wheelDiameter, "sillHeight", "the sill must clear its wheels");
  // At the bottom of the hoist the spreader must meet the roof of a box on the ground.
  r.Check(d->spreaderRestUnderside - d->hoistTravel <= BoxMeasures::k40.y + 0.01f, "hoistTravel",
          "must bring the spreader down to the roof of a box on the ground (2.59)");
}

MachineModel BuildStraddleModel(Scene& scene, SceneObject* root, const StraddleDims& d) {
  MachineModel m;
  m.root = root;
  modelkit::Kit k(scene, m);
  if (root->tag == "Untagged") root->tag = std::string(kMachines[kStraddle].tag);
  auto paint = k.Paint(d.paint, 0.35f);
  auto sprPaint = k.Paint(d.spreaderPaint, 0.3f);

  const float xw = d.innerWidth * 0.5f + d.legWidth * 0.5f;  // wheel lane centre
  const float r = d.wheelDiameter * 0.5f;
  const float sillTop = d.sillHeight + d.sillDepth;
  const SpreaderDims& s = d.spreader;
  const float ropeLen = d.rope.lengthPerScale * d.rope.restScale;
  const float ropeTop = d.spreaderRestUnderside + s.frameHeight + s.headHeight + ropeLen;
  const float topY = ropeTop + d.topBeamDepth;  // top of the frame
  const float legZ = d.length * 0.5f - 0.7f;

  k.Body(root, d.mass);
  for (int side = 0; side < 2; ++side) {
    const float sx = side == 0 ? -1.0f : 1.0f;
    const std::string n = side == 0 ? "Left" : "Right";
    SceneObject* sill = k.Box("Sill" + n, root, {sx * xw, d.sillHeight + d.sillDepth * 0.5f, 0},
                              {d.legWidth, d.sillDepth, d.length}, paint);
    k.Solid(sill, {d.legWidth, d.sillDepth, d.length});
    for (int i = 0; i < 4; ++i) {
      const float z = (1.5f - float(i)) * d.axleSpacing;
      // The outer wheels steer; all eight are driven by their hub motors.
      const bool outer = i == 0 || i == 3;
      k.Wheel("Wheel" + n + std::to_string(i), root, {sx * xw, r, z}, r, d.wheelWidth, i, outer,
              true);
    }
    for (float sz : {-1.0f, 1.0f}) {
      const Vec3 foot(sx * xw, sillTop, sz * legZ), head(sx * xw, ropeTop, sz * (legZ - 0.4f));
      SceneObject* leg = k.Beam("Leg" + n, root, foot, head, {d.legWidth, 0.9f}, paint);
      k.Solid(leg, {d.legWidth, 0.9f, glm::length(head - foot)});
      // One brace from the middle of the sill to each leg's head: the side frame's A.
      k.Beam("Brace" + n, root, {sx * xw, sillTop, 0}, head - Vec3(0, 1.2f, sz * 0.6f),
             {d.legWidth * 0.6f, 0.45f}, paint);
    }
    SceneObject* top = k.Box("TopBeam" + n, root, {sx * xw, ropeTop + d.topBeamDepth * 0.5f, 0},
                             {d.legWidth, d.topBeamDepth, d.length - 0.6f}, paint);
    k.Solid(top, {d.legWidth, d.topBeamDepth, d.length - 0.6f});
  }
  const float span = 2 * xw + d.legWidth;
  for (float sz : {-1.0f, 1.0f})
    k.Box("CrossGirder", root, {0, ropeTop + d.topBeamDepth * 0.5f, sz * (legZ - 0.4f)},
          {span, d.topBeamDepth, 0.9f}, paint);
  // The hoist beam over the middle carries the rope drums.
  k.Box("HoistBeam", root, {0, ropeTop + d.topBeamDepth * 0.5f, 0}, {span, d.topBeamDepth, 2.8f},
        paint);
  k.Box("MachineryHouse", root, {0, topY + 0.8f, -d.length * 0.25f},
        {span - 1.0f, 1.6f, d.length * 0.35f}, paint);
  k.Box("Exhaust", root, {1.0f, topY + 2.0f, -d.length * 0.35f}, {0.3f, 0.8f, 0.3f}, k.dark);

  // The cab on the front of the top frame, on the left, looking ahead and down.
  const Vec3 cabAt(-(xw - d.cabWidth * 0.5f + d.legWidth * 0.5f), topY + d.cabHeight * 0.5f,
                   d.length * 0.5f - d.cabLength * 0.5f + 0.3f);
  k.Cab(root, cabAt, {d.cabWidth, d.cabHeight, d.cabLength}, paint);
  k.Box("Beacon", root, {0, topY + 1.75f, -d.length * 0.25f}, {0.25f, 0.3f, 0.25f}, k.lamp);
  // Brake and reversing lamps on the sills' rear ends; the driving model shows and hides them.
  auto brakeRed = k.Paint({0.95f, 0.08f, 0.05f}, 0.0f);
  brakeRed->unlit = true;
  for (int side = 0; side < 2; ++side) {
    const float sx = side == 0 ? -1.0f : 1.0f;
    const std::string n = side == 0 ? "Left" : "Right";
    const Vec3 at(sx * xw, d.sillHeight + d.sillDepth * 0.5f, -d.length * 0.5f - 0.03f);
    k.Name("brakeLight" + n,
           k.Box("BrakeLight" + n, root, at + Vec3(0, 0.2f, 0), {0.35f, 0.18f, 0.05f}, brakeRed));
    k.Name("reverseLight" + n,
           k.Box("ReverseLight" + n, root, at - Vec3(0, 0.15f, 0), {0.3f, 0.14f, 0.05f}, k.lamp));
  }

  // The spreader inside the frame, its length along the machine.
  modelkit::SpreaderParts sp =
      k.Spreader(root, {0, d.spreaderRestUnderside, 0}, Quat(1, 0, 0, 0), s, sprPaint);
  k.Ropes(root, {0, ropeTop, 0}, ropeLen, 2, d.rope,
          {{-0.55f, -0.9f}, {0.55f, -0.9f}, {-0.55f, 0.9f}, {0.55f, 0.9f}});
  k.Motion("hoist", "spreader", kUp, false, -d.hoistTravel, 0.0f);
  m.spreaderRestHeight = d.spreaderRestUnderside;
  (void)sp;
  k.MeasureSize();
  return m;
}

}  // namespace qs
