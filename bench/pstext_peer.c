/* The peer of bench/pstext_bench.sh: the same N strings (default 10,000) as
 * bench/pstext_korval.c, at the same places of a landscape A4 page, written
 * by PLplot's plptex to its PostScript driver with PostScript fonts
 * (the "ps" driver with the option text=1).
 *
 * Usage: korval_bench_pstext_peer FILE [N] */
#include <plplot.h>
#include <stdio.h>

#include "pstext_args.h"

int main(int argc, char **argv) {
  const long n = pstext_count(argc, argv);
  char text[64];
  long i;
  if (n == 0) return 2;
  plsdev("ps");
  plsfnam(argv[1]);
  plsetopt("drvopt", "text=1");
  plsfont(PL_FCI_SANS, PL_FCI_UPRIGHT, PL_FCI_MEDIUM);
  plinit();
  pladv(0);
  plvpor(0.0, 1.0, 0.0, 1.0);
  /* The page in the units of the KORVAL program, y downwards. */
  plwind(0.0, 2970.0, 2100.0, 0.0);
  plschr(0.0, 1.6);
  for (i = 0; i < n; ++i) {
    const int col = (int)(i % 4), row = (int)(i / 4 % 50);
    snprintf(text, sizeof text, "String %06ld of the printer-font text", i);
    /* Left-justified at the base line of the KORVAL text. */
    plptex(100.0 + 700.0 * col, 60.0 + 40.0 * row + 29.0, 1.0, 0.0, 0.0, text);
  }
  plend();
  return 0;
}
