# --help and --version of the scripts a user runs (the programs' own are
# end-to-end tests): usage on standard output and status 0, without
# setting up, building or running anything.
add_test(NAME scriptHelp
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/scripts/help_test.sh ${CMAKE_SOURCE_DIR})
