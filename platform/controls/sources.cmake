list(APPEND HB_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/control_base.cpp
  ${CMAKE_CURRENT_LIST_DIR}/static.cpp
  ${CMAKE_CURRENT_LIST_DIR}/button.cpp
  ${CMAKE_CURRENT_LIST_DIR}/edit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/listbox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/combobox_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/combobox_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/combobox_paint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/combobox_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/combobox_proc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/comboboxex.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scrollbar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/updown.cpp
)
