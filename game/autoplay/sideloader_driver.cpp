/*
 * Works one sideloader step as a state machine: Drive reads the machine's state through Look, then
 * runs the case for the current phase, which presses keys and calls Enter once its condition is
 * met. The way through it is plan, drive, creep beside, arms out, lower, grip and lift at the box,
 * then the same approach at the set-down place and the release. A stop that fails goes to kBackOff
 * for another approach until the attempts run out. The phases share the box, the target, the
 * lift's rest height and one stall watch, so the watch has to be reset at each change of phase.
 */
#include "game/autoplay/sideloader_driver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/ui/ui_image.h"
#include "game/autoplay/side_approach.h"
#include "game/autoplay/sideloader_tuning.h"
#include "game/autoplay/yard_routes.h"
#include "game/flow/game_controller.h"
#include "game/hud/attach_button_color_changer.h"
#include "game/input/uni_input.h"
#include "game/levels/yard_data.h"
#include "game/vehicles/common/simple_car_controller.h"
#include "game/vehicles/sideloader/sideloader_truck_controller.h"
#include "game/vehicles/truck/trailer_controller.h"

namespace qs {

using namespace sideloader_driving;

namespace {

// The text serves both status() and the debug line written each second. The switch has no default
// label, so a compiler with switch warnings can point out a phase that lacks its text; a value
// outside the enum gives "?".
const char* PhaseName(SideloaderDriver::Phase p) {
  using P = SideloaderDriver::Phase;
  switch (p) {
    case P::kWaitForControl:
      return "wait for control";
    case P::kPlanPickUp:
      return "plan to the container";
    case P::kDriveToPickUp:
      return "drive to the container";
    case P::kAlignPickUp:
      return "stop beside the container";
    case P::kSlideOut:
      return "slide the arms out";
    case P::kLower:
      return "lower onto the container";
    case P::kGrip:
      return "grip";
    case P::kLift:
      return "lift";
    case P::kSlideIn:
      return "bring the container over the deck";
    case P::kPlanSetDown:
      return "plan to the set-down place";
    case P::kDriveToSetDown:
      return "drive to the set-down place";
    case P::kAlignSetDown:
      return "stop beside the set-down place";
    case P::kSlideOutLoaded:
      return "slide the container out";
    case P::kLowerLoaded:
      return "set the container down";
    case P::kRelease:
      return "release";
    case P::kClear:
      return "wait for the level end";
    case P::kStowArms:
      return "bring the arms in";
    case P::kCloseUp:
      return "close up to the truck";
    case P::kBackOff:
      return "back off to approach again";
    case P::kUnstick:
      return "back away from an obstacle";
    case P::kDone:
      return "done";
  }
  return "?";
}

}  // namespace

SideloaderDriver::SideloaderDriver(const AutoplayStep& step) : step_(step) {}
SideloaderDriver::~SideloaderDriver() = default;

// attempts_ counts the failures so far, so the try now running is one more: after the first
// failure it reads "(attempt 2)".
std::string SideloaderDriver::status() const {
  std::string s = PhaseName(phase_);
  if (attempts_ > 0) s += " (attempt " + std::to_string(attempts_ + 1) + ")";
  return s;
}

// Starts the phase's clock and stall watch afresh. The watch value of 1e9 lies far from any real
// reading, so the first look at a moving part counts as progress and an old standstill is not
// carried over. Drive adds dt before the switch, so a phase sees phaseTime_ equal to dt on its
// first frame.
void SideloaderDriver::Enter(Phase p) {
  phase_ = p;
  liftTopped_ = false;
  phaseTime_ = 0;
  stallTime_ = 0;
  watchValue_ = 1e9f;
}

// Falls back to the trailer's own object when it has no container pivot, and gives null without a
// trailer; the planning phases wait on null.
SceneObject* SideloaderDriver::TrailerPivot(GameController& gc) const {
  TrailerController* t = gc.trailerController.get();
  return t ? (t->containerPivot ? t->containerPivot.get() : &t->gameObject()) : nullptr;
}

// target4 takes precedence wherever the level has one; the result can be null, which kPlanSetDown
// answers by keeping the place it already had.
SceneObject* SideloaderDriver::SetDownPlace(GameController& gc) const {
  return gc.target4 ? gc.target4.get() : gc.target2.get();
}

SceneObject* SideloaderDriver::TrailerBox(GameController& gc) const {
  TrailerController* t = gc.trailerController.get();
  return t ? t->containerObject.get() : nullptr;
}

// Reads the coupling itself, so it holds in whatever phase it is asked; a missing sideloader
// counts as empty.
bool SideloaderDriver::Carrying(GameController& gc) const {
  const SideloaderTruckController* sl = gc.sideloaderTruckScript.get();
  return sl && sl->coupling.containerConnected;
}

// When Look fails, the frame is skipped whole: no clock advances and no key is written here, so
// the phase resumes where it was.
void SideloaderDriver::Drive(GameController& gc, float dt, KeyWriter& keys) {
  if (!Look(gc, dt)) return;
  lastDt_ = dt;
  phaseTime_ += dt;
  logTime_ += dt;
  if (logTime_ >= 1.0f) {
    logTime_ = 0;
    char line[240];
    std::snprintf(line, sizeof line,
                  "autoplay: %s at (%.2f, %.2f) facing (%.3f, %.3f), %.1f km/h, spreader (%.2f, "
                  "%.2f, %.2f), keys W%.2f S%.2f A%.2f D%.2f, turning %.2f of the geometry's",
                  PhaseName(phase_), v_.pos.x, v_.pos.y, v_.fwd.x, v_.fwd.y, v_.speed,
                  v_.spreaderLocal.x, v_.spreaderLocal.y, v_.spreaderLocal.z, UniInput::wScale,
                  UniInput::sScale, UniInput::aScale, UniInput::dScale, turnGain_);
    Log::Debug(line);
  }
  SideloaderTruckController* sl = gc.sideloaderTruckScript.get();
  // Used twice: to find the marked box while planning, and in kGrip as one of the signs that the
  // grip took.
  SceneObject* pointerAt = sl && sl->lookAtScript ? sl->lookAtScript->path.get() : nullptr;
  const bool bell = gc.bellRinged;
  const bool lampGreen =
      gc.attachButton && gc.attachButton->lightImage && gc.attachButton->lightImage->color.y > 0.5f;
  // Watches a value for progress; true once it has stood still for stallSeconds.
  auto stalled = [&](float value) {
    // The reference moves on only after a change of more than 2 mm, so slow motion adds up instead
    // of passing for a standstill: at 0.5 mm a frame, the fifth frame counts as progress. Feed it
    // one quantity at a time, since two readings taken in turn would keep resetting each other.
    if (std::fabs(value - watchValue_) > 0.002f) {
      watchValue_ = value;
      stallTime_ = 0;
    } else {
      stallTime_ += dt;
    }
    return stallTime_ > kT.stallSeconds;
  };
  auto motors = [&](DriveKey key, float strength, float scale) {
    keys.Feather(key, strength, scale);
  };
  auto stopArms = [&] {
    for (DriveKey k : {DriveKey::kQ, DriveKey::kE, DriveKey::kZ, DriveKey::kX}) keys.Hold(k, false);
  };
  // The failure that reaches maxAttempts ends the step, so a limit of 3 allows two further
  // approaches. This way into kDone leaves stepDone_ untouched. kUnstick counts on the same
  // attempts_, against twice the limit.
  auto retry = [&] {
    if (++attempts_ >= kT.maxAttempts) {
      Log::Warning("autoplay: the sideloader gives up after " + std::to_string(attempts_) +
                   " attempts");
      Enter(Phase::kDone);
    } else {
      Enter(Phase::kBackOff);
    }
  };

  switch (phase_) {
    case Phase::kWaitForControl: {
      stopArms();
      Speed(0, keys);
      const SimpleCarController* car = gc.vehicles[kSideloader].driving.get();
      // A level without a driving script for the sideloader counts as being in control. The half
      // second passes before the rest height is read.
      if ((!car || car->controlled) && phaseTime_ > 0.5f) {
        // The spreader's height at hand-over becomes the reference for the later lift, the
        // lowering on the approach, the stowing and the back-off, so the arms must not have been
        // moved before this.
        restHeight_ = v_.spreaderLocal.y;
        Enter(Phase::kPlanPickUp);
      }
      break;
    }
    case Phase::kPlanPickUp:
      // Off the trailer, the pointer aims at the sideloader itself until the box is gripped.
      // A level without guidance pointers shows the marked box by its green arrow alone.
      box_ = step_.from == PickUpFrom::kTrailer ? TrailerBox(gc)
             : pointerAt                        ? pointerAt
             : step_.from == PickUpFrom::kLoose ? nullptr
                                                : gc.target1.get();
      target_ = step_.to == SetDownAt::kTrailer ? TrailerPivot(gc) : SetDownPlace(gc);
      // Either one may not exist yet; the phase stays put and looks again next frame.
      if (!box_ || !target_) {
        Speed(0, keys);
        break;
      }
      if (BesideAlready(box_.get())) {
        Enter(Phase::kAlignPickUp);
        break;
      }
      Plan(gc, box_.get(), false);
      Enter(Phase::kDriveToPickUp);
      break;
    case Phase::kDriveToPickUp:
      DriveOn(dt, keys, Phase::kAlignPickUp,
              "autoplay: the sideloader is stuck; backing away to plan again");
      break;
    case Phase::kAlignPickUp:
      // Creep is given the place and the part to bring level with it: the spreader here, the
      // carried box in kAlignSetDown.
      if (Creep(box_->transform().position(), v_.spreader, keys)) Enter(Phase::kSlideOut);
      break;
    case Phase::kSlideOut: {
      Speed(0, keys);
      Steer(0, keys);
      // True on the phase's first frame alone: a crooked stop is given up before the arms move
      // out, and not judged again while they do.
      if (phaseTime_ <= dt && !Square()) {
        retry();
        break;
      }
      // Rolling away along the box costs a new creep, not an attempt.
      if (DriftedAlong(box_->transform().position(), v_.spreader)) {
        Enter(Phase::kAlignPickUp);
        break;
      }
      // How far the box still lies to the machine's right of the spreader. Positive asks for Q to
      // reach out, negative means the arms went too far and E brings them back.
      const float err = glm::dot(Xz(box_->transform().position()) - Xz(v_.spreader), v_.right);
      keys.Hold(DriveKey::kE, false);
      // Over a box on a second tier the spreader must first rise clear of its roof.
      const float roof = box_->transform().position().y + kT.boxHalfHeight;
      const float underside =
          sl && sl->SLSpreaderTrans ? sl->SLSpreaderTrans->transform().position().y : v_.spreader.y;
      // The rise is asked for only while the arms still have to go outward. liftTopped_ keeps an
      // accepted top of the lift from being tried again each frame, which would hold the arms in
      // for good. With a roof at 4.0 and a clearance of 0.3, the rise ends at 4.3 but aims at 4.4,
      // so the key still has 0.1 m to work on at the end.
      if (!liftTopped_ && underside < roof + kT.roofClearance && err > kT.acrossTolerance) {
        keys.Hold(DriveKey::kQ, false);
        motors(DriveKey::kZ, StrengthFor(roof + kT.roofClearance + 0.1f - underside),
               UniInput::zScale);
        // A box on a high wagon leaves less than the clearance under the lift's top: enough
        // as long as the spreader passes over the roof at all.
        if (stalled(v_.spreaderLocal.y)) {
          if (underside > roof + kT.minRoofClearance) {
            // The phase goes on without Enter, so the watch is cleared by hand before it turns
            // from the lift's height to the arms' reach.
            liftTopped_ = true;
            stallTime_ = 0;
            watchValue_ = 1e9f;
          } else {
            char line[200];
            std::snprintf(line, sizeof line,
                          "autoplay: the lift is at its top, the spreader's underside at %.2f "
                          "and the container's roof at %.2f",
                          underside, roof);
            Log::Debug(line);
            retry();
          }
        }
        break;
      }
      keys.Hold(DriveKey::kZ, false);
      // A released key's scale can still be above zero; the arms wait until the lift has run out.
      if (UniInput::zScale > 0) break;
      if (err > kT.acrossTolerance) {
        motors(DriveKey::kQ, StrengthFor(err), UniInput::qScale);
        if (stalled(v_.spreaderLocal.x)) {
          Log::Debug("autoplay: the arms do not reach the container, " + std::to_string(err) +
                     " m short");
          retry();
        }
      } else if (err < -kT.acrossTolerance) {
        keys.Hold(DriveKey::kQ, false);
        // E waits for Q's scale to reach zero, so the two opposite motions do not work against
        // each other.
        if (UniInput::qScale <= 0) motors(DriveKey::kE, StrengthFor(-err), UniInput::eScale);
      } else {
        keys.Hold(DriveKey::kQ, false);
        if (UniInput::qScale <= 0 && UniInput::eScale <= 0) Enter(Phase::kLower);
      }
      break;
    }
    case Phase::kLower:
      Speed(0, keys);
      keys.Hold(DriveKey::kZ, false);
      // Drift matters up to the bell; once it rings, the phase goes straight to the grip.
      if (!bell && DriftedAlong(box_->transform().position(), v_.spreader)) {
        keys.Hold(DriveKey::kX, false);
        Enter(Phase::kAlignPickUp);
        break;
      }
      if (bell) {
        keys.Hold(DriveKey::kX, false);
        Enter(Phase::kGrip);
      } else {
        // No height is aimed at: the bell ends the lowering, and a standstill without the bell
        // means the spreader rests where it cannot grip.
        motors(DriveKey::kX, 0.6f, UniInput::xScale);
        if (stalled(v_.spreaderLocal.y)) {
          char line[200];
          const SprTrailerTrigger* body = sl ? sl->coupling.body.get() : nullptr;
          std::snprintf(line, sizeof line,
                        "autoplay: the spreader is down and the grip does not hold: spreader at "
                        "height %.2f, the container's roof %.2f; over a trailer %d, a place %d",
                        v_.spreader.y, box_->transform().position().y + kT.boxHalfHeight,
                        body && body->colliderInTrailer, body && body->inContainerDestination);
          Log::Debug(line);
          retry();
        }
      }
      break;
    case Phase::kGrip:
      Speed(0, keys);
      stopArms();
      // Any one of the three signs is enough, since a level may lack the pointer or the lamp.
      if (pointerAt == target_.get() || lampGreen || Carrying(gc)) {
        watchValue_ = box_->transform().position().y;
        Enter(Phase::kLift);
        watchValue_ = box_->transform().position().y;
      } else if (phaseTime_ > kT.gripWaitSeconds * 3) {
        retry();
      } else if (std::fmod(phaseTime_, kT.gripWaitSeconds) < dt) {
        // fmod falls below dt about once per wait, so T is tapped with pauses; T also lets go, and
        // a tap each frame could undo the grip. With a wait of 1 s and a dt of 0.25 s, the taps
        // come at 1, 2 and 3 s and the retry at 3.25 s.
        keys.Tap(DriveKey::kT);
      }
      break;
    case Phase::kLift: {
      Speed(0, keys);
      keys.Hold(DriveKey::kX, false);
      // Aims 5 cm above the rest height, so the load ends no lower than the empty spreader rode at
      // the start.
      const float up = restHeight_ + 0.05f - v_.spreaderLocal.y;
      if (up > 0) {
        motors(DriveKey::kZ, StrengthFor(up + 0.1f), UniInput::zScale);
      } else {
        keys.Hold(DriveKey::kZ, false);
        if (UniInput::zScale <= 0) {
          const Vec3 local = root_->transform().inverseTransformPoint(box_->transform().position());
          carriedYaw_ = AngleRight(v_.fwd, Unit(Xz(box_->transform().right())));
          // Half a turn leaves a box lying along the same line, so the angle is folded into -90 to
          // 90: 170 becomes -10, and -100 becomes 80.
          if (carriedYaw_ > 90) carriedYaw_ -= 180;
          if (carriedYaw_ < -90) carriedYaw_ += 180;
          // The box rose with the spreader: it is carried.
          if (local.y > 0.5f)
            Enter(Phase::kSlideIn);
          else
            retry();
        }
      }
      break;
    }
    case Phase::kSlideIn:
      Speed(0, keys);
      keys.Hold(DriveKey::kQ, false);
      // Arms that stop short of the inner end count as in; here a standstill is an arrival, not a
      // failure.
      if (v_.spreaderLocal.x > 0.02f && !stalled(v_.spreaderLocal.x)) {
        motors(DriveKey::kE, StrengthFor(v_.spreaderLocal.x + 0.2f), UniInput::eScale);
      } else {
        keys.Hold(DriveKey::kE, false);
        if (UniInput::eScale <= 0) Enter(Phase::kPlanSetDown);
      }
      break;
    case Phase::kPlanSetDown:
      Speed(0, keys);
      // Looked up afresh, since the first choice was made before the drive to the box. A missing
      // trailer clears the target and the phase waits.
      if (step_.to == SetDownAt::kTrailer)
        target_ = TrailerPivot(gc);
      else if (SceneObject* place = SetDownPlace(gc))
        target_ = place;
      if (!target_) break;
      Plan(gc, target_.get(), true);
      Enter(Phase::kDriveToSetDown);
      break;
    case Phase::kDriveToSetDown:
      DriveOn(dt, keys, Phase::kAlignSetDown,
              "autoplay: the sideloader is stuck with its load; backing away");
      break;
    case Phase::kUnstick: {
      stopArms();
      Steer(0, keys);
      const bool loaded = Carrying(gc);
      // Backs off by distance, with 8 seconds as the limit in case something behind holds the
      // truck.
      if (glm::length(v_.pos - unstickFrom_) < kT.unstickBack && phaseTime_ < 8.0f) {
        Speed(-3.0f, keys);
      } else {
        Speed(0, keys);
        if (std::fabs(v_.speed) < kT.settleSpeed) {
          if (++attempts_ >= kT.maxAttempts * 2) {
            Enter(Phase::kDone);
            break;
          }
          // Plans again from where it now stands, toward the place or the box depending on whether
          // the grip holds one.
          Enter(loaded ? Phase::kPlanSetDown : Phase::kPlanPickUp);
        }
      }
      break;
    }
    case Phase::kAlignSetDown: {
      // While it creeps, the box comes down from the lift's top to just over its place (not
      // below a box resting on the deck): less to lower once it is out.
      const float over = box_->transform().position().y - target_->transform().position().y;
      // The smaller of two allowances decides. With the box 2.0 over its place and carryOver 0.5,
      // 1.5 is left; with the spreader 1.0 over its rest height and carryOverDeck 0.2, 0.8 is
      // left, so it comes down 0.8.
      const float drop =
          std::min(over - kT.carryOver, v_.spreaderLocal.y - restHeight_ - kT.carryOverDeck);
      if (drop > 0.03f && !stalled(v_.spreaderLocal.y)) {
        motors(DriveKey::kX, std::clamp(StrengthFor(drop), 0.25f, 0.8f), UniInput::xScale);
      } else {
        keys.Hold(DriveKey::kX, false);
      }
      // Creep must stand first in the condition: it drives the truck, and with the key's scale
      // tested first it would not be called while the box is still coming down.
      if (Creep(target_->transform().position(), box_->transform().position(), keys) &&
          UniInput::xScale <= 0)
        Enter(Phase::kSlideOutLoaded);
      break;
    }
    case Phase::kSlideOutLoaded: {
      Speed(0, keys);
      Steer(0, keys);
      if (phaseTime_ <= dt && !Square()) {
        retry();
        break;
      }
      // Measured from the carried box and not the spreader, so a box gripped off centre still
      // lands on its place.
      const float err = glm::dot(
          Xz(target_->transform().position()) - Xz(box_->transform().position()), v_.right);
      keys.Hold(DriveKey::kE, false);
      // Onto a box (a second tier, a wagon), the carried box first rises clear of its roof; at
      // the top of the lift and still not clear, this is no stop to set down from.
      const float over = box_->transform().position().y - target_->transform().position().y;
      if (over < kT.loadedClearance && err > kT.acrossTolerance) {
        keys.Hold(DriveKey::kQ, false);
        motors(DriveKey::kZ, StrengthFor(kT.loadedClearance + 0.1f - over), UniInput::zScale);
        // Unlike at the pick-up, the top of the lift is not accepted as good enough here.
        if (stalled(v_.spreaderLocal.y)) {
          Log::Debug("autoplay: the lift is at its top and the container not clear of the place");
          retry();
        }
        break;
      }
      keys.Hold(DriveKey::kZ, false);
      if (UniInput::zScale > 0) break;
      if (err > kT.acrossTolerance) {
        motors(DriveKey::kQ, StrengthFor(err), UniInput::qScale);
        if (stalled(v_.spreaderLocal.x)) retry();
      } else if (err < -kT.acrossTolerance) {
        keys.Hold(DriveKey::kQ, false);
        if (UniInput::qScale <= 0) motors(DriveKey::kE, StrengthFor(-err), UniInput::eScale);
      } else {
        keys.Hold(DriveKey::kQ, false);
        if (UniInput::qScale <= 0 && UniInput::eScale <= 0) Enter(Phase::kLowerLoaded);
      }
      break;
    }
    case Phase::kLowerLoaded: {
      Speed(0, keys);
      keys.Hold(DriveKey::kZ, false);
      const float above = box_->transform().position().y - target_->transform().position().y;
      // Within 3 cm of the place, or no longer sinking, counts as down. The box's own height is
      // watched, so one that comes to rest early also ends the lowering.
      if (above > 0.03f && !stalled(box_->transform().position().y)) {
        motors(DriveKey::kX, std::clamp(StrengthFor(above), 0.25f, 0.8f), UniInput::xScale);
      } else {
        keys.Hold(DriveKey::kX, false);
        if (UniInput::xScale <= 0) Enter(Phase::kRelease);
      }
      break;
    }
    case Phase::kRelease:
      Speed(0, keys);
      stopArms();
      // T is held back until the truck is slower than 1 km/h, and then tapped once per wait as in
      // kGrip.
      if (std::fabs(v_.speed) < 1.0f && std::fmod(phaseTime_, kT.gripWaitSeconds) < dt)
        keys.Tap(DriveKey::kT);
      // After four waits it moves on even with the box still held; kStowArms taps T again in that
      // case.
      if (!Carrying(gc) || phaseTime_ > kT.gripWaitSeconds * 4)
        Enter(step_.to == SetDownAt::kTrailer ? Phase::kStowArms : Phase::kClear);
      break;
    case Phase::kStowArms: {
      // Off the box's roof first, then in over the deck and down to the rest height.
      Speed(0, keys);
      Steer(0, keys);
      if (Carrying(gc)) {
        // Still holding it (T came while the truck rolled): let go again.
        if (std::fmod(phaseTime_, kT.gripWaitSeconds) < dt) keys.Tap(DriveKey::kT);
        break;
      }
      if (phaseTime_ < 1.0f) {
        keys.Hold(DriveKey::kX, false);
        motors(DriveKey::kZ, 0.5f, UniInput::zScale);
      } else {
        keys.Hold(DriveKey::kZ, false);
      }
      if (v_.spreaderLocal.x > 0.02f && !stalled(v_.spreaderLocal.x)) {
        motors(DriveKey::kE, StrengthFor(v_.spreaderLocal.x + 0.2f), UniInput::eScale);
        break;
      }
      keys.Hold(DriveKey::kE, false);
      // Lowering starts only after the arms and the lift have run out, so the spreader comes down
      // over the deck and not on the box beside it.
      if (UniInput::eScale > 0 || UniInput::zScale > 0) break;
      if (v_.spreaderLocal.y > restHeight_ + 0.05f) {
        motors(DriveKey::kX, StrengthFor(v_.spreaderLocal.y - restHeight_), UniInput::xScale);
        break;
      }
      keys.Hold(DriveKey::kX, false);
      if (UniInput::xScale > 0) break;
      const Vec3 seat = target_->transform().position();
      // A missing box gets a distance that fails the check. A box off its seat goes to kClear,
      // which does not mark the step done.
      const float off = box_ ? glm::length(box_->transform().position() - seat) : 1e9f;
      if (off > kT.seatedTolerance) {
        Log::Warning("autoplay: the container was let go " + std::to_string(off) +
                     " m off the trailer's seat");
        Enter(Phase::kClear);
        break;
      }
      Enter(Phase::kCloseUp);
      break;
    }
    case Phase::kCloseUp: {
      stopArms();
      SceneObject* tractor = gc.vehicles[kPortTruck].obj.get();
      // Without a port truck the offset is zero, so the gap is already closed and the phase ends
      // as soon as the machine stands.
      const Vec2 to = tractor ? Xz(tractor->transform().position()) - v_.pos : Vec2(0.0f);
      const float along = glm::dot(to, v_.fwd);
      const float across = glm::dot(to, v_.right);
      // Along its line the truck can only close the along part of the gap.
      const float need =
          std::sqrt(std::max(0.0f, kT.switchReach * kT.switchReach - across * across));
      const float gap = std::fabs(along) - need;
      Steer(AngleRight(v_.fwd, parkFwd_) * kDeg2Rad * (along >= 0 ? 0.15f : -0.15f), keys);
      if (gap > 0.2f && phaseTime_ < 20.0f) {
        Speed((along >= 0 ? 1.0f : -1.0f) * std::clamp(gap, 0.5f, kT.closeUpSpeed), keys);
      } else {
        Speed(0, keys);
        if (std::fabs(v_.speed) < kT.settleSpeed) {
          Log::Debug("autoplay: the container is on the trailer, the sideloader " +
                     std::to_string(glm::length(to)) + " m from the truck");
          stepDone_ = true;
          Enter(Phase::kDone);
        }
      }
      break;
    }
    case Phase::kClear:
      Speed(0, keys);
      stopArms();
      // A short lift takes the spreader off the box's roof; the level end follows on its own.
      if (phaseTime_ < 1.0f) motors(DriveKey::kZ, 0.4f, UniInput::zScale);
      if (phaseTime_ > kT.endWaitSeconds) {
        Log::Warning("autoplay: the container is down, but the level has not ended");
        Enter(Phase::kDone);
      }
      break;
    case Phase::kBackOff: {
      stopArms();
      // Arms in and up first, then back along the line and approach again.
      if (v_.spreaderLocal.y < restHeight_ - 0.02f) {
        motors(DriveKey::kZ, 0.8f, UniInput::zScale);
        Speed(0, keys);
        break;
      }
      const bool loaded = Carrying(gc);
      if (!loaded && v_.spreaderLocal.x > 0.05f) {
        motors(DriveKey::kE, 0.8f, UniInput::eScale);
        Speed(0, keys);
        break;
      }
      const float back = glm::dot(parkPos_ - v_.pos, parkFwd_);
      Steer(0, keys);
      if (back < kT.leadIn * 0.6f) {
        Speed(-3.0f, keys);
      } else {
        Speed(0, keys);
        if (std::fabs(v_.speed) < kT.settleSpeed) {
          route_.clear();
          headings_.clear();
          route_.push_back(v_.pos);
          for (float s = back - 5.0f; s > 0; s -= 5.0f) route_.push_back(parkPos_ - parkFwd_ * s);
          route_.push_back(parkPos_);
          progress_ = 0;
          reverseUntil_ = 0;
          Enter(loaded ? Phase::kDriveToSetDown : Phase::kDriveToPickUp);
        }
      }
      break;
    }
    case Phase::kDone:
      Speed(0, keys);
      stopArms();
      keys.Hold(DriveKey::kA, false);
      keys.Hold(DriveKey::kD, false);
      break;
  }
}

std::unique_ptr<MachineDriver> MakeSideloaderDriver(const AutoplayLevel&,
                                                    const AutoplayStep& step) {
  return std::make_unique<SideloaderDriver>(step);
}

}  // namespace qs
