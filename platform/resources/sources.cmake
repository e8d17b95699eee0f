# Resources of modules: the registered areas, finding a resource, strings,
# images, module files, versions and the near allocations of the resource
# loader.
list(APPEND HB_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/utf.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/areas.cpp
  ${CMAKE_CURRENT_LIST_DIR}/find.cpp
  ${CMAKE_CURRENT_LIST_DIR}/strings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/near_alloc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/module_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/version.cpp
  ${CMAKE_CURRENT_LIST_DIR}/images.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_tables.cpp
)
