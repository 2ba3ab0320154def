target_sources(quayside_engine PRIVATE
  services/ad_service.cpp
  services/file_storage.cpp
  services/game_services.cpp
  services/secure_prefs.cpp
)
if(EMSCRIPTEN)
  target_sources(quayside_engine PRIVATE services/idb_storage.cpp)
  target_link_options(quayside_engine PUBLIC -lidbfs.js "-sEXPORTED_RUNTIME_METHODS=['ccall','FS']")
endif()
target_link_libraries(quayside_engine PUBLIC PkgConfig::SODIUM)
