# The training step of the profile-guided build (cmake -P, from
# pgo/CMakeLists.txt): runs TRAINER (under LAUNCH) on SCRIPTS with fresh counters (the
# instrumented objects' old .gcda files, which a run would add to, are
# removed first), then copies each profile the run left under GEN_DIR to its
# place in PROFILES (found by file name), only where it changed, and touches
# STAMP.
file(GLOB_RECURSE old ${GEN_DIR}/*.gcda)
if(old)
  file(REMOVE ${old})
endif()
execute_process(COMMAND ${LAUNCH} ${TRAINER} ${SCRIPTS} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The training run failed (${result})")
endif()
file(GLOB_RECURSE made ${GEN_DIR}/*.gcda)
foreach(dest IN LISTS PROFILES)
  get_filename_component(name ${dest} NAME)
  set(found "")
  foreach(m IN LISTS made)
    get_filename_component(mname ${m} NAME)
    if(mname STREQUAL name)
      set(found ${m})
    endif()
  endforeach()
  if(NOT found)
    message(FATAL_ERROR "The training run left no profile ${name}")
  endif()
  file(COPY_FILE ${found} ${dest} ONLY_IF_DIFFERENT)
endforeach()
file(TOUCH ${STAMP})
