list(APPEND HB_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/dde_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dde_parcel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dde_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dde_api.cpp
)
