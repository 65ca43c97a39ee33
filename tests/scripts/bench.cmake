# The benchmark's tables, drawn from the results files of its runs.
if(TARGET runsteps-prep)
  add_test(NAME bench
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/scripts/bench_test.sh ${CMAKE_SOURCE_DIR} $<TARGET_FILE_DIR:runsteps-ext>)
endif()
