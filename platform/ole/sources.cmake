list(APPEND HB_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ole_guids.cpp
  ${CMAKE_CURRENT_LIST_DIR}/browser_guids.cpp
  ${CMAKE_CURRENT_LIST_DIR}/advise_holder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/class_entries.cpp
  ${CMAKE_CURRENT_LIST_DIR}/verb_enum.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hglobal_stream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stg_medium.cpp
  ${CMAKE_CURRENT_LIST_DIR}/drop_targets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/drag_loop.cpp
)
