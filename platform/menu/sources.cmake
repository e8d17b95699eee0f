# Menus: the menu objects, templates, menu bars, tracked pop-ups, and the
# keyboard accelerators that turn keys into menu commands.
list(APPEND HB_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/menu_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu_api.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu_template.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu_track.cpp
  ${CMAKE_CURRENT_LIST_DIR}/accelerators.cpp
)
