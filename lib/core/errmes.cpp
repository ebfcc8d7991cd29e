// Level checks, keyword lookup, range checks and the numbered warnings.
//
// Every user routine starts with a level check that names it for later
// messages. Warnings go to the message stream (g_control.ifpmsg) unless the
// message unit is 0, and every warning is counted in nwarns for the protocol
// box, also when it is not printed.
#include <cstdio>
#include <cstring>

#include "core/blocks.h"
#include "core/kernel.h"

namespace {

const char *const kWarnings[59] = {
    " ",
    "Negative parameter",
    "Incorrect parameter",
    "Incorrect level",
    "X coordinate out of page",
    "Y coordinate out of page",
    "Same tick number as in a call before",
    "First radius greater than second radius",
    "Start angle greater/equal end angle",
    "Step equal zero",
    "Begin and end of scaling are equal",
    "Axis length < 2",
    "Startlabel out of scaling",
    "Linear scaling must be used",
    "Linear interpolation must be used",
    "No call to legini before",
    "Too long string for legend line",
    "Not enough store for the legend buffer",
    "Incorrect character after the eushft operator",
    "The basealphabet cannot be used",
    "No metafile",
    "The routine must be called after korfin",
    "The metafile is deleted before",
    "Non positive minimum for log scaling (set to 0.1)",
    "Non positive maximum for log scaling (set to 1.0)",
    "Minimum equal maximum (added -1 and +1)",
    "Too many intersections",
    "Non positive values for log scaling",
    "Number of bars unequal number of main ticks",
    "Sum of data is zero",
    "Incorrect number of points",
    "Incorrect number of points for spline interpolation",
    "No increasing x coordinates for spline interpolation",
    "Incorrect viewpoint",
    "No call to grfini before",
    "Confusion of graf3d and graf3",
    "File error",
    "Incorrect filename",
    "Singular matrix",
    "Too many pages for CGM file (max. length 327 cm)",
    "File format and output device are incompatible",
    "Incorrect device for HPGL file",
    "More legend lines than calls to curve",
    "Instruction code: incorrect parameter",
    "Instruction code: incorrect tabulator index",
    "Instruction code: no integer value",
    "Instruction code: unknown command",
    "Blanking buffer overflow",
    "No call to psfont",
    "Fileformat is not PostScript",
    "Incorrect sign for step",
    "Non positive parameter",
    "Hiddenline overflow",
    "Not enough memory",
    "No call to imgfin",
    "No call to imgini",
    "Incorrect file format",
    "Control characters must be different",
    "Array is out of screen",
};

const char *g_routine = "";  // name given to the last level check
const char *g_text = " ";    // text of the next warning
bool g_preset_done = false;  // presets of the first level check ran

char upper_ascii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The stream warnings are printed on; standard output until one is set.
FILE *message_stream() { return g_control.ifpmsg ? g_control.ifpmsg : stdout; }

}  // namespace

const char *qqgrtn() { return g_routine; }
const char *qqgtxt() { return g_text; }
const char *qqwtxt(int n) { return n >= 1 && n <= 58 ? kWarnings[n] : nullptr; }

int jqqlev(int lmin, int lmax, const char *name) {
  if (!g_preset_done) {
    g_preset_done = true;
    qqpset();
  }
  g_routine = name ? name : "";
  if (lmin <= g_ivray.nlevel && g_ivray.nlevel <= lmax) return 0;
  if (g_ivray.nlevel == 0) g_ivray.iunmsg = 6;
  warni1(3, g_ivray.nlevel);
  return 1;
}

int chkini(const char *name) { return jqqlev(1, 3, name); }

int jqqind(const char *list, int n, const char *key) {
  char want[4] = {' ', ' ', ' ', ' '};
  if (key) {
    for (int i = 0; i < 4 && key[i] != '\0'; ++i) want[i] = upper_ascii(key[i]);
  }
  if (list) {
    // Entry j (1-based) lies at characters 5 (j - 1) .. 5 (j - 1) + 3; an
    // entry that the string does not hold ends the scan.
    const size_t len = std::strlen(list);
    for (int j = 1; j <= n; ++j) {
      const size_t off = 5 * static_cast<size_t>(j - 1);
      if (off + 4 > len) break;
      bool match = true;
      for (int i = 0; i < 4; ++i) match = match && upper_ascii(list[off + i]) == want[i];
      if (match) return j;
    }
  }
  warnc1(2, key ? key : "");
  return 0;
}

int jqqval(int v, int vmin, int vmax) {
  if (v < vmin || (vmin <= vmax && v > vmax)) {
    warni1(2, v);
    return 1;
  }
  return 0;
}

void errmes(int n) {
  g_ivray.nwarns += 1;
  // A file error or a bad file name leaves the plot's output incomplete.
  if (n == 36 || n == 37) qqofai();
  if (g_ivray.iunmsg == 0 || n > 100) return;
  if (n >= 1 && n <= 58) {
    g_text = kWarnings[n];
  } else {
    std::printf("<<<< Incorrect parameter in errmes! (%4d)\n", n);
    g_text = kWarnings[0];
  }
}

void qqserr(const char *text) { g_text = text ? text : " "; }

void warnin(int n) {
  errmes(n);
  if (g_ivray.iunmsg != 0)
    std::fprintf(message_stream(), " <<<< Warning %3d: %s in %s!\n", n, g_text, g_routine);
}

void warni1(int n, int i) {
  errmes(n);
  if (g_ivray.iunmsg != 0)
    std::fprintf(message_stream(), " <<<< Warning %3d: %s in %s!   (%4d)\n", n, g_text, g_routine,
                 i);
}

void warnul(const char *name) {
  jqqlev(0, 3, name);
  if (g_ivray.nlevel == 0) g_ivray.iunmsg = 6;
  warnin(2);
}

void warnc1(int n, const char *s) {
  errmes(n);
  if (g_ivray.iunmsg != 0)
    std::fprintf(message_stream(), " <<<< Warning %3d: %s in %s!   (%s)\n", n, g_text, g_routine,
                 s ? s : "");
}
