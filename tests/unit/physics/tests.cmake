quayside_test(physics_tests
  unit/physics/joint_test.cpp
  unit/physics/trigger_test.cpp
  unit/physics/wheel_test.cpp
  unit/physics/world_test.cpp
)
