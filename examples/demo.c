/* The KORVAL demo: one page of lines in several colours and line styles,
 * some of them running off the page and clipped at its border. It plots the
 * page on the default device (the VORMIX metafile), again as PostScript and
 * into the in-memory raster written as TIFF, and prints the names of the
 * files it wrote. Only the public interface is used. */
#include <stdio.h>
#include <string.h>

#include "korval.h"

static void draw_page(void) {
  static const char *colours[] = {"RED", "GREEN", "BLUE", "ORANGE", "CYAN", "MAGENTA", "YELLOW"};
  int i;

  pagera();

  /* A fan of rays from the lower left corner in the named colours, each
   * with its own line style. */
  for (i = 0; i < 8; ++i) {
    color(colours[i % 7]);
    lintyp(i);
    line(200, 1900, 200 + 350 * i, 300);
  }

  /* Lines that leave the page: the clipping ends them at its border. */
  solid();
  for (i = 0; i < 12; ++i) {
    setclr(20 * i + 15);
    line(2300, 1050, 2300 + 1200 * (i % 4 - 1), 1050 + 900 * (i / 4 - 1));
  }

  /* A staircase in a user-defined pattern. */
  {
    static const int pattern[4] = {40, 10, 5, 10};
    myline(pattern, 4);
    color("FORE");
    for (i = 0; i < 10; ++i) {
      line(1500 + 60 * i, 1900 - 60 * i, 1560 + 60 * i, 1900 - 60 * i);
      line(1560 + 60 * i, 1900 - 60 * i, 1560 + 60 * i, 1840 - 60 * i);
    }
  }
}

static void plot(const char *format, char *name, size_t size) {
  if (format) metafl(format);
  korini();
  setvlt("RAIN"); /* colours also on PostScript, whose default table is grey */
  draw_page();
  snprintf(name, size, "%s", getfil());
  korfin();
}

/* With the option "-window" the page is also shown in an X11 window,
 * which waits for mouse button 2 or 3 at the end. */
int main(int argc, char **argv) {
  char met[64], psc[64], tif[64], win[64];
  plot(NULL, met, sizeof met); /* the default device */
  plot("POST", psc, sizeof psc);
  plot("TIFF", tif, sizeof tif);
  printf("Wrote %s (VORMIX metafile), %s (PostScript) and %s (TIFF)\n", met, psc, tif);
  if (argc > 1 && strcmp(argv[1], "-window") == 0) plot("XWIN", win, sizeof win);
  return 0;
}
