// Which levels the autoplay can play, and with which driver: one table, so that a new machine's
// driver adds its rows here and nowhere else.
//
// A row names the machine that does the whole job and how its container moves. The driver reads
// the actual places from the built level (the guidance pointer's target, the level's set-down
// place), so the row only says which kind of job it is.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "game/vehicles/common/machine_table.h"

namespace qs {

// Where the container comes from and where it goes, as the level catalogue words it.
enum class PickUpFrom { kMarkedOnLine, kLoose, kMarkedOnTrain };
enum class SetDownAt { kDropPlace, kDestinationOnLine, kDestinationOnTrain };

struct AutoplayLevel {
  int level;
  int machine;  // vehicle index of the machine the driver operates
  PickUpFrom from;
  SetDownAt to;
};

inline constexpr std::array<AutoplayLevel, 4> kAutoplayLevels{{
    {1, kSideloader, PickUpFrom::kMarkedOnLine, SetDownAt::kDropPlace},
    {2, kSideloader, PickUpFrom::kLoose, SetDownAt::kDestinationOnLine},
    {7, kSideloader, PickUpFrom::kLoose, SetDownAt::kDestinationOnTrain},
    {8, kSideloader, PickUpFrom::kMarkedOnTrain, SetDownAt::kDropPlace},
}};

// The row of a level, or nullptr when the autoplay cannot play it yet.
const AutoplayLevel* FindAutoplayLevel(int level);

// The one line a run of a level without a row prints: what is missing for it.
std::string NotPlayableMessage(int level);

}  // namespace qs
