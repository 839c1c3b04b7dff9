// Entry of HvLv. The program's windows are not built yet: it says so and ends
// with a failure code.
#include <cstdio>

int main() {
    std::fprintf(stderr, "HvLv: this program is not built yet\n");
    return 1;
}
