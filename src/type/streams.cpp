#include "type/streams.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

void holdStandardDescriptors()
{
    // open() takes the lowest free number, so going up from 0 fills each
    // closed one with /dev/null in turn; one that is open stays as it is.
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int opened = open("/dev/null", O_RDWR);
        // Nowhere to say it: without /dev/null the descriptor stays closed.
        if (opened != -1 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

Status finishStandardOutput(const char* who)
{
    // A write that failed earlier (line by line, the report goes out as it
    // is printed) leaves the stream's error flag, and its errno is the last
    // one set unless something failed since: the best reason there is.
    const int earlier = errno;
    if (std::fflush(stdout) != 0)
        return failure("%s: unable to write the standard output: %s. Giving up\n", who, std::strerror(errno));
    if (std::ferror(stdout))
        return failure("%s: unable to write the standard output: %s. Giving up\n", who,
                       std::strerror(earlier ? earlier : EIO));
    return {};
}

bool isUtf8(const char* text)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    while (*s) {
        const unsigned c = *s;
        int more = 0;
        unsigned least = 0, value = 0;
        if (c < 0x80) {
            ++s;
            continue;
        }
        if (c >= 0xc2 && c <= 0xdf) {
            more = 1, least = 0x80, value = c & 0x1f;
        } else if (c >= 0xe0 && c <= 0xef) {
            more = 2, least = 0x800, value = c & 0x0f;
        } else if (c >= 0xf0 && c <= 0xf4) {
            more = 3, least = 0x10000, value = c & 0x07;
        } else {
            return false;  // a continuation byte, 0xc0, 0xc1 or 0xf5 and above
        }
        ++s;
        for (int i = 0; i < more; ++i, ++s) {
            if ((*s & 0xc0) != 0x80) return false;  // the end of the text included
            value = (value << 6) | (*s & 0x3f);
        }
        if (value < least || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff)) return false;
    }
    return true;
}
