# IP Helper: the machine's network adapters.
list(APPEND HB_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/adapters_info.cpp
  ${CMAKE_CURRENT_LIST_DIR}/root_adapters.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_adapters.cpp
  ${CMAKE_CURRENT_LIST_DIR}/network_params.cpp
)
