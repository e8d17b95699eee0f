# The Internet functions ("wininet.dll"): URL cracking, and sessions, HTTP and
# FTP requests over libcurl.
find_package(CURL REQUIRED)
list(APPEND HB_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/url_crack.cpp
  ${CMAKE_CURRENT_LIST_DIR}/internet_handles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/internet_session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/internet_config.cpp
  ${CMAKE_CURRENT_LIST_DIR}/internet_transfer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/http_request.cpp
  ${CMAKE_CURRENT_LIST_DIR}/internet_ftp.cpp
)
list(APPEND HB_PLATFORM_LIBS CURL::libcurl)
