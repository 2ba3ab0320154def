#pragma once

#include "game/flow/placement/place_mark.h"
