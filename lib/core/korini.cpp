// Start-up and termination of a plot.
//
// korini raises the level to 1, settles the device, writes the usage log
// line, computes the default axis geometry, opens the output and writes the
// device header with the device scale xscale, and last gives all plot
// parameters their defaults (resall). korfin flushes the pending polyline,
// writes the device's trailer, closes the output, returns to level 0 and
// prints the protocol box.
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "core/blocks.h"
#include "core/kernel.h"
#include "devices/window.h"
#include "devices/raster.h"

namespace {

constexpr unsigned char kGS = 0x1D;
constexpr unsigned char kESC = 0x1B;

char g_saved_name[61];  // the setfil name, kept for every plot of the run
char g_err_name[61];    // the error file of the current terminal plot
FILE *g_err_fp;         // its stream while it is open
float g_user_sfact;     // the user's scaling factor, kept over PostScript plots
bool g_out_ok;          // the plot's output is complete so far
char g_out_name[61];    // the name the output was finally written under

// Closes a plot stream. A write error seen on it, or a failed close (the
// last block of a file is written only then), gives warning 36 once per
// plot and marks the output as failed.
void close_output(FILE *fp) {
  if (!fp) return;
  bool ok = std::ferror(fp) == 0;
  if (fp == stdout) {
    ok = std::fflush(stdout) == 0 && ok;
  } else {
    ok = std::fclose(fp) == 0 && ok;
  }
  if (!ok) qqsfai();
}

float fmin2(float a, float b) { return a < b ? a : b; }
float fmax1(int v) { return v < 1 ? 1.0f : static_cast<float>(v); }  // a divisor of at least 1

const char *extension(int dev) {
  switch (dev) {
    case 151: return "tek";
    case 161: return "ln3";
    case 201: return "met";
    case 211: return "cgm";
    case 301: return "kyo";
    case 601: return "tif";
    case 602: return "img";
    default: break;
  }
  if (is_hpgl(dev)) return "hpg";
  if (is_postscript(dev)) return "psc";
  return "";
}

// Opens a file of the plot; warning 36 with the name when it cannot be
// opened, and the stream stays missing.
FILE *open_output(const char *name, const char *mode) {
  FILE *fp = std::fopen(name, mode);
  if (!fp) {
    warnc1(36, name);
    return nullptr;
  }
  // Plot files are written in large blocks: fewer system calls per line.
  std::setvbuf(fp, nullptr, _IOFBF, 1 << 16);
  return fp;
}

void send(const char *s) { qqsbuf(s, static_cast<int>(std::strlen(s))); }

void send_esc(const char *rest) {
  const char esc = static_cast<char>(kESC);
  qqsbuf(&esc, 1);
  send(rest);
}

// Writes a line straight to the plot file (the line buffer is empty then).
void write_direct(const char *text) { qqswrt(text, static_cast<int>(std::strlen(text))); }

// The scale of a window or raster picture of nwinw by nwinh pixels: the
// page fits the picture; in scaling mode DOWN the scale never exceeds the
// one at which 2969 plot units (the longer side of the default page), times
// the scaling factor, span the picture along the page's longer side.
void fit_to_picture() {
  const Ivray &iv = g_ivray;
  Xvray &xv = g_xvray;
  float w = fmax1(iv.nxpage), h = fmax1(iv.nypage);
  if (iv.ipgmod == 1) std::swap(w, h);
  const float a = static_cast<float>(iv.nwinw - 1), b = static_cast<float>(iv.nwinh - 1);
  xv.xscale = fmin2(a / w, b / h);
  if (iv.iscmod == 0) {
    xv.xscale = fmin2(xv.xscale, h < w ? xv.xsfact * a / 2969.0f : xv.xsfact * b / 2969.0f);
  }
}

}  // namespace

const char *qqgerr() { return g_err_name; }

void qqofai() { g_out_ok = false; }

int qqgout(const char **name) {
  if (name) *name = g_out_name;
  return g_out_ok ? 1 : 0;
}

void korini() {
  if (jqqlev(0, 0, "korini") != 0) return;
  Ivray &iv = g_ivray;
  iv.nlevel = 1;
  iv.nplvec = 0;
  iv.nwarns = 0;
  iv.nplpts = 0;
  if (iv.idevic == 0) {
    iv.idevic = 201;
    std::strcpy(g_control.cmetfl, "VORM");
  }
  iv.iswap = 1;
  g_user_sfact = g_xvray.xsfact;
  g_err_name[0] = '\0';
  g_out_ok = true;
  g_out_name[0] = '\0';
  korlog("c");
  defvar();
  if (is_window(iv.idevic) || is_raster(iv.idevic)) qqwsiz();
  if (is_window(iv.idevic)) {
    kori01(iv.idevic);
  } else {
    kori02(iv.idevic);
    kori03(iv.idevic);
  }
  resall();
}

void kori01(int dev) {
  Ivray &iv = g_ivray;
  iv.iunmsg = 6;
  g_control.ifpmsg = stdout;
  iv.nwinno = dev == 80 ? 1 : dev - 74;
  int w = iv.nxpage, h = iv.nypage;
  if (iv.ipgmod == 1) std::swap(w, h);
  qqwini(&dev, &w, &h, &iv.iwnopt, &iv.nwinx, &iv.nwiny, &iv.nwinw, &iv.nwinh, &iv.nbppix,
         &iv.iclmod, &iv.ix11md, &iv.iscren);
  fit_to_picture();
}

void kori02(int dev) {
  Ivray &iv = g_ivray;
  Control &ct = g_control;
  qqsini();
  ct.ifpplt = nullptr;
  if (is_terminal(dev)) {
    // A write error of an earlier plot on standard output is not this
    // plot's: the stream's error flag starts clear.
    std::clearerr(stdout);
    ct.ifpplt = stdout;
    std::strcpy(g_err_name, "korval.err");
    gfilnn(g_err_name);
    if ((g_err_fp = open_output(g_err_name, "w")) != nullptr) {
      iv.iunmsg = 15;
      ct.ifpmsg = g_err_fp;
    } else {
      g_err_name[0] = '\0';
    }
    return;
  }
  if (iv.isetfl == 1) {
    qqcopy(g_saved_name, ct.cflnam, 60);
    iv.isetfl = 2;
  } else if (iv.isetfl == 2) {
    qqcopy(ct.cflnam, g_saved_name, 60);
  }
  if (iv.isetfl == 0) {
    std::snprintf(ct.cflnam, sizeof ct.cflnam, "korval.%s", extension(dev));
  }
  if (is_raster(dev)) {
    // The raster's file is written by korfin, but its name is settled here
    // as for the other files: a name that cannot be used stops the run
    // before anything is drawn, not after the whole picture.
    if (is_raster_file(dev)) gfilnn(ct.cflnam);
    return;
  }
  if (dev <= 600) {
    gfilnn(ct.cflnam);
    ct.ifpplt = open_output(ct.cflnam, is_cgm(dev) ? "wb" : "w");
  }
}

void kori03(int dev) {
  Ivray &iv = g_ivray;
  Xvray &xv = g_xvray;
  const bool down = iv.iscmod == 0;
  const float pmax = fmax1(iv.nxpage > iv.nypage ? iv.nxpage : iv.nypage);
  const float pmin = fmax1(iv.nxpage < iv.nypage ? iv.nxpage : iv.nypage);
  const float nx = fmax1(iv.nxpage), ny = fmax1(iv.nypage);
  if (is_tektronix(dev)) {
    g_control.ctkold[1] = kGS;
    if (dev == 103 || dev == 161) {
      send_esc("[?38h");
    } else {
      send_esc("\x0c");
    }
    if (!is_tek12(dev)) {
      dtdraw(0, 0, 0);
      float w = nx, h = ny;
      if (iv.ipgmod == 1) std::swap(w, h);
      xv.xscale = fmin2(1023.0f / w, 791.0f / h);
      if (down) {
        xv.xscale = fmin2(xv.xscale, w > h ? xv.xsfact * 1023.0f / 2969.0f
                                           : xv.xsfact * 791.0f / 2969.0f);
      }
    } else if (iv.nxpage > iv.nypage) {
      xv.xscale = fmin2(4095.0f / nx, 3071.0f / ny);
      if (down) xv.xscale = fmin2(xv.xscale, xv.xsfact * 4095.0f / 2969.0f);
    } else {
      xv.xscale = fmin2(4095.0f / ny, 3071.0f / nx);
      if (down) xv.xscale = fmin2(xv.xscale, xv.xsfact * 3071.0f / 2099.0f);
    }
  } else if (is_vormix(dev)) {
    float w = xv.xsfact * static_cast<float>(iv.nxpage) / 100.0f;
    float h = xv.xsfact * static_cast<float>(iv.nypage) / 100.0f;
    if (iv.ipgmod == 1) std::swap(w, h);
    char line[64];
    std::snprintf(line, sizeof line, "%10.1f%10.1f\n", static_cast<double>(w),
                  static_cast<double>(h));
    write_direct(line);
    xv.xscale = 1.0f / pmax;
  } else if (is_metafile(dev)) {
    xv.xscale = 2.0f * xv.xsfact;
    inicgm(2);
  } else if (is_prescribe(dev)) {
    if (iv.nxpage > iv.nypage) {
      send("!R! UNIT C;SPO L;SLM 0;");
      send("SRM 28.7;STM 0;SBM 20;");
      xv.xscale = fmin2(3390.0f / nx, 2362.0f / ny);
    } else {
      send("!R! UNIT C;SPO P;SLM 0;");
      send("SRM 20;STM 0;SBM 28.7;");
      xv.xscale = fmin2(2362.0f / nx, 3390.0f / ny);
    }
    send("UNIT D;");
    if (down) xv.xscale = fmin2(xv.xscale, xv.xsfact * 300.0f / 254.0f);
  } else if (is_hpgl(dev)) {
    write_direct(" SP1;\n");
    switch (dev) {
      case 402: xv.xscale = fmin2(10870.0f / pmax, 7600.0f / pmin); break;
      case 403: xv.xscale = fmin2(15970.0f / pmax, 10870.0f / pmin); break;
      case 404: xv.xscale = fmin2(21360.0f / pmax, 13440.0f / pmin); break;
      case 405: xv.xscale = fmin2(30280.0f / pmax, 21360.0f / pmin); break;
      default: xv.xscale = xv.xsfact * 4.0f; break;  // 401 and the codes metafl never sets
    }
    if (down) xv.xscale = fmin2(xv.xscale, 4.0f * xv.xsfact);
  } else if (is_postscript(dev)) {
    float a = 3900.0f, b = 5600.0f;
    if (iv.ihwpgf == 1) {
      a = 2.0f * static_cast<float>(iv.nhwpgw);
      b = 2.0f * static_cast<float>(iv.nhwpgh);
    }
    float s;
    if (iv.nxpage > iv.nypage && iv.ipgmod != 2) {
      s = fmin2(b / nx, a / ny);
    } else {
      s = fmin2(a / nx, b / ny);
    }
    if (down) s = fmin2(s, 2.0f * xv.xsfact);
    if (iv.ihwpgf == 1) {
      xv.xscale = s;
      xv.xsfact = 1.0f;
    } else {
      xv.xscale = 1.8571428f;
      xv.xsfact = s / xv.xscale;
    }
    if (g_control.ifpplt) inipsc(g_control.ifpplt);
  } else if (is_raster(dev)) {
    // The raster gets the page extent and the window request; the scale
    // fits the page into it as on a window.
    qqvini(&iv.nxpage, &iv.nypage, &iv.nwinw, &iv.nwinh, &iv.iwnopt);
    fit_to_picture();
  }
}

void korfin() {
  if (jqqlev(1, 3, "korfin") != 0) return;
  Ivray &iv = g_ivray;
  Control &ct = g_control;
  const int dev = iv.idevic;
  qqstrk();
  int mode = 1;
  if (is_window(dev)) {
    qqwfin(&iv.iwnfin);  // waits for mouse button 2 or 3 unless told not to
  } else if (is_raster(dev)) {
    // The raster is saved under the name korini settled (TIFF or image
    // file), or only dropped, and freed. The name is checked again, since a
    // file of that name may have been made during the plot.
    if (is_raster_file(dev)) {
      gfilnn(ct.cflnam);
      if (dev == 601) {
        rtiff(ct.cflnam);
      } else {
        rimage(ct.cflnam);
      }
    } else {
      mode = 2;
    }
    qqvfin();
  } else if (is_tektronix(dev)) {
    if (is_terminal(dev)) {
      // The error file is removed when nothing was written to it.
      mode = 2;
      if (g_err_fp) {
        const long used = std::ftell(g_err_fp);
        std::fclose(g_err_fp);
        g_err_fp = nullptr;
        if (used == 0) {
          std::remove(g_err_name);
        } else {
          mode = 3;
        }
      }
      if (iv.iunmsg == 15) iv.iunmsg = 6;
      ct.ifpmsg = stdout;
    }
    if (dev == 101 || dev == 151) {
      send_esc("2");
    } else if (dev == 161) {
      send_esc("[?38l");
    }
  } else if (is_cgm(dev)) {
    drwcgm(0.0f, 0.0f, 999);
    const char trailer[4] = {0x00, static_cast<char>(0xA0), 0x00, 0x40};
    qqsbuf(trailer, 4);
  } else if (is_vormix(dev)) {
    send(" 9.0000000");
    iv.ilstpn = 0;
  } else if (is_prescribe(dev)) {
    send("RES;EXIT;");
  } else if (is_hpgl(dev)) {
    send("PU0,0;");
  } else if (is_postscript(dev)) {
    drwpsc(0.0f, 0.0f, 999);
    qpsbuf("showpage ", 9);
  }
  if (is_file_or_terminal(dev)) {
    qqsfls();
    if (ct.ifpplt) {
      close_output(ct.ifpplt);
    } else if (!is_terminal(dev)) {
      qqofai();  // the plot file was never opened
    }
    ct.ifpplt = nullptr;
  }
  // Files carry the name they were written under; windows, terminals and
  // a raster kept in memory have none.
  if ((is_file_or_terminal(dev) && !is_terminal(dev)) || is_raster_file(dev)) {
    qqcopy(g_out_name, ct.cflnam, 60);
  }
  iv.nlevel = 0;
  g_xvray.xsfact = g_user_sfact;
  korlog("c");
  if (dev == 103) {
    std::fflush(stdout);
    (void)std::getchar();
    std::printf("\x1b[?38l\n");
  }
  dprcol(mode);
}
