// Which levels the autoplay can play, and with which driver: one table, so that a new machine's
// driver adds its rows here and nowhere else.
//
// A row lists the steps of the level: which machine, and how its container moves. The driver
// reads the actual places from the built level (the guidance pointer's target, the level's
// set-down place), so a step only says which kind of job it is.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "game/vehicles/common/machine_table.h"

namespace qs {

// Where the container comes from and where it goes, as the level catalogue words it. A crane's
// or reachstacker's own area (the RTG block, the ship, the portal crane area, an outer reach
// line) is "InArea": the driver knows its machine and reads the place from the level.
enum class PickUpFrom {
  kNone,           // the step moves no container (a truck drive, a wait)
  kMarkedOnLine,   // the marked container on one of the 18 lines
  kLoose,          // the loose container
  kMarkedOnTrain,  // the marked container on the train
  kMarkedInArea,   // a marked container in the machine's own area
  kTrailer,        // off the port truck's trailer
  kAutoTruck,      // off the automatic truck's trailer
};
enum class SetDownAt {
  kNone,
  kDropPlace,
  kDestinationOnLine,
  kDestinationOnTrain,
  kDestinationInArea,  // a destination in the machine's own area
  kTrailer,            // onto the port truck's trailer
  kAutoTruck,          // onto the automatic truck's trailer
  kTrailerPlace,       // (port truck) drive to the trailer place and stand there
  kNextMachine,        // (port truck) drive up to the machine of the next step
};

// One machine's part of a level. The run goes through a level's steps in order; a step ends
// when its driver says it is done, and the next step's machine is boarded (with the switch key)
// if it is not the one in use. A level's last step runs until the level ends.
struct AutoplayStep {
  int machine = -1;  // vehicle index; -1 ends the list
  PickUpFrom from = PickUpFrom::kNone;
  SetDownAt to = SetDownAt::kNone;
};

inline constexpr size_t kMaxAutoplaySteps = 4;

struct AutoplayLevel {
  int level = 0;
  std::array<AutoplayStep, kMaxAutoplaySteps> steps{};

  int stepCount() const {
    int n = 0;
    while (n < int(kMaxAutoplaySteps) && steps[size_t(n)].machine >= 0) ++n;
    return n;
  }
};

// Rows, in level order. A level whose machines have no driver yet has no row.
inline constexpr std::array kAutoplayLevels{
    AutoplayLevel{1, {{{kSideloader, PickUpFrom::kMarkedOnLine, SetDownAt::kDropPlace}}}},
    AutoplayLevel{2, {{{kSideloader, PickUpFrom::kLoose, SetDownAt::kDestinationOnLine}}}},
    AutoplayLevel{3,
                  {{{kSideloader, PickUpFrom::kMarkedOnLine, SetDownAt::kTrailer},
                    {kPortTruck, PickUpFrom::kNone, SetDownAt::kTrailerPlace}}}},
    AutoplayLevel{4,
                  {{{kPortTruck, PickUpFrom::kNone, SetDownAt::kTrailerPlace},
                    {kPortTruck, PickUpFrom::kNone, SetDownAt::kNextMachine},
                    {kSideloader, PickUpFrom::kTrailer, SetDownAt::kDestinationOnLine}}}},
    AutoplayLevel{5,
                  {{{kStraddle, PickUpFrom::kMarkedOnLine, SetDownAt::kTrailer},
                    {kPortTruck, PickUpFrom::kNone, SetDownAt::kTrailerPlace}}}},
    AutoplayLevel{6,
                  {{{kPortTruck, PickUpFrom::kNone, SetDownAt::kTrailerPlace},
                    {kPortTruck, PickUpFrom::kNone, SetDownAt::kNextMachine},
                    {kStraddle, PickUpFrom::kTrailer, SetDownAt::kDestinationOnLine}}}},
    AutoplayLevel{7, {{{kSideloader, PickUpFrom::kLoose, SetDownAt::kDestinationOnTrain}}}},
    AutoplayLevel{8, {{{kSideloader, PickUpFrom::kMarkedOnTrain, SetDownAt::kDropPlace}}}},
    AutoplayLevel{9,
                  {{{kSideloader, PickUpFrom::kMarkedOnTrain, SetDownAt::kTrailer},
                    {kPortTruck, PickUpFrom::kNone, SetDownAt::kTrailerPlace}}}},
    AutoplayLevel{10,
                  {{{kPortTruck, PickUpFrom::kNone, SetDownAt::kTrailerPlace},
                    {kPortTruck, PickUpFrom::kNone, SetDownAt::kNextMachine},
                    {kSideloader, PickUpFrom::kTrailer, SetDownAt::kDestinationOnTrain}}}},
    AutoplayLevel{11,
                  {{{kPortTruck, PickUpFrom::kNone, SetDownAt::kNextMachine},
                    {kRtgCrane, PickUpFrom::kMarkedInArea, SetDownAt::kTrailer},
                    {kPortTruck, PickUpFrom::kNone, SetDownAt::kTrailerPlace}}}},
    AutoplayLevel{12,
                  {{{kPortTruck, PickUpFrom::kNone, SetDownAt::kTrailerPlace},
                    {kPortTruck, PickUpFrom::kNone, SetDownAt::kNextMachine},
                    {kRtgCrane, PickUpFrom::kTrailer, SetDownAt::kDestinationInArea}}}},
    AutoplayLevel{13,
                  {{{kSideloader, PickUpFrom::kMarkedOnTrain, SetDownAt::kTrailer},
                    {kPortTruck, PickUpFrom::kNone, SetDownAt::kNextMachine},
                    {kRtgCrane, PickUpFrom::kTrailer, SetDownAt::kDestinationInArea}}}},
    AutoplayLevel{14,
                  {{{kPortTruck, PickUpFrom::kNone, SetDownAt::kNextMachine},
                    {kRtgCrane, PickUpFrom::kMarkedInArea, SetDownAt::kTrailer},
                    {kPortTruck, PickUpFrom::kNone, SetDownAt::kNextMachine},
                    {kSideloader, PickUpFrom::kTrailer, SetDownAt::kDestinationOnTrain}}}},
    AutoplayLevel{15,
                  {{{kPortTruck, PickUpFrom::kNone, SetDownAt::kNextMachine},
                    {kRtgCrane, PickUpFrom::kMarkedInArea, SetDownAt::kTrailer},
                    {kPortTruck, PickUpFrom::kNone, SetDownAt::kNextMachine},
                    {kShipCrane, PickUpFrom::kTrailer, SetDownAt::kDestinationInArea}}}},
    AutoplayLevel{16,
                  {{{kPortTruck, PickUpFrom::kNone, SetDownAt::kNextMachine},
                    {kShipCrane, PickUpFrom::kMarkedInArea, SetDownAt::kTrailer},
                    {kPortTruck, PickUpFrom::kNone, SetDownAt::kNextMachine},
                    {kRtgCrane, PickUpFrom::kTrailer, SetDownAt::kDestinationInArea}}}},
    AutoplayLevel{17,
                  {{{kSideloader, PickUpFrom::kMarkedOnTrain, SetDownAt::kTrailer},
                    {kPortTruck, PickUpFrom::kNone, SetDownAt::kNextMachine},
                    {kShipCrane, PickUpFrom::kTrailer, SetDownAt::kDestinationInArea}}}},
    AutoplayLevel{18,
                  {{{kPortTruck, PickUpFrom::kNone, SetDownAt::kNextMachine},
                    {kShipCrane, PickUpFrom::kMarkedInArea, SetDownAt::kTrailer},
                    {kPortTruck, PickUpFrom::kNone, SetDownAt::kNextMachine},
                    {kSideloader, PickUpFrom::kTrailer, SetDownAt::kDestinationOnTrain}}}},
    AutoplayLevel{19, {{{kRtgCrane, PickUpFrom::kAutoTruck, SetDownAt::kDestinationInArea}}}},
    AutoplayLevel{20, {{{kRtgCrane, PickUpFrom::kMarkedInArea, SetDownAt::kAutoTruck}}}},
    AutoplayLevel{21, {{{kPortalCrane, PickUpFrom::kAutoTruck, SetDownAt::kDestinationInArea}}}},
    AutoplayLevel{22, {{{kPortalCrane, PickUpFrom::kMarkedInArea, SetDownAt::kAutoTruck}}}},
    AutoplayLevel{23, {{{kShipCrane, PickUpFrom::kAutoTruck, SetDownAt::kDestinationInArea}}}},
    AutoplayLevel{24, {{{kShipCrane, PickUpFrom::kMarkedInArea, SetDownAt::kAutoTruck}}}},
    AutoplayLevel{25, {{{kReachstacker, PickUpFrom::kMarkedInArea, SetDownAt::kDropPlace}}}},
    AutoplayLevel{26, {{{kReachstacker, PickUpFrom::kLoose, SetDownAt::kDestinationInArea}}}},
    AutoplayLevel{27,
                  {{{kReachstacker, PickUpFrom::kMarkedInArea, SetDownAt::kTrailer},
                    {kPortTruck, PickUpFrom::kNone, SetDownAt::kTrailerPlace}}}},
    AutoplayLevel{28,
                  {{{kPortTruck, PickUpFrom::kNone, SetDownAt::kTrailerPlace},
                    {kPortTruck, PickUpFrom::kNone, SetDownAt::kNextMachine},
                    {kReachstacker, PickUpFrom::kTrailer, SetDownAt::kDestinationInArea}}}},
    AutoplayLevel{29,
                  {{{kReachstacker, PickUpFrom::kMarkedInArea, SetDownAt::kTrailer},
                    {kPortTruck, PickUpFrom::kNone, SetDownAt::kNextMachine},
                    {kRtgCrane, PickUpFrom::kTrailer, SetDownAt::kDestinationInArea}}}},
    AutoplayLevel{30,
                  {{{kPortTruck, PickUpFrom::kNone, SetDownAt::kNextMachine},
                    {kRtgCrane, PickUpFrom::kMarkedInArea, SetDownAt::kTrailer},
                    {kPortTruck, PickUpFrom::kNone, SetDownAt::kNextMachine},
                    {kReachstacker, PickUpFrom::kTrailer, SetDownAt::kDestinationInArea}}}},
};

// The row of a level, or nullptr when the autoplay cannot play it yet.
const AutoplayLevel* FindAutoplayLevel(int level);

// The one line a run of a level without a row prints: what is missing for it.
std::string NotPlayableMessage(int level);

}  // namespace qs
