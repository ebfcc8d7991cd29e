// korgif: shows a GIF file in a window of the library, converts it to a
// PostScript image file or to TIFF, or prints it on a printer of
// device.dat.
//
// The GIF stream is decoded here: header, logical screen and colour
// tables, any number of extension blocks (skipped), and one image after
// another, each with its own library run (window and TIFF) or its own
// PostScript file. The LZW decoder is bounded everywhere: codes come from a
// bit accumulator that reads data sub-blocks as it needs them, a code that
// is not yet in the table is corrupt data, strings are at most 4096 pixels
// and every image size is checked before it is used. A file that ends early
// keeps the rows decoded so far; the missing rows are padded and the output
// is finished, but neither reported nor printed.
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gif_all.h"
#include "imgframe.h"
#include "korval.h"
#include "devices/raster.h"
#include "toolframe.h"

namespace korgif {
namespace {

using imgtool::Frame;
using imgtool::Output;

const DeviceCode kDevices[11] = {{"XWIN", 75},  {"XWI1", 75},  {"XWI2", 76}, {"XWI3", 77},
                                 {"XWI4", 78},  {"XWI5", 79},  {"XWND", 80}, {"CONS", 80},
                                 {"POST", 501}, {"PSCL", 502}, {"TIFF", 601}};
const imgtool::Config kConfig{"KORGIF", kDevices, 11, true, false, true};

const char *const kHelp[26] = {
    "******************************************************************",
    "                            K O R G I F                           ",
    "                                                                  ",
    " KORGIF displays a GIF file on the screen.                        ",
    "                                                                  ",
    " Command:   KORGIF    filename[.GIF]   [device]   [options]       ",
    "                                                                  ",
    " filename   is the name of the GIF file.                          ",
    "                                                                  ",
    " device     is the device name.                                   ",
    "  = CONS    X Window screen (full screen mode, default)           ",
    "  = PSCL    converts a  GIF file to  PostScript.                  ",
    "  = POST    converts a GIF file to PostScript (grey colours).     ",
    "  = TIFF    converts a GIF file to TIFF.                          ",
    "                                                                  ",
    " options    is an  optional field  of keywords separated by       ",
    "            blanks:                                               ",
    "  F=file    defines an output file used for file conversion.      ",
    "            The default name is filename.ps or filename.tif.      ",
    "  W=nx,ny,  defines a rectangle of the GIF file that will be dis- ",
    "     nw,nh  played on the screen. (nx,ny) is the  upper left cor- ",
    "            ner and (nw,nh) the width and height of the rectangle.",
    "  -bs       enables backing store.                                ",
    "  -i        prints information about the GIF file.                ",
    "  -v        prints program version and author.                    ",
    "******************************************************************"};

void help() {
  std::printf("\n");
  for (int i = 0; i < 26; ++i) {
    if (i == 22) {
      std::printf("\nPress RETURN to continue ... ");
      std::fflush(stdout);
      char line[80];
      if (!std::fgets(line, sizeof line, stdin)) line[0] = '\0';
      std::printf("\n\n");
    }
    std::printf("  /**%s**/\n", kHelp[i]);
  }
}

// ---------------------------------------------------------------------------
// Program state
// ---------------------------------------------------------------------------
struct Gif {
  Frame f;
  int iinfo = 0, ivers = 0, ibacks = 0;
  int iwind = 0, nxwin = 0, nywin = 0, nwwin = 0, nhwin = 0;  // W= as given

  // Logical screen and colour tables.
  int nxres = 0, nyres = 0, ibgclr = 0;
  int nbits = 0, nclrs = 0, ivlt = 0;
  unsigned char cgl_vlt[256][3] = {};
  unsigned char clc_vlt[256][3] = {};
  const unsigned char (*cvlt)[3] = nullptr;  // the table in force

  // The current image.
  int nxoff = 0, nyoff = 0, nwidth = 0, nheigh = 0, int_lce = 0;
  int xwin = 0, ywin = 0, wwin = 0, hwin = 0;  // its window

  std::vector<Output> outputs;
  int status = 0;         // 1 after any error
  bool eof_said = false;  // the end of the file has been reported
};

// ---------------------------------------------------------------------------
// Command line
// ---------------------------------------------------------------------------
int getlis(Gif &g, int argc, char **argv) {
  int npos = 0;
  int err = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const std::string key = upper_ascii(arg.substr(0, 4));
    auto is = [&](const char *k) { return key.compare(0, std::strlen(k), k) == 0; };
    if (is("W=")) {
      int win[4];
      const int r = imgtool::take_window(arg.c_str() + 2, win);
      if (r == 2) std::printf(" <<<< Not allowed parameters\n");
      if (r != 0) return 1;
      g.iwind = 1;
      g.nxwin = win[0];
      g.nywin = win[1];
      g.nwwin = win[2];
      g.nhwin = win[3];
    } else if (is("-I")) {
      g.iinfo = 1;
    } else if (is("-BS")) {
      g.ibacks = 1;
    } else if (is("-V")) {
      g.ivers = 1;
    } else if (is("F=")) {
      if (!imgtool::take_output(g.f, arg.substr(2))) err = 1;
    } else if (npos == 0) {
      g.f.cfil = arg;
      g.f.iinp = 1;
      ++npos;
    } else if (npos == 1) {
      if (!imgtool::take_device(g.f, arg)) err = 1;
      ++npos;
    } else {
      std::printf(" <<<< Not allowed parameter %s in KORGIF\n", arg.c_str());
      return 1;
    }
  }
  if (g.f.iinp == 1 && !imgtool::take_input_name(g.f, ".gif")) err = 1;
  return err;
}

// ---------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------
// The GIF file through a buffer; get() gives -1 at the end of the file.
class Input {
 public:
  Input(std::FILE *fp, long long size) : fp_(fp), size_(size) {}
  ~Input() { std::fclose(fp_); }
  // Bytes of the file not read yet.
  long long remaining() const { return size_ - done_ + static_cast<long long>(end_ - pos_); }
  int get() {
    if (pos_ == end_ && !fill()) return -1;
    return buf_[pos_++];
  }
  // Reads n bytes into dst; the number read (short only at the end).
  size_t read(unsigned char *dst, size_t n) {
    size_t got = 0;
    while (got < n) {
      if (pos_ == end_ && !fill()) break;
      size_t k = std::min(n - got, end_ - pos_);
      std::memcpy(dst + got, buf_ + pos_, k);
      pos_ += k;
      got += k;
    }
    return got;
  }

 private:
  bool fill() {
    pos_ = 0;
    end_ = std::fread(buf_, 1, sizeof buf_, fp_);
    done_ += static_cast<long long>(end_);
    return end_ > 0;
  }
  std::FILE *fp_;
  long long size_;      // bytes of the file
  long long done_ = 0;  // bytes read into the buffer so far
  unsigned char buf_[1 << 16];
  size_t pos_ = 0, end_ = 0;
};

// Reading past the end of the file.
struct EndOfFile {};

int need(Input &in) {
  const int c = in.get();
  if (c < 0) throw EndOfFile{};
  return c;
}
int word(Input &in) {
  const int lo = need(in);
  return lo | need(in) << 8;
}
void table(Input &in, unsigned char (*vlt)[3], int n) {
  unsigned char bytes[768];
  if (in.read(bytes, 3 * static_cast<size_t>(n)) != 3 * static_cast<size_t>(n)) throw EndOfFile{};
  std::memcpy(vlt, bytes, 3 * static_cast<size_t>(n));
}
// Skips data sub-blocks up to and including the zero-length block.
void skip_blocks(Input &in) {
  unsigned char scratch[255];
  for (int n = need(in); n != 0; n = need(in)) {
    if (in.read(scratch, n) != static_cast<size_t>(n)) throw EndOfFile{};
  }
}

// ---------------------------------------------------------------------------
// Rows of the image to the output
// ---------------------------------------------------------------------------
struct Rows {
  imgtool::PsImage *ps = nullptr;  // null: the library's picture
  bool colour = false;             // colour or grey PostScript
  imgtool::PsPalette pal;

  int width = 0, height = 0;
  bool interlaced = false;
  int xwin = 0, ywin = 0, wwin = 0, hwin = 0;
  unsigned char *line = nullptr;  // one row of the whole image width
  int xpos = 0, ypos = 0, pass = 0;
  bool done = false;

  void put_row() {
    if (ypos >= ywin && ypos < ywin + hwin) {
      const unsigned char *p = line + xwin;
      const int y = ypos - ywin;
      if (ps) {
        ps->pixels(p, wwin, pal, colour);
      } else {
        wpxrow(p, 0, y, wwin);
      }
    }
    xpos = 0;
    if (!interlaced) {
      done = ++ypos >= height;
      return;
    }
    static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    ypos += kStep[pass];
    while (ypos >= height) {
      if (++pass > 3) {
        done = true;
        return;
      }
      ypos = kStart[pass];
    }
  }
  // Places n pixels from src in row order.
  void place(const unsigned char *src, int n) {
    while (n > 0 && !done) {
      const int k = std::min(n, width - xpos);
      std::memcpy(line + xpos, src, k);
      xpos += k;
      src += k;
      n -= k;
      if (xpos == width) put_row();
    }
  }
  // Pads the rows not reached with colour 0.
  void pad() {
    while (!done) {
      std::memset(line + xpos, 0, width - xpos);
      put_row();
    }
  }
};

// ---------------------------------------------------------------------------
// LZW decoding
// ---------------------------------------------------------------------------
enum class Data { complete, short_data, bad_data, bad_code_size, truncated };

// The codes of an image's data sub-blocks, least significant bit first.
class Codes {
 public:
  explicit Codes(Input &in) : in_(in) {}
  // The next code of nbits bits, or -1 when the data have ended.
  int get(int nbits) {
    while (nacc_ < nbits) {
      if (pos_ == len_ && !block()) return -1;
      acc_ |= static_cast<uint32_t>(blk_[pos_++]) << nacc_;
      nacc_ += 8;
    }
    const int c = static_cast<int>(acc_ & ((1u << nbits) - 1));
    acc_ >>= nbits;
    nacc_ -= nbits;
    return c;
  }
  bool ended() const { return ended_; }  // the zero-length block was read
  bool eof() const { return eof_; }
  // Skips what is left of the data, up to the zero-length block.
  void skip_rest() {
    while (!ended_ && block()) pos_ = len_;
  }

 private:
  bool block() {
    if (ended_ || eof_) return false;
    const int n = in_.get();
    if (n < 0) {
      eof_ = true;
      return false;
    }
    if (n == 0) {
      ended_ = true;
      return false;
    }
    len_ = static_cast<int>(in_.read(blk_, n));
    pos_ = 0;
    if (len_ < n) eof_ = true;
    return len_ > 0;
  }
  Input &in_;
  unsigned char blk_[256];
  int pos_ = 0, len_ = 0;
  uint32_t acc_ = 0;
  int nacc_ = 0;
  bool ended_ = false, eof_ = false;
};

struct Table {
  uint16_t prefix[4096];
  uint16_t length[4096];
  unsigned char suffix[4096];
  unsigned char first[4096];
};

// Decodes one image's data into rows; init_code is the minimum code size.
Data get_picture(Codes &codes, int init_code, Rows &rows) {
  static Table t;
  unsigned char stack[4096];
  const int clear = 1 << init_code, end = clear + 1;
  for (int c = 0; c < clear; ++c) {
    t.prefix[c] = 0;
    t.length[c] = 1;
    t.suffix[c] = static_cast<unsigned char>(c & 0xFF);  // literals masked to a byte
    t.first[c] = t.suffix[c];
  }
  int next = clear + 2, nlen = init_code + 1, limit = 2 * clear;
  int prev = -1;
  for (;;) {
    const int c = codes.get(nlen);
    if (c < 0) {
      if (codes.eof()) return Data::truncated;
      return rows.done ? Data::complete : Data::short_data;
    }
    if (c == clear) {
      next = clear + 2;
      nlen = init_code + 1;
      limit = 2 * clear;
      prev = -1;
      continue;
    }
    if (c == end) return rows.done ? Data::complete : Data::short_data;
    if (prev < 0) {
      // The first code after a clear code (or at the start) is a literal.
      if (c > end) return rows.done ? Data::complete : Data::bad_data;
      rows.place(&t.suffix[c], 1);
      prev = c;
      continue;
    }
    if (c > next || (c == next && next >= 4096)) {
      return rows.done ? Data::complete : Data::bad_data;
    }
    if (next < 4096) {
      t.prefix[next] = static_cast<uint16_t>(prev);
      t.length[next] = static_cast<uint16_t>(t.length[prev] + 1);
      t.first[next] = t.first[prev];
      t.suffix[next] = c == next ? t.first[prev] : t.first[c];
      ++next;
    }
    // The pixels of c, written backwards from its last one; straight into
    // the row when they fit there.
    const int n = t.length[c];
    if (!rows.done && rows.xpos + n < rows.width) {
      unsigned char *p = rows.line + rows.xpos + n;
      int k = c;
      for (int i = 0; i < n; ++i) {
        *--p = t.suffix[k];
        k = t.prefix[k];
      }
      rows.xpos += n;
    } else {
      unsigned char *p = stack + n;
      int k = c;
      for (int i = 0; i < n; ++i) {
        *--p = t.suffix[k];
        k = t.prefix[k];
      }
      rows.place(stack, n);
    }
    prev = c;
    if (next >= limit && nlen <= 11) {
      ++nlen;
      limit *= 2;
    }
  }
}

// The end of the file inside an image.
void say_truncated(Gif &g) {
  std::printf("<<<< End of File in get_byte!\n");
  std::printf(" <<<< The GIF file %s is truncated: the missing rows are padded!\n",
              g.f.cfil.c_str());
  g.eof_said = true;
}

// What became of an image's data.
struct Decoded {
  bool complete;  // every row came from the data, which ended properly
  bool go_on;     // the stream can be read on after the image
};

// Reads the code size and the image data into rows, pads what is missing
// and says what went wrong.
Decoded decode(Gif &g, Input &in, Rows &rows) {
  Data result = Data::truncated;
  int init_code = -1;
  try {
    init_code = need(in);
  } catch (const EndOfFile &) {
  }
  Codes codes(in);
  if (init_code >= 0 && (init_code < 2 || init_code > 11)) {
    std::printf(" <<<< Bad value for Codesize %d\n", init_code);
    result = Data::bad_code_size;
  } else if (init_code >= 0) {
    result = get_picture(codes, init_code, rows);
  }
  rows.pad();
  switch (result) {
    case Data::complete:
      break;
    case Data::short_data:
      std::printf(" <<<< The GIF data of %s end before the last row: it is padded!\n",
                  g.f.cfil.c_str());
      break;
    case Data::bad_data:
      std::printf(" <<<< Bad GIF data!\n");
      break;
    case Data::bad_code_size:
      return {false, false};
    case Data::truncated:
      say_truncated(g);
      return {false, false};
  }
  // The end of the image data: the rest of a damaged image is skipped; after
  // the end code the zero-length block must follow.
  try {
    if (result != Data::complete) {
      codes.skip_rest();
      if (codes.eof()) throw EndOfFile{};
      return {false, true};
    }
    if (!codes.ended() && need(in) != 0) {
      std::printf(" <<<< End of picture sign is missing!\n");
      return {true, false};
    }
  } catch (const EndOfFile &) {
    say_truncated(g);
    return {false, false};
  }
  return {true, true};
}

// ---------------------------------------------------------------------------
// Output routes, one image each
// ---------------------------------------------------------------------------
// Sets up the rows of the current image; false without memory.
bool start_rows(Gif &g, Rows &rows) {
  rows.width = g.nwidth;
  rows.height = g.nheigh;
  rows.interlaced = g.int_lce != 0;
  rows.xwin = g.xwin;
  rows.ywin = g.ywin;
  rows.wwin = g.wwin;
  rows.hwin = g.hwin;
  rows.line = static_cast<unsigned char *>(qqvalc(static_cast<size_t>(g.nwidth), 1));
  if (!rows.line) {
    std::printf(" <<<< Not enough memory!\n");
    return false;
  }
  return true;
}

// Notes an output file of the run; an incomplete image or file makes the
// run fail.
void note_output(Gif &g, const std::string &name, const Decoded &d, bool written) {
  if (!written) {
    std::printf(" <<<< The output file %s could not be written completely!\n", name.c_str());
  }
  g.outputs.push_back({name, d.complete && written});
  if (!d.complete || !written) g.status = 1;
}

// Window and raster devices: one library run. False when the run must end.
bool winfil(Gif &g, Input &in) {
  const int code = g.f.ndev;
  if (!imgtool::raster_fits(g.f, g.wwin, g.hwin)) return false;
  Rows rows;
  if (!start_rows(g, rows)) return false;
  setpag(g.hwin > g.wwin ? "da4p" : "da4l");
  if (imgtool::is_window_code(code)) clrmod(g.nclrs > 128 ? "full" : "cont");
  metafl(g.f.ctype.c_str());
  if (g.ivlt == 1) {
    float xr[256], xg[256], xb[256];
    for (int i = 0; i < g.nclrs; ++i) {
      xr[i] = static_cast<float>(g.cvlt[i][0] / 255.0);
      xg[i] = static_cast<float>(g.cvlt[i][1] / 255.0);
      xb[i] = static_cast<float>(g.cvlt[i][2] / 255.0);
    }
    myvlt(xr, xg, xb, g.nclrs);
  }
  if (imgtool::is_raster_code(code)) setfil(g.f.cout.c_str());
  korlog("gif");
  if (g.ibacks == 1 && imgtool::is_window_code(code)) x11mod("store");
  winsiz(g.wwin, g.hwin);
  korini();
  unit(0);
  imgini();
  const Decoded d = decode(g, in, rows);
  imgfin();
  korfin();
  std::free(rows.line);
  const char *name = "";
  const bool written = qqgout(&name) == 1;
  if (imgtool::is_window_code(code)) {
    if (!d.complete) g.status = 1;
  } else {
    note_output(g, name, d, written);
  }
  return d.go_on;
}

// PostScript: the tool writes the image file itself. False when the run
// must end.
bool pscfil(Gif &g, Input &in) {
  if (g.int_lce != 0) {
    std::printf(" <<<< Interlaced GIF files cannot be converted to PostScript!\n");
    return false;
  }
  std::string name = g.f.cout;
  imgtool::PsImage ps;
  if (!ps.open(name)) return false;
  Rows rows;
  rows.ps = &ps;
  rows.colour = g.f.ndev == 502;
  if (g.ivlt == 1) std::memcpy(rows.pal.rgb, g.cvlt, 3 * static_cast<size_t>(g.nclrs));
  rows.pal.grey_from_mean();
  ps.header(g.wwin, g.hwin, 8, rows.colour, 0);
  Decoded d{false, false};
  if (start_rows(g, rows)) {
    d = decode(g, in, rows);
    std::free(rows.line);
  }
  note_output(g, name, d, ps.finish());
  return d.go_on;
}

// ---------------------------------------------------------------------------
// The GIF stream
// ---------------------------------------------------------------------------
// Skips extension blocks, each with its message; the byte after them.
int skip_extensions(Input &in, int b) {
  while (b == '!') {
    std::printf("<<<< Extension block will be ignored!\n");
    need(in);  // the label
    skip_blocks(in);
    b = need(in);
  }
  return b;
}

// The image descriptor and local colour table; false after a message when
// the image cannot be used.
bool descriptor(Gif &g, Input &in) {
  g.nxoff = word(in);
  g.nyoff = word(in);
  g.nwidth = word(in);
  g.nheigh = word(in);
  const int flags = need(in);
  g.int_lce = flags & 0x40;
  if (flags & 0x80) {
    const int bits = flags & 7;
    table(in, g.clc_vlt, 2 << bits);
    g.cvlt = g.clc_vlt;
    g.nbits = bits;
    g.nclrs = 2 << bits;
    g.ivlt = 1;
  }
  if (g.iinfo == 1) return true;
  if (g.nwidth == 0 || g.nheigh == 0) {
    std::printf(" <<<< The GIF image has no pixels (%d by %d)!\n", g.nwidth, g.nheigh);
    return false;
  }
  if (g.nxoff + g.nwidth > g.nxres || g.nyoff + g.nheigh > g.nyres) {
    std::printf(
        " <<<< The GIF image of %d by %d pixels at %d, %d lies outside its screen of %d "
        "by %d!\n",
        g.nwidth, g.nheigh, g.nxoff, g.nyoff, g.nxres, g.nyres);
    return false;
  }
  // One LZW code of at least 3 bits stands for at most 4096 pixels: a file
  // that cannot hold the image's data is refused before anything is
  // written for it (padding would make a huge output from a tiny file).
  const long long most = in.remaining() * 8 / 3 * 4096 + 4096;
  if (static_cast<long long>(g.nwidth) * g.nheigh > most) {
    std::printf(" <<<< The GIF file %s is too short for an image of %d by %d pixels!\n",
                g.f.cfil.c_str(), g.nwidth, g.nheigh);
    return false;
  }
  g.xwin = 0;
  g.ywin = 0;
  g.wwin = g.nwidth;
  g.hwin = g.nheigh;
  if (g.iwind == 1) {
    if (g.nxwin >= g.nwidth || g.nywin >= g.nheigh) {
      std::printf(" <<<< Not allowed parameters\n");
      return false;
    }
    g.xwin = g.nxwin;
    g.ywin = g.nywin;
    g.wwin = std::min(g.nwwin, g.nwidth - g.nxwin);
    g.hwin = std::min(g.nhwin, g.nheigh - g.nywin);
  }
  return true;
}

// Decodes the file cfil to the resolved device.
void drvfil(Gif &g) {
  struct stat st;
  std::FILE *fp = nullptr;
  if (::stat(g.f.cfil.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
    fp = std::fopen(g.f.cfil.c_str(), "rb");
  }
  if (!fp) {
    std::printf(" <<<< Cannot find file %s!\n", g.f.cfil.c_str());
    g.status = 1;
    return;
  }
  Input in(fp, static_cast<long long>(st.st_size));
  try {
    unsigned char sig[6];
    const size_t got = in.read(sig, 6);
    if (got < 3 || std::memcmp(sig, "GIF", 3) != 0) {
      std::printf(" <<<< Fileformat is not GIF!\n");
      g.status = 1;
      return;
    }
    if (got < 6) throw EndOfFile{};
    if (std::memcmp(sig + 3, "87a", 3) != 0 && std::memcmp(sig + 3, "89a", 3) != 0) {
      std::printf(" <<<< Fileversion of GIF file is not 87a!\n");
    }
    g.nxres = word(in);
    g.nyres = word(in);
    const int flags = need(in);
    g.ibgclr = need(in);
    need(in);  // aspect ratio
    g.nbits = flags & 7;
    g.nclrs = 2 << g.nbits;
    if (flags & 0x80) {
      table(in, g.cgl_vlt, g.nclrs);
      g.cvlt = g.cgl_vlt;
      g.ivlt = 1;
    }
    int b = skip_extensions(in, need(in));
    if (b != ',') {
      std::printf(" <<<< The image separator ',' is missing!\n");
      g.status = 1;
      return;
    }
    while (b == ',') {
      if (!descriptor(g, in)) {
        g.status = 1;
        return;
      }
      if (g.iinfo == 1) {
        std::printf("Screen format of GIF file: %d %d\n", g.nxres, g.nyres);
        std::printf("Number of colours        : %d\n", g.nclrs);
        std::printf("Picture width and height : %d %d\n", g.nwidth, g.nheigh);
        std::printf("X and Y offsets          : %d %d\n", g.nxoff, g.nyoff);
        return;
      }
      const int code = g.f.ndev;
      bool go_on;
      if (imgtool::is_postscript_code(code)) {
        go_on = pscfil(g, in);
      } else if (imgtool::is_undrawable_code(code)) {
        std::printf(" <<<< File and device formats are not compatible!\n");
        go_on = false;
        g.status = 1;
      } else {
        go_on = winfil(g, in);
      }
      if (!go_on) {
        g.status = 1;
        return;
      }
      b = need(in);
      if (b == '!') b = skip_extensions(in, b);
    }
  } catch (const EndOfFile &) {
    if (!g.eof_said) std::printf("<<<< End of File in get_byte!\n");
    g.status = 1;
  }
}

int run(Gif &g) {
  if (g.f.iinp == 0) {
    if (g.ivers == 1) return 0;
    std::printf(" <<<< The GIF file is missing!\n");
    return 1;
  }
  g.f.ndev = imgtool::qqcdev(g.f);
  if (g.f.ndev == 0) return 1;
  if (g.f.iout == 0 && !imgtool::qqsout(g.f)) return 1;
  drvfil(g);
  if (g.iinfo == 1) return g.status;
  if (imgtool::report(g.f, g.outputs) != 0) g.status = 1;
  return g.status;
}

}  // namespace

int korgif_main(int argc, char **argv) {
  if (argc < 2) {
    help();
    return 0;
  }
  jqqlev(0, 3, "KORGIF");
  Gif g;
  g.f.cfg = &kConfig;
  if (getlis(g, argc, argv) != 0) return 1;
  const int status = run(g);
  if (g.ivers == 1) prtver("KORGIF");
  std::fflush(stdout);
  return status;
}

}  // namespace korgif

#ifndef KORGIF_NO_MAIN
int main(int argc, char **argv) { return korgif::korgif_main(argc, argv); }
#endif
