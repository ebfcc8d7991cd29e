// korimg: shows a "!Bitmap" image file of the library in a window with a
// chosen colour table, converts it to a PostScript image file or to TIFF,
// or prints it on a printer of device.dat; -I reports its header.
//
// The window and TIFF routes load the file with the library's image loader;
// the PostScript route reads the file itself and colours it through the
// library's predefined tables. The header is checked before either route
// uses it: nine numbers, a picture of at least one pixel, rows at least as
// long as the picture is wide, and a file long enough for all rows.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "img_all.h"
#include "imgframe.h"
#include "korval.h"
#include "devices/raster.h"
#include "toolframe.h"

namespace korimg {

namespace {

using imgtool::Frame;
using imgtool::ImageHeader;

// Both raster codes and window codes lead to winfil; only 501 and 502 lead to pscfil. XWIN and
// XWI1 are two names for the same code 75.
const DeviceCode kDevices[11] = {{"XWIN", 75},  {"XWI1", 75},  {"XWI2", 76}, {"XWI3", 77},
                                 {"XWI4", 78},  {"XWI5", 79},  {"XWND", 80}, {"CONS", 80},
                                 {"POST", 501}, {"PSCL", 502}, {"TIFF", 601}};
const imgtool::Config kConfig{"KORIMG", kDevices, 11, false, true, false};

// These values are also the indices getlis finds in kColourTables, so the order here must match
// that array. The value -1 lies outside the list and stands for a table given with V=.
enum { kSmal = 0, kRain, kSpec, kGrey, kRrai, kRspe, kRgre, kVga };

// One run's options and image header. getlis fills the options, chkfil fills h, and the routes
// read both. iclrtb tells a colour table chosen by the user from the default RAIN, which matters
// only for grey PostScript files.
struct Img {
  Frame f;
  int istat = 0, irevsc = 0, idev = 0, ibacks = 0, ivers = 0, iinfo = 0, irotmd = 0;
  int nclrtb = kRain, iclrtb = 0;
  std::string cvlt = "RAIN";
  ColourTable vlt{};
  ImageHeader h;
};

// ---------------------------------------------------------------------------
// Command line
// ---------------------------------------------------------------------------
int getlis(Img &m, int argc, char **argv) {
  int npos = 0;
  int err = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const std::string key = upper_ascii(arg.substr(0, 4));
    // A prefix test on the first four characters in upper case: "delete" gives the key "DELE" and
    // matches "DEL". A key shorter than k never matches.
    auto is = [&](const char *k) { return key.compare(0, std::strlen(k), k) == 0; };
    int table = -1;
    for (int t = 0; t < 8; ++t) {
      if (is(kColourTables[t])) {
        table = t;
        break;
      }
    }
    if (is("-V")) {
      m.ivers = 1;
    } else if (is("-I")) {
      m.iinfo = 1;
    } else if (is("-BS")) {
      m.ibacks = 1;
    } else if (is("DEL")) {
      m.istat = 1;
    } else if (is("KEE")) {
      m.istat = 0;
    } else if (is("REV")) {
      m.irevsc = 1;
    } else if (is("ROT")) {
      m.irotmd = 1;
    } else if (is("NOR")) {
      m.irotmd = 2;
    } else if (table >= 0) {
      m.nclrtb = table;
      m.iclrtb = 1;
      m.cvlt = kColourTables[table];
    } else if (is("F=")) {
      // A bad value only marks the error and the scan goes on, so one run can report several wrong
      // options. A surplus positional argument ends the scan at once.
      if (!imgtool::take_output(m.f, arg.substr(2))) err = 1;
    } else if (is("V=")) {
      if (qqsvlt(arg.c_str() + 2, m.vlt) != 0) {
        err = 1;
      } else {
        // The last colour option wins: V= replaces an earlier table name, and a later table name
        // replaces V=.
        m.nclrtb = -1;
        m.iclrtb = 1;
      }
    } else if (npos == 0) {
      m.f.cfil = arg;
      m.f.iinp = 1;
      ++npos;
    } else if (npos == 1) {
      if (!imgtool::take_device(m.f, arg)) err = 1;
      m.idev = 1;
      ++npos;
    } else {
      std::printf(" >>>> Not allowed parameter %s in KORIMG!\n", arg.c_str());
      return 1;
    }
  }
  // Runs only when a file was named, so that -V alone passes the scan.
  if (m.f.iinp == 1 && !imgtool::take_input_name(m.f, ".img")) err = 1;
  return err;
}

// ---------------------------------------------------------------------------
// Routes
// ---------------------------------------------------------------------------
imgtool::Output winfil(Img &m) {
  const int code = m.f.ndev;
  const ImageHeader &h = m.h;
  if (!imgtool::raster_fits(m.f, h.width, h.height)) return {"", false};
  // Without a display the library's CONS is a text terminal, which cannot
  // show an image file: the picture would be lost without a trace (and the
  // input removed by DEL).
  if (m.f.ctype == "CONS" && !qqwchk()) {
    std::printf(" <<<< X-Window display cannot be opened!\n");
    return {"", false};
  }
  // Mode 0 sets no colour mode here and leaves the library's own setting in force.
  if (code < 150) {
    if (h.colour_mode == 1) clrmod("full");
    if (h.colour_mode == 2) clrmod("cont");
  } else {
    setfil(m.f.cout.c_str());
  }
  if (m.nclrtb == -1) myvlt(m.vlt.xred, m.vlt.xgreen, m.vlt.xblue, m.vlt.nentry);
  winsiz(h.width, h.height);
  metafl(m.f.ctype.c_str());
  korlog("img");
  if (m.ibacks == 1 && imgtool::is_window_code(code)) x11mod("store");
  korini();
  // RAIN is not passed on, so the library keeps the table it starts with. A V= table has the value
  // -1 here and was already handed over through myvlt.
  if (m.nclrtb >= 0 && m.nclrtb != kRain) setvlt(m.cvlt.c_str());
  if (m.irevsc == 1) revscr();
  wimage(m.f.cfil.c_str());
  unit(0);
  korfin();
  const char *name = "";
  const bool written = qqgout(&name) == 1;
  if (!written && !imgtool::is_window_code(code)) {
    std::printf(" <<<< The output file %s could not be written completely!\n", name);
  }
  return {name, written};
}

// The components of the PostScript route's colour numbers (the tool's
// colour table).
imgtool::PsPalette ldvlt(const Img &m, bool grey) {
  // The palette starts zeroed, so colour numbers from n upwards come out black.
  imgtool::PsPalette pal;
  int n = 0;
  if (m.nclrtb == -1) {
    n = m.vlt.nentry;
    for (int i = 0; i < n; ++i) {
      const float c[3] = {m.vlt.xred[i], m.vlt.xgreen[i], m.vlt.xblue[i]};
      for (int k = 0; k < 3; ++k) {
        // Clamps to 0..1 before scaling; a NaN fails both comparisons and becomes 0. A component
        // of 0.5 gives 127.5 + 0.5 = 128.
        const float v = c[k] > 1.0f ? 1.0f : (c[k] > 0.0f ? c[k] : 0.0f);
        pal.rgb[i][k] = static_cast<unsigned char>(255.0f * v + 0.5f);
      }
    }
  } else {
    // A grey file uses the kRgre table unless the user named one; a named table is kept, even
    // RAIN.
    const int mode = grey && m.iclrtb == 0 ? kRgre : m.nclrtb;
    int32_t entries[256] = {};
    n = qqvltb(mode, entries);
    if (mode == kSmal && grey) {
      static const int kGreySmall[9] = {0, 0, 230, 185, 95, 150, 215, 175, 110};
      // 65793 is 0x010101, so the product repeats the grey value in all three bytes: 230 (0xE6)
      // becomes 0xE6E6E6.
      for (int i = 0; i < 9; ++i) entries[i] = kGreySmall[i] * 65793;
    }
    // Only the first and last colours change places; those between them stay as they are.
    if (m.irevsc == 1 && n > 0) std::swap(entries[0], entries[n - 1]);
    for (int i = 0; i < n; ++i) {
      pal.rgb[i][0] = static_cast<unsigned char>(entries[i] >> 16 & 0xFF);
      pal.rgb[i][1] = static_cast<unsigned char>(entries[i] >> 8 & 0xFF);
      pal.rgb[i][2] = static_cast<unsigned char>(entries[i] & 0xFF);
    }
  }
  // Grey files write the red component (equal to the others in the grey
  // tables).
  for (int i = 0; i < 256; ++i) pal.grey[i] = pal.rgb[i][0];
  return pal;
}

// Converts row by row, so only one row of the image is in memory. name may be changed by ps.open,
// and the returned Output carries the name really used.
imgtool::Output pscfil(Img &m) {
  const ImageHeader &h = m.h;
  std::string name = m.f.cout;
  if (h.depth != 8) {
    std::printf(
        " <<<< The colour depth of %s is %d: only images of depth 8 can be converted to "
        "PostScript!\n",
        m.f.cfil.c_str(), h.depth);
    return {name, false};
  }
  const bool colour = m.f.ndev == 502;
  const imgtool::PsPalette pal = ldvlt(m, !colour);
  imgtool::PsImage ps;
  // Opened only after the depth check, so a refused image leaves no output file behind.
  if (!ps.open(name)) return {name, false};
  std::FILE *fp = std::fopen(m.f.cfil.c_str(), "rb");
  if (!fp) {
    std::printf(" <<<< File error in %s\n", m.f.cfil.c_str());
    ps.finish();
    return {name, false};
  }
  ps.header(h.width, h.height, h.depth, colour, m.irotmd);
  bool ok = std::fseek(fp, 80, SEEK_SET) == 0;
  // The header check guarantees bytes >= width, which keeps row[x] inside this buffer for each x
  // below width.
  unsigned char *row = static_cast<unsigned char *>(qqvalc(static_cast<size_t>(h.bytes), 1));
  unsigned char *index = static_cast<unsigned char *>(qqvalc(static_cast<size_t>(h.width), 1));
  if (!row || !index) {
    std::printf(" <<<< Not enough memory in calloc!\n");
    ok = false;
  }
  for (int y = 0; ok && y < h.height; ++y) {
    ok = std::fread(row, 1, static_cast<size_t>(h.bytes), fp) == static_cast<size_t>(h.bytes);
    for (int x = 0; ok && x < h.width; ++x) {
      int i = row[x] - h.colour_offset;
      // In mode 0 the offset pixel is colour 0 and the 128 values after it take the odd numbers 1
      // to 255. With offset 10, pixel 11 gives 2 * 1 - 1 = 1, pixel 12 gives 3 and pixel 138 gives
      // 255.
      if (h.colour_mode == 0) i = row[x] == h.colour_offset ? 0 : 2 * i - 1;
      // The remainder of a negative number is negative in C++, hence the added 256: pixel 4 with
      // offset 10 in mode 1 gives -6 and then 250.
      index[x] = static_cast<unsigned char>(((i % 256) + 256) % 256);
    }
    if (ok) ps.pixels(index, h.width, pal, colour);
  }
  // A failed allocation has already had its own message, so this one is limited to runs where both
  // buffers exist.
  if (!ok && row && index) std::printf(" <<<< READ-Error in image file %s!\n", m.f.cfil.c_str());
  std::free(row);
  std::free(index);
  std::fclose(fp);
  // Called after a read error too, so that the output is closed; ok then still marks the file as
  // incomplete.
  const bool written = ps.finish();
  if (!written) {
    std::printf(" <<<< The output file %s could not be written completely!\n", name.c_str());
  }
  return {name, ok && written};
}

// The result goes back through out as well as the status, because convert needs the final file
// name to report or print it.
int drvfil(Img &m, imgtool::Output &out) {
  out = imgtool::is_postscript_code(m.f.ndev) ? pscfil(m) : winfil(m);
  return out.complete ? 0 : 1;
}

void report_header(const ImageHeader &h) {
  std::printf("\n");
  std::printf("Width and height: %d %d\n", h.width, h.height);
  std::printf("Bytes per line  : %d\n", h.bytes);
  std::printf("Colour depth    : %d\n", h.depth);
  if (h.colour_mode == 0) {
    std::printf("Colour mode     : %d (129 colours)\n", 0);
  } else {
    std::printf("Colour mode     : %d (256 colours)\n", h.colour_mode);
  }
  std::printf("Colour offset   : %d\n", h.colour_offset);
  std::printf("\n");
}

int run(Img &m) {
  if (m.f.iinp == 0) {
    // -V without a file is a valid run; korimg_main prints the version afterwards.
    if (m.ivers == 1) return 0;
    std::printf(" <<<< The image file is missing!\n");
    return 1;
  }
  if (chkfil(m.f.cfil, m.h) != 0) return 1;
  int status = 0;
  // With -I or the device NONE the file is only checked. convert is then skipped, so DEL removes
  // nothing.
  if (m.iinfo == 0 && m.f.cdev != "NONE") {
    // By the time convert calls the lambda it has resolved the device and named the output, so
    // drvfil can rely on ndev, ctype and cout.
    status =
        imgtool::convert(m.f, m.istat == 1, [&](imgtool::Output &out) { return drvfil(m, out); });
  }
  if (m.iinfo == 1) report_header(m.h);
  return status;
}

}  // namespace

int chkfil(const std::string &file, imgtool::ImageHeader &h) {
  // There is no default label: each result other than ok prints its message and falls out to the
  // common return 1.
  switch (imgtool::read_image_header(file, h)) {
    case imgtool::HeaderCheck::ok:
      return 0;
    case imgtool::HeaderCheck::no_file:
      std::printf(" <<<< %s doesn't exist!\n", file.c_str());
      break;
    case imgtool::HeaderCheck::not_image:
      std::printf(" <<<< The fileformat is not 'Image'!\n");
      break;
    case imgtool::HeaderCheck::damaged:
      std::printf(" <<<< The header of the image file %s is damaged!\n", file.c_str());
      break;
    case imgtool::HeaderCheck::too_short:
      std::printf(" <<<< The image file %s is too short for %d by %d pixels!\n", file.c_str(),
                  h.width, h.height);
      break;
  }
  return 1;
}

int korimg_main(int argc, char **argv) {
  if (argc < 2) return prthdr("/KORIMG");
  jqqlev(0, 3, "KORIMG");
  Img m;
  // The pointer is null by default, so it is set before getlis passes m.f to the frame's helpers.
  m.f.cfg = &kConfig;
  if (getlis(m, argc, argv) != 0) return 1;
  const int status = run(m);
  if (m.ivers == 1) prtver("KORIMG");
  std::fflush(stdout);
  return status;
}

}  // namespace korimg

#ifndef KORIMG_NO_MAIN
int main(int argc, char **argv) { return korimg::korimg_main(argc, argv); }
#endif
