target_sources(quayside_engine PRIVATE
  core/application.cpp
  core/file_read.cpp
  core/file_write.cpp
  core/component.cpp
  core/frame_loop.cpp
  core/log.cpp
  core/math.cpp
  core/random.cpp
  core/scene.cpp
  core/scene_manager.cpp
  core/scene_object.cpp
  core/time.cpp
  core/transform.cpp
)
