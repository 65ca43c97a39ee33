/*
 * Test runs and in-process captures both send descriptors 1 and 2 to temporary files, then read
 * these back through readFile and unlink them. Files rather than pipes mean that a child with much
 * output never blocks waiting for a reader. ScratchDir changes the working directory of the whole
 * process, so a child started with an empty dir inherits it.
 */
#include "support/scratch.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

ScratchDir::ScratchDir()
{
    previous_ = fs::current_path().string();
    std::string templ = (fs::temp_directory_path() / "runsteps-test-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so templ holds the real name afterwards.
    if (!mkdtemp(templ.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    path_ = templ;
    fs::current_path(path_);
}

ScratchDir::~ScratchDir()
{
    // The error_code overloads keep a failed cleanup from throwing out of a destructor.
    std::error_code ec;
    fs::current_path(previous_, ec);
    fs::remove_all(path_, ec);
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool fileExists(const std::string& path) { return fs::exists(path); }

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& dir)
{
    RunResult r;
    char outName[] = "/tmp/runsteps-out-XXXXXX";
    char errName[] = "/tmp/runsteps-err-XXXXXX";
    const int outFd = mkstemp(outName);
    const int errFd = mkstemp(errName);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // _exit skips the exit handlers and stream buffers copied from the parent; a failed chdir
        // or execv shows up as status 127.
        if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
        const int nullFd = open("/dev/null", O_RDONLY);
        dup2(nullFd, 0);
        dup2(outFd, 1);
        dup2(errFd, 2);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal has no exit status, so r.status keeps its -1.
    if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
    close(outFd);
    close(errFd);
    r.out = readFile(outName);
    r.err = readFile(errName);
    unlink(outName);
    unlink(errName);
    return r;
}

CaptureOutput::~CaptureOutput()
{
    if (active_) stop();
}

void CaptureOutput::start()
{
    // Text still buffered from before the capture must reach the old output, not the capture file.
    std::fflush(nullptr);
    char outName[] = "/tmp/runsteps-cap-XXXXXX";
    char errName[] = "/tmp/runsteps-cap-XXXXXX";
    const int o = mkstemp(outName);
    const int e = mkstemp(errName);
    outPath_ = outName;
    errPath_ = errName;
    savedOut_ = dup(1);
    savedErr_ = dup(2);
    dup2(o, 1);
    dup2(e, 2);
    close(o);
    close(e);
    active_ = true;
}

void CaptureOutput::stop()
{
    if (!active_) return;
    // Flushed while 1 and 2 still point at the files, or the last buffered text would miss the
    // capture.
    std::fflush(nullptr);
    dup2(savedOut_, 1);
    dup2(savedErr_, 2);
    close(savedOut_);
    close(savedErr_);
    out_ = readFile(outPath_);
    err_ = readFile(errPath_);
    unlink(outPath_.c_str());
    unlink(errPath_.c_str());
    active_ = false;
}
