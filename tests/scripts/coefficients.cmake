# The committed coefficient table must be exactly what its generator writes.
add_test(NAME coefficients.generatorReproducesTable
         COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/src/special/gen_coefficients.py --check)
