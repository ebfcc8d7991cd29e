// The X11 window device: up to five numbered windows (device codes 75..79)
// and the large window (80, window 1 in a bigger size) on one display
// connection that lasts across plots.
//
// Every routine takes its scalars by address (integers as 32-bit values),
// except the on/off switch of qqwext, which is a value. Pixel coordinates
// have their origin at the upper left corner of the window, y downwards.
// Colour numbers are 0..255 (indices into the colour table); larger or
// negative numbers are reduced modulo 256.
//
// The header needs no X11 header: the shared state of the device's own
// modules (qqwini.cpp, qqwclr.cpp) names the X types by their tags.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------
// Windows, drawing and waits (qqwini.cpp)
// ---------------------------------------------------------------------------
// Start-up: colour mode (0 NONE, 1 FULL, 2 CONT), drawing mode (1 into the
// window, 0 into a backing pixmap) and screen mode (2 reversed); opens the
// display when it is not open yet (without one: a stop message and exit
// status 0) and opens the window of the device code. The page extent chooses
// the default size; iopt 0 default geometry, 1 position and size given, 2
// size given. x, y, w, h return the actual geometry, depth the display depth
// (left as it is while the display stays open from an earlier plot).
void qqwini(const int *dev, const int *npagew, const int *npageh, const int *iopt, int *nx, int *ny,
            int *nw, int *nh, int *depth, const int *iclr, const int *ix11, const int *iscr);
// Opens or re-opens the window of the device code (called by qqwini).
void qqwopn(const int *dev, const int *npagew, const int *npageh, const int *iopt, int *nx, int *ny,
            int *nw, int *nh);
// Makes window n (1..5) current; a number outside 1..5 or a closed window is
// refused.
void qqwsel(const int *n);
// Closes window n (1..5) and selects the start window; a window of another
// program is only forgotten, never destroyed.
void qqwcls(const int *n);
// Sets a user title for the current window (kept, at most 60 characters).
void qqwtit(const char *title);
// Polyline buffer: pen 3 moves, 2 draws, 999 flushes.
void qqwdrw(const int *x, const int *y, const int *pen);
// Filled rectangle in colour c; c stays the drawing colour.
void qqwfll(const int *x, const int *y, const int *w, const int *h, const int *c);
// Fills the window with the drawing colour.
void qqwers();
// Shows the drawing (also the points held in the polyline buffer).
void qqwsbf();
// Page end: waits for mouse button 2 or 3 (not on a window of another
// program).
void qqwnpg();
// Plot end: mode 0 wait and close, 1 wait and keep the windows, 2 no wait.
void qqwfin(const int *mode);
// Discards the pending events.
void qqwque();
// ok = 1 when a display connection can be opened, else 0 (the same test as
// the int qqwchk() of kernel.h).
void qqwchk(int *ok);
// id = the current window's X id when the display is open and opt is 0,
// else -1.
void qqwxid(const int *opt, int *id);
// flag not 0: the next opening uses the existing window id of another
// program (external window mode); flag 0 cancels it.
void qqwext(int flag, const int *id);

// ---------------------------------------------------------------------------
// Colours, pixel access and window dump (qqwclr.cpp)
// ---------------------------------------------------------------------------
// Sets the drawing colour (flushes the polyline first).
void qqwclr(const int *n);
// Loads the 256 packed entries (r * 65536 + g * 256 + b) of colour table t
// (0 SMAL, 7 VGA, others 1..6) into the colour cells.
void qqwvlt(const int *t, const int32_t *table);
// opt 0 fetches the drawing as an image (ierr 1 when that fails); any other
// value puts it back and shows it.
void qqwimg(const int *opt, int *ierr);
// Pixel writes and reads on the fetched image, in colour numbers.
void qqwwpx(const int *x, const int *y, const int *c);
void qqwrow(const unsigned char *row, const int *x, const int *y, const int *n);
void qqwrpx(const int *x, const int *y, int *c);
void qqwrdr(unsigned char *buf, const int *x, const int *y, const int *w, const int *h);
// opt 0 writes the current window's drawing to a "!Bitmap" image file, any
// other value loads such a file into the window. ierr: 0 done, 1 the file
// cannot be opened or created, 2 no image or no memory, 3 not a usable image
// file.
void qqwfil(const char *name, const int *opt, int *ierr);

// ---------------------------------------------------------------------------
// State shared by the device's own modules; nobody else touches it.
// ---------------------------------------------------------------------------
struct _XDisplay;
struct _XGC;
struct _XImage;

namespace qqw {

using Xid = unsigned long;  // Window, Pixmap, Colormap and pixel values

struct Device {
  _XDisplay *idspid;  // the display connection
  Xid iscrid;         // root window of the default screen
  int iscrnr;         // default screen number
  _XGC *igraid;       // the screen's default graphics context
  void *visual;       // the screen's default visual (Visual *)
  int nxr, nyr;       // screen size in pixels
  int ndepth;         // default depth
  int iopnds;         // 1 = the display connection is open
  int iclrmd;         // colour mode 0 NONE, 1 FULL, 2 CONT
  int ix11;           // drawing mode of the next opening: 1 window, 0 pixmap
  int irev;           // screen mode; 2 = reversed
  int iwext;          // 1 = external window mode
  Xid nwext;          // the external window
  int iopnwn[5];      // 0 closed, 1 created here, 2 external
  Xid iwid[5];        // window ids
  Xid ipid[5];        // drawables: the backing pixmap, or the window itself
  int nxwnd[5], nywnd[5], nwwnd[5], nhwnd[5];
  int ititwn[5];       // 1 = a user title is set
  char ctitwn[5][61];  // the user titles
  int iwin;            // current window index 0..4, -1 none
  Xid iwinid, ipixid;  // id and drawable of the current window
  int nxwind, nywind, nwwind, nhwind;
  int iwold;   // previous current window, -1 none
  int iwin1;   // number 1..5 of the window of the last start-up
  int icells;  // 1 = the colour cells of this connection are allocated
};

// Colour state (qqwclr.cpp).
struct Colours {
  int iclrop;       // 0 two raw pixels, 1 shared cells, 2 private map, 3 true colour
  Xid imapid;       // the colour map in use
  int ifc;          // number of colour cells: 16, 129 or 256
  Xid ipixls[256];  // pixel of each cell; 0 and 255 preset black and white
  int nclrtb;       // table last loaded: 0 SMAL, 7 VGA, others 1..6
  _XImage *image;   // the image fetched for pixel access
};

extern Device g_dev;
extern Colours g_clr;

// The current window draws into a backing pixmap.
inline bool current_has_pixmap() { return g_dev.iwin >= 0 && g_dev.ipixid != g_dev.iwinid; }
// Allocates the colour cells for the first window of a connection; returns
// the private colour map it created, or 0.
Xid alloc_cells(Xid window);
// Forgets the colour state of a closed connection.
void reset_colours();
// Reading a pixel as a colour number: the inverse of the write mapping.
int colour_of_pixel(Xid pixel);
// The pixel of a colour number under the current cells and table.
Xid pixel_of_colour(int n);
// Flushes the polyline buffer (pen 999).
void flush_polyline();

}  // namespace qqw
