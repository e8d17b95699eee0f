# The event log: sources, the records of each log, and reading them with
# their messages.
list(APPEND HB_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/event_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/event_sources.cpp
  ${CMAKE_CURRENT_LIST_DIR}/event_format.cpp
)
