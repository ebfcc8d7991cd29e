// The image access layer: the current picture as a raster of colour
// numbers, one byte per pixel, x to the right and y downwards from the
// top-left corner. It works on the X11 window device, whose drawing is
// fetched into an image while pixel access is active, and on the in-memory
// raster device, which is written at once. File and plotter devices have no
// pixels and are refused.
//
// Each routine checks the level and the image mode, clips writes silently
// to the picture (nwinw by nwinh), refuses reads that do not lie wholly
// inside it, and hands the work to the device routine of the same job.
//
// The window side: every window job goes through one function of the
// anonymous namespace below (win_fetch, win_put, win_wpx, win_row, win_rpx,
// win_rdr, win_file), each a call of the window device.
#include <cstdio>
#include <cstring>

#include "core/blocks.h"
#include "devices/raster.h"
#include "devices/window.h"

namespace {

constexpr int kNameCapacity = 60;  // the library's file-name limit

// --- Window side (X11 window device) ---------------------------------------
// Fetches the window's drawing as an image; false (after warning 53) when
// that fails.
bool win_fetch() {
  const int opt = 0;
  int ierr = 0;
  qqwimg(&opt, &ierr);
  if (ierr != 0) {
    warnin(53);
    return false;
  }
  return true;
}
// Puts the fetched image back into the window and shows it.
void win_put() {
  const int opt = 1;
  int ierr = 0;
  qqwimg(&opt, &ierr);
}
void win_wpx(int x, int y, int c) { qqwwpx(&x, &y, &c); }
void win_row(const unsigned char *row, int x, int y, int n) { qqwrow(row, &x, &y, &n); }
void win_rpx(int x, int y, int *c) { qqwrpx(&x, &y, c); }
void win_rdr(unsigned char *buf, int x, int y, int w, int h) { qqwrdr(buf, &x, &y, &w, &h); }
// Writes (iopt 0) or reads (iopt 1) an image file; the status as qqvfil
// gives it.
int win_file(const char *file, int iopt, const char *) {
  int ierr = 0;
  qqwfil(file, &iopt, &ierr);
  return ierr;
}

// --- Common checks ----------------------------------------------------------

bool has_no_pixels(int dev) { return is_file_or_terminal(dev); }

// The check every pixel routine begins with: a wrong level warns (3), and
// at level 0 the routine does nothing, since no picture may exist then;
// outside image mode warning 55.
bool pixel_access(const char *name) {
  if (chkini(name) != 0) return false;
  if (g_ivray.imgmod != 1) {
    warnin(55);
    return false;
  }
  return true;
}

void write_row(const unsigned char *row, int x, int y, int n) {
  if (is_window(g_ivray.idevic)) {
    win_row(row, x, y, n);
  } else {
    qqvrow(row, &x, &y, &n);
  }
}

void read_block(unsigned char *buf, int x, int y, int nw, int nh) {
  if (is_window(g_ivray.idevic)) {
    win_rdr(buf, x, y, nw, nh);
  } else {
    qqvrdr(buf, &x, &y, &nw, &nh);
  }
}

// The horizontal clip of row writes: the first -x source pixels are
// skipped when x < 0, and the count stops at the right edge. False when
// nothing of the row is left.
bool clip_row(int *x, long long *n, int *skip) {
  const int w = g_ivray.nwinw;
  *skip = 0;
  if (*x >= w) return false;
  if (*x < 0) {
    if (*n + *x <= 0) return false;  // the row ends left of the raster
    *skip = -*x;
    *n += *x;
    *x = 0;
  }
  if (*x + *n >= w) *n = w - *x;
  return *n > 0;
}

// True when first .. first + count - 1 lies in 0 .. size - 1.
bool inside(int first, int count, int size) {
  return count > 0 && first >= 0 && first < size &&
         static_cast<long long>(first) + count - 1 < size;
}

// Copies a file name for a routine that may change it; false (warning 37,
// "Incorrect filename") when it is missing or longer than the limit.
bool copy_name(const char *file, char buf[kNameCapacity + 1]) {
  if (!file || std::strlen(file) > static_cast<size_t>(kNameCapacity)) {
    warnc1(37, file ? file : "");
    return false;
  }
  std::strcpy(buf, file);
  return true;
}

void file_status(int ierr, const char *file, bool reading) {
  if (ierr != 0 && !reading) qqofai();  // the picture was not saved whole
  if (ierr == 1) {
    warnc1(36, file);
  } else if (ierr == 2) {
    warnin(51);
  } else if (ierr == 3 && reading) {
    warnc1(56, file);
  }
}

}  // namespace

int imgpic(const char *name) {
  const int dev = g_ivray.idevic;
  if (is_window(dev)) return 1;
  if (is_raster(dev) && qqvhas()) return 1;
  if (g_ivray.iunmsg != 0) {
    std::FILE *fp = g_control.ifpmsg ? g_control.ifpmsg : stdout;
    std::fprintf(fp, " <<<< No picture exists in %s!\n", name);
  }
  return 0;
}

void imgini() {
  if (chkini("imgini") != 0) return;
  Ivray &iv = g_ivray;
  if (iv.imgmod == 1) {
    warnin(54);
    return;
  }
  const int dev = iv.idevic;
  if (has_no_pixels(dev)) {
    warnin(40);
    return;
  }
  qqstrk();
  if (is_window(dev)) {
    if (!win_fetch()) {
      // The fetch itself reports why; a connected window device that runs
      // out of memory gets warning 53 here.
      return;
    }
  } else if (!qqvhas()) {
    warnin(53);
    return;
  }
  iv.imgmod = 1;
}

void imgfin() {
  if (chkini("imgfin") != 0) return;
  Ivray &iv = g_ivray;
  if (iv.imgmod != 1) {
    warnin(55);
    return;
  }
  if (is_window(iv.idevic)) win_put();
  iv.imgmod = 0;
}

void wpixel(int x, int y, int colour) {
  if (!pixel_access("wpixel")) return;
  const Ivray &iv = g_ivray;
  if (is_window(iv.idevic)) {
    if (x >= 0 && x < iv.nwinw && y >= 0 && y < iv.nwinh) win_wpx(x, y, colour);
  } else {
    qqvwpx(&x, &y, &colour);
  }
}

void wpxrow(const unsigned char *row, int x, int y, int n) {
  if (!pixel_access("wpxrow")) return;
  if (!row || n <= 0 || y < 0 || y >= g_ivray.nwinh) return;
  long long count = n;
  int skip;
  if (!clip_row(&x, &count, &skip)) return;
  write_row(row + skip, x, y, static_cast<int>(count));
}

void wpixls(const unsigned char *buf, int x, int y, int nw, int nh) {
  if (!pixel_access("wpixls")) return;
  const Ivray &iv = g_ivray;
  if (!buf || nw <= 0 || nh <= 0) return;
  if (x >= iv.nwinw || y >= iv.nwinh) return;
  if (static_cast<long long>(x) + nw <= 0 || static_cast<long long>(y) + nh <= 0) return;
  long long count = nw;
  int skip;
  if (!clip_row(&x, &count, &skip)) return;
  const int first = y < 0 ? 0 : y;
  const long long end = static_cast<long long>(y) + nh;
  const int last = static_cast<int>(end < iv.nwinh ? end : iv.nwinh);
  for (int i = first; i < last; ++i) {
    const size_t src =
        static_cast<size_t>(i - y) * static_cast<size_t>(nw) + static_cast<size_t>(skip);
    write_row(buf + src, x, i, static_cast<int>(count));
  }
}

void rpixel(int x, int y, int *colour) {
  if (!pixel_access("rpixel")) return;
  const Ivray &iv = g_ivray;
  if (!inside(x, 1, iv.nwinw) || !inside(y, 1, iv.nwinh)) {
    warnin(58);
    return;
  }
  if (!colour) return;
  if (is_window(iv.idevic)) {
    win_rpx(x, y, colour);
  } else {
    qqvrpx(&x, &y, colour);
  }
}

void rpxrow(unsigned char *row, int x, int y, int n) {
  if (!pixel_access("rpxrow")) return;
  if (n <= 0) return;
  const Ivray &iv = g_ivray;
  if (!inside(x, n, iv.nwinw) || !inside(y, 1, iv.nwinh)) {
    warnin(58);
    return;
  }
  if (row) read_block(row, x, y, n, 1);
}

void rpixls(unsigned char *buf, int x, int y, int nw, int nh) {
  if (!pixel_access("rpixls")) return;
  if (nw <= 0 || nh <= 0) return;
  const Ivray &iv = g_ivray;
  if (!inside(x, nw, iv.nwinw) || !inside(y, nh, iv.nwinh)) {
    warnin(58);
    return;
  }
  if (buf) read_block(buf, x, y, nw, nh);
}

void rimage(const char *file) {
  if (jqqlev(1, 3, "rimage") != 0) return;
  const int dev = g_ivray.idevic;
  if (has_no_pixels(dev)) {
    warnin(40);
    return;
  }
  qqstrk();
  char name[kNameCapacity + 1];
  if (!copy_name(file, name)) return;
  gfilnn(name);
  int ierr = 0;
  const int write = 0;
  if (is_window(dev)) {
    ierr = win_file(name, write, "rimage");
    if (ierr < 0) return;
  } else {
    qqvfil(name, &write, &ierr);
  }
  file_status(ierr, name, false);
}

void wimage(const char *file) {
  if (jqqlev(1, 3, "wimage") != 0) return;
  const int dev = g_ivray.idevic;
  if (has_no_pixels(dev)) {
    warnin(40);
    return;
  }
  if (!file) {
    warnc1(37, "");
    return;
  }
  int ierr = 0;
  const int read = 1;
  if (is_window(dev)) {
    ierr = win_file(file, read, "wimage");
    if (ierr < 0) return;
  } else {
    qqvfil(file, &read, &ierr);
  }
  file_status(ierr, file, true);
}
