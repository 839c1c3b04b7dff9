// Test helper: writes its working folder, the number of open descriptors
// beyond standard input, output and error, and its arguments (from the
// second on) to the file named by its first argument, each item followed by
// a zero byte. Exits with 7 so that callers can tell it ran.
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    int extra = 0;
    for (int fd = 3; fd < 1024; ++fd)
        if (::fcntl(fd, F_GETFD) != -1) ++extra;
    std::string out;
    char cwd[PATH_MAX];
    out += ::getcwd(cwd, sizeof cwd) ? cwd : "?";
    out += '\0';
    out += std::to_string(extra);
    out += '\0';
    for (int i = 2; i < argc; ++i) {
        out += argv[i];
        out += '\0';
    }
    FILE* f = std::fopen(argv[1], "wb");
    if (!f) return 1;
    std::fwrite(out.data(), 1, out.size(), f);
    std::fclose(f);
    return 7;
}
