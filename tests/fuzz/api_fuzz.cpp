// Fuzz target of the user routines: each input is decoded into one plot, a
// sequence of calls of the public interface with arbitrary arguments, run in
// a private temporary directory and always closed with korfin.
//
// Layout of an input:
//   byte 0: the output format (one of kFormats: files and the in-memory
//           raster; windows and terminals, which wait for a person, are left
//           out);
//   byte 1: the number of calls made at level 0, before korini;
//   then the calls: one byte chooses the routine, the bytes after it give
//   its arguments. An input that ends early gives zeros.
// Integers and reals come from a selector byte (the limits of the type,
// NaN, the infinities, small values, or the raw bytes that follow); texts are
// either words the routines know or raw bytes. Arrays are held by the
// harness with room for their count; a null array goes only to the routines
// that refuse it. File names lose their slashes, so every file stays in the
// directory of the run.
//
// The library's fatal paths are kept away: the window and terminal formats
// are never chosen, file names are never versioned 999 times in a fresh
// directory nor past 60 characters, and the usage log is off. The library's messages go to
// /dev/null unless KORVAL_FUZZ_VERBOSE is set (to read them for one input).
#include <unistd.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/blocks.h"
#include "core/kernel.h"
#include "korval.h"
#include "work_dir.h"

namespace {

constexpr const char *kFormats[] = {"VORM", "CGM",  "KYOC", "HPGL", "HPA4", "HPA3", "HPA2",
                                    "HPA1", "POST", "PSCL", "TIFF", "IMAG", "VIRT"};
constexpr int kNumFormats = sizeof kFormats / sizeof kFormats[0];

// Option words and names that the routines know, so that the decoded calls
// reach past the keyword checks.
constexpr const char *kWords[] = {
    "A",
    "D",
    "X",
    "Y",
    "XY",
    "AUTO",
    "LAND",
    "PORT",
    "NONE",
    "FULL",
    "FLIP",
    "NOFLIP",
    "REVERS",
    "NORMAL",
    "BLACK",
    "WHITE",
    "ON",
    "OFF",
    "RAIN",
    "GREY",
    "SMAL",
    "SPEC",
    "RRAI",
    "RSPE",
    "RGRE",
    "VGA",
    "RED",
    "GREEN",
    "BLUE",
    "YELLOW",
    "ORANGE",
    "CYAN",
    "MAGENTA",
    "FORE",
    "BACK",
    "DA4L",
    "DA4P",
    "DA3L",
    "USAL",
    "USAP",
    "PS4L",
    "PSL",
    "DEF",
    "CON",
    "DOWN",
    "NOSCALE",
    "STORE",
    "CMAP",
    "VIRT",
    "ELLIPSE",
    "RECT",
    "USER",
    "VISIBLE",
    "NOVIS",
    "BLANK",
    "RESET",
    "ALL",
    "ON",
    "DEL",
    "MERC",
    "LAMB",
    "ORTH",
    "CYLI",
    "Times-Roman",
    "Helvetica",
    "Courier-BoldOblique",
    "Symbol",
    "ZapfDingbats",
    "AvantGarde-Book",
    "Palatino-Italic",
    "$",
    "DE",
    "FR",
    "#A",
    "[]{}",
    "\\",
    "^",
    "GERMAN",
    "FRENCH",
    "N",
};
constexpr int kNumWords = sizeof kWords / sizeof kWords[0];

// Longest array the harness passes; raster reads and writes get a block of
// kSide by kSide bytes.
constexpr int kMaxArray = 300;
constexpr int kSide = 70;

class Input {
 public:
  Input(const uint8_t *data, size_t size) : data_(data), size_(size) {}

  bool more() const { return pos_ < size_; }

  uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }

  uint32_t raw32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | byte();
    return v;
  }

  int integer() {
    const uint8_t sel = byte();
    switch (sel % 16) {
      case 0:
        return 0;
      case 1:
        return 1;
      case 2:
        return -1;
      case 3:
        return INT_MIN;
      case 4:
        return INT_MAX;
      case 5:
        return INT_MIN + 1;
      case 6:
        return INT_MAX / 2 + 1;
      case 7:
        return INT_MIN / 2 - 1;
      case 8:
        return byte();
      case 9:
        return -static_cast<int>(byte());
      case 10:
        return static_cast<int16_t>(byte() << 8 | byte());
      case 11: {
        const uint32_t v = raw32();
        int r;
        std::memcpy(&r, &v, sizeof r);
        return r;
      }
      case 12:
        return 100 + byte() * 20;
      case 13:
        return 1 << (byte() % 31);
      case 14:
        return -(1 << (byte() % 31));
      default:
        return byte() * 10;
    }
  }

  float real() {
    const uint8_t sel = byte();
    switch (sel % 16) {
      case 0:
        return 0.0f;
      case 1:
        return 1.0f;
      case 2:
        return -1.0f;
      case 3:
        return NAN;
      case 4:
        return INFINITY;
      case 5:
        return -INFINITY;
      case 6:
        return FLT_MAX;
      case 7:
        return -FLT_MAX;
      case 8:
        return FLT_MIN;
      case 9:
        return 1.0e-40f;
      case 10:
        return static_cast<float>(static_cast<int8_t>(byte()));
      case 11: {
        const uint32_t v = raw32();
        float r;
        std::memcpy(&r, &v, sizeof r);
        return r;
      }
      case 12:
        return static_cast<float>(byte()) / 16.0f - 8.0f;
      case 13:
        return 1.0e10f;
      case 14:
        return -1.0e30f;
      default:
        return static_cast<float>(byte()) * 10.0f;
    }
  }

  std::string text() {
    const uint8_t sel = byte();
    if (sel < 160) return kWords[sel % kNumWords];
    // Raw bytes: a short text, or one longer than the fixed capacities.
    const size_t n = sel == 255 ? 150 + byte() : sel - 160;
    std::string s;
    for (size_t i = 0; i < n && more(); ++i) {
      const char c = static_cast<char>(byte());
      s.push_back(c == '\0' ? ' ' : c);
    }
    return s;
  }

  // A file name of the run's directory: no slashes, never empty.
  std::string file_name() {
    std::string s = text();
    for (char &c : s) {
      if (c == '/') c = '_';
    }
    // A taken name gets a version before its extension; one that would
    // then pass 60 characters stops the run (a fatal path of the library),
    // so the names stay at 40 characters.
    if (s.size() > 40) s.resize(40);
    if (s.empty() || s == "." || s == "..") s = "plot.out";
    return s;
  }

  // An array count: mostly within the harness's arrays, sometimes one of
  // the hostile integers, which then needs no array at all.
  int count(bool *fits) {
    const uint8_t sel = byte();
    if (sel < 200) {
      *fits = true;
      return sel % (kMaxArray + 1) - (sel % 50 == 7 ? 3 : 0);
    }
    const int v = integer();
    *fits = v <= 0;
    return v;
  }

 private:
  const uint8_t *data_;
  size_t size_;
  size_t pos_ = 0;
};

struct Arrays {
  int ix[kMaxArray], iy[kMaxArray];
  float fx[kMaxArray], fy[kMaxArray], fz[kMaxArray];
  unsigned char block[kSide * kSide];

  void fill(Input &in, int n) {
    for (int i = 0; i < n && i < kMaxArray; ++i) {
      ix[i] = in.integer();
      iy[i] = in.integer();
      fx[i] = in.real();
      fy[i] = in.real();
      fz[i] = in.real();
    }
  }
};

// Plots that one input may open: each new plot under a taken file name
// gets a new version of the name, of which there are at most 999.
constexpr int kMaxPlots = 50;
int g_plots = 0;

// One call of the user routines, chosen by op.
void call(Input &in, Arrays &a, uint8_t op) {
  switch (op % 84) {
    case 0:
      if (g_ivray.nlevel == 0 && g_plots < kMaxPlots) {
        ++g_plots;
        korini();
      }
      break;
    case 1:
      korfin();
      break;
    case 2:
      metafl(kFormats[in.byte() % kNumFormats]);
      break;
    case 3: {
      const int nx = in.integer();
      page(nx, in.integer());
      break;
    }
    case 4:
      pagmod(in.text().c_str());
      break;
    case 5:
      sclfac(in.real());
      break;
    case 6:
      sclmod(in.text().c_str());
      break;
    case 7:
      scrmod(in.text().c_str());
      break;
    case 8:
      clrmod(in.text().c_str());
      break;
    case 9:
      x11mod(in.text().c_str());
      break;
    case 10:
      if (in.byte() == 0) {
        setfil(nullptr);
      } else {
        setfil(in.file_name().c_str());
      }
      break;
    case 11: {
      const int w = in.integer();
      winsiz(w, in.integer());
      break;
    }
    case 12: {
      const int w = in.integer();
      hwpage(w, in.integer());
      break;
    }
    case 13: {
      const int x = in.integer();
      hworig(x, in.integer());
      break;
    }
    case 14:
      unit(in.integer());
      break;
    case 15:
      (void)getfil();
      (void)getclr();
      (void)getvlt();
      (void)getbpp();
      (void)getplv();
      break;
    case 16: {
      const int i = in.integer();
      const float r = in.real(), g = in.real();
      setind(i, r, g, in.real());
      break;
    }
    case 17: {
      float r, g, b;
      getind(in.integer(), &r, &g, &b);
      break;
    }
    case 18: {
      bool fits;
      const int n = in.count(&fits);
      if (fits) {
        a.fill(in, n);
        myvlt(a.fx, a.fy, a.fz, n);
      } else {
        myvlt(nullptr, nullptr, nullptr, n);
      }
      break;
    }
    case 19:
      revscr();
      break;
    case 20:
      setpag(in.text().c_str());
      break;
    case 21:
      setvlt(in.text().c_str());
      break;
    case 22:
      setclr(in.integer());
      break;
    case 23:
      color(in.text().c_str());
      break;
    case 24:
      erase();
      break;
    case 25:
      sendbf();
      break;
    case 26: {
      const int x1 = in.integer(), y1 = in.integer(), x2 = in.integer();
      line(x1, y1, x2, in.integer());
      break;
    }
    case 27:
      pagera();
      break;
    case 28: {
      switch (in.byte() % 9) {
        case 0:
          solid();
          break;
        case 1:
          dot();
          break;
        case 2:
          dash();
          break;
        case 3:
          chndsh();
          break;
        case 4:
          chndot();
          break;
        case 5:
          dashm();
          break;
        case 6:
          dotl();
          break;
        case 7:
          dashl();
          break;
        default:
          lintyp(in.integer());
          break;
      }
      break;
    }
    case 29: {
      bool fits;
      const int n = in.count(&fits);
      if (fits) {
        a.fill(in, n);
        myline(a.ix, n);
      } else {
        myline(nullptr, n);
      }
      break;
    }
    case 30:
      xmove(in.real(), in.real());
      break;
    case 31:
      xdraw(in.real(), in.real());
      break;
    case 32:
      newpag();
      break;
    case 33: {
      const int x = in.integer(), y = in.integer(), w = in.integer(), h = in.integer();
      recfll(x, y, w, h, in.integer());
      break;
    }
    case 34: {
      const int x = in.integer(), y = in.integer(), r1 = in.integer(), r2 = in.integer();
      const float al = in.real(), be = in.real();
      sector(x, y, r1, r2, al, be, in.integer());
      break;
    }
    case 35: {
      bool fits;
      const int n = in.count(&fits);
      if (fits) {
        a.fill(in, n);
        areaf(a.ix, a.iy, n);
      } else {
        areaf(nullptr, nullptr, n);
      }
      break;
    }
    case 36: {
      const std::string area = in.text();
      shield(area.c_str(), in.text().c_str());
      break;
    }
    case 37: {
      const int x = in.integer(), y = in.integer(), w = in.integer();
      shlrec(x, y, w, in.integer());
      break;
    }
    case 38: {
      const int x = in.integer(), y = in.integer(), w = in.integer(), h = in.integer();
      shlrct(x, y, w, h, in.real());
      break;
    }
    case 39:
      shlres(in.integer());
      break;
    case 40:
      height(in.integer());
      break;
    case 41:
      angle(in.integer());
      break;
    case 42:
      shdpat(in.integer());
      break;
    case 43: {
      const int an = in.integer(), ty = in.integer(), de = in.integer();
      mypat(an, ty, de, in.integer());
      break;
    }
    case 44: {
      const std::string t = in.text();
      const int x = in.integer();
      messag(t.c_str(), x, in.integer());
      break;
    }
    case 45:
      (void)nlmess(in.text().c_str());
      break;
    case 46:
      koralf();
      break;
    case 47:
      complx();
      break;
    case 48:
      psfont(in.text().c_str());
      break;
    case 49:
      chaspc(in.real());
      break;
    case 50: {
      const std::string nat = in.text();
      eushft(nat.c_str(), in.text().c_str());
      break;
    }
    case 51:
      imgini();
      break;
    case 52:
      imgfin();
      break;
    case 53: {
      const int x = in.integer(), y = in.integer();
      wpixel(x, y, in.integer());
      break;
    }
    case 54:
    case 56: {
      // A block within the harness's buffer, placed anywhere.
      const int x = in.integer(), y = in.integer();
      const int nw = in.byte() % (kSide + 2) - 1, nh = in.byte() % (kSide + 2) - 1;
      if (nw > kSide || nh > kSide) break;
      if (op % 84 == 54) {
        for (unsigned char &c : a.block) c = in.byte();
        wpixls(a.block, x, y, nw, nh);
      } else {
        rpixls(a.block, x, y, nw, nh);
      }
      break;
    }
    case 55:
    case 57: {
      const int x = in.integer(), y = in.integer();
      const int n = in.byte() % (kSide + 2) - 1;
      if (n > kSide) break;
      if (op % 84 == 55) {
        wpxrow(a.block, x, y, n);
      } else {
        rpxrow(a.block, x, y, n);
      }
      break;
    }
    case 58: {
      int c;
      const int x = in.integer();
      rpixel(x, in.integer(), &c);
      break;
    }
    case 59:
      rimage(in.file_name().c_str());
      break;
    case 60:
      wimage(in.file_name().c_str());
      break;
    case 61:
      rtiff(in.file_name().c_str());
      break;
    case 62:
      wtiff(in.file_name().c_str());
      break;
    case 63: {
      const int x = in.integer(), y = in.integer(), w = in.integer();
      tifwin(x, y, w, in.integer());
      break;
    }
    case 64:
    case 66: {
      float v[8];
      for (float &f : v) f = in.real();
      if (op % 84 == 64) {
        graf(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
      } else {
        grafmp(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
      }
      break;
    }
    case 65:
      endgrf();
      break;
    case 67:
      projct(in.text().c_str());
      break;
    case 68: {
      bool fits;
      const int n = in.count(&fits);
      if (!fits) break;
      a.fill(in, n);
      curvmp(a.fx, a.fy, n);
      break;
    }
    case 69:
      resatt();
      break;
    case 70:
      (void)nxposn(in.real());
      (void)nyposn(in.real());
      break;
    case 71:
      (void)xposn(in.real());
      (void)yposn(in.real());
      break;
    case 72: {
      bool fits;
      const int n = in.count(&fits);
      if (!fits) break;
      a.fill(in, n);
      trfrel(a.fx, a.fy, n);
      break;
    }
    case 73:
      rlstrt(in.real(), in.real());
      break;
    case 74:
      rlconn(in.real(), in.real());
      break;
    case 75: {
      float xp, yp;
      const float lon = in.real();
      pos2pt(lon, in.real(), &xp, &yp);
      break;
    }
    case 76: {
      bool fits;
      const int n = in.count(&fits);
      const std::string opt = in.text();
      if (fits) {
        a.fill(in, n);
        sortr2(a.fx, a.fy, n, opt.c_str());
      } else {
        sortr2(nullptr, nullptr, n, opt.c_str());
      }
      break;
    }
    case 77: {
      float v[5];
      for (float &f : v) f = in.real();
      (void)xcut(v[0], v[1], v[2], v[3], v[4]);
      (void)ycut(v[0], v[1], v[2], v[3], v[4]);
      break;
    }
    case 78:
      (void)getver();
      break;
    default: {
      // The common lines of a plot, so that many inputs draw something
      // with the settings chosen before.
      const int x1 = in.integer(), y1 = in.integer();
      line(x1, y1, in.integer(), in.integer());
      break;
    }
  }
}

// Once per process: the messages go to /dev/null, the library finds an
// installation directory of its own (the shipped map outlines and device
// file) and keeps no usage log.
void prepare() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  if (!std::getenv("KORVAL_FUZZ_VERBOSE") && !std::freopen("/dev/null", "w", stdout)) std::abort();
  static fuzzdir::WorkDir install("api-install");
  const std::string data = KORVAL_FUZZ_DATA_DIR;
  if (symlink((data + "/map").c_str(), (install.name + "/map").c_str()) != 0 ||
      symlink((data + "/device.dat").c_str(), (install.name + "/device.dat").c_str()) != 0) {
    std::abort();
  }
  setenv("KORVAL", install.name.c_str(), 1);
  korlog("none");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  prepare();
  Input in(data, size);
  static Arrays arrays;
  char here[4096];
  if (!getcwd(here, sizeof here)) std::abort();
  {
    fuzzdir::WorkDir dir("api");
    if (chdir(dir.name.c_str()) != 0) std::abort();
    g_plots = 0;
    qqpset();  // every input starts from the defaults
    metafl(kFormats[in.byte() % kNumFormats]);
    const int before = in.byte() % 32;
    for (int i = 0; i < before && in.more(); ++i) call(in, arrays, in.byte());
    g_plots = 1;
    if (g_ivray.nlevel == 0) korini();
    while (in.more()) call(in, arrays, in.byte());
    if (g_ivray.nlevel > 0) korfin();
    if (chdir(here) != 0) std::abort();
  }
  return 0;
}
