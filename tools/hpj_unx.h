// korhpj, the raster-printer driver: its run state and the routines its
// modules share (command line and run in hpj_unx.cpp, the plot-file
// readers and the vector buffer in hpj_read.cpp, the banded rasterisers in
// hpj_raster.cpp).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "toolframe.h"

namespace korhpj {

constexpr int kVormix = 201;
constexpr int kCgm = 211;
constexpr int kPrescribe = 301;
constexpr int kHpgl = 401;
constexpr int kPostScript = 501;

// Largest coordinate of the vector buffer (1/200 cm, 16-bit model).
constexpr int kModelMax = 32767;
// Words of the band bitmap.
constexpr long kBandWords = 400000;

struct Run {
  std::string cfil, cout, cdev = "CONS", ctype, cmd1, cmd2;
  int ifil = 0, ndev = 0;
  int istat = 0, irevsc = 0, irotmd = 0, isclmd = 0, iout = 0, iconv = 0, ipag = 0;
  float xsclfc = 1.0f;
  float xpag = 0.0f, ypag = 0.0f;  // twice the H= values (0.1 mm)
  int nclrtb = 1;                  // colour table 0..7, -1 from V=
  ColourTable vlt{};
};

// ---------------------------------------------------------------------------
// Vector buffer: triples (x, y, code) in 1/200 cm, origin at the lower left
// ---------------------------------------------------------------------------
// Empties the buffer and the extent for a new picture.
void clrbuf();
// Appends a triple; the 30001st and later go to the spill file. False after
// a message when the spill file cannot be created.
bool wtbuf(int x, int y, int code);
// The next triple; after the end triple the next read starts a new pass.
void rdbuf(int *x, int *y, int *code);
// Closes and removes the spill file, if any (also at every exit).
void rmbuf();
// The picture extent: the largest x and y of the moves and draws.
int nxres();
int nyres();
// Raises the extent (the VORMIX page of the file header).
void setres(int x, int y);
// The name of the spill file, "" while there is none.
const std::string &spill_name();

// Readers of an open input stream into the vector buffer: 0, or 1 after a
// message (the end triple is stored by the caller).
int gks001(std::FILE *fp);
int cgm001(std::FILE *fp);
int hpg001(std::FILE *fp);

// The value of H=: page width w and height h of "w,h" in 0.1 mm (both above
// 0); 1 after a message.
int qqgval(const std::string &text, double *w, double *h);

// ---------------------------------------------------------------------------
// Rasterisers
// ---------------------------------------------------------------------------
// Rasterises the vector buffer for the PCL printer (601..605) or the Epson
// FX printer (701..703) of r.ndev into out, in bands of at most band_words
// 16-bit words. 0, or 1 after a message (picture too large, no memory).
int hpjfil(const Run &r, std::FILE *out, long band_words = kBandWords);
int fxfil(const Run &r, std::FILE *out, long band_words = kBandWords);
// PCL compression mode 1 of len bytes into dst (room for 2 len bytes):
// pairs of (repeat count - 1, byte). Returns the encoded length.
int newbuf(const unsigned char *src, int len, unsigned char *dst);
// The palette index of a colour number of the picture on a printer of
// ncolours (2, 8 or 16) with colour table nclrtb.
int hpjclr(int n, int ncolours, int nclrtb);

}  // namespace korhpj
