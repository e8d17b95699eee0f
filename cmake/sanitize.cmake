# Builds checked by the compilers' run-time sanitizers.
#
# HB_SANITIZE=ON (scripts/test --sanitize, into build-sanitize/): every
# program, module and test is built with AddressSanitizer and
# UndefinedBehaviorSanitizer; any report ends the process with a failure, so
# the suite passes only with none. Leaks the system makes on purpose are
# listed, each with its reason, in cmake/sanitizer_leaks.supp.
#
# HB_FUZZ=ON (scripts/fuzz, clang only, into build-fuzz/): the same checks
# plus libFuzzer's coverage in everything, for the targets in fuzz/.
#
# HB_TEST_ENVIRONMENT holds what every test needs in its environment under
# these builds; hb_add_tests and the corpus replays add it. The checks make
# programs several times slower: HB_TEST_TIME_FACTOR stretches the time
# limits the build sets (scripts/test stretches ctest's own the same way).
option(HB_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(HB_FUZZ "Build the libFuzzer targets of fuzz/ (clang)" OFF)
set(HB_TEST_ENVIRONMENT "")
set(HB_TEST_ENVIRONMENT_CHANGES "")
set(HB_TEST_TIME_FACTOR 1)

if(HB_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "HB_FUZZ needs clang (CC=clang CXX=clang++); libFuzzer is clang's")
endif()

if(HB_SANITIZE OR HB_FUZZ)
  set(HB_TEST_TIME_FACTOR 3)
  set(hb_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  if(HB_FUZZ)
    list(APPEND hb_sanitizers -fsanitize=fuzzer-no-link)
  endif()
  add_compile_options(${hb_sanitizers})
  add_link_options(-fsanitize=address,undefined)
  # clang links the sanitizers' run-time and libFuzzer into programs only:
  # a module leaves those hooks to the program that loads it, so the
  # modules' own demand that every symbol be defined is dropped last.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    string(APPEND CMAKE_CXX_CREATE_SHARED_LIBRARY " -Wl,-z,undefs")
    string(APPEND CMAKE_CXX_CREATE_SHARED_MODULE " -Wl,-z,undefs")
  endif()

  # unixODBC's driver manager keeps what it has looked up in its own globals
  # until the process ends. A program that unloads it with the engine would
  # leave those blocks unreachable in a library no longer mapped, reported
  # as leaks no suppression can name: here every program keeps it loaded.
  find_library(hb_odbc_manager odbc)
  if(hb_odbc_manager)
    add_link_options(LINKER:--push-state,--no-as-needed ${hb_odbc_manager} LINKER:--pop-state)
  endif()

  set(hb_leaks ${PROJECT_SOURCE_DIR}/cmake/sanitizer_leaks.supp)
  # The run-time's tracking of dynamic thread-local blocks makes the leak
  # check's own tracer fault at the end of a process that has unloaded
  # modules with thread-local data (a host that loaded and freed the log
  # view's or the bar's modules): the blocks go unwatched.
  set(HB_ASAN_OPTIONS "detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0")
  set(HB_LSAN_OPTIONS "suppressions=${hb_leaks}:print_suppressions=0")
  set(HB_UBSAN_OPTIONS "print_stacktrace=1:halt_on_error=1")
  list(APPEND HB_TEST_ENVIRONMENT
    "ASAN_OPTIONS=${HB_ASAN_OPTIONS}"
    "LSAN_OPTIONS=${HB_LSAN_OPTIONS}"
    "UBSAN_OPTIONS=${HB_UBSAN_OPTIONS}")
  # The same for programs started by hand (scripts/fuzz reads it).
  file(WRITE ${CMAKE_BINARY_DIR}/sanitizer.env
    "export ASAN_OPTIONS='${HB_ASAN_OPTIONS}'\n"
    "export LSAN_OPTIONS='${HB_LSAN_OPTIONS}'\n"
    "export UBSAN_OPTIONS='${HB_UBSAN_OPTIONS}'\n")

  # Programs of the system that are not built here but load its modules
  # (unixODBC's isql and iusql, and perl with DBD::ODBC, load the driver)
  # need the sanitizer's run-time first among their libraries: each runs
  # through a wrapper of the same name that preloads it. Their own leaks
  # are not ours to report, nor the faults of their own code that
  # cmake/sanitizer_outside.supp lists. A test that starts such a program
  # by its path (python3 with pyodbc) preloads what HB_SANITIZER_RUNTIME
  # names.
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
    OUTPUT_VARIABLE hb_asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.asan-x86_64.so
      OUTPUT_VARIABLE hb_asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  get_filename_component(hb_asan_runtime ${hb_asan_runtime} REALPATH)
  list(APPEND HB_TEST_ENVIRONMENT "HB_SANITIZER_RUNTIME=${hb_asan_runtime}")
  set(HB_PRELOAD_DIR ${CMAKE_BINARY_DIR}/preload)
  foreach(program isql iusql perl)
    find_program(hb_outside_${program} ${program})
    if(hb_outside_${program})
      file(WRITE ${HB_PRELOAD_DIR}/${program}
"#!/bin/sh
# ${program} under the sanitizers: their run-time comes first.
LD_PRELOAD=\"${hb_asan_runtime}\${LD_PRELOAD:+:\$LD_PRELOAD}\" \\
ASAN_OPTIONS=\"${HB_ASAN_OPTIONS}:detect_leaks=0:suppressions=${PROJECT_SOURCE_DIR}/cmake/sanitizer_outside.supp\" \\
exec \"${hb_outside_${program}}\" \"\$@\"
")
      file(CHMOD ${HB_PRELOAD_DIR}/${program}
        PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
  endforeach()
  list(APPEND HB_TEST_ENVIRONMENT_CHANGES "PATH=path_list_prepend:${HB_PRELOAD_DIR}")
endif()

# GCC 12 with the sanitizers' instrumentation warns that the states std::regex
# compiles may hold an uninitialised std::function: a false report from inside
# the standard library that the plain build does not give. Sources that use
# std::regex name themselves here and are quiet about it in this build only.
function(hb_uses_std_regex)
  if(HB_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS -Wno-maybe-uninitialized)
  endif()
endfunction()
