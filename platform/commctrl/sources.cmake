# The common controls: list view, header, tool tips, up-down, ComboBoxEx,
# tree view, tab control, progress bar, date and time picker.
list(APPEND HB_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/common.cpp
  ${CMAKE_CURRENT_LIST_DIR}/header.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tooltip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lv_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lv_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lv_paint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lv_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lv_extras.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lv_proc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/updown.cpp
  ${CMAKE_CURRENT_LIST_DIR}/comboboxex.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scroll_bar_press.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tree_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tree_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tree_paint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tree_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tree_edit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tree_proc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tab_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tab_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tab_paint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tab_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tab_proc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/progress_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/progress_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/progress_paint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/progress_proc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/date_format.cpp
  ${CMAKE_CURRENT_LIST_DIR}/date_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/date_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/date_paint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/date_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/date_calendar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/date_proc.cpp
)
