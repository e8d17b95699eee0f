# Only the root preparation goes into libplatform: the driver itself is a
# library of its own that the ODBC driver manager loads (see CMakeLists.txt).
list(APPEND HB_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/prepare_root.cpp
)
