quayside_test(physics_tests
  unit/physics/joint_test.cpp
)
