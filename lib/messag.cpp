// Text output: the text height and angle, and the blank remover.
#include <cmath>
#include <cstdio>
#include <string>

#include "blocks.h"
#include "kernel.h"

// Compacts in place, as w never passes r. Without a blank or terminator among the n characters,
// the terminator lands in buf[n], so the buffer needs n + 1.
int dsblnk(char *buf, int n) {
  int w = 0;
  for (int r = 0; r < n && buf[r] != '\0'; ++r) {
    if (buf[r] != ' ') buf[w++] = buf[r];
  }
  buf[w] = '\0';
  return w;
}

void height(int nh) {
  if (jqqlev(1, 3, "height") != 0) return;
  if (jqqval(nh, 1, 10000) != 0) return;
  g_ivray.nchhgt = nh;
  // Forces salfpa to recompute the glyph scales; it returns early when the alphabet is already
  // selected.
  g_ivray.nalfsl = 0;
  if (g_ivray.ipsfnt == 1 && g_ivray.imeasr == 0) {
    // Select the printer font at the new size.
    std::string name = std::string("(") + g_fonts.cpsfnt + ") ";
    qpsbuf(name.c_str(), static_cast<int>(name.size()));
    char size[32];
    // The cast truncates: at xscale 1, heights 36 and 38 both give 9.
    const int len = std::snprintf(size, sizeof size, "%5d font ",
                                  static_cast<int>(g_xvray.xscale * static_cast<float>(nh) / 4.0f));
    qpsbuf(size, len);
  }
}

void angle(int nang) {
  chkini("angle");
  g_ivray.nangle = nang;
  const double a = static_cast<double>(g_xvray.xdegrd) * nang;
  // Kept for advance and page_point, which use these instead of nangle.
  g_xvray.xsinan = static_cast<float>(std::sin(a));
  g_xvray.xcosan = static_cast<float>(std::cos(a));
}
