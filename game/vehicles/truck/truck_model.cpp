// The port truck: a terminal tractor (one-seat cab beside the engine, fifth wheel over the rear
// axle) and its trailer (a flat skeletal chassis for one 40 ft box, two axles at the rear).
//
// The trailer's root is tagged "Trailer" and holds, besides its body, a trigger the size of the
// box it carries, standing on the deck: a spreader's "SpreaderBody" meets it while a carried box
// is still 1.6 m above the deck, early enough for the approach to slow down. The solid deck is
// a child, so only the trigger bears the tag.
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/vehicles/common/machine_models.h"
#include "game/vehicles/common/machine_table.h"

namespace qs {

void ReadTruckDims(DimReader& r, TruckDims* d) {
  r.Num("width", &d->width, 2.0f, 3.2f);
  r.Num("length", &d->length, 4.0f, 8.0f);
  r.Num("wheelbase", &d->wheelbase, 2.0f, 5.0f);
  r.Num("frontAxleZ", &d->frontAxleZ, 0.0f, 3.5f);
  r.Num("frontWheelDiameter", &d->frontWheelDiameter, 0.6f, 1.5f);
  r.Num("rearWheelDiameter", &d->rearWheelDiameter, 0.6f, 1.5f);
  r.Num("wheelWidth", &d->wheelWidth, 0.2f, 0.6f);
  r.Num("frameHeight", &d->frameHeight, 0.5f, 1.5f);
  r.Num("cabWidth", &d->cabWidth, 0.9f, 2.5f);
  r.Num("cabHeight", &d->cabHeight, 1.2f, 3.0f);
  r.Num("cabLength", &d->cabLength, 1.0f, 3.0f);
  r.Num("fifthWheelZ", &d->fifthWheelZ, -3.0f, 0.5f);
  r.Num("fifthWheelHeight", &d->fifthWheelHeight, 0.8f, 2.0f);
  r.Num("mass", &d->mass, 2000.0f, 40000.0f);
  r.Colour("paint", &d->paint);
  r.Check(d->frontAxleZ + d->frontWheelDiameter * 0.5f < d->length * 0.5f, "frontAxleZ",
          "the front wheels must stay under the tractor");
  r.Check(d->frontAxleZ - d->wheelbase - d->rearWheelDiameter * 0.5f > -d->length * 0.5f,
          "wheelbase", "the rear wheels must stay under the tractor");
}

void ReadTrailerDims(DimReader& r, TrailerDims* d) {
  r.Num("width", &d->width, 2.0f, 3.2f);
  r.Num("length", &d->length, BoxMeasures::k40.z, 16.0f);
  r.Num("deckHeight", &d->deckHeight, 0.8f, 2.0f);
  r.Num("beamDepth", &d->beamDepth, 0.2f, 0.8f);
  r.Num("kingpinZ", &d->kingpinZ, 2.0f, 8.0f);
  r.Num("axleZ0", &d->axleZ0, -8.0f, 0.0f);
  r.Num("axleZ1", &d->axleZ1, -8.0f, 0.0f);
  r.Num("wheelDiameter", &d->wheelDiameter, 0.6f, 1.4f);
  r.Num("wheelWidth", &d->wheelWidth, 0.2f, 0.6f);
  r.Num("mass", &d->mass, 1000.0f, 20000.0f);
  r.Colour("paint", &d->paint);
  r.Check(d->kingpinZ < d->length * 0.5f, "kingpinZ", "the kingpin must be under the trailer");
  r.Check(d->axleZ1 < d->axleZ0, "axleZ1", "the second axle must be behind the first");
  r.Check(d->axleZ1 - d->wheelDiameter * 0.5f > -d->length * 0.5f, "axleZ1",
          "the rear wheels must stay under the trailer");
  // The axles hang from the main beams, which run between the twin tyres.
  r.Check(d->deckHeight - d->beamDepth > d->wheelDiameter * 0.5f + 0.1f, "beamDepth",
          "the main beams must stand over the axles");
  r.Check(d->deckHeight > d->wheelDiameter + 0.1f, "deckHeight",
          "a box on the deck must clear the tyres");
}

MachineModel BuildTruckModel(Scene& scene, SceneObject* root, const TruckDims& d) {
  MachineModel m;
  m.root = root;
  modelkit::Kit k(scene, m);
  if (root->tag == "Untagged") root->tag = std::string(kMachines[kPortTruck].tag);
  auto paint = k.Paint(d.paint, 0.4f);
  k.Body(root, d.mass);

  const float hl = d.length * 0.5f, hw = d.width * 0.5f;
  const float rf = d.frontWheelDiameter * 0.5f, rr = d.rearWheelDiameter * 0.5f;
  const float rearZ = d.frontAxleZ - d.wheelbase;
  const float railTop = d.frameHeight;
  for (float sx : {-1.0f, 1.0f})
    k.Box("FrameRail", root, {sx * 0.45f, railTop - 0.18f, -0.2f}, {0.2f, 0.36f, d.length - 0.6f},
          k.dark);
  // The cab on the left, the engine under a lower hood on the right.
  const float cabX = -hw + d.cabWidth * 0.5f;
  const float cabZ = hl - d.cabLength * 0.5f - 0.25f;
  const float cabFloor = railTop + 0.1f;
  SceneObject* cab = k.Name("cab", k.Empty("Cab", root, {cabX, cabFloor + 1.35f, cabZ}));
  SceneObject* shell =
      k.Box("CabBody", cab, {0, -1.35f + 0.45f, 0}, {d.cabWidth, 0.9f, d.cabLength}, paint);
  k.Box("CabGlass", cab, {0, -1.35f + 0.9f + (d.cabHeight - 1.05f) * 0.5f, 0},
        {d.cabWidth - 0.08f, d.cabHeight - 1.05f, d.cabLength - 0.08f}, k.glass);
  k.Box("CabRoof", cab, {0, -1.35f + d.cabHeight - 0.075f, 0},
        {d.cabWidth, 0.15f, d.cabLength + 0.05f}, paint);
  k.Solid(shell, {d.cabWidth, d.cabHeight, d.cabLength}, {0, (d.cabHeight - 0.9f) * 0.5f, 0});
  const float hoodW = d.width - d.cabWidth - 0.1f;
  const float hoodLen = d.length * 0.45f;
  SceneObject* hood =
      k.Box("EngineHood", root, {hw - hoodW * 0.5f, railTop + 0.55f, hl - hoodLen * 0.5f - 0.1f},
            {hoodW, 1.1f, hoodLen}, paint);
  k.Solid(hood, {hoodW, 1.1f, hoodLen});
  SceneObject* chassis = k.Box("Bumper", root, {0, rf, hl - 0.15f}, {d.width, 0.45f, 0.3f}, k.dark);
  k.Solid(chassis, {d.width, 0.45f, 0.3f});
  k.Box("Exhaust", root, {hw - 0.2f, railTop + 1.6f, cabZ - d.cabLength * 0.5f - 0.15f},
        {0.16f, 1.6f, 0.16f}, k.dark);
  k.Box("Beacon", cab, {0, -1.35f + d.cabHeight + 0.12f, 0}, {0.2f, 0.22f, 0.2f}, k.lamp);
  for (float sx : {-1.0f, 1.0f}) {
    k.Box("HeadLamp", root, {sx * (hw - 0.3f), rf + 0.35f, hl - 0.01f}, {0.3f, 0.18f, 0.04f},
          k.lamp);
    k.Box("RearFender", root, {sx * (hw - 0.35f), 2 * rr + 0.05f, rearZ},
          {0.7f, 0.1f, 2 * rr + 0.2f}, k.dark);
  }
  // A crossmember closes the frame at the rear and carries the lamps.
  k.Box("RearCrossmember", root, {0, railTop - 0.2f, -hl + 0.16f}, {d.width - 0.3f, 0.28f, 0.12f},
        k.dark);
  k.RearLamps(root, {hw - 0.45f, railTop - 0.2f, -hl}, true);
  // Fifth wheel over the rear axle, with its lifting frame.
  k.Box("FifthWheelFrame", root, {0, (railTop + d.fifthWheelHeight - 0.15f) * 0.5f, d.fifthWheelZ},
        {1.0f, d.fifthWheelHeight - 0.15f - railTop + 0.1f, 1.0f}, k.dark);
  k.Cylinder("FifthWheel", root, {0, d.fifthWheelHeight - 0.075f, d.fifthWheelZ}, 0.65f, 0.15f,
             k.steel);
  k.Name("fifthWheel", k.Empty("FifthWheelTop", root, {0, d.fifthWheelHeight, d.fifthWheelZ}));

  for (int side = 0; side < 2; ++side) {
    const float sx = side == 0 ? -1.0f : 1.0f;
    const std::string n = side == 0 ? "Left" : "Right";
    k.Wheel("WheelFront" + n, root, {sx * (hw - d.wheelWidth * 0.5f), rf, d.frontAxleZ}, rf,
            d.wheelWidth, 0, true, false);
    k.Wheel("WheelRear" + n, root, {sx * (hw - d.wheelWidth * 0.5f), rr, rearZ}, rr, d.wheelWidth,
            1, false, true, true);
  }
  k.MeasureSize();
  return m;
}

MachineModel BuildTrailerModel(Scene& scene, SceneObject* root, const MachineDimensions& dims) {
  const TrailerDims& d = dims.trailer;
  MachineModel m;
  m.root = root;
  modelkit::Kit k(scene, m);
  root->tag = "Trailer";
  auto paint = k.Paint(d.paint, 0.3f);
  auto guide = k.Paint({0.95f, 0.75f, 0.1f}, 0.3f);
  k.Body(root, d.mass);

  const float hl = d.length * 0.5f;
  const float deck = d.deckHeight;
  const float neck = d.kingpinZ - 2.0f;  // where the main beams end and the plate begins
  const float r = d.wheelDiameter * 0.5f;
  SceneObject* chassis = k.Empty("Chassis", root, Vec3(0.0f));
  for (float sx : {-1.0f, 1.0f})
    k.Box("MainBeam", chassis, {sx * 0.5f, deck - d.beamDepth * 0.5f, (neck - hl) * 0.5f},
          {0.18f, d.beamDepth, neck + hl}, paint);
  k.Box("KingpinPlate", chassis, {0, deck - 0.075f, (neck + hl) * 0.5f}, {1.6f, 0.15f, hl - neck},
        paint);
  k.Cylinder("Kingpin", chassis, {0, deck - 0.25f, d.kingpinZ}, 0.06f, 0.2f, k.steel);
  for (float z : {-hl + 0.15f, -hl * 0.5f, 0.0f, neck - 0.2f, hl - 0.15f})
    k.Box("Bolster", chassis, {0, deck - 0.12f, z}, {d.width, 0.24f, 0.25f}, paint);
  // Self-locating guides just outside the box's corners hold it without twistlocks.
  for (float sx : {-1.0f, 1.0f})
    for (float sz : {-1.0f, 1.0f})
      k.Box("Guide", chassis,
            {sx * (d.width * 0.5f - 0.12f), deck + 0.2f, sz * (BoxMeasures::k40.z * 0.5f + 0.14f)},
            {0.2f, 0.4f, 0.2f}, guide);
  k.Box("Bumper", chassis, {0, r + 0.1f, -hl + 0.1f}, {d.width - 0.2f, 0.2f, 0.2f}, k.dark);
  for (float sx : {-1.0f, 1.0f}) {
    k.Box("LandingLeg", chassis, {sx * 0.5f, (deck - d.beamDepth + 0.35f) * 0.5f, neck - 0.6f},
          {0.14f, deck - d.beamDepth - 0.35f, 0.14f}, k.dark);
  }
  k.RearLamps(chassis, {d.width * 0.5f - 0.3f, r + 0.1f, -hl}, false);
  // The deck as a solid, under the box.
  k.Solid(chassis, {d.width - 0.2f, d.beamDepth, d.length}, {0, deck - d.beamDepth * 0.5f, 0});
  for (int a = 0; a < 2; ++a) {
    const float z = a == 0 ? d.axleZ0 : d.axleZ1;
    k.Box("Axle", chassis, {0, r, z}, {d.width - 0.3f, 0.16f, 0.16f}, k.dark);
    k.Box("Hanger", chassis, {0, (r + deck - d.beamDepth) * 0.5f, z},
          {1.2f, deck - d.beamDepth - r, 0.3f}, k.dark);
    for (int side = 0; side < 2; ++side) {
      const float sx = side == 0 ? -1.0f : 1.0f;
      k.Wheel(std::string("Wheel") + (side == 0 ? "Left" : "Right") + std::to_string(a), root,
              {sx * (d.width * 0.5f - d.wheelWidth * 0.5f), r, z}, r, d.wheelWidth, a, false, false,
              true);
    }
  }
  // The place a carried box takes, as the trigger spreaders meet (see the note atop the file).
  root->AddComponent<BoxCollider>(Vec3(d.width, BoxMeasures::k40.y + 0.4f, d.length),
                                  Vec3(0, deck + (BoxMeasures::k40.y + 0.4f) * 0.5f, 0), true);
  // Turned 90 degrees: a box takes the pivot's yaw, and a box's length runs along its own x.
  SceneObject* pivot = k.Empty("ContainerPivot", root, {0, deck + BoxMeasures::kHalfHeight, 0});
  pivot->transform().setLocalEulerAngles({0, 90, 0});
  k.Name("containerPivot", pivot);
  k.Name("kingpin", k.Empty("KingpinPoint", root, {0, deck - 0.15f, d.kingpinZ}));
  k.Name("chassis", chassis);
  k.MeasureSize();
  return m;
}

}  // namespace qs
