// The ranks of the test run (mpi_main.cpp).
#pragma once

#include "distributed/communicator.h"

const Communicator& world();
