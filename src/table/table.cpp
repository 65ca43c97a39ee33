// Placeholder until this module is written: every entry aborts.
#include "table/table.h"
#include <cstdlib>

void populateTable1000(Real*) { std::abort(); }
unsigned long loadTable(Real*, unsigned long) { std::abort(); }
unsigned long getTableDim() { std::abort(); }
void setTableDim(unsigned long) { std::abort(); }
unsigned long getGammaTableDim() { std::abort(); }
void setGammaTableDim(unsigned long) { std::abort(); }
long loadGammaTable(Real*, unsigned long) { std::abort(); }
