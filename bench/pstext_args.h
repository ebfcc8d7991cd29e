/* The command line of the two programs of bench/pstext_bench.sh:
 * PROGRAM FILE [N]. Returns the number of strings N (default 10,000), or 0
 * after a usage message. */
#ifndef PSTEXT_ARGS_H
#define PSTEXT_ARGS_H

#include <stdio.h>
#include <stdlib.h>

static long pstext_count(int argc, char **argv) {
  long n = 10000;
  if (argc < 2 || argc > 3) {
    fprintf(stderr, "usage: %s FILE [N]\n", argv[0]);
    return 0;
  }
  if (argc == 3) {
    char *end = NULL;
    n = strtol(argv[2], &end, 10);
    if (*argv[2] == '\0' || *end != '\0' || n < 1 || n > 10000000) {
      fprintf(stderr, "%s: N must be 1 .. 10000000\n", argv[0]);
      return 0;
    }
  }
  return n;
}

#endif
