# Build helpers shared by every folder.
#
# HB_OUT_DIR stands for the installation folder: every deliverable, the
# platform library and the stand-ins land there under the names the
# system loads them by.
set(HB_OUT_DIR ${CMAKE_BINARY_DIR}/out)
set(HB_TEST_DIR ${CMAKE_BINARY_DIR}/tests)
file(MAKE_DIRECTORY ${HB_OUT_DIR} ${HB_TEST_DIR})

# Symbol export from a module: functions that other modules look up by name.
set(HB_EXPORT_DEFINE "HB_EXPORT=extern \"C\" __attribute__((visibility(\"default\")))")

# hb_add_deliverable(<target> FILE <file name> [PROGRAM]
#                    SOURCES <src>... [LIBS <lib>...])
#   FILE is the name the system loads it by: "hb_data.dll", "attachguard.hfp",
#   or for a program "hb_viewer.exe" (built without the ".exe").
function(hb_add_deliverable target)
  cmake_parse_arguments(D "PROGRAM" "FILE" "SOURCES;LIBS" ${ARGN})
  if(NOT D_FILE)
    message(FATAL_ERROR "hb_add_deliverable(${target}) needs FILE")
  endif()
  if(D_PROGRAM)
    string(REGEX REPLACE "\\.exe$" "" out_name "${D_FILE}")
    add_executable(${target} ${D_SOURCES})
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${out_name}
      ENABLE_EXPORTS ON)
  else()
    string(REGEX MATCH "\\.[^.]+$" suffix "${D_FILE}")
    string(REGEX REPLACE "\\.[^.]+$" "" out_name "${D_FILE}")
    add_library(${target} SHARED ${D_SOURCES})
    set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX "${suffix}"
      OUTPUT_NAME ${out_name})
    # Resolve a module's own symbols inside it, never in a module loaded before.
    target_link_options(${target} PRIVATE -Wl,-Bsymbolic -Wl,--no-undefined)
  endif()
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${HB_OUT_DIR}
    LIBRARY_OUTPUT_DIRECTORY ${HB_OUT_DIR}
    BUILD_RPATH "$ORIGIN")
  target_link_libraries(${target} PRIVATE platform ${D_LIBS})
endfunction()

# Every test program's sources start from one precompiled header of the test
# framework, built once: parsing it took a second or two in every test source.
# Its owner is a program, so that the header is compiled as the test programs
# are (position-independent executable code); nothing else builds it.
set(hb_test_pch_source ${CMAKE_BINARY_DIR}/hb_test_pch.cpp)
file(WRITE ${hb_test_pch_source} "int main() { return 0; }\n")
add_executable(hb_test_pch EXCLUDE_FROM_ALL ${hb_test_pch_source})
target_link_libraries(hb_test_pch PRIVATE GTest::gtest GTest::gmock Threads::Threads)
target_precompile_headers(hb_test_pch PRIVATE
  "$<$<COMPILE_LANGUAGE:CXX>:<gtest/gtest.h$<ANGLE-R>>"
  "$<$<COMPILE_LANGUAGE:CXX>:<gmock/gmock.h$<ANGLE-R>>")
# A Release build (CI's) compiles the tests' own code at -O1: it runs once,
# and the full optimisation of the product's code took a third of the time
# the tests' sources cost. The product's code they test keeps its level.
set(hb_test_optimisation "$<$<CONFIG:Release>:-O1>")
target_compile_options(hb_test_pch PRIVATE ${hb_test_optimisation})

# hb_add_tests(<target> SOURCES <src>... [LIBS <lib>...] [DEPENDS <target>...])
#   One GoogleTest program per folder; every test case runs as its own CTest
#   test in its own process, with its own machine root (see platform/testing).
#   The reference pictures of the tests are in the tests' folder, under
#   pictures/ (HB_REFERENCE_DIR).
function(hb_add_tests target)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;DEPENDS" ${ARGN})
  add_executable(${target} ${T_SOURCES})
  get_filename_component(here ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  if(here STREQUAL "tests")
    set(pictures ${CMAKE_CURRENT_SOURCE_DIR}/pictures)
  else()
    set(pictures ${CMAKE_CURRENT_SOURCE_DIR}/tests/pictures)
  endif()
  target_compile_definitions(${target} PRIVATE HB_REFERENCE_DIR="${pictures}")
  target_link_libraries(${target} PRIVATE hb_test_main platform ${T_LIBS}
    GTest::gtest GTest::gmock Threads::Threads)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${HB_TEST_DIR}
    BUILD_RPATH "${HB_OUT_DIR}")
  target_precompile_headers(${target} REUSE_FROM hb_test_pch)
  # GCC 12 takes std::string's inlined copies for overflows once the library's
  # headers come from the precompiled header (false alarms of its bounds
  # warnings); the tests' own bounds are checked by the sanitized build.
  target_compile_options(${target} PRIVATE ${hb_test_optimisation}
    "$<$<CXX_COMPILER_ID:GNU>:-Wno-array-bounds;-Wno-stringop-overflow;-Wno-stringop-overread>")
  if(T_DEPENDS)
    add_dependencies(${target} ${T_DEPENDS})
  endif()
  set(environment "HB_OUT_DIR=${HB_OUT_DIR}" "HB_TEST_DIR=${HB_TEST_DIR}" ${HB_TEST_ENVIRONMENT})
  math(EXPR discovery_timeout "60 * ${HB_TEST_TIME_FACTOR}")
  # Parameterised cases are named by their index: a printed record would name them by its bytes.
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
    DISCOVERY_TIMEOUT ${discovery_timeout})
  # The discovered tests get their environment from a file read after the
  # discovery's own: a list handed to gtest_discover_tests's PROPERTIES is
  # flattened on the way, and every variable after the first would be lost.
  set(environment_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_environment.cmake)
  file(WRITE ${environment_file}
    "if(${target}_TESTS)\n"
    "  set_tests_properties(\${${target}_TESTS} PROPERTIES\n"
    "    ENVIRONMENT [==[${environment}]==]\n"
    "    ENVIRONMENT_MODIFICATION [==[${HB_TEST_ENVIRONMENT_CHANGES}]==])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${environment_file})
endfunction()

# hb_add_test_helper(<target> SOURCES <src>... [LIBS <lib>...])
#   A small program that tests start as a second process. It waits for its
#   test with the kit's deadline (hb_helper_waits.h).
function(hb_add_test_helper target)
  cmake_parse_arguments(H "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${H_SOURCES})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/platform/testing)
  target_link_libraries(${target} PRIVATE platform ${H_LIBS} Threads::Threads)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${HB_TEST_DIR}
    BUILD_RPATH "${HB_OUT_DIR}")
endfunction()

# hb_add_bench(<target> SOURCES <src>... [LIBS <lib>...])
#   Benchmarks are run by hand, so a plain build leaves them out: the target
#   "benchmarks" builds every one, with the installation they load from.
function(hb_add_bench target)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} EXCLUDE_FROM_ALL ${B_SOURCES})
  if(NOT TARGET benchmarks)
    add_custom_target(benchmarks)
    add_dependencies(benchmarks installation)
  endif()
  add_dependencies(benchmarks ${target})
  target_link_libraries(${target} PRIVATE platform ${B_LIBS}
    benchmark::benchmark Threads::Threads)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench
    BUILD_RPATH "${HB_OUT_DIR}")
endfunction()

# hb_mfc_module(<target>)
#   Makes a module an MFC module: it links the class library (libhbmfc.so,
#   <afxwin.h> and the other headers) and carries its own module state and the
#   DllMain that starts its application object (platform/mfc/README.md).
#   A module is unloaded whole at its last FreeLibrary, so a later load maps
#   the file then on disk with fresh statics: its code is built without GNU
#   unique symbols, which would keep it in the process (GCC makes them;
#   clang makes none).
function(hb_mfc_module target)
  target_link_libraries(${target} PRIVATE hbmfc hbmfc_module)
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)
endfunction()

# hb_mfc_program(<target>)
#   Makes a program an MFC program: it links the class library and the
#   program's entry, which runs the application object that the program's
#   statics build (InitInstance, then Run or ExitInstance).
function(hb_mfc_program target)
  target_link_libraries(${target} PRIVATE hbmfc hbmfc_program)
endfunction()

# hb_add_installation_target()
#   The target "installation": everything that lands in the installation
#   folder (deliverables, the platform library, the driver, the stand-ins and
#   the tools), without the tests and benchmarks; scripts/run builds only it.
#   Called once, after every folder has been added.
function(hb_collect_installed dir out)
  set(found ${${out}})
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type MATCHES "EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY")
      get_target_property(runtime_dir ${t} RUNTIME_OUTPUT_DIRECTORY)
      get_target_property(library_dir ${t} LIBRARY_OUTPUT_DIRECTORY)
      if(runtime_dir STREQUAL "${HB_OUT_DIR}" OR library_dir STREQUAL "${HB_OUT_DIR}")
        list(APPEND found ${t})
      endif()
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    hb_collect_installed(${sub} found)
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(hb_add_installation_target)
  set(installed "")
  hb_collect_installed(${CMAKE_SOURCE_DIR} installed)
  add_custom_target(installation)
  add_dependencies(installation ${installed})
endfunction()
