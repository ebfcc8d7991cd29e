// The X11 window device: colours, pixel access and the window dump.
//
// Colour numbers 0..255 become pixel values through colour cells allocated
// with the first window of a display connection:
//   method 0  no cells: colour 0 draws with the black pixel, all others with
//             the white one (exchanged on a reversed screen);
//   method 1  129 read-write cells of the default colour map (8 bits);
//   method 2  a private colour map: 256 cells at depth 8, else 16;
//   method 3  true colour: pixels computed from the visual's masks.
// With 129 or 16 cells (reduced cells) several colour numbers share a cell
// as the colour mode says; reading a pixel inverts the mapping of writing.
//
// The window dump is a "!Bitmap" image file: an 80-byte text header
//   bytes  0..19  "!Bitmap KORVAL X11  "
//   bytes 20..72  "%5d" x 9, one blank between: width, height, depth, bytes
//                 per line, bits per pixel, bitmap pad, x offset, colour mode
//                 and the pixel of colour 0 (0 when pixels have more than
//                 8 bits)
//   bytes 73..79  blanks
// followed by height rows of the image data as the server delivers them.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "devices/window.h"

namespace qqw {
Colours g_clr = {};
}  // namespace qqw

namespace {

using qqw::g_clr;
using qqw::g_dev;
using qqw::Xid;

constexpr int kSmal = 0;
constexpr int kVga = 7;
constexpr int kNone = 0;

// Reverse map of the cells' pixels: the first cell with each pixel.
std::unordered_map<Xid, int> g_reverse;

// True-colour visual: shift and width of each component mask.
struct Mask {
  int shift = 0, bits = 0;
};
Mask g_mask[3];

Display *dpy() { return g_dev.idspid; }

// n modulo 256 in 0..255. It takes long long: the colour-0 field of an
// image file is any int, and sums with it must not overflow.
int mod256(long long n) { return static_cast<int>(((n % 256) + 256) % 256); }

bool reduced() { return g_clr.ifc == 16 || g_clr.ifc == 129; }

int cell_count() { return g_clr.iclrop == 0 ? 0 : g_clr.ifc; }

void rebuild_reverse() {
  g_reverse.clear();
  const int n = cell_count();
  for (int i = 0; i < n; ++i) g_reverse.emplace(g_clr.ipixls[i], i);
}

Mask mask_of(unsigned long m) {
  Mask r;
  if (m == 0) return r;
  while (!(m & 1ul)) {
    m >>= 1;
    ++r.shift;
  }
  while (m & 1ul) {
    m >>= 1;
    ++r.bits;
  }
  return r;
}

// The cell of a colour number, for every method but 0.
int cell_of(int n) {
  n = mod256(n);
  if (g_clr.nclrtb == kSmal) return n == 0 ? 0 : (n - 1) % 8 + 1;
  if (g_clr.nclrtb == kVga) return n % 16;
  if (g_clr.ifc == 16) {
    if (g_dev.iclrmd != kNone) return n % 16;
    if (n == 0) return 0;
    if (n == 255) return 15;
    return static_cast<int>((n - 1) * 13.0 / 253.0 + 1.5);
  }
  if (g_clr.ifc == 129) {
    if (g_dev.iclrmd == kNone) return (n + 1) / 2;
    return n % 128;  // CONT (FULL always has 256 cells)
  }
  return n;
}

// The colour number that a cell shows.
int colour_of_cell(int c) {
  if (g_clr.nclrtb == kSmal || g_clr.nclrtb == kVga || g_dev.iclrmd != kNone) return c;
  if (g_clr.ifc == 16) {
    if (c == 0) return 0;
    if (c == 15) return 255;
    return static_cast<int>((c - 1) * 253.0 / 13.0 + 1.5);
  }
  if (g_clr.ifc == 129) return c == 0 ? 0 : 2 * c - 1;
  return c;
}

// The table entry loaded into cell i.
int entry_of_cell(int i) {
  if (g_clr.nclrtb == kSmal || g_clr.nclrtb == kVga || !reduced()) return i;
  return colour_of_cell(i);
}

Xid true_colour_pixel(int32_t rgb) {
  const unsigned comp[3] = {static_cast<unsigned>((rgb >> 16) & 0xFF),
                            static_cast<unsigned>((rgb >> 8) & 0xFF),
                            static_cast<unsigned>(rgb & 0xFF)};
  Xid p = 0;
  for (int k = 0; k < 3; ++k) {
    const unsigned v = comp[k] * 65535u / 255u;  // 16-bit component
    const int bits = g_mask[k].bits > 16 ? 16 : g_mask[k].bits;
    p |= static_cast<Xid>(v >> (16 - bits)) << g_mask[k].shift;
  }
  return p;
}

// Tries to allocate n read-write cells without planes into the first n
// pixels.
bool alloc_into(Colormap map, int n) {
  unsigned long pixels[256];
  unsigned long planes[1];
  if (!XAllocColorCells(dpy(), map, False, planes, 0, pixels, static_cast<unsigned>(n))) {
    return false;
  }
  for (int i = 0; i < n; ++i) g_clr.ipixls[i] = pixels[i];
  return true;
}

struct FileCloser {
  void operator()(FILE *fp) const { std::fclose(fp); }
};
using File = std::unique_ptr<FILE, FileCloser>;

void say_bad_file(const char *name, const char *why) {
  std::printf(" <<<< Image file %s: %s!\n", name, why);
}

// Reads a decimal field of the header; false unless it is a number within
// the int range.
bool parse_field(const char **p, int *out) {
  while (**p == ' ') ++*p;
  char *end = nullptr;
  errno = 0;
  const long v = std::strtol(*p, &end, 10);
  if (end == *p || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
  if (*end != ' ' && *end != '\0') return false;
  *out = static_cast<int>(v);
  *p = end;
  return true;
}

// Bits per pixel of the display's images of a depth, 0 when it has none.
int display_bits(int depth) {
  int n = 0;
  XPixmapFormatValues *f = XListPixmapFormats(dpy(), &n);
  int bits = 0;
  for (int i = 0; f && i < n; ++i) {
    if (f[i].depth == depth) bits = f[i].bits_per_pixel;
  }
  if (f) XFree(f);
  return bits;
}

XImage *fetch_drawable() {
  if (!dpy() || g_dev.ipixid == 0 || g_dev.nwwind <= 0 || g_dev.nhwind <= 0) return nullptr;
  XImage *img = XGetImage(dpy(), g_dev.ipixid, 0, 0, static_cast<unsigned>(g_dev.nwwind),
                          static_cast<unsigned>(g_dev.nhwind), AllPlanes, ZPixmap);
  if (!img) std::printf("<<<< Error in GetImage!\n");
  return img;
}

// Puts an image into the current drawable, never more than either holds.
void put_image(XImage *img) {
  const int w = img->width < g_dev.nwwind ? img->width : g_dev.nwwind;
  const int h = img->height < g_dev.nhwind ? img->height : g_dev.nhwind;
  XPutImage(dpy(), g_dev.ipixid, g_dev.igraid, img, 0, 0, 0, 0, static_cast<unsigned>(w),
            static_cast<unsigned>(h));
}

int write_dump(const char *name) {
  File fp(std::fopen(name, "wb"));
  if (!fp) return 1;
  qqw::flush_polyline();
  XImage *img = fetch_drawable();
  if (!img) return 2;
  const Xid c0 = img->bits_per_pixel > 8 ? 0 : g_clr.ipixls[0];
  char head[81];
  std::memcpy(head, "!Bitmap KORVAL X11  ", 20);
  const int len =
      std::snprintf(head + 20, sizeof head - 20, "%5d %5d %5d %5d %5d %5d %5d %5d %5d", img->width,
                    img->height, img->depth, img->bytes_per_line, img->bits_per_pixel,
                    img->bitmap_pad, img->xoffset, g_dev.iclrmd, static_cast<int>(c0));
  int status = 0;
  if (len != 53) {
    std::printf(" <<<< Image of %s too large for the file header!\n", name);
    status = 2;
  } else {
    std::memset(head + 73, ' ', 7);
    const size_t data = static_cast<size_t>(img->height) * static_cast<size_t>(img->bytes_per_line);
    if (std::fwrite(head, 1, 80, fp.get()) != 80 ||
        std::fwrite(img->data, 1, data, fp.get()) != data) {
      status = 1;
    }
  }
  XDestroyImage(img);
  if (std::fclose(fp.release()) != 0 && status == 0) status = 1;
  return status;
}

struct Header {
  int width, height, depth, bpl, bits, pad, offset, mode, c0;
};

// Reads and validates the header; 0 or the error status.
int read_header(FILE *fp, const char *name, Header *h) {
  char head[81] = {};
  if (std::fread(head, 1, 80, fp) != 80) {
    say_bad_file(name, "no complete header");
    return 3;
  }
  if (std::memcmp(head, "!Bitmap", 7) != 0) {
    say_bad_file(name, "not an image file");
    return 3;
  }
  int v[9];
  const char *p = head + 20;
  for (int &f : v) {
    if (!parse_field(&p, &f)) {
      say_bad_file(name, "header fields are not numbers");
      return 3;
    }
  }
  *h = {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]};
  const bool bits_ok = h->bits == 1 || h->bits == 4 || h->bits == 8 || h->bits == 16 ||
                       h->bits == 24 || h->bits == 32;
  if (h->width < 1 || h->width > 32767 || h->height < 1 || h->height > 32767 ||
      (h->pad != 8 && h->pad != 16 && h->pad != 32) || !bits_ok || h->depth < 1 ||
      h->depth > h->bits || h->offset < 0 || h->offset >= h->pad) {
    say_bad_file(name, "header values out of range");
    return 3;
  }
  const long long need = (static_cast<long long>(h->width + h->offset) * h->bits + 7) / 8;
  if (h->bpl < need || static_cast<long long>(h->bpl) * h->height > INT_MAX) {
    say_bad_file(name, "row length does not fit the width");
    return 3;
  }
  return 0;
}

int read_dump(const char *name) {
  File fp(std::fopen(name, "rb"));
  if (!fp) return 1;
  Header h;
  if (const int s = read_header(fp.get(), name, &h); s != 0) return s;
  if (!dpy() || g_dev.ipixid == 0) return 2;
  const size_t size = static_cast<size_t>(h.bpl) * static_cast<size_t>(h.height);
  struct stat st;
  if (fstat(fileno(fp.get()), &st) != 0 || st.st_size < 80 ||
      static_cast<unsigned long long>(st.st_size - 80) < size) {
    say_bad_file(name, "data shorter than the header says");
    return 3;
  }
  const bool same = h.depth == g_dev.ndepth && h.bits == display_bits(h.depth);
  const bool convert = !same && h.depth == 8 && h.bits == 8 && g_dev.ndepth > 8;
  if (!same && !convert) {
    say_bad_file(name, "colour depth does not fit the display");
    return 3;
  }
  char *data = static_cast<char *>(std::calloc(size, 1));
  if (!data) return 2;
  if (std::fread(data, 1, size, fp.get()) != size) {
    std::free(data);
    say_bad_file(name, "data cannot be read");
    return 3;
  }
  fp.reset();
  Visual *vis = static_cast<Visual *>(g_dev.visual);
  XImage *img = nullptr;
  if (same) {
    img =
        XCreateImage(dpy(), vis, static_cast<unsigned>(h.depth), ZPixmap, h.offset, data,
                     static_cast<unsigned>(h.width), static_cast<unsigned>(h.height), h.pad, h.bpl);
    if (!img || img->bits_per_pixel != h.bits) {
      if (img)
        XDestroyImage(img);
      else
        std::free(data);
      say_bad_file(name, "image layout does not fit the display");
      return 3;
    }
    if (h.bits == 8) {
      // One-byte pixels keep their colours when the cells lie elsewhere.
      const int delta = mod256(static_cast<long long>(g_clr.ipixls[0]) - h.c0);
      if (delta != 0) {
        for (int y = 0; y < h.height; ++y) {
          unsigned char *row = reinterpret_cast<unsigned char *>(data) +
                               static_cast<size_t>(y) * static_cast<size_t>(h.bpl) + h.offset;
          for (int x = 0; x < h.width; ++x) row[x] = static_cast<unsigned char>(row[x] + delta);
        }
      }
    }
  } else {
    // An 8-bit file on a deeper display: each byte becomes a colour number,
    // each colour number the pixel of its cell.
    img = XCreateImage(dpy(), vis, static_cast<unsigned>(g_dev.ndepth), ZPixmap, 0, nullptr,
                       static_cast<unsigned>(h.width), static_cast<unsigned>(h.height), 32, 0);
    char *pix =
        img ? static_cast<char *>(std::calloc(
                  static_cast<size_t>(img->bytes_per_line) * static_cast<size_t>(h.height), 1))
            : nullptr;
    if (!img || !pix) {
      if (img) XDestroyImage(img);
      std::free(data);
      std::free(pix);
      return 2;
    }
    img->data = pix;
    Xid lut[256];
    for (int b = 0; b < 256; ++b) {
      long long n = static_cast<long long>(b) - h.c0;
      if (h.mode == 0) n = n == 0 ? 0 : 2 * n - 1;
      lut[b] = qqw::pixel_of_colour(mod256(n));
    }
    for (int y = 0; y < h.height; ++y) {
      const unsigned char *row = reinterpret_cast<unsigned char *>(data) +
                                 static_cast<size_t>(y) * static_cast<size_t>(h.bpl) + h.offset;
      for (int x = 0; x < h.width; ++x) XPutPixel(img, x, y, lut[row[x]]);
    }
    std::free(data);
  }
  qqw::flush_polyline();
  put_image(img);
  XDestroyImage(img);
  qqwsbf();
  return 0;
}

}  // namespace

namespace qqw {

Xid alloc_cells(Xid window) {
  Display *d = dpy();
  Visual *vis = static_cast<Visual *>(g_dev.visual);
  g_clr.iclrop = 0;
  g_clr.ifc = 0;
  g_clr.imapid = DefaultColormap(d, g_dev.iscrnr);
  g_clr.image = nullptr;
  Xid created = 0;
  const int depth = g_dev.ndepth;
  if (vis->c_class == PseudoColor || vis->c_class == DirectColor) {
    // The cells in a private colour map of the window (method 2).
    auto private_map = [&] {
      const Colormap map = XCreateColormap(d, window, vis, AllocNone);
      if (alloc_into(map, g_clr.ifc)) {
        g_clr.iclrop = 2;
        g_clr.imapid = map;
        created = map;
      } else {
        XFreeColormap(d, map);
      }
    };
    if (depth == 4 || g_dev.iclrmd == 1) {
      g_clr.ifc = depth == 8 ? 256 : 16;
      private_map();
    } else if (depth == 8) {
      g_clr.ifc = 129;
      if (alloc_into(DefaultColormap(d, g_dev.iscrnr), g_clr.ifc)) {
        g_clr.iclrop = 1;
      } else {
        private_map();
      }
    }
    // Other depths without FULL: two raw pixels (method 0).
  } else if (vis->c_class == TrueColor) {
    g_clr.iclrop = 3;
    g_clr.ifc = 256;
    g_mask[0] = mask_of(vis->red_mask);
    g_mask[1] = mask_of(vis->green_mask);
    g_mask[2] = mask_of(vis->blue_mask);
  }
  if (g_clr.iclrop == 0) g_clr.ifc = 0;
  rebuild_reverse();
  return created;
}

void reset_colours() {
  g_clr.iclrop = 0;
  g_clr.imapid = 0;
  g_clr.ifc = 0;
  g_clr.image = nullptr;
  std::memset(g_clr.ipixls, 0, sizeof g_clr.ipixls);
  g_reverse.clear();
}

Xid pixel_of_colour(int n) {
  if (g_clr.iclrop == 0) return mod256(n) == 0 ? g_clr.ipixls[0] : g_clr.ipixls[255];
  return g_clr.ipixls[cell_of(n)];
}

int colour_of_pixel(Xid pixel) {
  if (g_clr.iclrop == 0) {
    if (pixel == g_clr.ipixls[0]) return 0;
    if (pixel == g_clr.ipixls[255]) return 255;
    return static_cast<int>(pixel & 0xFF);
  }
  const auto it = g_reverse.find(pixel);
  if (it == g_reverse.end()) return static_cast<int>(pixel & 0xFF);
  return colour_of_cell(it->second) & 0xFF;
}

}  // namespace qqw

void qqwclr(const int *n) {
  qqw::flush_polyline();
  if (!dpy()) return;
  XSetForeground(dpy(), g_dev.igraid, qqw::pixel_of_colour(*n));
}

void qqwvlt(const int *t, const int32_t *table) {
  g_clr.nclrtb = *t;
  if (!dpy() || g_clr.iclrop == 0 || !table) return;
  int count = g_clr.ifc;
  if (*t == kSmal) count = 9;
  if (*t == kVga) count = 16;
  if (count > g_clr.ifc) count = g_clr.ifc;
  if (g_clr.iclrop == 3) {
    for (int i = 0; i < count; ++i) g_clr.ipixls[i] = true_colour_pixel(table[entry_of_cell(i)]);
    rebuild_reverse();
    return;
  }
  XColor colours[256];
  for (int i = 0; i < count; ++i) {
    const int32_t rgb = table[entry_of_cell(i)];
    colours[i].pixel = g_clr.ipixls[i];
    colours[i].red = static_cast<unsigned short>(((rgb >> 16) & 0xFF) * 65535 / 255);
    colours[i].green = static_cast<unsigned short>(((rgb >> 8) & 0xFF) * 65535 / 255);
    colours[i].blue = static_cast<unsigned short>((rgb & 0xFF) * 65535 / 255);
    colours[i].flags = DoRed | DoGreen | DoBlue;
  }
  XStoreColors(dpy(), g_clr.imapid, colours, count);
}

void qqwimg(const int *opt, int *ierr) {
  *ierr = 0;
  qqw::flush_polyline();
  if (*opt == 0) {
    if (g_clr.image) XDestroyImage(g_clr.image);
    g_clr.image = fetch_drawable();
    if (!g_clr.image) *ierr = 1;
    return;
  }
  if (!g_clr.image) return;
  if (dpy() && g_dev.ipixid != 0) put_image(g_clr.image);
  XDestroyImage(g_clr.image);
  g_clr.image = nullptr;
  qqwsbf();
}

void qqwwpx(const int *x, const int *y, const int *c) {
  XImage *img = g_clr.image;
  if (!img || *x < 0 || *y < 0 || *x >= img->width || *y >= img->height) return;
  XPutPixel(img, *x, *y, qqw::pixel_of_colour(*c));
}

void qqwrow(const unsigned char *row, const int *x, const int *y, const int *n) {
  XImage *img = g_clr.image;
  if (!img || !row || *y < 0 || *y >= img->height) return;
  for (int i = 0; i < *n; ++i) {
    const int px = *x + i;
    if (px >= 0 && px < img->width) XPutPixel(img, px, *y, qqw::pixel_of_colour(row[i]));
  }
}

void qqwrpx(const int *x, const int *y, int *c) {
  XImage *img = g_clr.image;
  if (!img || *x < 0 || *y < 0 || *x >= img->width || *y >= img->height) return;
  *c = qqw::colour_of_pixel(XGetPixel(img, *x, *y));
}

void qqwrdr(unsigned char *buf, const int *x, const int *y, const int *w, const int *h) {
  XImage *img = g_clr.image;
  if (!img || !buf) return;
  for (int j = 0; j < *h; ++j) {
    for (int i = 0; i < *w; ++i) {
      const int px = *x + i, py = *y + j;
      int c = 0;
      if (px >= 0 && py >= 0 && px < img->width && py < img->height) {
        c = qqw::colour_of_pixel(XGetPixel(img, px, py));
      }
      buf[static_cast<size_t>(j) * static_cast<size_t>(*w) + static_cast<size_t>(i)] =
          static_cast<unsigned char>(c & 0xFF);
    }
  }
}

void qqwfil(const char *name, const int *opt, int *ierr) {
  *ierr = 0;
  if (!name) {
    *ierr = 1;
    return;
  }
  // A dump holds everything drawn so far, also the window's pending
  // polyline.
  if (*opt == 0) qqw::flush_polyline();
  *ierr = *opt == 0 ? write_dump(name) : read_dump(name);
}
