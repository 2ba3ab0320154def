if(NOT TARGET PkgConfig::BT)  # the browser build defines it from its sysroot
  pkg_check_modules(BT REQUIRED IMPORTED_TARGET bullet)
endif()
target_sources(quayside_engine PRIVATE
  physics/collider.cpp
  physics/configurable_joint.cpp
  physics/hitch_joint.cpp
  physics/obb.cpp
  physics/physics_world.cpp
  physics/rigid_body.cpp
  physics/triggers.cpp
  physics/wheel_collider.cpp
)
target_link_libraries(quayside_engine PUBLIC PkgConfig::BT)
