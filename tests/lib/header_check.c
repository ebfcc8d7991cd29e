/* Compiled as C: the public header must stand alone in a C translation unit. */
#include "korval.h"

void (*korval_header_check_c)(float *, float *, int, const char *) = sortr2;
