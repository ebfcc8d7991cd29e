// Internal routines of the raster family: the in-memory raster device
// (qqvini.cpp), the image access layer (imgini.cpp) and the TIFF and image
// files (rtiff.cpp, wtiff.cpp). The user routines of the family (imgini,
// wpixel, rimage, rtiff, ...) are declared in korval.h.
//
// The raster device routines take every scalar by address. The drawing
// routines qqvlin, qqvfll, qqvrow and qqvrdr do not check coordinates: their
// callers clip first. qqvwpx and qqvrpx check the position themselves.
#pragma once

#include <cstddef>

#include "core/kernel.h"

// ---------------------------------------------------------------------------
// Working memory for sizes that come from outside (files, user calls): one
// overflow-checked, zero-filled allocation. Null when count * size does not
// fit in size_t or in the limit, or when memory is short.
// ---------------------------------------------------------------------------
void *qqvalc(size_t count, size_t size);

// ---------------------------------------------------------------------------
// In-memory raster device (qqvini.cpp)
// ---------------------------------------------------------------------------
// Creates the raster for a page of npagew by npageh plot units: the
// requested size nw by nh when iopt is not 0 and both lie in 10..2000, else
// 853 by 603 (landscape) or 603 by 853; the size used is written back. A
// raster left by an earlier call is freed first.
void qqvini(const int *npagew, const int *npageh, int *nw, int *nh, const int *iopt);
// Frees the raster; no pointer to it stays behind.
void qqvfin();
// Sets every byte of the raster to 0.
void qqvers();
// Makes ncol the drawing colour (its low 8 bits are drawn).
void qqvclr(const int *ncol);
// A line from (x0, y0) to (x1, y1), both ends included, in the drawing colour.
void qqvlin(const int *x0, const int *y0, const int *x1, const int *y1);
// Fills x0..x1 by y0..y1 with the low 8 bits of ncol; nothing when x0 > x1
// or y0 > y1.
void qqvfll(const int *x0, const int *y0, const int *x1, const int *y1, const int *ncol);
// One pixel; ignored outside the raster.
void qqvwpx(const int *x, const int *y, const int *ncol);
// Reads one pixel; 0 outside the raster.
void qqvrpx(const int *x, const int *y, int *ncol);
// Copies n colour numbers into row y from column x.
void qqvrow(const unsigned char *row, const int *x, const int *y, const int *n);
// Copies nh rows of nw pixels from (x, y) into buf, row after row.
void qqvrdr(unsigned char *buf, const int *x, const int *y, const int *nw, const int *nh);
// iopt 0 writes the raster as a "!Bitmap" image file, any other value reads
// one into it. ierr: 0 done, 1 the file cannot be opened (or written), 2 no
// raster or no memory, 3 not an image file or a header that is not valid.
void qqvfil(const char *file, const int *iopt, int *ierr);
// 1 while a raster exists.
int qqvhas();

// ---------------------------------------------------------------------------
// TIFF files (rtiff.cpp, wtiff.cpp): the layout both sides share. The
// header (8 bytes), the entry count, 11 directory entries of 12 bytes and
// the zero link fill the first 146 bytes; then come h strip offsets of 32
// bits, h strip byte counts of 16 bits, the colour map of 3 * 256 16-bit
// values and h rows of w bytes.
// ---------------------------------------------------------------------------
constexpr int kTiffEntries = 11;
constexpr long kTiffArrays = 146;     // first byte after the directory
constexpr long kTiffMapBytes = 1536;  // 768 values of 16 bits
constexpr int kTiffMaxSide = 65535;   // width and height are 16-bit values

// ---------------------------------------------------------------------------
// Image access layer (imgini.cpp)
// ---------------------------------------------------------------------------
// 1 when the current device holds a picture that the layer can reach (the
// raster exists, or a window picture is available). Otherwise it reports
// why on the message stream, under the routine name given, and returns 0.
int imgpic(const char *name);
