// kortif: shows a TIFF file of the library's layout in a window, converts
// it to a PostScript image file or to the library's image file, or prints
// it on a printer of device.dat; -I reports its main tags.
//
// The window and image-file routes draw through the library's TIFF reader;
// the PostScript route reads the file itself. Only the layout the library
// writes is accepted (little-endian, eleven directory entries, 8-bit
// palette pixels in one row a strip, the colour map and the rows right
// after the strip arrays), and the file must be long enough for the rows
// its tags announce, so that neither route reads past its end.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "imgframe.h"
#include "korval.h"
#include "devices/raster.h"
#include "tif_dec.h"
#include "toolframe.h"

namespace kortif {

namespace {

using imgtool::Frame;

const DeviceCode kDevices[11] = {{"XWIN", 75},  {"XWI1", 75},  {"XWI2", 76}, {"XWI3", 77},
                                 {"XWI4", 78},  {"XWI5", 79},  {"XWND", 80}, {"CONS", 80},
                                 {"POST", 501}, {"PSCL", 502}, {"IMAG", 602}};
const imgtool::Config kConfig{"KORTIF", kDevices, 11, true, true, false};

struct Tif {
  Frame f;
  int istat = 0, irevsc = 0, idev = 0, ibacks = 0, ivers = 0, iinfo = 0, irotmd = 0;
  int iwind = 0, nxwin = 0, nywin = 0, nwwin = 0, nhwin = 0;
  TiffTags tags;
};

// ---------------------------------------------------------------------------
// Command line
// ---------------------------------------------------------------------------
int getlis(Tif &t, int argc, char **argv) {
  int npos = 0;
  int err = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const std::string key = upper_ascii(arg.substr(0, 3));
    auto is = [&](const char *k) { return key.compare(0, std::strlen(k), k) == 0; };
    if (is("DEL")) {
      t.istat = 1;
    } else if (is("KEE")) {
      t.istat = 0;
    } else if (is("REV")) {
      t.irevsc = 1;
    } else if (is("NOR")) {
      t.irotmd = 2;
    } else if (is("-BS")) {
      t.ibacks = 1;
    } else if (is("-V")) {
      t.ivers = 1;
    } else if (is("-I")) {
      t.iinfo = 1;
    } else if (is("W=")) {
      int win[4];
      const int r = imgtool::take_window(arg.c_str() + 2, win);
      if (r == 2) {
        std::printf(" >>>> Not allowed parameter in KORTIF!\n");
        return 1;
      }
      if (r != 0) {
        err = 1;
        continue;
      }
      t.iwind = 1;
      t.nxwin = win[0];
      t.nywin = win[1];
      t.nwwin = win[2];
      t.nhwin = win[3];
    } else if (is("F=")) {
      if (!imgtool::take_output(t.f, arg.substr(2))) err = 1;
    } else if (npos == 0) {
      t.f.cfil = arg;
      t.f.iinp = 1;
      ++npos;
    } else if (npos == 1) {
      if (!imgtool::take_device(t.f, arg)) err = 1;
      t.idev = 1;
      ++npos;
    } else {
      std::printf(" >>>> Not allowed parameter %s in KORTIF!\n", arg.c_str());
      return 1;
    }
  }
  if (t.f.iinp == 1 && !imgtool::take_input_name(t.f, ".tif")) err = 1;
  return err;
}

// ---------------------------------------------------------------------------
// Routes
// ---------------------------------------------------------------------------
// The library route: a window, or the image file of the raster device.
// Returns the output (complete or not); its name is "" for a window.
imgtool::Output winfil(Tif &t, int xw, int yw, int ww, int hw) {
  const int code = t.f.ndev;
  if (!imgtool::raster_fits(t.f, ww, hw)) return {"", false};
  clrmod("full");
  metafl(t.f.ctype.c_str());
  korlog("tif");
  if (t.ibacks == 1 && imgtool::is_window_code(code)) x11mod("store");
  if (imgtool::is_raster_code(code)) setfil(t.f.cout.c_str());
  winsiz(ww, hw);
  korini();
  if (t.iwind == 1) tifwin(xw, yw, ww, hw);
  wtiff(t.f.cfil.c_str());
  if (t.irevsc == 1) revscr();
  unit(0);
  korfin();
  const char *name = "";
  const bool written = qqgout(&name) == 1;
  if (!written && !imgtool::is_window_code(code)) {
    std::printf(" <<<< The output file %s could not be written completely!\n", name);
  }
  return {name, written};
}

// The PostScript route: the tool reads the file itself.
imgtool::Output pscfil(Tif &t, int xw, int yw, int ww, int hw) {
  const TiffTags &tg = t.tags;
  std::string name = t.f.cout;
  imgtool::PsImage ps;
  if (!ps.open(name)) return {name, false};
  std::FILE *fp = std::fopen(t.f.cfil.c_str(), "rb");
  if (!fp) {
    std::printf(" <<<< File error in %s\n", t.f.cfil.c_str());
    ps.finish();
    return {name, false};
  }
  const bool colour = t.f.ndev == 502;
  ps.header(ww, hw, 8, colour, t.irotmd);
  bool ok = std::fseek(fp, kTiffArrays + 6L * tg.height, SEEK_SET) == 0;
  imgtool::PsPalette pal;
  unsigned char map[kTiffMapBytes];
  ok = ok && std::fread(map, 1, sizeof map, fp) == sizeof map;
  if (ok) {
    for (int c = 0; c < 3; ++c) {
      for (int i = 0; i < 256; ++i) {
        const int v = map[2 * (256 * c + i)] | map[2 * (256 * c + i) + 1] << 8;
        pal.rgb[i][c] = static_cast<unsigned char>(v / 257.0 + 0.5);
      }
    }
    pal.grey_from_mean();
  }
  unsigned char *row = static_cast<unsigned char *>(qqvalc(static_cast<size_t>(tg.width), 1));
  if (!row) {
    std::printf(" <<<< Not enough memory in calloc!\n");
    ok = false;
  }
  for (int y = 0; ok && y < yw + hw; ++y) {
    ok = std::fread(row, 1, static_cast<size_t>(tg.width), fp) == static_cast<size_t>(tg.width);
    if (ok && y >= yw) ps.pixels(row + xw, ww, pal, colour);
  }
  if (!ok && row) std::printf(" <<<< READ-Error in TIFF file %s!\n", t.f.cfil.c_str());
  std::free(row);
  std::fclose(fp);
  const bool written = ps.finish();
  if (!written) {
    std::printf(" <<<< The output file %s could not be written completely!\n", name.c_str());
  }
  return {name, ok && written};
}

// Draws or converts the file; 0, or 1 after a message.
int drvfil(Tif &t, imgtool::Output &out) {
  const TiffTags &tg = t.tags;
  int xw = 0, yw = 0, ww = tg.width, hw = tg.height;
  if (t.iwind == 1) {
    if (t.nxwin >= tg.width || t.nywin >= tg.height) {
      std::printf(" >>>> Not allowed parameter in KORTIF!\n");
      return 1;
    }
    xw = t.nxwin;
    yw = t.nywin;
    ww = std::min(t.nwwin, tg.width - t.nxwin);
    hw = std::min(t.nhwin, tg.height - t.nywin);
  }
  out =
      imgtool::is_postscript_code(t.f.ndev) ? pscfil(t, xw, yw, ww, hw) : winfil(t, xw, yw, ww, hw);
  return out.complete ? 0 : 1;
}

void report_tags(const TiffTags &tg) {
  std::printf("\n");
  std::printf("Image Width       : %d\n", tg.width);
  std::printf("Image Height      : %d\n", tg.height);
  std::printf("Bits per Sample   : %d\n", tg.bits);
  std::printf("Compression       : %d\n", tg.compression);
  std::printf("Photometric       : %d\n", tg.photometric);
  std::printf("Samples per Pixel : %d\n", tg.samples);
  std::printf("Rows per Stripe   : %d\n", tg.rows);
  std::printf("\n");
}

int run(Tif &t) {
  if (t.f.iinp == 0) {
    if (t.ivers == 1) return 0;
    std::printf(" <<<< The TIFF file is missing!\n");
    return 1;
  }
  if (chkfil(t.f.cfil, t.tags) != 0) return 1;
  int status = 0;
  if (t.iinfo == 0 && t.f.cdev != "NONE") {
    status =
        imgtool::convert(t.f, t.istat == 1, [&](imgtool::Output &out) { return drvfil(t, out); });
  }
  if (t.iinfo == 1) report_tags(t.tags);
  return status;
}

uint32_t get16(const unsigned char *p) { return p[0] | static_cast<uint32_t>(p[1]) << 8; }

}  // namespace

int chkfil(const std::string &file, TiffTags &tags) {
  struct stat st;
  std::FILE *fp = nullptr;
  if (::stat(file.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) fp = std::fopen(file.c_str(), "rb");
  if (!fp) {
    std::printf(" <<<< %s doesn't exist!\n", file.c_str());
    return 1;
  }
  unsigned char head[kTiffArrays];
  const size_t got = std::fread(head, 1, sizeof head, fp);
  std::fclose(fp);
  tags = TiffTags{};
  bool ok = got == sizeof head && head[0] == 'I' && head[1] == 'I' && head[2] == 42 &&
            head[3] == 0 && get16(head + 8) == kTiffEntries;
  for (int i = 0; ok && i < kTiffEntries; ++i) {
    const unsigned char *e = head + 10 + 12 * i;
    const int value = static_cast<int>(get16(e + 8));
    switch (get16(e)) {
      case 256:
        tags.width = value;
        break;
      case 257:
        tags.height = value;
        break;
      case 258:
        tags.bits = value;
        break;
      case 259:
        tags.compression = value;
        break;
      case 262:
        tags.photometric = value;
        break;
      case 277:
        tags.samples = value;
        break;
      case 278:
        tags.rows = value;
        break;
      default:
        break;
    }
  }
  // The layout of the library: 8-bit palette pixels, uncompressed, one
  // sample and one row a strip, and no further directory.
  ok = ok && tags.width >= 1 && tags.height >= 1 && tags.bits == 8 && tags.compression == 1 &&
       tags.photometric == 3 && tags.samples == 1 && tags.rows == 1 &&
       std::memcmp(head + kTiffArrays - 4, "\0\0\0\0", 4) == 0;
  if (!ok) {
    std::printf(" <<<< The fileformat is not TIFF!\n");
    return 1;
  }
  const long long need = kTiffArrays + 6LL * tags.height + kTiffMapBytes +
                         static_cast<long long>(tags.width) * tags.height;
  if (static_cast<long long>(st.st_size) < need) {
    std::printf(" <<<< The TIFF file %s is too short for %d by %d pixels!\n", file.c_str(),
                tags.width, tags.height);
    return 1;
  }
  return 0;
}

int kortif_main(int argc, char **argv) {
  if (argc < 2) return prthdr("/KORTIF");
  jqqlev(0, 3, "KORTIF");
  Tif t;
  t.f.cfg = &kConfig;
  if (getlis(t, argc, argv) != 0) return 1;
  const int status = run(t);
  if (t.ivers == 1) prtver("KORTIF");
  std::fflush(stdout);
  return status;
}

}  // namespace kortif

#ifndef KORTIF_NO_MAIN
int main(int argc, char **argv) { return kortif::kortif_main(argc, argv); }
#endif
