// The sideloader truck: a three-axle road tractor and a 40 ft trailer carried as one rigid
// machine, with a crane at each end of the deck. Both cranes slide out together toward the
// lifting side (+X) on the carriage and raise and lower together on the lift; the spreader
// spans between their heads over the box's roof. Stabiliser legs stand on the lifting side.
//
// As built, the carriage is at its inner end and the lift at the height where a gripped box
// rests on the deck.
#include <algorithm>

#include "engine/core/scene.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/vehicles/common/machine_models.h"
#include "game/vehicles/common/machine_table.h"
#include "game/vehicles/sideloader/sideloader_truck_controller.h"

namespace qs {

namespace {

// The dimensions' struct is shared by every machine's code and has no room for controls: the
// reader keeps the sideloader's here, and the scene wiring hands them to the controller.
SideloaderControls& StoredControls() {
  static SideloaderControls c;
  return c;
}
}  // namespace

const SideloaderControls& SideloaderControlData() {
  return StoredControls();
}

void ReadSideloaderControls(DimReader& r, SideloaderControls* c) {
  r.Num("slideRate", &c->slideRate, 0.0005f, 0.05f);
  r.Num("liftUpRate", &c->liftUpRate, 0.0005f, 0.05f);
  r.Num("liftDownRate", &c->liftDownRate, 0.0005f, 0.05f);
  r.Num("torqueCutSlide", &c->torqueCutSlide, 0.1f, 1.0f);
  r.Num("deckSlide", &c->deckSlide, 0.1f, 1.0f);
  r.Num("freeSlideIn", &c->freeSlideIn, 0.1f, 1.0f);
  if (!r.ok()) return;
  r.Check(c->torqueCutSlide < c->deckSlide, "deckSlide",
          "a box must still be over the deck where the empty arms' torque cut begins");
  r.Check(c->deckSlide < c->freeSlideIn, "freeSlideIn",
          "a low box may come in freely only while clear of the deck");
}

void ReadSideloaderDims(DimReader& r, SideloaderDims* d) {
  r.Num("width", &d->width, 2.0f, 3.2f);
  r.Num("length", &d->length, 12.0f, 24.0f);
  r.Num("tractorLength", &d->tractorLength, 4.0f, 9.0f);
  r.Num("frontAxleZ", &d->frontAxleZ, 0.0f, 12.0f);
  r.Num("wheelbase", &d->wheelbase, 2.5f, 6.0f);
  r.Num("frontWheelDiameter", &d->frontWheelDiameter, 0.6f, 1.5f);
  r.Num("rearWheelDiameter", &d->rearWheelDiameter, 0.6f, 1.5f);
  r.Num("wheelWidth", &d->wheelWidth, 0.2f, 0.6f);
  r.Num("cabHeight", &d->cabHeight, 1.5f, 3.5f);
  r.Num("cabLength", &d->cabLength, 1.5f, 3.0f);
  r.Num("deckHeight", &d->deckHeight, 0.8f, 2.0f);
  r.Num("deckLength", &d->deckLength, BoxMeasures::k40.z, 16.0f);
  r.Num("deckZ", &d->deckZ, -8.0f, 8.0f);
  r.Num("trailerAxleZ", &d->trailerAxleZ, -12.0f, 0.0f);
  r.Num("columnWidth", &d->columnWidth, 0.3f, 1.2f);
  r.Num("slideTravel", &d->slideTravel, 1.0f, 6.0f);
  r.Num("liftUp", &d->liftUp, 0.1f, 3.0f);
  r.Num("liftDown", &d->liftDown, 0.1f, 3.0f);
  r.Num("legReach", &d->legReach, 0.1f, 1.5f);
  r.Num("mass", &d->mass, 5000.0f, 80000.0f);
  r.Colour("paint", &d->paint);
  r.Colour("cranePaint", &d->cranePaint);
  r.Colour("spreaderPaint", &d->spreaderPaint);
  r.Spreader(&d->spreader);
  SideloaderControls controls;
  r.Section("controls", [&](DimReader& c) { ReadSideloaderControls(c, &controls); });
  if (!r.ok()) return;
  StoredControls() = controls;
  r.Check(d->deckZ + d->CraneSpacing() * 0.5f + d->columnWidth * 0.5f <=
              d->deckZ + d->deckLength * 0.5f + 0.01f,
          "deckLength", "both cranes must stand on the deck, outside the box's ends");
  r.Check(d->deckHeight + BoxMeasures::k40.y - d->liftDown <= BoxMeasures::k40.y + 0.01f,
          "liftDown", "the lift must reach down to the roof of a box on the ground (2.59)");
  // Slid out, a box hangs clear of the truck's side with room for the legs between.
  r.Check(d->slideTravel - BoxMeasures::k40.x * 0.5f >= d->width * 0.5f + 0.3f, "slideTravel",
          "slid out, the box must hang clear of the truck's side");
  r.Check(d->deckZ + d->deckLength * 0.5f <= d->length * 0.5f - d->tractorLength + 3.0f, "deckZ",
          "the deck's front may reach over the tractor's fifth wheel only");
}

MachineModel BuildSideloaderModel(Scene& scene, SceneObject* root, const SideloaderDims& d) {
  MachineModel m;
  m.root = root;
  modelkit::Kit k(scene, m);
  if (root->tag == "Untagged") root->tag = std::string(kMachines[kSideloader].tag);
  auto paint = k.Paint(d.paint, 0.4f);
  auto crane = k.Paint(d.cranePaint, 0.35f);
  auto sprPaint = k.Paint(d.spreaderPaint, 0.3f);
  k.Body(root, d.mass);

  const float hl = d.length * 0.5f, hw = d.width * 0.5f;
  const float rf = d.frontWheelDiameter * 0.5f, rr = d.rearWheelDiameter * 0.5f;
  const float tractorRear = hl - d.tractorLength;
  // Tractor: cab-over cab at the front, frame, tandem drive axles.
  const float frameTop = 1.05f;
  SceneObject* frame = k.Box("TractorFrame", root, {0, frameTop - 0.2f, (hl + tractorRear) * 0.5f},
                             {1.0f, 0.4f, d.tractorLength}, k.dark);
  k.Solid(frame, {d.width, 1.0f, d.tractorLength}, {0, -0.1f, 0});
  const float cabZ = hl - d.cabLength * 0.5f - 0.05f;
  const float cabFloor = frameTop + 0.15f;
  SceneObject* cab = k.Name("cab", k.Empty("Cab", root, {-0.5f, cabFloor + 1.3f, cabZ}));
  SceneObject* shell = k.Box("CabBody", cab, {0.5f, -1.3f + d.cabHeight * 0.3f, 0},
                             {d.width, d.cabHeight * 0.6f, d.cabLength}, paint);
  k.Solid(shell, {d.width, d.cabHeight, d.cabLength}, {0, d.cabHeight * 0.2f, 0});
  k.Box("CabGlass", cab, {0.5f, -1.3f + d.cabHeight * 0.75f, 0.05f},
        {d.width - 0.1f, d.cabHeight * 0.3f, d.cabLength - 0.05f}, k.glass);
  k.Box("CabRoof", cab, {0.5f, -1.3f + d.cabHeight * 0.925f, 0},
        {d.width, d.cabHeight * 0.15f, d.cabLength}, paint);
  k.Box("Bumper", root, {0, rf, hl - 0.12f}, {d.width, 0.4f, 0.25f}, k.dark);
  for (float sx : {-1.0f, 1.0f})
    k.Box("HeadLamp", root, {sx * (hw - 0.3f), rf + 0.3f, hl - 0.01f}, {0.3f, 0.16f, 0.04f},
          k.lamp);
  const float rear0 = d.frontAxleZ - d.wheelbase, rear1 = rear0 - 1.35f;
  for (int side = 0; side < 2; ++side) {
    const float sx = side == 0 ? -1.0f : 1.0f;
    const std::string n = side == 0 ? "Left" : "Right";
    const float x = sx * (hw - d.wheelWidth * 0.5f);
    k.Wheel("WheelFront" + n, root, {x, rf, d.frontAxleZ}, rf, d.wheelWidth, 0, true, false);
    k.Wheel("WheelDrive" + n + "0", root, {x, rr, rear0}, rr, d.wheelWidth, 1, false, true, true);
    k.Wheel("WheelDrive" + n + "1", root, {x, rr, rear1}, rr, d.wheelWidth, 2, false, true, true);
    for (int a = 0; a < 3; ++a)
      k.Wheel("WheelTrailer" + n + std::to_string(a), root,
              {x, rr, d.trailerAxleZ - 1.31f * float(a)}, rr, d.wheelWidth, 3 + a, false, false,
              true);
  }

  // Trailer deck: a flat platform a box rests on.
  const float deckTop = d.deckHeight;
  SceneObject* deck =
      k.Box("Deck", root, {0, deckTop - 0.15f, d.deckZ}, {d.width, 0.3f, d.deckLength}, paint);
  k.Solid(deck, {d.width, 0.3f, d.deckLength});
  for (float sx : {-1.0f, 1.0f})
    k.Box("MainBeam", root, {sx * 0.5f, deckTop - 0.5f, d.deckZ}, {0.2f, 0.4f, d.deckLength - 1.0f},
          k.dark);
  k.Box("TrailerBumper", root, {0, rr + 0.1f, d.deckZ - d.deckLength * 0.5f + 0.1f},
        {d.width - 0.2f, 0.2f, 0.2f}, k.dark);
  k.RearLamps(root, {hw - 0.4f, rr + 0.1f, d.deckZ - d.deckLength * 0.5f}, true);

  // Cranes: the carriage slides out along +X on a two-stage telescope (the middle stage runs
  // half as far, so the beams stay joined at full reach); on the carriage the sleeves, and
  // inside them the lift with the crane heads and the spreader.
  const float cz = d.CraneSpacing() * 0.5f;
  SceneObject* carriage = k.Name("carriage", k.Empty("Carriage", root, {0, deckTop, d.deckZ}));
  SceneObject* stage = k.Name("slideStage", k.Empty("SlideStage", root, {0, deckTop, d.deckZ}));
  SceneObject* lift = k.Name("lift", k.Empty("Lift", carriage, Vec3(0.0f)));
  const SpreaderDims& s = d.spreader;
  const float sprY = BoxMeasures::k40.y;  // the spreader on the roof of a box on the deck
  // The sleeve holds the column at the lift's highest and still clears the crane head at rest.
  const float sleeveBottom = 0.7f, sleeveTop = sprY + 1.3f;
  const float colBottom = std::min(1.6f, sleeveTop - d.liftUp - 0.3f);
  const float colTop = sprY + 2.0f;
  const std::string endName[2] = {"Rear", "Front"};
  for (int e = 0; e < 2; ++e) {
    const float sz = e == 0 ? -1.0f : 1.0f;
    const float z = d.deckZ + sz * cz;
    const float beamZ = d.columnWidth + 0.1f;
    k.Box("SlideHousing" + endName[e], root, {0, deckTop + 0.2f, z}, {d.width, 0.4f, 0.9f}, crane);
    k.Box("SlideStage" + endName[e], stage, {0, 0.3f, sz * cz}, {d.width - 0.1f, 0.3f, beamZ},
          k.steel);
    k.Box("SlideBase" + endName[e], carriage, {0.3f, 0.55f, sz * cz}, {d.width - 0.3f, 0.3f, beamZ},
          crane);
    k.Box("Sleeve" + endName[e], carriage, {0, (sleeveBottom + sleeveTop) * 0.5f, sz * cz},
          {d.columnWidth, sleeveTop - sleeveBottom, beamZ}, crane);
    // The column rises over the box's roof; its head reaches in over the box's end, where the
    // lifting frame hangs on two links.
    k.Box("Column" + endName[e], lift, {0, (colBottom + colTop) * 0.5f, sz * cz},
          {d.columnWidth * 0.7f, colTop - colBottom, d.columnWidth * 0.75f}, crane);
    const float headY = colTop - 0.3f;
    k.Box("CraneHead" + endName[e], lift, {0, headY, sz * (cz - 0.6f)},
          {d.columnWidth + 0.2f, 0.6f, 1.8f}, crane);
    k.Box("HeadStripe" + endName[e], lift, {0, headY, sz * (cz - 1.5f - 0.01f)},
          {d.columnWidth + 0.22f, 0.25f, 0.02f}, k.warning);
    const float linkBottom = sprY + s.frameHeight, linkTop = headY - 0.3f;
    for (float sx : {-0.8f, 0.8f})
      k.Box("Link", lift,
            {sx, (linkBottom + linkTop) * 0.5f, sz * (BoxMeasures::kTwistlockAlong40 * 0.5f)},
            {0.12f, linkTop - linkBottom, 0.12f}, k.dark);
    // Stabiliser legs on the lifting side, retracted: their feet hang just off the ground.
    SceneObject* leg = k.Name(e == 0 ? "stabiliserRear" : "stabiliserFront",
                              k.Empty("Stabiliser" + endName[e], root, {hw + 0.25f, 0.0f, z}));
    k.Box("LegHousing", root, {hw + 0.25f, deckTop - 0.2f, z}, {0.4f, 0.5f, 0.5f}, crane);
    k.Box("Leg", leg, {0, d.legReach + (deckTop - 0.4f - d.legReach) * 0.5f, 0},
          {0.25f, deckTop - 0.4f - d.legReach, 0.25f}, k.steel);
    k.Box("Foot", leg, {0, d.legReach + 0.05f, 0}, {0.5f, 0.1f, 0.5f}, k.dark);
  }
  k.Spreader(lift, {0, sprY, 0}, Quat(1, 0, 0, 0), s, sprPaint);

  k.Motion("slide", "carriage", kRight, false, 0.0f, d.slideTravel);
  k.Motion("slideStage", "slideStage", kRight, false, 0.0f, d.slideTravel * 0.5f);
  k.Motion("lift", "lift", kUp, false, -d.liftDown, d.liftUp);
  k.Motion("stabiliserFront", "stabiliserFront", -kUp, false, 0.0f, d.legReach);
  k.Motion("stabiliserRear", "stabiliserRear", -kUp, false, 0.0f, d.legReach);
  m.spreaderRestHeight = deckTop + sprY;
  k.MeasureSize();
  return m;
}

}  // namespace qs
