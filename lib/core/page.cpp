// Parameter setters and queries: page size and modes, scaling, screen,
// colour and window options, the output file name, the message unit, and
// single colour-table entries or a whole user table.
//
// The level-0 options must be set before korini and stay in force for all
// later plots of the run. The queries and colour routines work at levels
// 1..3 and only warn outside them.
#include <climits>
#include <cmath>
#include <cstring>

#include "core/blocks.h"
#include "core/kernel.h"

namespace {

// A window size asked for while a plot is open; korini takes it up.
bool g_wsiz_pending = false;
int g_wsiz_w = 0;
int g_wsiz_h = 0;

// Window devices whose colour table the window device loads itself; the
// lower window codes go through the colour-map hook.
bool loads_window_table(int dev) { return dev >= 75 && dev <= 99; }

// A colour component is accepted in -xeps .. 1 + xeps (NaN never is).
bool component_ok(float v) {
  const float eps = g_xvray.xeps;
  return -eps <= v && v <= 1.0f + eps;
}

int32_t pack_rgb(float r, float g, float b) {
  return nintqq(255.0f * r) * 65536 + nintqq(255.0f * g) * 256 + nintqq(255.0f * b);
}

// The foreground entry of the current table: 1 for SMAL, 15 for VGA, else
// 255.
int foreground_entry() {
  if (g_ivray.ivltmd == 0) return 1;
  if (g_ivray.ivltmd == 7) return 15;
  return 255;
}

// Sets a level-0 mode from a keyword list; unknown keywords change nothing.
void set_mode(const char *name, const char *list, int n, const int *values, int32_t *field,
              const char *key) {
  if (jqqlev(0, 0, name) != 0) return;
  const int k = jqqind(list, n, key);
  if (k == 0) return;
  *field = values[k - 1];
}

}  // namespace

// Takes up a window size requested by winsiz while the previous plot was
// open. korini calls it before it opens the window or raster.
void qqwsiz() {
  if (!g_wsiz_pending) return;
  g_wsiz_pending = false;
  g_ivray.iwnopt = 2;
  g_ivray.nwinw = g_wsiz_w;
  g_ivray.nwinh = g_wsiz_h;
}

void page(int nx, int ny) {
  if (jqqlev(0, 0, "page") != 0) return;
  if (nx <= 0 || ny <= 0) {
    warnin(2);
    return;
  }
  g_ivray.nxpage = nx - 1;
  g_ivray.nypage = ny - 1;
  std::strcpy(g_control.cpagnm, "PAGE");
}

void pagmod(const char *copt) {
  static const int v[] = {0, 1, 0, 1, 2};
  set_mode("pagmod", "COMI+MOVI+LAND+PORT+NONE", 5, v, &g_ivray.ipgmod, copt);
}

void sclfac(float xfac) {
  if (jqqlev(0, 0, "sclfac") != 0) return;
  // Above 0 and finite: an infinite factor would give no device scale.
  if (!(xfac > 0.0f) || !std::isfinite(xfac)) {
    warnin(2);
    return;
  }
  g_xvray.xsfact = xfac;
  g_ivray.iscmod = 0;
}

void sclmod(const char *copt) {
  static const int v[] = {0, 1, 2};
  set_mode("sclmod", "DOWN+FULL+NONE", 3, v, &g_ivray.iscmod, copt);
}

void scrmod(const char *copt) {
  static const int v[] = {0, 1, 2};
  set_mode("scrmod", "ERAS+NOER+REVE", 3, v, &g_ivray.iscren, copt);
}

void clrmod(const char *copt) {
  static const int v[] = {0, 1, 2};
  set_mode("clrmod", "NONE+FULL+CONT", 3, v, &g_ivray.iclmod, copt);
}

void x11mod(const char *copt) {
  static const int v[] = {0, 1};
  set_mode("x11mod", "STOR+NOST", 2, v, &g_ivray.ix11md, copt);
}

void setfil(const char *cfil) {
  if (jqqlev(0, 0, "setfil") != 0) return;
  if (cfil == nullptr) {
    warnin(2);
    return;
  }
  // Up to 60 characters are kept.
  qqcopy(g_control.cflnam, cfil, 60);
  g_ivray.isetfl = 1;
}

void winsiz(int nw, int nh) {
  if (jqqlev(0, 3, "winsiz") != 0) return;
  if (nw <= 0 || nh <= 0) {
    warni1(2, nw < nh ? nw : nh);
    return;
  }
  if (g_ivray.nlevel == 0) {
    g_wsiz_pending = false;
    g_ivray.iwnopt = 2;
    g_ivray.nwinw = nw;
    g_ivray.nwinh = nh;
  } else {
    // The open picture keeps the size its device returned; the request
    // holds for the next korini.
    g_wsiz_pending = true;
    g_wsiz_w = nw;
    g_wsiz_h = nh;
  }
}

void hwpage(int nw, int nh) {
  if (jqqlev(0, 0, "hwpage") != 0) return;
  if (nw <= 0 || nh <= 0) {
    warnin(2);
    return;
  }
  g_ivray.ihwpgf = 1;
  g_ivray.nhwpgw = nw;
  g_ivray.nhwpgh = nh;
}

void hworig(int nx, int ny) {
  if (jqqlev(0, 0, "hworig") != 0) return;
  // The PostScript header writes the origin doubled, as an int: a value
  // whose double does not fit is refused.
  const auto fits = [](int v) { return v >= INT_MIN / 2 && v <= INT_MAX / 2; };
  if (!fits(nx) || !fits(ny)) {
    warni1(2, fits(nx) ? ny : nx);
    return;
  }
  g_ivray.ihworf = 1;
  g_ivray.nhworx = nx;
  g_ivray.nhwory = ny;
}

void unit(int nu) {
  chkini("unit");
  if (nu < 0 || nu > 1000 || nu == 15 || nu == 16) {
    warni1(2, nu);
    return;
  }
  g_ivray.iunmsg = nu;
}

const char *getfil() {
  chkini("getfil");
  return g_control.cflnam;
}

int getclr() {
  chkini("getclr");
  return g_ivray.icurcl;
}

const char *getvlt() {
  static const char *const names[8] = {"SMALL", "RAIN",  "SPEC",  "GREY",
                                       "RRAIN", "RSPEC", "RGREY", "VGA"};
  chkini("getvlt");
  const int m = g_ivray.ivltmd;
  return (m >= 0 && m <= 7) ? names[m] : "";
}

int getbpp() {
  chkini("getbpp");
  return is_window(g_ivray.idevic) ? g_ivray.nbppix : 8;
}

void setind(int i, float xr, float xg, float xb) {
  chkini("setind");
  if (jqqval(i, 0, 255) != 0) return;
  if (!component_ok(xr) || !component_ok(xg) || !component_ok(xb)) {
    warnin(2);
    return;
  }
  g_cycles.ivltab[i] = pack_rgb(xr, xg, xb);
  const int dev = g_ivray.idevic;
  if (is_window(dev)) {
    if (loads_window_table(dev)) {
      shwvlt();
    } else if (dev < 75) {
      cmap(&i, &xr, &xg, &xb);
    }
  }
  // Files keep the entry for their next colour command.
}

void getind(int i, float *xr, float *xg, float *xb) {
  chkini("getind");
  if (jqqval(i, 0, 255) != 0) return;
  const int32_t v = g_cycles.ivltab[i];
  if (xr) *xr = static_cast<float>((v >> 16) & 0xFF) / 255.0f;
  if (xg) *xg = static_cast<float>((v >> 8) & 0xFF) / 255.0f;
  if (xb) *xb = static_cast<float>(v & 0xFF) / 255.0f;
}

void myvlt(const float *xr, const float *xg, const float *xb, int n) {
  if (jqqlev(0, 3, "myvlt") != 0) return;
  if (jqqval(n, 1, 256) != 0) return;
  if (xr == nullptr || xg == nullptr || xb == nullptr) {
    warnin(2);
    return;
  }
  // Every entry is checked first: a bad component leaves the table as it is.
  for (int i = 0; i < n; ++i) {
    if (!component_ok(xr[i]) || !component_ok(xg[i]) || !component_ok(xb[i])) {
      warnin(2);
      return;
    }
  }
  for (int i = 0; i < n; ++i) g_cycles.ivltab[i] = pack_rgb(xr[i], xg[i], xb[i]);
  if (g_ivray.nlevel >= 1) {
    shwvlt();
  } else {
    // The colour table of korini's defaults keeps the user's table.
    g_ivray.ivltkp = 1;
  }
}

void revscr() {
  chkini("revscr");
  const int fg = foreground_entry();
  const int32_t t = g_cycles.ivltab[0];
  g_cycles.ivltab[0] = g_cycles.ivltab[fg];
  g_cycles.ivltab[fg] = t;
  if (is_postscript(g_ivray.idevic)) {
    // Writes the colour command of the current colour again; before korini
    // there is no file to write it to.
    if (g_ivray.nlevel >= 1 && g_ivray.nlevel <= 3) setclr(g_ivray.icurcl);
  } else {
    shwvlt();
  }
}
