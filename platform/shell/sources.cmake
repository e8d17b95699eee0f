# The shell: icons read from files, ShellExecute, special folders and links.
list(APPEND HB_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/icon_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/extract_icon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell_execute.cpp
  ${CMAKE_CURRENT_LIST_DIR}/special_folders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/link_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell_guids.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell_link.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell_attach.cpp
)
