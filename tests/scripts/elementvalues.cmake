# The element-value tests' expected values must be exactly what their
# generator writes with mpmath.
add_test(NAME elementvalues.generatorReproducesValues
         COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/src/special/tests/gen_elementvalues.py --check)
