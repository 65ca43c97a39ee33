# The progress line of a long stage under a pseudo-terminal and on a pipe.
if(TARGET runsteps-prep)
  add_test(NAME progress
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/scripts/progress_test.sh $<TARGET_FILE_DIR:runsteps-ext>)
endif()
