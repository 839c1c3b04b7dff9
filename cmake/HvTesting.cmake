# hv_add_test(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2 [SHARDS n] [COST seconds])
# Builds one GoogleTest binary with the shared test main and registers its
# cases with CTest. Its LIBS are checked by the component rule
# (hv_test_links): its own component, what that may link, and testing. Discovery runs when ctest runs, not at build time.
# Every test binary is a dependency of the target hv_tests, which builds what
# the tests need and nothing else (scripts/test.sh --sanitize builds it, not `all`): a
# program or library a test runs or opens at run time is added to the test
# with add_dependencies, as its own folder's CMakeLists.txt does.
#
# SHARDS and COST serve the whole-binary runs (below): a binary whose cases
# wait on real processes for a long time is SHARDS CTest tests, NAME.1 to
# NAME.n, each running its share of the cases (GoogleTest's sharding), so
# that they run side by side; COST, its seconds as a sanitized run takes
# them, starts the slowest tests first (CTest runs the costliest first when
# it has no timings of an earlier run, as on a fresh clone).
#
# With HV_TEST_WHOLE_BINARIES (the default of the sanitizer builds) each
# binary is one CTest test that runs all its cases in one process: a
# sanitized process start costs more than most cases, so this run is several
# times shorter. In the normal build test code is compiled unoptimised with
# line tables only (-O0 -g1; none in CI's lean build): about a quarter less compile time; the code
# under test keeps the build's own flags.
#
# A test binary's sources compile as unity batches (HV_TEST_UNITY_BATCH files
# in one translation unit): the GoogleTest, Qt and engine headers every test
# file includes are parsed once per batch, not once per file. A file whose
# file-local names clash with another's is taken out of its batch with
#   set_source_files_properties(F.cpp TARGET_DIRECTORY t PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# The test code's debug information: line tables, none in CI's lean build.
set(hv_test_debug -g1)
if(HV_CI_LEAN)
  set(hv_test_debug -g0)
endif()
set(HV_TEST_UNITY_BATCH 8 CACHE STRING "Test sources per unity translation unit (0: all, 1: no unity build)")
if(CMAKE_BUILD_TYPE MATCHES "^(Sanitize|Tsan)$")
  set(hv_whole_default ON)
else()
  set(hv_whole_default OFF)
endif()
option(HV_TEST_WHOLE_BINARIES "One CTest test per test binary" ${hv_whole_default})

add_custom_target(hv_tests)

function(hv_add_test)
  cmake_parse_arguments(T "" "NAME;SHARDS;COST" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  add_dependencies(hv_tests ${T_NAME})
  hv_enable_moc_if_needed(${T_NAME} ${CMAKE_CURRENT_SOURCE_DIR} FALSE ${T_SOURCES})
  hv_test_links(${T_NAME} ${T_LIBS})
  target_link_libraries(${T_NAME} PRIVATE hvtesting_main GTest::gtest GTest::gmock)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_options(${T_NAME} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O0 ${hv_test_debug}>)
  if(NOT HV_TEST_UNITY_BATCH EQUAL 1)
    set_target_properties(${T_NAME} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${HV_TEST_UNITY_BATCH}
                                               UNITY_BUILD_UNIQUE_ID HV_UNITY_ID)
  endif()
  if(HV_TEST_WHOLE_BINARIES)
    if(NOT T_SHARDS OR T_SHARDS LESS_EQUAL 1)
      add_test(NAME ${T_NAME} COMMAND ${T_NAME})
      set(tests ${T_NAME})
      set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    else()
      set(tests "")
      math(EXPR last "${T_SHARDS} - 1")
      foreach(i RANGE ${last})
        math(EXPR n "${i} + 1")
        add_test(NAME ${T_NAME}.${n} COMMAND ${T_NAME})
        set_tests_properties(${T_NAME}.${n} PROPERTIES ENVIRONMENT
          "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${i}")
        list(APPEND tests ${T_NAME}.${n})
      endforeach()
    endif()
    set_tests_properties(${tests} PROPERTIES TIMEOUT 1200)
    if(T_COST)
      if(T_SHARDS GREATER 1)
        math(EXPR T_COST "${T_COST} / ${T_SHARDS}")
      endif()
      set_tests_properties(${tests} PROPERTIES COST ${T_COST})
    endif()
  else()
    gtest_discover_tests(${T_NAME}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT 300 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()

# hv_add_grab_test(NAME name SOURCES a.cpp LIBS lib1 TEST CtestName [FILTER gtest-filter])
# A program with a window grabbed on a real X display: one CTest test run
# under xvfb-run (the same program makes the README's picture,
# scripts/screenshot.sh). Not in the sanitize build: the X keymap library's
# own string reads trip AddressSanitizer before any of our code runs; the
# window's logic runs offscreen under the sanitizers in the component's
# other tests.
function(hv_add_grab_test)
  cmake_parse_arguments(T "" "NAME;TEST;FILTER" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} hvtesting hvtesting_main GTest::gtest GTest::gmock)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_options(${T_NAME} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O0 ${hv_test_debug}>)
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Sanitize")
    hv_add_grab_run(TARGET ${T_NAME} TEST ${T_TEST} FILTER "${T_FILTER}")
  else()
    set_target_properties(${T_NAME} PROPERTIES EXCLUDE_FROM_ALL ON) # built only by scripts/screenshot.sh
  endif()
endfunction()

# hv_add_grab_run(TARGET t TEST CtestName [SCREEN WxHxD] [FILTER gtest-filter] [ENV VAR=value...])
# A run of a grab test's program under xvfb-run: on its own screen (1024x768x24
# unless told), only the tests of the filter, with more environment.
function(hv_add_grab_run)
  cmake_parse_arguments(R "" "TARGET;TEST;SCREEN;FILTER" "ENV" ${ARGN})
  if(CMAKE_BUILD_TYPE STREQUAL "Sanitize")
    return()
  endif()
  if(NOT R_SCREEN)
    set(R_SCREEN 1024x768x24)
  endif()
  set(args)
  if(R_FILTER)
    set(args --gtest_filter=${R_FILTER})
  endif()
  add_test(NAME ${R_TEST} COMMAND xvfb-run -a -s "-screen 0 ${R_SCREEN}" $<TARGET_FILE:${R_TARGET}> ${args})
  set(env QT_QPA_PLATFORM=xcb ${R_ENV})
  set_tests_properties(${R_TEST} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 120)
endfunction()

# With HV_CI_LEAN (CI's normal build, scripts/test.sh under CI=true, which
# compiles it with clang) all code is built unoptimised without debug
# information (-O0 -g0 in place of -O2 -g: about two fifths of g++'s -O1
# compile time; the tests' own code too); the sanitize build checks the code
# at run time besides, and a developer's build keeps g++, -O2 and full debug
# information.
option(HV_CI_LEAN "CI's builds: clang, -O0, no debug information" OFF)
if(HV_CI_LEAN)
  foreach(lang C CXX)
    string(REGEX REPLACE "(^| )-g( |$)" "\\1-g0\\2" flags "${CMAKE_${lang}_FLAGS_RELWITHDEBINFO}")
    string(REGEX REPLACE "(^| )-O2( |$)" "\\1-O0\\2" flags "${flags}")
    set(CMAKE_${lang}_FLAGS_RELWITHDEBINFO "${flags}")
  endforeach()
endif()
# hv_unity_batches(TARGET t SOURCES a.cpp b.cpp ...)
# The sources listed compile as unity batches of HV_LIB_UNITY_BATCH files, in
# the order given, like the test binaries: each of the engine's, the
# control's and most libraries' sources spends most of its compile time in
# the same Qt, engine or control headers (the engine's 53 sources were a
# fifth of a clean build).
# Only the sources listed are batched; any other source of the target (a new
# one) compiles on its own until it is added. A source may join a batch only
# when no file-local name of it or of the others is defined twice or shares
# its name with a function another source of the batch calls (the batch would
# call it in that source's place). Called in the target's folder.
set(HV_LIB_UNITY_BATCH 8 CACHE STRING "Library sources per unity translation unit (1: no unity build)")
function(hv_unity_batches)
  cmake_parse_arguments(U "" "TARGET" "SOURCES" ${ARGN})
  if(HV_LIB_UNITY_BATCH LESS_EQUAL 1)
    return()
  endif()
  set_target_properties(${U_TARGET} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP UNITY_BUILD_UNIQUE_ID HV_UNITY_ID)
  set(i 0)
  foreach(s IN LISTS U_SOURCES)
    math(EXPR g "${i} / ${HV_LIB_UNITY_BATCH}")
    set_source_files_properties(${s} PROPERTIES UNITY_GROUP "${U_TARGET}_${g}")
    math(EXPR i "${i} + 1")
  endforeach()
endfunction()
