# Menus: the menu objects, templates, menu bars, the menu loop with its
# pop-up windows, the system menu, and the keyboard accelerators that turn
# keys into menu commands.
list(APPEND HB_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/menu_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu_api.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu_template.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu_track.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu_measure.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu_paint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu_popup_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu_loop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu_keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu_mouse.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu_bar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system_menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/accelerators.cpp
)
