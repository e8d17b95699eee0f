# The common controls: list view, header, tool tips, up-down, ComboBoxEx,
# toolbar, rebar and status bar.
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
  ${CMAKE_CURRENT_LIST_DIR}/tb_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tb_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tb_paint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tb_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tb_proc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rb_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rb_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rb_paint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rb_proc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sb_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sb_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sb_paint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sb_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sb_proc.cpp
)
