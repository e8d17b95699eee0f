# The service control manager and the machine's restart.
list(APPEND HB_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/service_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/service_config.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scm_control.cpp
  ${CMAKE_CURRENT_LIST_DIR}/restart.cpp
)
