# Configures the fixture project for one case and checks the outcome:
#   cmake -DCASE=name -DEXPECT_FAILURE=0|1 -DEXPECT_MESSAGE=regex -DFIXTURE=dir
#         -DRULES=HvComponent.cmake -DWORK=dir -DGENERATOR=gen -DCXX=compiler -P RunFixture.cmake
file(REMOVE_RECURSE ${WORK})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${FIXTURE} -B ${WORK} -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX}
          -DHV_RULES=${RULES} -DHV_CASE=${CASE}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
set(all "${out}\n${err}")
string(REGEX REPLACE "[ \t\r\n]+" " " flat "${all}") # the message may be wrapped
if(EXPECT_FAILURE)
  if(result EQUAL 0)
    message(FATAL_ERROR "case ${CASE}: the configuration succeeded, but the rule should have stopped it:\n${all}")
  endif()
  if(NOT flat MATCHES "${EXPECT_MESSAGE}")
    message(FATAL_ERROR "case ${CASE}: the configuration failed without the rule's message '${EXPECT_MESSAGE}':\n${all}")
  endif()
else()
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "case ${CASE}: the configuration failed:\n${all}")
  endif()
endif()
file(REMOVE_RECURSE ${WORK})
message(STATUS "case ${CASE}: as expected")
