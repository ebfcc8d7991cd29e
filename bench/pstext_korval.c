/* The KORVAL side of bench/pstext_bench.sh: N strings (default 10,000) in
 * the printer font Helvetica, written with messag to a PostScript file on a
 * landscape A4 page, through the public interface only. The strings and
 * their places are those of bench/pstext_peer.c.
 *
 * Usage: korval_bench_pstext FILE [N] */
#include <stdio.h>

#include "pstext_args.h"

#include "korval.h"

int main(int argc, char **argv) {
  const long n = pstext_count(argc, argv);
  char text[64];
  long i;
  if (n == 0) return 2;
  page(2970, 2100);
  metafl("POST");
  setfil(argv[1]);
  korini();
  unit(0); /* no protocol box */
  psfont("Helvetica");
  height(30);
  for (i = 0; i < n; ++i) {
    /* Four columns of 50 lines; the page fills again and again. */
    const int col = (int)(i % 4), row = (int)(i / 4 % 50);
    snprintf(text, sizeof text, "String %06ld of the printer-font text", i);
    messag(text, 100 + 700 * col, 60 + 40 * row);
  }
  korfin();
  return 0;
}
