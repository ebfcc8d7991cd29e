// Internal routines of the library that several modules or programs call.
// Programs include this header; they reach the parameter blocks only through
// these routines. The user-callable routines are declared in korval.h.
#pragma once

#include <cstdint>
#include <cstdio>

#include "korval.h"

// ---------------------------------------------------------------------------
// Device families. One place decides which family a device code belongs to.
// ---------------------------------------------------------------------------
inline bool is_window(int dev) { return dev <= 100; }
inline bool is_tektronix(int dev) { return dev >= 101 && dev <= 200; }
inline bool is_terminal(int dev) { return dev == 101 || dev == 103; }  // on standard output
inline bool is_tek12(int dev) { return dev == 161; }
inline bool is_metafile(int dev) { return dev >= 201 && dev <= 300; }
inline bool is_vormix(int dev) { return dev == 201; }
inline bool is_cgm(int dev) { return dev == 211; }
inline bool is_prescribe(int dev) { return dev >= 301 && dev <= 400; }
inline bool is_hpgl(int dev) { return dev >= 401 && dev <= 500; }
inline bool is_postscript(int dev) { return dev >= 501 && dev <= 600; }
inline bool is_raster(int dev) { return dev >= 601 && dev <= 700; }
// Devices that write through the 80-column line buffer (files and terminals).
inline bool is_file_or_terminal(int dev) { return dev >= 101 && dev <= 600; }

// ---------------------------------------------------------------------------
// Levels, keyword lookup and numbered warnings (errmes.cpp)
// ---------------------------------------------------------------------------
// Level check: 0 when lmin <= nlevel <= lmax, else warning 3 and 1. Records
// the routine name (the pointer is kept); the first call of the process runs
// the presets of the level-0 options.
int jqqlev(int lmin, int lmax, const char *name);
// Level check over 1..3 for routines that only warn.
int chkini(const char *name);
// 1-based index of the keyword in a "+"-joined list of four-character
// entries, or 0 after warning 2.
int jqqind(const char *list, int n, const char *key);
// 0 when vmin <= v (and v <= vmax when vmin <= vmax), else warning 2 and 1.
int jqqval(int v, int vmin, int vmax);
// Counts a warning and selects its text (used by the printing forms).
void errmes(int n);
// Sets the text of the next warning numbered above 100 (the pointer is kept).
void qqserr(const char *text);
void warnin(int n);
void warni1(int n, int i);
void warnc1(int n, const char *s);
// The current routine name and warning text (never null).
const char *qqgrtn();
const char *qqgtxt();

// ---------------------------------------------------------------------------
// String, number and bit helpers (intcha.cpp)
// ---------------------------------------------------------------------------
int qqcopy(char *dst, const char *src, int n);
int trmlen(const char *s);
void upstr(char *s);
int intcha(int v, char *dst);
int intlen(int v);
int fcha(float x, int n, char *dst);
int flen(float x, int n);
int32_t bitsi4(int n, int32_t v, int a, int32_t c, int b);
int16_t bitsi2(int n, int16_t v, int a, int16_t c, int b);
void swapi2(int16_t *a, int n);
void swapi4(int32_t *a, int n);
// Deletes every blank among the first n characters, terminates the result
// and returns its length.
int dsblnk(char *buf, int n);

// ---------------------------------------------------------------------------
// Small kernel helpers (nintqq.cpp)
// ---------------------------------------------------------------------------
float amin1(float a, float b);
int jindex(const char *s, const char *sub);
int nintqq(float x);
void trfro2(float *x, float *y, int n, float s, float c);
int qqgmap(int32_t *a, int n, FILE *fp);
void cmap(int *i, float *r, float *g, float *b);

// ---------------------------------------------------------------------------
// Parameter defaults (resall.cpp)
// ---------------------------------------------------------------------------
// Presets of the level-0 options, run once by the first level check.
void qqpset();
void defvar();
void resatt();
void resall();
