# Windows Sockets: start-up, errors, host-name look-up and TCP sockets.
list(APPEND HB_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/name_lookup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/winsock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/socket_wait.cpp
  ${CMAKE_CURRENT_LIST_DIR}/os_socket.cpp
  ${CMAKE_CURRENT_LIST_DIR}/socket_api.cpp
  ${CMAKE_CURRENT_LIST_DIR}/select_api.cpp
  ${CMAKE_CURRENT_LIST_DIR}/addresses.cpp
)
