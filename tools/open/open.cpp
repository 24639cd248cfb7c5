// The opener for Linux. `open -a PROGRAM ARG...` replaces itself with `PROGRAM ARG...`.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

int main(int argc, char** argv) {
  if (argc < 3 || std::string_view(argv[1]) != "-a") {
    std::fputs("usage: open -a PROGRAM [ARG...]\n", stderr);
    return EXIT_FAILURE;
  }
  char** command = argv + 2;
  ::execv(command[0], command);
  std::perror(command[0]);
  return EXIT_FAILURE;
}
