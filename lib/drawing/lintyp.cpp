// Line styles and colours by name.
//
// A line style is a dash pattern of up to ten lengths in plot units,
// alternately drawn and skipped, the first drawn; connqq walks it. Eight
// styles are predefined (0 solid .. 7 long dashes); myline installs a
// pattern of the user's own. Every style routine restarts the pattern.
#include "core/blocks.h"
#include "core/kernel.h"

namespace {

// The predefined styles 0..7: element count and up to four elements.
struct Style {
  int count;
  int elem[4];
};

constexpr Style kStyles[8] = {
    {1, {1, 0, 0, 0}},    {2, {1, 10, 0, 0}},  {2, {10, 10, 0, 0}}, {4, {30, 15, 10, 15}},
    {4, {1, 15, 15, 15}}, {2, {20, 15, 0, 0}}, {2, {1, 20, 0, 0}},  {2, {30, 20, 0, 0}},
};

constexpr int kPsWhitePaper = 501;  // PostScript on white paper

// Installs a checked pattern and restarts it.
void set_pattern(const int *nray, int n) {
  for (int i = 1; i <= n; ++i) g_control.ndshln[i] = nray[i - 1];
  g_ivray.ndshct = n;
  inityp();
}

// Checks a pattern as myline does; 0 when it may be installed.
int check_pattern(const int *nray, int n) {
  if (jqqval(n, 1, 10) != 0) return 1;
  for (int i = 0; i < n; ++i) {
    if (nray[i] <= 0) {
      warni1(2, nray[i]);
      return 1;
    }
  }
  return 0;
}

// Predefined style ntyp (already checked), a 0 element taken as 1.
void set_style(int ntyp) {
  const Style &s = kStyles[ntyp];
  int e[4];
  for (int i = 0; i < s.count; ++i) e[i] = s.elem[i] == 0 ? 1 : s.elem[i];
  g_ivray.ilntyp = ntyp;
  set_pattern(e, s.count);
}

// A style routine: warns outside levels 1..3 under its own name and acts.
void style_routine(const char *name, int ntyp) {
  chkini(name);
  set_style(ntyp);
}

}  // namespace

void solid() { style_routine("solid", 0); }
void dot() { style_routine("dot", 1); }
void dash() { style_routine("dash", 2); }
void chndsh() { style_routine("chndsh", 3); }
void chndot() { style_routine("chndot", 4); }
void dashm() { style_routine("dashm", 5); }
void dotl() { style_routine("dotl", 6); }
void dashl() { style_routine("dashl", 7); }

void lintyp(int ntyp) {
  chkini("lintyp");
  if (jqqval(ntyp, 0, 7) != 0) return;
  set_style(ntyp);
}

void myline(const int *nray, int n) {
  chkini("myline");
  if (nray == nullptr) {
    warnin(2);
    return;
  }
  if (check_pattern(nray, n) != 0) return;
  set_pattern(nray, n);
}

void inityp() {
  g_ivray.idshpn = 0;
  g_ivray.ndshix = 1;
  g_xvray.xdshrm = static_cast<float>(g_control.ndshln[1]);
}

void color(const char *name) {
  if (jqqlev(1, 3, "color") != 0) return;
  const int k = jqqind("WHIT+RED +GREE+YELL+BLUE+ORAN+CYAN+MAGE+BLAC+FORE", 10, name);
  if (k == 0) return;
  if (k <= 9) {
    setclr(g_cycles.iclrnm[k]);
    return;
  }
  // The foreground colour of the current table.
  const int mode = g_ivray.ivltmd;
  int fg;
  if (g_ivray.idevic == kPsWhitePaper && mode >= 1 && mode <= 3) {
    fg = 0;
  } else if (mode == 0) {
    fg = 1;
  } else if (mode == 7) {
    fg = 15;
  } else {
    fg = 255;
  }
  setclr(fg);
}
