# The sweep scripts against the real programs: a short sweep with the
# extended build, resumed, interrupted and with a failing prime.
if(TARGET runsteps-prep)
  add_test(NAME sweep
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/scripts/sweep_test.sh
            ${CMAKE_SOURCE_DIR} $<TARGET_FILE_DIR:runsteps-ext>)
  set_tests_properties(sweep PROPERTIES TIMEOUT 300)
endif()
