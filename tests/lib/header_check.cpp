// Compiled as C++: the public header must stand alone and give C linkage.
#include "korval.h"

extern "C" void (*korval_header_check_cxx)(float *, float *, int, const char *);
void (*korval_header_check_cxx)(float *, float *, int, const char *) = sortr2;
