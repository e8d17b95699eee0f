# The common controls: list view, header and tool tips.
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
)
