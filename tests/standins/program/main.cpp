// The stand-in program: what a test lists and starts as a browser or the updater (copied
// under the name it plays, "chrome.exe", "firefox-esr", "kivUpdate.exe"). Each start
// appends one JSON line to the file named by $KIV_PROGRAM_RECORD:
//   {"pid": N, "name": "<base name of argv[0]>", "args": ["<argv[1]>", ...]}
// Then it runs until it is ended. With $KIV_PROGRAM_IGNORE_TERM set it ignores SIGTERM,
// so only SIGKILL ends it. Plain C++ and POSIX, so a start costs next to nothing.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

std::string jsonString(const char *text)
{
    std::string out = "\"";
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; ++p) {
        const unsigned char c = *p;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

} // namespace

int main(int argc, char **argv)
{
    if (std::getenv("KIV_PROGRAM_IGNORE_TERM"))
        std::signal(SIGTERM, SIG_IGN);
    const char *base = std::strrchr(argv[0], '/');
    std::string line = "{\"pid\": " + std::to_string(getpid()) +
                       ", \"name\": " + jsonString(base ? base + 1 : argv[0]) + ", \"args\": [";
    for (int i = 1; i < argc; ++i)
        line += (i > 1 ? ", " : "") + jsonString(argv[i]);
    line += "]}\n";
    if (const char *record = std::getenv("KIV_PROGRAM_RECORD")) {
        // One write of the whole line to a file opened for appending: starts that run at
        // the same time never mix their lines.
        const int fd = open(record, O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd >= 0) {
            const ssize_t written = write(fd, line.data(), line.size());
            (void)written;
            close(fd);
        }
    }
    for (;;)
        pause();
}
