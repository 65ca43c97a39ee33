// Test support: scratch directories and running the programs.
#pragma once

#include <string>
#include <vector>

// A fresh directory under the system's temporary directory that the test
// works in: the constructor enters it, the destructor returns to where the
// test was and removes the directory with everything in it.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string previous_;
};

struct RunResult {
    int status = -1;  // exit status, or -1 when the process did not exit
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs program with args in directory dir (empty: the current one), with
// no standard input, and collects its output and exit status.
RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& dir = "");

// Whole file as a string ("" when it cannot be read); file existence.
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);
void writeFile(const std::string& path, const std::string& text);

// Captures what the calling process writes to its standard output and
// standard error (file descriptors 1 and 2, C streams flushed) between
// start() and stop(), for unit tests of printing operations.
class CaptureOutput {
public:
    CaptureOutput() = default;
    ~CaptureOutput();
    CaptureOutput(const CaptureOutput&) = delete;
    CaptureOutput& operator=(const CaptureOutput&) = delete;
    void start();
    void stop();
    const std::string& out() const { return out_; }
    const std::string& err() const { return err_; }

private:
    int savedOut_ = -1, savedErr_ = -1;
    std::string outPath_, errPath_, out_, err_;
    bool active_ = false;
};
