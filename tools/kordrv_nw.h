// The plot-file driver kordrv_nw: its state and the routines that its
// modules share (command line and dispatch in kordrv_nw.cpp, conversion and
// the plot-file readers in kordrv_read.cpp).
#pragma once

#include <cstdio>
#include <string>

#include "toolframe.h"

namespace kordrv {

// Input formats, named by the code of the library device that writes them.
constexpr int kVormix = 201;
constexpr int kCgm = 211;
constexpr int kPrescribe = 301;
constexpr int kHpgl = 401;
constexpr int kPostScript = 501;

// Largest page a plot file may describe, in plot units (100 m).
constexpr double kMaxPage = 1.0e6;

struct Driver {
  // Device and files
  std::string cdev = "CONS";               // device name, upper case
  std::string ctype;                       // keyword for metafl
  std::string cmd1, cmd2;                  // print commands of a device.dat record
  int nhwxpg = 0, nhwypg = 0, ihwpag = 0;  // printer page from the record
  int nhwxor = 0, nhwyor = 0, ihwori = 0;  // printer origin from the record
  int iconv = 0;                           // 1: conversion to a file that is kept
  std::string cfil;                        // input file
  std::string cout;                        // output file
  // Command line
  int ndev = 0;                           // device code
  int ifil = 0;                           // input format
  int istat = 0;                          // 1: DEL
  int irevsc = 0;                         // 1: REV
  int irotmd = 0;                         // 1: ROT, 2: NOR
  int isclmd = 0;                         // 1: FUL
  int nclrtb = 1;                         // colour table 0..7, -1 from a file
  int iclrtb = 0;                         // 1: a table was given
  std::string cvlt;                       // name of the chosen table
  int iout = 0;                           // 1: F= given
  int iinp = 0;                           // 1: input given
  int idev = 0;                           // 1: device given
  int iwinop = 1;                         // 0 after -NW
  int ivers = 0;                          // 1: -V
  int npage1 = 1;                         // first page
  int npages = 0;                         // number of pages, 0 = all
  float xsclfc = 1.0f;                    // scaling factor
  int iwind = 0, nwwind = 0, nhwind = 0;  // window size
  int ibacks = 0;                         // 1: -BS
  int ipsimg = 0;                         // PostScript image: 1 colour, 2 grey
  int nwidth = 0, nheight = 0;            // its size in pixels
  ColourTable vlt{};                      // table of V=
};

// Reader of a plot file: pass 1 stores the page size in plot units through
// w and h, pass 2 draws. 0 on success, 1 after a message.
using Reader = int (*)(std::FILE *fp, int *w, int *h, int pass);
int gks001(std::FILE *fp, int *w, int *h, int pass);  // VORMIX
int cgm001(std::FILE *fp, int *w, int *h, int pass);  // binary CGM
int hpg001(std::FILE *fp, int *w, int *h, int pass);  // HPGL
int psc001(std::FILE *fp, int *w, int *h, int pass);  // the library's PostScript

// The options of the run that the PostScript replay needs (page range,
// colour table of the command line).
void pscset(const Driver &d);
// Whether an image of w by h pixels can go to the device: only windows and
// rasters show images, of at most 2000 pixels a side. False after a message.
bool image_ok(int dev, int w, int h);
// Replays of the image files' pixel data, after the image operator: grey
// (one byte a pixel) and colour (three). 0, or 1 when memory is short.
int psimg1(std::FILE *fp, int width, int height);
int psimg2(std::FILE *fp, int width, int height);
// The value of two hexadecimal digits (other characters count as 0).
int getdec(char hi, char lo);
// The entry of the current colour table nearest to the colour (0..255 each).
int indrgb(int red, int green, int blue);
// Rewrites the PostScript input for another page range, scale or origin into
// d.cout (versioned; d.cout then holds the name). 0, or 1 after a message.
int pscfil(Driver &d);

// The readers' page clipping: the page of w by h plot units, and a point
// with pen code 3 (move) or 2 (draw), sent on to xjdraw where it lies on
// the page.
void clip_page(int w, int h);
void clip_point(double x, double y, int pen);

// Re-plots the input through the library: 0 after a complete output (whose
// name is then in d.cout), 1 after a message.
int drvfil(Driver &d);

}  // namespace kordrv
