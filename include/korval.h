/* KORVAL: device-independent scientific plotting library. The user-callable
 * routines, with C linkage. Texts are terminated character arrays, integers
 * and reals are passed by value, arrays by address. */
#ifndef KORVAL_H
#define KORVAL_H

#ifdef __cplusplus
extern "C" {
#endif

/* Helpers */
void sortr2(float *x, float *y, int n, const char *copt);

#ifdef __cplusplus
}
#endif

#endif /* KORVAL_H */
