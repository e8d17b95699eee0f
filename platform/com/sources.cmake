list(APPEND HB_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/guid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/task_memory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/apartment.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bstr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/variant.cpp
  ${CMAKE_CURRENT_LIST_DIR}/variant_time.cpp
  ${CMAKE_CURRENT_LIST_DIR}/class_objects.cpp
  ${CMAKE_CURRENT_LIST_DIR}/layer_classes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/script_ids.cpp
)
