// The portal crane: its controls, limits, coupling and reset, on the built level scene.
#include <gtest/gtest.h>
