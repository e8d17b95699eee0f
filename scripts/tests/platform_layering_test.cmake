# The layering check on a small scratch tree: each way a source or a target
# of the platform layer could reach a folder above it is planted in turn,
# and configuring fails naming it; the tree as made, with what the layer
# may include and link, configures.
#   cmake -DHB_SOURCE=<tree> -DHB_SCRATCH=<folder> [-DHB_GENERATOR=<name>] -P platform_layering_test.cmake
cmake_minimum_required(VERSION 3.25)

# Inside a folder named "tests": the check leaves out the layer's own tests
# folders, not every source of a tree that lies in one.
set(tree ${HB_SCRATCH}/tests/tree)
set(build ${HB_SCRATCH}/build)
file(REMOVE_RECURSE ${HB_SCRATCH})

function(plant path)
  string(JOIN "\n" text ${ARGN})
  file(WRITE ${tree}/${path} "${text}\n")
endfunction()

file(COPY ${HB_SOURCE}/cmake/platform_layering.cmake DESTINATION ${tree}/cmake)
plant(CMakeLists.txt
  "cmake_minimum_required(VERSION 3.25)"
  "project(scratch LANGUAGES C)"
  "include(cmake/platform_layering.cmake)"
  "foreach(dir platform logdata tools/rc tools/hbreg)"
  "  add_subdirectory(\${dir})"
  "endforeach()"
  "hb_check_platform_links(\${CMAKE_CURRENT_SOURCE_DIR}/platform \${CMAKE_CURRENT_SOURCE_DIR}/tools/rc)")
plant(platform/CMakeLists.txt
  "hb_check_platform_includes(\${CMAKE_CURRENT_SOURCE_DIR})"
  "add_library(layer INTERFACE)"
  "# What the layer may link: the resource compiler, libraries of the system."
  "add_library(system_zlib SHARED IMPORTED)"
  "set_target_properties(system_zlib PROPERTIES IMPORTED_LOCATION /usr/lib/libz.so)"
  "target_link_libraries(layer INTERFACE hb_rc_core dl -lpthread /usr/lib/libpng.so system_zlib)"
  "include(planted.cmake OPTIONAL)")
# What the layer may include: its own headers by their part's name or
# beside the source, the platform's and outside libraries' headers; its
# tests include what they need.
plant(platform/core/window.h "#pragma once")
plant(platform/core/window.cpp "#include \"core/window.h\"" "#include <windows.h>" "#  include <ft2build.h>"
  "#include_next <sql.h>")
plant(platform/script/src/convert.h "#pragma once")
plant(platform/script/driver/run.cpp "#include \"../src/convert.h\"")
plant(platform/core/tests/window_test.cpp "#include \"base/module.h\"" "#include \"logdata/src/connection/database.h\"")
plant(base/module.h "#pragma once")
plant(base/ui/include/ui/frame.h "#pragma once")
plant(logdata/src/connection/database.h "#pragma once")
plant(logdata/lib/libvendor.a "")
plant(logdata/data.c "int data;")
plant(logdata/CMakeLists.txt
  "add_library(hb_data_module SHARED data.c)"
  "set_target_properties(hb_data_module PROPERTIES PREFIX \"\" SUFFIX .dll OUTPUT_NAME hb_data)"
  "add_library(logdata_store STATIC data.c)")
plant(tools/rc/rc.c "int rc;")
plant(tools/rc/CMakeLists.txt "add_library(hb_rc_core STATIC rc.c)")
plant(tools/hbreg/reg.c "int reg;")
plant(tools/hbreg/CMakeLists.txt "add_library(hbreg_core STATIC reg.c)")

set(generator "")
if(HB_GENERATOR)
  set(generator -G ${HB_GENERATOR})
endif()
set(failures "")
function(configure out_rc out_text)
  execute_process(COMMAND ${CMAKE_COMMAND} ${generator} -S ${tree} -B ${build}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${out_rc} ${rc} PARENT_SCOPE)
  set(${out_text} "${out}${err}" PARENT_SCOPE)
endfunction()

configure(rc text)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "The scratch tree as made does not configure:\n${text}")
endif()

# expect_refused(<file planted> <what configuring says> <line>...)
#   Plants the file, configures, and removes it again.
function(expect_refused path said)
  plant(${path} ${ARGN})
  configure(rc text)
  file(REMOVE ${tree}/${path})
  string(FIND "${text}" "${said}" at)
  if(rc EQUAL 0 OR at EQUAL -1)
    string(APPEND failures "\n${path} (${ARGN}): configuring gave ${rc} without \"${said}\":\n${text}")
    set(failures "${failures}" PARENT_SCOPE)
  endif()
endfunction()

# Includes: by a folder above's name, by a path that climbs out of the layer
# (also through a part's folder, from the tree's root, or not normalised),
# by a name only a macro holds or one split over lines, in each kind of
# source the build compiles.
set(above "(a folder above the layer)")
expect_refused(platform/core/planted.cpp "planted.cpp: #include \"logdata/src/connection/database.h\" ${above}"
  "#include \"logdata/src/connection/database.h\"")
expect_refused(platform/core/planted.cpp "planted.cpp: #include \"./base/module.h\" (a folder above the layer)"
  "#include \"./base/module.h\"")
expect_refused(platform/core/planted.cpp "planted.cpp: #include \"core/../../base/module.h\" (it is base/module.h)"
  "#include \"core/../../base/module.h\"")
expect_refused(platform/core/planted.cpp "(it is logdata/src/connection/database.h)"
  "#include \"../../logdata/src/connection/database.h\"")
expect_refused(platform/core/planted.cpp "planted.cpp: #include \"core/../../../x.h\" (no folder of the layer holds it)"
  "#include \"core/../../../x.h\"")
expect_refused(platform/core/planted.cpp "planted.cpp: #include \"${tree}/base/module.h\" ${above}"
  "#include \"${tree}/base/module.h\"")
expect_refused(platform/core/planted.cpp "planted.cpp: #  include_next <ui/frame.h> ${above}"
  "#  include_next <ui/frame.h>")
expect_refused(platform/core/planted.cpp "planted.cpp: #include MODULE_HEADER (a file name the check cannot read)"
  "#define MODULE_HEADER \"base/module.h\"" "#include MODULE_HEADER")
expect_refused(platform/core/planted.cpp "planted.cpp: #include  (a file name the check cannot read)"
  "#include \\" "  \"base/module.h\"")
foreach(extension cc cxx c++ hh hpp inl S)
  expect_refused(platform/core/planted.${extension} "planted.${extension}: #include \"base/module.h\" ${above}"
    "#include \"base/module.h\"")
endforeach()

# Links: a target above, by its name, its library name or its file, by a
# path into the build or the source tree above (also a relative one), in a
# generator expression, through a target the layer imports, as a linker
# option, and a tool other than the resource compiler.
set(built "(a library a target above builds)")
set(links_cases
  "logdata_store|layer links logdata_store (a target of logdata/)"
  "hbreg_core|layer links hbreg_core (a target of tools/hbreg/)"
  "-lhb_data_module|layer links -lhb_data_module ${built}"
  "-llogdata_store|layer links -llogdata_store ${built}"
  "hb_data.dll|layer links hb_data.dll ${built}"
  "-l:hb_data.dll|layer links -l:hb_data.dll (a file a target above builds)"
  "\${CMAKE_BINARY_DIR}/logdata/liblogdata_store.a|liblogdata_store.a (a file a target above builds)"
  "\${CMAKE_BINARY_DIR}/logdata/libprebuilt.a|(a file of logdata/libprebuilt.a)"
  "../logdata/libprebuilt.a|layer links ../logdata/libprebuilt.a (a file of logdata/libprebuilt.a)"
  "\${PROJECT_SOURCE_DIR}/logdata/lib/libvendor.a|(a file of logdata/lib/libvendor.a)"
  "$<$<CONFIG:Debug>:logdata_store>|layer links $<$<CONFIG:Debug>:logdata_store> (a target of logdata/)"
  "$<TARGET_FILE:hb_data_module>|layer links $<TARGET_FILE:hb_data_module> (a target of logdata/)")
foreach(entry ${links_cases})
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 link)
  list(GET entry 1 said)
  expect_refused(platform/planted.cmake "${said}" "target_link_libraries(layer INTERFACE ${link})")
endforeach()
expect_refused(platform/planted.cmake "layer links LINKER:-l:hb_data.dll (a file a target above builds)"
  "target_link_options(layer INTERFACE LINKER:-l:hb_data.dll)")
expect_refused(platform/planted.cmake "logdata/liblogdata_store.a (a file a target above builds)"
  "add_library(vendored STATIC IMPORTED GLOBAL)"
  "set_target_properties(vendored PROPERTIES IMPORTED_LOCATION \${CMAKE_BINARY_DIR}/logdata/liblogdata_store.a)"
  "target_link_libraries(layer INTERFACE vendored)")

# The check as the test "platform_includes" runs it, on its own.
plant(platform/core/planted.cc "#include \"logdata/src/connection/database.h\"")
execute_process(COMMAND ${CMAKE_COMMAND} -DHB_PLATFORM=${tree}/platform -P ${tree}/cmake/platform_layering.cmake
  RESULT_VARIABLE rc ERROR_VARIABLE text)
if(rc EQUAL 0 OR NOT text MATCHES "planted.cc: #include \"logdata/src/connection/database.h\"")
  string(APPEND failures "\nThe check on its own let an include of logdata/ through:\n${text}")
endif()

if(failures)
  message(FATAL_ERROR "The layering check let these through:${failures}")
endif()
