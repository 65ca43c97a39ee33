// The final report of a run's standard output, for comparing two runs.
#pragma once

#include <sstream>
#include <string>

// From "*** RESULTS:" to the end of the a-priori norms, without the lines
// of the coefficient table's set-up (with their time), which only a run
// that has not made the S sequence prints there.  Empty when the output
// holds no report.
inline std::string reportOf(const std::string& out)
{
    const std::size_t from = out.find("*** RESULTS:"), to = out.find("TOTAL TIME");
    if (from == std::string::npos || to == std::string::npos) return "";
    std::istringstream in(out.substr(from, to - from));
    std::string report;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("loadTable():", 0) != 0 && line.rfind("INFO: ", 0) != 0) report += line + "\n";
    return report;
}
