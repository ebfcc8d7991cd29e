// Internal routines of the library that several modules or programs call.
// Programs include this header; they reach the parameter blocks only through
// these routines. The user-callable routines are declared in korval.h.
#pragma once

#include <cstdint>
#include <cstring>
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
// Rasters saved as a file at the end of the plot (TIFF, image file).
inline bool is_raster_file(int dev) { return dev == 601 || dev == 602; }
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
// An array the caller of the user routine name did not give: warning 2
// under that name, shown even before a plot.
void warnul(const char *name);
// The current routine name and warning text (never null).
const char *qqgrtn();
const char *qqgtxt();
// The text of the fixed warning n (1..58) as the warnings print it; null
// for any other number (those above 100 take the text set by qqserr).
const char *qqwtxt(int n);

// ---------------------------------------------------------------------------
// String, number and bit helpers (intcha.cpp)
// ---------------------------------------------------------------------------
int qqcopy(char *dst, const char *src, int n);
// trmlen, upstr, intcha, intlen, fcha, flen, bitsi4, bitsi2, swapi2 and
// swapi4 are user-callable and declared in korval.h.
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
// Output selection, file naming, usage log and protocol box (metafl.cpp)
// ---------------------------------------------------------------------------
// Replaces the name in buf (at least 61 bytes) by the name to use for a new
// output file: a version name, the same name after removing the old file, or
// a stop of the process, as the file mode iflmod says.
void gfilnn(char *buf);
// Opens a file of the installation directory: 1..17 map outline files, 18
// the usage log (append), 19 the device definition file. Null when it fails.
FILE *sopnfl(int n);
// Prints the end-of-run protocol box: mode 1 output file, 2 no name, 3 the
// kept error file of a terminal.
void dprcol(int mode);
const char *gusrid();  // user name for the log line ("" when unknown)
const char *dddate();  // "dd.mm.yy" of the local date (static buffer)
const char *ddtime();  // "hh:mm:ss" of the local time (static buffer)

// ---------------------------------------------------------------------------
// Start-up (korini.cpp)
// ---------------------------------------------------------------------------
void kori01(int dev);
void kori02(int dev);
void kori03(int dev);
// Name of the error file of the current terminal plot ("" when none).
const char *qqgerr();
// Output status of the last plot, valid after korfin: 1 when its output was
// opened, written and closed completely, else 0. *name (when name is not
// null) receives the name the output was finally written under; it is ""
// for windows, terminals and a raster kept in memory.
int qqgout(const char **name);
// Marks the output of the current plot as failed (a failed open, write or
// close, or warning 36 or 37 during the plot).
void qqofai();

// ---------------------------------------------------------------------------
// Device dispatcher and encoders (xjdraw.cpp)
// ---------------------------------------------------------------------------
// Sends a point in plot coordinates (origin shift included) with pen code
// 3 (move) or 2 (draw) to the back end of the current device.
void xjdraw(float x, float y, int ipen);
// Test seam: when set, every point given to xjdraw is also handed here.
using PenTap = void (*)(float x, float y, int ipen);
void qqxtap(PenTap tap);
void dtdraw(int ix, int iy, int ipen);    // Tektronix 10-bit encoder
void dtdr12(int ix, int iy, int ipen);    // Tektronix 12-bit encoder
void gtk12b(int ix, int iy, unsigned char *hix, unsigned char *lox, unsigned char *hiy,
            unsigned char *loy, unsigned char *extra);
void qqsclr(int n);  // colour switch without checks
void dbox(int x1, int y1, int x2, int y2, int c);

// ---------------------------------------------------------------------------
// Output buffers (qqsbuf.cpp)
// ---------------------------------------------------------------------------
// Empties the 80-column line buffer for a new plot (nbufln 80, nbufpt 0)
// and clears the failure of the previous plot's stream.
void qqsini();
// A write to, or the close of, the plot stream failed: warning 36 with the
// plot file's name (none for a terminal), given once per plot, which marks
// the output as incomplete. Nothing more is written to the stream in this
// plot.
void qqsfai();
// Writes n bytes straight to the plot stream (a header line written while
// the line buffer is empty), checked as the buffer's own writes are.
void qqswrt(const char *c, int n);
// Appends n bytes (not necessarily terminated) to the line buffer.
void qqsbuf(const char *c, int n);
// Room for n more bytes on the current line, which the caller fills at
// once; null when they do not fit (then the pieces go through qqsbuf).
char *qqsres(int n);
// Appends count pieces of width bytes each, as count calls of qqsbuf would.
void qqsitm(const char *items, int count, int width);
// Appends the blank-terminated tokens among the n characters of c.
void qpsbuf(const char *c, int n);
// Writes out the held bytes at the end of a plot: CGM fills its record with
// blanks to 80 bytes, other formats end the line with a newline.
void qqsfls();

// ---------------------------------------------------------------------------
// CGM output (line_cgm.cpp)
// ---------------------------------------------------------------------------
void inicgm(int mode);
void drwcgm(float x, float y, int ipen);
// The next 16-bit word of a CGM file (records of 80 bytes); restart 1 starts
// a new record. At the end of the file it prints its message and ends the
// process with status 1.
void gbyte2(FILE *fp, int16_t *word, int *restart);
// Test seam: a routine that gbyte2 calls at the end of the file, after its
// message and before it ends the process (a fuzzing harness leaves there).
using CgmEndHook = void (*)();
void qqcgmh(CgmEndHook hook);
void gbyt01(int16_t w, int *lo, int *hi);
void gbyt03(int32_t c, int *r, int *g, int *b);

// ---------------------------------------------------------------------------
// PostScript output (line_psc.cpp)
// ---------------------------------------------------------------------------
void inipsc(FILE *fp);
void drwpsc(float x, float y, int ipen);

// ---------------------------------------------------------------------------
// Parameter setters (page.cpp)
// ---------------------------------------------------------------------------
// Applies a window size that winsiz recorded during a plot, for the window
// or raster that the next korini opens.
void qqwsiz();

// ---------------------------------------------------------------------------
// Page formats and colour tables (setvlt.cpp)
// ---------------------------------------------------------------------------
void shwvlt();
// The predefined colour table of mode 0 SMAL, 1 RAIN, 2 SPEC, 3 GREY, 4 RRAI,
// 5 RSPE, 6 RGRE or 7 VGA, as 0xRRGGBB entries (the reversed tables already
// reversed): the number of entries it defines (9, 256 or 16), 0 for another
// mode. Nothing of the current table changes.
int qqvltb(int mode, int32_t entries[256]);

// ---------------------------------------------------------------------------
// X11 window device (qqwini.cpp)
// ---------------------------------------------------------------------------
// 1 when an X display can be opened, else 0.
int qqwchk();

// ---------------------------------------------------------------------------
// Polyline pipeline and clipping (line.cpp)
// ---------------------------------------------------------------------------
void strtqq(float x, float y);
void connqq(float x, float y);
// xmove and xdraw, the page-coordinate polyline, are declared in korval.h.
void qqstrk();
void xline(float xs[2], float ys[2]);
void lineqq(int nx1, int ny1, int nx2, int ny2);
void clip2d(float x1, float y1, float x2, float y2);
int jqqclp(float x, float y);
int chkval(float x, float y, int *cx, int *cy, int x0, int y0, int x1, int y1);
int cutcrc(float a, float b, float x1, float y1, float x2, float y2, float xs[2], float ys[2]);
// xcut and ycut are declared in korval.h.
// Bounds the pattern elements that the dash walk draws one by one, from
// now on and over all segments, to n; n < 0 lifts the bound (the default).
// Segments beyond it are drawn solid with their phase kept, so that a fill
// of many dashed lines costs a bounded amount of work.
void qqdlim(long long n);
float qqatan(float dy, float dx);
void proj3d(float *x, float *y);
float x3dabs(float x, float y, float z);
float y3dabs(float x, float y, float z);
void btrf01(float *x, float *y);

// ---------------------------------------------------------------------------
// Line styles (lintyp.cpp)
// ---------------------------------------------------------------------------
// Restarts the current dash pattern at its first element, pen down.
void inityp();

// ---------------------------------------------------------------------------
// Thick lines and hidden-line horizons (line_thick.cpp, dhline.cpp)
// ---------------------------------------------------------------------------
// Round cap: an arc of radius r round (cx, cy) from the point (*px, *py); on
// return (*px, *py) is the last arc point.
void qqlcap(float cx, float cy, float r, float a, float *px, float *py);
// The outline strokes of a thick line, the last step of qqstrk: the
// buffered points x[0..n-1].
void thick_outlines(const float *x, const float *y, int n);
// Hidden-line walk: pen 0 initialises the horizons, 999 releases them, 3
// starts at a point, 2 walks to it.
void dhline(float x, float y, int pen);

// ---------------------------------------------------------------------------
// Area filling (areaf.cpp)
// ---------------------------------------------------------------------------
// The line routine of the scan-line filler: it receives each fill segment
// (xs = the two crossings, ys = the scan-line ordinate twice), may change
// the arrays, and draws or skips the segment itself.
using LineRoutine = void (*)(float xs[2], float ys[2]);
void gkwfa(int n, float *x, float *y, float dist, int nlink, short *link, int ncut, float *cut,
           int nlink2, short *link2, LineRoutine line);
void gksort(const float *v, int n, short *link, int nlink);
void arealx(const float *x, const float *y, int n);
void dareaf(float *x, float *y, int n);
void dlinef(float xs[2], float ys[2]);
void shdfll(int n);
void ffllin(float xs[2], float ys[2]);

// ---------------------------------------------------------------------------
// Shielding (shield.cpp)
// ---------------------------------------------------------------------------
void qqbl07(int type, const float *v, const float *w, int n);
void qqbl01(float x1, float y1, float x2, float y2);
void qqbldr(float x, float y, int pen);
int qqbl06(float x, float y);
void qqbl09(int mode);
int qqcut2(const float xa[2], const float ya[2], const float xb[2], const float yb[2], float *x,
           float *y);
float qqang1(float deg);
float qqang2(float rad);

// ---------------------------------------------------------------------------
// Marker symbols, frames and PostScript characters (dsymbl.cpp)
// ---------------------------------------------------------------------------
void dsymbl(int nsym, int nx, int ny);
void dframe(int nx, int ny, int nw, int nh, int nframe, float angle);
void pschar(int ncode, float x, float y, float w);
// The size of the printer font for a character height of nh plot units, in
// the file's units: at least 1.
int qqpssz(int nh);

// The number formatter of the PostScript back end: two digits a step from a
// table of pairs.
inline constexpr char kDigitPairs[] =
    "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546"
    "474849"
    "5051525354555657585960616263646566676869707172737475767778798081828384858687888990919293949596"
    "979899";

// v truncated toward zero and saturated into the int range (NaN gives 0):
// the one conversion of a real that may be huge or undefined to an int.
inline int trunc_int(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}

// Appends v as "%5d" does: right-aligned in five characters, wider numbers
// in full.
inline char *put5d(char *p, int v) {
  if (static_cast<unsigned>(v) < 100000u) {
    // The common case: 0..99999 fills exactly five characters, digit pairs
    // from a table and the leading zeros made blank.
    const unsigned u = static_cast<unsigned>(v);
    const unsigned hi = u / 1000, lo = u % 1000;
    std::memcpy(p, kDigitPairs + 2 * hi, 2);
    std::memcpy(p + 2, kDigitPairs + 2 * (lo / 10), 2);
    p[4] = static_cast<char>('0' + lo % 10);
    // Selects rather than a loop of varying length: no branch to mispredict
    // when the widths of neighbouring numbers differ.
    p[0] = u < 10000 ? ' ' : p[0];
    p[1] = u < 1000 ? ' ' : p[1];
    p[2] = u < 100 ? ' ' : p[2];
    p[3] = u < 10 ? ' ' : p[3];
    return p + 5;
  }
  char digits[12];
  int k = 0;
  unsigned u = v < 0 ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
  do {
    digits[k++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (v < 0) digits[k++] = '-';
  for (int i = k; i < 5; ++i) *p++ = ' ';
  while (k > 0) *p++ = digits[--k];
  return p;
}


// ---------------------------------------------------------------------------
// Pages, boxes and sectors (newpag.cpp)
// ---------------------------------------------------------------------------
void kdarc(int nx, int ny, int nr2, int nr1, float beta, float alpha, int ipat);

// ---------------------------------------------------------------------------
// Parameter defaults (resall.cpp)
// ---------------------------------------------------------------------------
// Presets of the level-0 options, run once by the first level check.
void qqpset();
void defvar();
// resatt is declared in korval.h.
void resall();
