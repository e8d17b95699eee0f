# SetupAPI's file queues.
list(APPEND HB_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/file_queue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/default_callback.cpp
)
