list(APPEND HB_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/hive.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hive_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/registry_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/registry_keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/registry_values.cpp
  ${CMAKE_CURRENT_LIST_DIR}/machine_defaults.cpp
)
