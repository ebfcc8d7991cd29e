// Internal routines of the two-dimensional axis systems: scaling and the
// user-to-plot transform (sxyscl.cpp), axis labels (labelx.cpp) and the
// axis drawing with ticks, names, centring and legend entries (graf.cpp).
// The map axis systems reuse them. The user routines graf and endgrf and
// the user-to-plot transform are declared in korval.h.
#pragma once

#include "korval.h"

// ---------------------------------------------------------------------------
// Scaling and the user-to-plot transform (sxyscl.cpp)
// ---------------------------------------------------------------------------
// Stores the scaling of both axes (exponents on logarithmic axes) and derives
// the transform factors and offsets and the user limits.
void sxyscl(float xa, float xe, float xorg, float xstp, float ya, float ye, float yorg, float ystp);
// The transform itself (nxposn, nyposn, xposn, yposn, trfrel, rlstrt,
// rlconn) is user-callable and declared in korval.h.
// Automatic scaling of axis iax (1 x, 2 y) from the stored data limits.
void gscale(float *a, float *e, float *org, float *step, int iax);
// Clip box and clip circle of the current axis system.
void setclp();
// restore = 0 narrows clipping to the axis system, else brings back the
// clip window saved by the last sclpax(0).
void sclpax(int restore);
void fswapq(float *a, float *b);

// Plot coordinates of the axis systems are held within +-1e9, far off any
// page: a real one (NaN gives the upper bound) or a sum of coordinates and
// text extents formed in 64 bits, so that absurd values never overflow.
constexpr double kCoordLimit = 1.0e9;
inline int bounded_coord(double v) {
  if (!(v == v) || v > kCoordLimit) return static_cast<int>(kCoordLimit);
  if (v < -kCoordLimit) return static_cast<int>(-kCoordLimit);
  return static_cast<int>(v);
}
inline int coord_sum(long long v) {
  constexpr long long kLimit = static_cast<long long>(kCoordLimit);
  return static_cast<int>(v > kLimit ? kLimit : (v < -kLimit ? -kLimit : v));
}

// ---------------------------------------------------------------------------
// Axis labels (labelx.cpp)
// ---------------------------------------------------------------------------
// Size of a label buffer: every label text fits, with its terminating zero,
// and is no longer than a text the text routines draw.
constexpr int kLabelBufSize = 133;
// Text of the label with value v and 0-based index k on axis iax; ilog = 1
// means v is an exponent. buf holds kLabelBufSize bytes. A number whose
// plain form needs more than 19 characters is written with a power of ten.
void glabxy(float v, int k, int ilog, int iax, char *buf);
// The line the labels of axis iax stand on: the axis line base moved out
// by the label distance and the major ticks, formed in 64 bits and held
// within +-1e9 (a hostile distance never overflows).
int label_line(int base, int iax);
// Mantissa and power of ten: mode 1 "*10" with raised exponent, mode 2 "E".
// buf holds kLabelBufSize bytes. Returns the text length.
int gexpno(float v, int ndig, char *buf, int mode);
// Label indices among 0..n drawn for end mode 0..6.
void endpar(int n, int mode, int *first, int *last, int *step);
// Greatest width in plot units of the labels from org to e on axis iax.
int maxnuy(float e, float org, float step, int iax);
// Draws the labels of one axis; returns their extent across the axis.
int labelx(float a, float e, float org, float step, int len, int side, int nx, int ny, int ilog,
           int iax);
// Puts in force for glabxy the number form that labelx would choose for the
// labels org .. e of axis iax (on = 1), or takes it back (on = 0), for axes
// that place their labels themselves. Returns 1 when the form chosen is the
// power-of-ten form, whose raised exponent needs the text control characters.
int lbform(float e, float org, float step, int ilog, int iax, int on);
// Test seam: when set, every label text that labelx draws is also handed
// here with its axis.
using LabelTap = void (*)(const char *text, int iax);
void qqltap(LabelTap tap);

// ---------------------------------------------------------------------------
// Two-dimensional axis systems (graf.cpp)
// ---------------------------------------------------------------------------
// Checks one axis; 1 = rejected.
int erraxs(float a, float e, float org, float step, int len, int nx, int ny);
// Draws one axis starting at (nx, ny); side 0 lower x or right y, 1 upper x
// or left y; iax 1 x, 2 y.
void daxis(float a, float e, float org, float step, int len, const char *name, int side, int nx,
           int ny, int ilog, int iax);
// Signs of tick lengths and distances for one side; settic(0, 0) makes them
// all positive.
void settic(int side, int itcpos);
// Reduces the axis settings to the side's drawing level (restore = 0) and
// brings them back (restore = 1).
void sgrafp(int side, int restore);
void markx(float a, float e, float org, float step, int len, int ntkmin, int ntkmaj, int nticks,
           int nx, int ny, int ilog, int itcpos, int iax);
void namex(const char *name, int len, int side, int nx, int ny, int lablen, int iax);
// Origin shift that centres the axis system with its labels, names and title.
void newori();
void slegnd(int n);
// A line drawn alternately forwards and backwards.
void rvline(int nx1, int ny1, int nx2, int ny2);
void swapqq(int *a, int *b);
// Exchanges two strings (each at most 60 characters) through tmp.
void sswapq(char *a, char *b, char *tmp);
