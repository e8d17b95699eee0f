# The platform layer stands below everything else in the tree: it includes
# and links nothing of the base library, the interfaces, the stand-ins or any
# module built on it. Configuring fails where that stops being true, and the
# test "platform_includes" reads the includes again, since a build that does
# not configure anew does not see an include added to a source.

# hb_check_platform_includes(<platform folder> <folder above>...)
#   Reads the #include lines of the layer's sources (its tests aside) and
#   refuses one that climbs out of the layer's folder by a relative path, or
#   that names a header by a root the folders above hand out ("base/...",
#   "interfaces/...", ...: the first folder of every include/ root in them,
#   and the folders' own names).
function(hb_check_platform_includes platform)
  set(roots "")
  foreach(above ${ARGN})
    get_filename_component(name ${above} NAME)
    list(APPEND roots ${name})
    file(GLOB include_roots LIST_DIRECTORIES true ${above}/include/* ${above}/*/include/*)
    foreach(root ${include_roots})
      if(IS_DIRECTORY ${root})
        get_filename_component(name ${root} NAME)
        list(APPEND roots ${name})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES roots)
  list(JOIN roots "|" roots)

  file(GLOB_RECURSE sources ${platform}/*.h ${platform}/*.hpp ${platform}/*.inl ${platform}/*.c
       ${platform}/*.cpp ${platform}/*.rc)
  list(FILTER sources EXCLUDE REGEX "/tests/")
  set(found "")
  foreach(source ${sources})
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    get_filename_component(folder ${source} DIRECTORY)
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" header "${line}")
      set(refused FALSE)
      if(header MATCHES "^(${roots})/")
        set(refused TRUE)
      elseif(header MATCHES "^\\.\\./")
        get_filename_component(target ${header} ABSOLUTE BASE_DIR ${folder})
        string(FIND "${target}/" "${platform}/" at)
        if(NOT at EQUAL 0)
          set(refused TRUE)
        endif()
      endif()
      if(refused)
        file(RELATIVE_PATH shown ${platform}/.. ${source})
        string(APPEND found "\n  ${shown}: ${line}")
      endif()
    endforeach()
  endforeach()
  if(found)
    message(FATAL_ERROR "The platform layer includes from the folders above it:${found}")
  endif()
endfunction()

# hb_check_platform_links(<platform folder> [<folder it may link>...])
#   Refuses a target of the layer's folder, its tests' included, that links a
#   target of the project defined outside it and outside the folders named
#   (the build's own tools). Run once every folder has been added, when every
#   name a target links is known.
function(hb_check_platform_links platform)
  set(allowed ${platform} ${ARGN})
  set(found "")
  hb_platform_targets(${platform} targets)
  foreach(t ${targets})
    get_target_property(links ${t} LINK_LIBRARIES)
    get_target_property(interface_links ${t} INTERFACE_LINK_LIBRARIES)
    # A static or object library names its links for its users once more.
    list(TRANSFORM interface_links REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1")
    set(libs ${links} ${interface_links})
    list(REMOVE_DUPLICATES libs)
    foreach(lib ${libs})
      if(NOT TARGET "${lib}")
        continue()
      endif()
      get_target_property(imported ${lib} IMPORTED)
      get_target_property(dir ${lib} SOURCE_DIR)
      set(inside FALSE)
      foreach(folder ${allowed})
        string(FIND "${dir}/" "${folder}/" at)
        if(at EQUAL 0)
          set(inside TRUE)
        endif()
      endforeach()
      if(NOT imported AND NOT inside)
        file(RELATIVE_PATH shown ${PROJECT_SOURCE_DIR} ${dir})
        string(APPEND found "\n  ${t} links ${lib} (${shown}/)")
      endif()
    endforeach()
  endforeach()
  if(found)
    message(FATAL_ERROR "The platform layer links targets of the folders above it:${found}")
  endif()
endfunction()

function(hb_platform_targets dir out)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    hb_platform_targets(${sub} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# As a script, for the test: cmake -DHB_PLATFORM=<platform folder>
#   -DHB_ABOVE=<folder>,<folder>... -P platform_layering.cmake
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  string(REPLACE "," ";" above "${HB_ABOVE}")
  hb_check_platform_includes(${HB_PLATFORM} ${above})
endif()
