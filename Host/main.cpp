// launcher-host: runs the boot flow on the desktop.
#include <cstdio>

int main() {
    std::fputs("launcher-host: not built yet\n", stderr);
    return 1;
}
