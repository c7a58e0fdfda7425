// rore_floor_probe: the least a program can do to show a frame: a static
// executable that writes one line and ends on the first byte typed. Its start
// is the floor under every start measured beside it.
#include <unistd.h>

int main() {
  static const char kText[] = "floor probe ready";
  if (write(STDOUT_FILENO, kText, sizeof kText - 1) < 0) return 1;
  char byte = 0;
  return read(STDIN_FILENO, &byte, 1) < 0 ? 1 : 0;
}
