#include "run/lock.h"

#include "run/names.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

Status takeLock(const Run& run)
{
    const std::string name = nameFile(run, ".lock");
    const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd == -1)
        return failure("runComputation(): can't open the lock %s: %s. Giving up\n", name.c_str(), std::strerror(errno));
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(fd);
        if (error == EWOULDBLOCK)
            return failure("runComputation(): another run holds the lock %s (same base name in this folder). "
                           "Giving up\n",
                           name.c_str());
        return failure("runComputation(): can't lock %s: %s. Giving up\n", name.c_str(), std::strerror(error));
    }
    return {};
}
