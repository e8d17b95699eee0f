# The Internet functions ("wininet.dll"): URL cracking.
list(APPEND HB_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/url_crack.cpp
)
