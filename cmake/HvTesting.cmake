# hv_add_test(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2)
# Builds one GoogleTest binary with the shared test main and registers its
# cases with CTest. Discovery runs when ctest runs, not at build time.
function(hv_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  hv_enable_moc_if_needed(${T_NAME} ${CMAKE_CURRENT_SOURCE_DIR} FALSE ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} hvtesting_main GTest::gtest GTest::gmock)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
