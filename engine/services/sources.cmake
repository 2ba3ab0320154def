target_sources(quayside_engine PRIVATE
  services/file_storage.cpp
  services/secure_prefs.cpp
)
target_link_libraries(quayside_engine PUBLIC PkgConfig::SODIUM)
