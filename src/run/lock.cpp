#include "run/lock.h"

#include "run/names.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// flock of kind on the file basename + suffix, held (the descriptor stays
// open) until the process ends.  held: the message when another run holds
// it.
Status lockFile(const Run& run, const char* suffix, int kind, const std::string& held)
{
    const std::string name = nameFile(run, suffix);
    const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd == -1)
        return failure("runComputation(): can't open the lock %s: %s. Giving up\n", name.c_str(), std::strerror(errno));
    if (flock(fd, kind | LOCK_NB) != 0) {
        const int error = errno;
        close(fd);
        if (error == EWOULDBLOCK) return Status::failure(held);
        return failure("runComputation(): can't lock %s: %s. Giving up\n", name.c_str(), std::strerror(error));
    }
    return {};
}

}  // namespace

Status takeLock(const Run& run)
{
    const std::string base = nameFile(run, ".lock");
    const std::string another = "runComputation(): another run holds the lock " + base +
                                " (same base name in this folder). Giving up\n";
    if (!run.lone) return lockFile(run, ".lock", LOCK_EX, another);
    // A half computed on its own shares the base name's lock with the
    // other half, which touches none of its files but the manifest (kept
    // under a short lock of its own), and holds its half's lock alone.
    if (Status s = lockFile(run, ".lock", LOCK_SH, another); !s) return s;
    const std::string half = std::string("-") + run.lone + ".lock";
    return lockFile(run, half.c_str(), LOCK_EX,
                    "runComputation(): another run computes the " + std::string(run.lone) +
                        " half under this base name (it holds " + nameFile(run, half.c_str()) + "). Giving up\n");
}
