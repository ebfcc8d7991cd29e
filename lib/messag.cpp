// Text output.
#include "kernel.h"

int dsblnk(char *buf, int n) {
  int w = 0;
  for (int r = 0; r < n && buf[r] != '\0'; ++r) {
    if (buf[r] != ' ') buf[w++] = buf[r];
  }
  buf[w] = '\0';
  return w;
}
