# The shell: icons read from files and ShellExecute.
list(APPEND HB_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/icon_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/extract_icon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell_execute.cpp
)
