# cmake -DTARGET=... -DCORPUS=... -DTEMP=... -P LeavesNoFolder.cmake
# Replays CORPUS with the fuzz target TARGET, TMPDIR set to the fresh folder
# TEMP, and fails unless TEMP is empty again shortly after the target ended
# (its working folder is removed just after it exits).
file(REMOVE_RECURSE "${TEMP}")
file(MAKE_DIRECTORY "${TEMP}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env "TMPDIR=${TEMP}" "${TARGET}" "${CORPUS}"
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${TARGET} failed: ${status}")
endif()
foreach(attempt RANGE 100)
  file(GLOB left "${TEMP}/*")
  if(NOT left)
    break()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 0.1)
endforeach()
if(left)
  message(FATAL_ERROR "left behind: ${left}")
endif()
file(REMOVE_RECURSE "${TEMP}")
