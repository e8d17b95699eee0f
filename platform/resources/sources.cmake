list(APPEND HB_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/utf.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/areas.cpp
  ${CMAKE_CURRENT_LIST_DIR}/find.cpp
  ${CMAKE_CURRENT_LIST_DIR}/strings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/near_alloc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/version.cpp
  ${CMAKE_CURRENT_LIST_DIR}/images.cpp
)
list(APPEND HB_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/menu_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu_api.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu_template.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu_track.cpp
  ${CMAKE_CURRENT_LIST_DIR}/accelerators.cpp
)
