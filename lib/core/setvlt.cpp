// Page formats and colour tables.
//
// setpag selects a predefined page format by name; setvlt loads one of the
// predefined colour tables into ivltab, sets the colour numbers of the nine
// named colours and the curve colours, applies the reversed-screen exchange
// and selects the table's foreground colour; shwvlt hands the table to the
// window device.
#include <cstring>

#include "core/blocks.h"
#include "core/kernel.h"
#include "devices/window.h"

namespace {

// Keeps the static page formats and colour tables and copies the selected ones into the shared
// parameter blocks. A page format can be chosen only at level 0, because it fixes nxpage and
// nypage for the plots that follow. Colour tables need levels 1 to 3: the keyword gives a mode,
// the mode fixes the named colours, the curve colours and the entries of ivltab, and only then is
// the table shown and a foreground colour selected. The same fill step also serves callers that
// want a table in their own buffer, without touching ivltab.
struct PageFormat {
  const char *name;  // landscape name
  int nx, ny;        // nxpage, nypage (page size - 1)
};

// Only landscape names are listed; setpag derives the portrait form by swapping nx and ny. Each
// name must be exactly four characters, since the search compares four bytes.
constexpr PageFormat kPages[] = {
    {"DA4L", 2969, 2099}, {"DA3L", 4199, 2969}, {"DA2L", 5939, 4199}, {"DA1L", 8399, 5939},
    {"HP4L", 2716, 1899}, {"HP3L", 3989, 2716}, {"HP2L", 5339, 3359}, {"HP1L", 7569, 5339},
    {"KY4L", 2869, 1999}, {"PS4L", 2799, 1949},
};

// Three places depend on this code: load_table swaps the two SMAL base entries, setvlt picks entry
// 0 as foreground for the unreversed 256-entry tables, and resall asks for the reversed grey
// table.
constexpr int kPsWhitePaper = 501;  // PostScript on white paper
constexpr int kPsBlackPage = 502;   // PostScript on a black page

// Table modes (ivltmd).
enum { kSmal = 0, kRain, kSpec, kGrey, kRrai, kRspe, kRgre, kVga };

// Entries are packed as 0xRRGGBB, the layout pack_rgb produces and getind unpacks. The RAIN row of
// kNamed holds indices into this table, for example 30 for 0x0000FF and 254 for 0xFF0000, so
// moving an entry means changing that row too.
constexpr int32_t kRainTable[256] = {
    0x000000, 0x220044, 0x26004D, 0x2B0055, 0x2F005E, 0x330066, 0x33006F, 0x330077, 0x330080,
    0x330088, 0x330091, 0x330099, 0x3300A2, 0x3300AA, 0x3000B1, 0x2C00B8, 0x2900BE, 0x2500C5,
    0x2200CC, 0x2200D5, 0x2200DD, 0x2200E6, 0x2200EE, 0x1E00F2, 0x1900F7, 0x1500FB, 0x1100FF,
    0x0D00FF, 0x0800FF, 0x0400FF, 0x0000FF, 0x0004FF, 0x0008FF, 0x000CFF, 0x0010FF, 0x0014FF,
    0x0018FF, 0x001CFF, 0x0020FF, 0x0024FF, 0x0028FF, 0x002CFF, 0x0030FF, 0x0033FF, 0x0036FF,
    0x003AFF, 0x003DFF, 0x0040FF, 0x0044FF, 0x0048FF, 0x004CFF, 0x0050FF, 0x0054FF, 0x0058FF,
    0x005CFF, 0x0060FF, 0x0064FF, 0x0068FF, 0x006CFF, 0x0070FF, 0x0074FF, 0x0078FF, 0x007CFF,
    0x0080FF, 0x0084FF, 0x0088FF, 0x008CFF, 0x0090FF, 0x0093FF, 0x0096FF, 0x009AFF, 0x009DFF,
    0x00A0FF, 0x00A4FF, 0x00A8FF, 0x00ACFF, 0x00B0FF, 0x00B4FF, 0x00B8FF, 0x00BCFF, 0x00C0FF,
    0x00C4FF, 0x00C8FF, 0x00CCFF, 0x00D0FF, 0x00D4FF, 0x00D8FF, 0x00DCFF, 0x00E0FF, 0x00E4FF,
    0x00E8FF, 0x00ECFF, 0x00F0FF, 0x00F4FF, 0x00F8FF, 0x00FBFF, 0x00FFFF, 0x00FFFC, 0x00FFF8,
    0x00FFF5, 0x00FFF1, 0x00FFEE, 0x00FFEA, 0x00FFE5, 0x00FFE1, 0x00FFDD, 0x00FFD9, 0x00FFD4,
    0x00FFD0, 0x00FFCC, 0x00FFC8, 0x00FFC3, 0x00FFBF, 0x00FFBB, 0x00FFB7, 0x00FFB2, 0x00FFAE,
    0x00FFAA, 0x00FFA1, 0x00FF99, 0x00FF90, 0x00FF88, 0x00FF7F, 0x00FF77, 0x00FF6E, 0x00FF66,
    0x00FF5F, 0x00FF58, 0x00FF52, 0x00FF4B, 0x00FF44, 0x00FF3B, 0x00FF33, 0x00FF2A, 0x00FF22,
    0x00FF19, 0x00FF11, 0x00FF08, 0x00FF00, 0x09FF00, 0x11FF00, 0x1AFF00, 0x22FF00, 0x2BFF00,
    0x33FF00, 0x3CFF00, 0x44FF00, 0x48FF00, 0x4DFF00, 0x51FF00, 0x55FF00, 0x59FF00, 0x5EFF00,
    0x62FF00, 0x66FF00, 0x69FF00, 0x6DFF00, 0x70FF00, 0x74FF00, 0x77FF00, 0x7BFF00, 0x80FF00,
    0x84FF00, 0x88FF00, 0x8CFF00, 0x91FF00, 0x95FF00, 0x99FF00, 0x9DFF00, 0xA2FF00, 0xA6FF00,
    0xAAFF00, 0xAEFF00, 0xB3FF00, 0xB7FF00, 0xBBFF00, 0xBFFF00, 0xC4FF00, 0xC8FF00, 0xCCFF00,
    0xD0FF00, 0xD5FF00, 0xD9FF00, 0xDDFF00, 0xE0FF00, 0xE4FF00, 0xE7FF00, 0xEBFF00, 0xEEFF00,
    0xF2FF00, 0xF7FF00, 0xFBFF00, 0xFFFF00, 0xFFFB00, 0xFFF600, 0xFFF200, 0xFFEE00, 0xFFEA00,
    0xFFE500, 0xFFE100, 0xFFDD00, 0xFFD900, 0xFFD400, 0xFFD000, 0xFFCC00, 0xFFC800, 0xFFC300,
    0xFFBF00, 0xFFBB00, 0xFFB800, 0xFFB400, 0xFFB100, 0xFFAD00, 0xFFAA00, 0xFFA600, 0xFFA100,
    0xFF9D00, 0xFF9900, 0xFF9500, 0xFF9000, 0xFF8C00, 0xFF8800, 0xFF8400, 0xFF7F00, 0xFF7B00,
    0xFF7700, 0xFF7300, 0xFF6E00, 0xFF6A00, 0xFF6600, 0xFF6200, 0xFF5D00, 0xFF5900, 0xFF5500,
    0xFF5100, 0xFF4C00, 0xFF4800, 0xFF4400, 0xFF4100, 0xFF3D00, 0xFF3A00, 0xFF3600, 0xFF3300,
    0xFF2F00, 0xFF2A00, 0xFF2600, 0xFF2200, 0xFF1E00, 0xFF1900, 0xFF1500, 0xFF1100, 0xFF0D00,
    0xFF0800, 0xFF0400, 0xFF0000, 0xFFFFFF,
};

constexpr int32_t kSpecTable[256] = {
    0x000000, 0xFF00FF, 0xFA00FF, 0xF500FF, 0xF000FF, 0xEB00FF, 0xE600FF, 0xE100FF, 0xDC00FF,
    0xD700FF, 0xD200FF, 0xCD00FF, 0xC800FF, 0xC300FF, 0xBD00FF, 0xB800FF, 0xB300FF, 0xAE00FF,
    0xA900FF, 0xA400FF, 0x9F00FF, 0x9A00FF, 0x9500FF, 0x9000FF, 0x8B00FF, 0x8600FF, 0x8100FF,
    0x7C00FF, 0x7700FF, 0x7200FF, 0x6D00FF, 0x6800FF, 0x6300FF, 0x5E00FF, 0x5900FF, 0x5400FF,
    0x4F00FF, 0x4A00FF, 0x4500FF, 0x3F00FF, 0x3A00FF, 0x3500FF, 0x3000FF, 0x2B00FF, 0x2600FF,
    0x2100FF, 0x1C00FF, 0x1700FF, 0x1200FF, 0x0D00FF, 0x0800FF, 0x0300FF, 0x0000FF, 0x0007FF,
    0x000CFF, 0x0011FF, 0x0016FF, 0x001BFF, 0x0020FF, 0x0025FF, 0x002AFF, 0x002FFF, 0x0034FF,
    0x0039FF, 0x003EFF, 0x0044FF, 0x0049FF, 0x004EFF, 0x0053FF, 0x0058FF, 0x005DFF, 0x0062FF,
    0x0067FF, 0x006CFF, 0x0071FF, 0x0076FF, 0x007BFF, 0x0080FF, 0x0085FF, 0x008AFF, 0x008FFF,
    0x0094FF, 0x0099FF, 0x009EFF, 0x00A3FF, 0x00A8FF, 0x00ADFF, 0x00B2FF, 0x00B7FF, 0x00BCFF,
    0x00C2FF, 0x00C7FF, 0x00CCFF, 0x00D1FF, 0x00D6FF, 0x00DBFF, 0x00E0FF, 0x00E5FF, 0x00EAFF,
    0x00EFFF, 0x00F4FF, 0x00F9FF, 0x00FFFF, 0x00FFFB, 0x00FFF6, 0x00FFF1, 0x00FFEC, 0x00FFE7,
    0x00FFE2, 0x00FFDD, 0x00FFD8, 0x00FFD3, 0x00FFCE, 0x00FFC9, 0x00FFC4, 0x00FFBE, 0x00FFB9,
    0x00FFB4, 0x00FFAF, 0x00FFAA, 0x00FFA5, 0x00FFA0, 0x00FF9B, 0x00FF96, 0x00FF91, 0x00FF8C,
    0x00FF87, 0x00FF82, 0x00FF7D, 0x00FF78, 0x00FF73, 0x00FF6E, 0x00FF69, 0x00FF64, 0x00FF5F,
    0x00FF5A, 0x00FF55, 0x00FF50, 0x00FF4B, 0x00FF46, 0x00FF41, 0x00FF3B, 0x00FF36, 0x00FF31,
    0x00FF2C, 0x00FF27, 0x00FF22, 0x00FF1D, 0x00FF18, 0x00FF13, 0x00FF0E, 0x00FF09, 0x00FF04,
    0x00FF00, 0x06FF00, 0x0BFF00, 0x10FF00, 0x15FF00, 0x1AFF00, 0x1FFF00, 0x24FF00, 0x29FF00,
    0x2EFF00, 0x33FF00, 0x38FF00, 0x3DFF00, 0x43FF00, 0x48FF00, 0x4DFF00, 0x52FF00, 0x57FF00,
    0x5CFF00, 0x61FF00, 0x66FF00, 0x6BFF00, 0x70FF00, 0x75FF00, 0x7AFF00, 0x7FFF00, 0x84FF00,
    0x89FF00, 0x8EFF00, 0x93FF00, 0x98FF00, 0x9DFF00, 0xA2FF00, 0xA7FF00, 0xACFF00, 0xB1FF00,
    0xB6FF00, 0xBBFF00, 0xC1FF00, 0xC6FF00, 0xCBFF00, 0xD0FF00, 0xD5FF00, 0xDAFF00, 0xDFFF00,
    0xE4FF00, 0xE9FF00, 0xEEFF00, 0xF3FF00, 0xF8FF00, 0xFDFF00, 0xFFFF00, 0xFFF700, 0xFFF200,
    0xFFED00, 0xFFE800, 0xFFE300, 0xFFDE00, 0xFFD900, 0xFFD400, 0xFFCF00, 0xFFCA00, 0xFFC500,
    0xFFC000, 0xFFBA00, 0xFFB500, 0xFFB000, 0xFFAB00, 0xFFA600, 0xFFA100, 0xFF9C00, 0xFF9700,
    0xFF9200, 0xFF8D00, 0xFF8800, 0xFF8300, 0xFF7E00, 0xFF7900, 0xFF7400, 0xFF6F00, 0xFF6A00,
    0xFF6500, 0xFF6000, 0xFF5B00, 0xFF5600, 0xFF5100, 0xFF4C00, 0xFF4700, 0xFF4200, 0xFF3C00,
    0xFF3700, 0xFF3200, 0xFF2D00, 0xFF2800, 0xFF2300, 0xFF1E00, 0xFF1900, 0xFF1400, 0xFF0F00,
    0xFF0A00, 0xFF0500, 0xFF0000, 0xFFFFFF,
};

constexpr int32_t kSmall[9] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF,
                               0xFFFF00, 0xFF5500, 0x00FFFF, 0xFF00FF};

constexpr int32_t kVgaTable[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                   0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                   0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// Colour numbers of WHIT, RED, GREE, YELL, BLUE, ORAN, CYAN, MAGE, BLAC by
// table family: SMAL, RAIN, SPEC, GREY, VGA.
constexpr int kNamed[5][9] = {
    {1, 2, 3, 5, 4, 6, 7, 8, 1},
    {255, 254, 138, 192, 30, 223, 96, 13, 0},
    {255, 254, 154, 205, 53, 235, 103, 1, 0},
    {255, 230, 185, 150, 95, 215, 175, 110, 255},
    {15, 4, 2, 14, 1, 12, 3, 5, 0},
};

char upper_ascii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The mirrored modes; fill_table reverses their entries and setvlt mirrors their colour numbers,
// and both must use the same test or the named colours would point at wrong entries.
bool reversed(int mode) { return mode == kRrai || mode == kRspe || mode == kRgre; }

// The named-colour row of a table mode.
int named_row(int mode) {
  switch (mode) {
    case kSmal:
      return 0;
    case kRain:
    case kRrai:
      return 1;
    case kSpec:
    case kRspe:
      return 2;
    case kGrey:
    case kRgre:
      return 3;
    // Reached by kVga, the one mode without a case of its own.
    default:
      return 4;
  }
}

// The entries a table mode defines, into t: 9 for SMAL, 16 for VGA, else
// 256 (the reversed tables already reversed). The number of entries.
int fill_table(int mode, int32_t *t) {
  switch (mode) {
    case kSmal:
      for (int i = 0; i < 9; ++i) t[i] = kSmall[i];
      return 9;
    case kVga:
      for (int i = 0; i < 16; ++i) t[i] = kVgaTable[i];
      return 16;
    default:
      break;
  }
  // Each reversed mode lies three above its plain one, so kRspe (5) gives kSpec (2). This relies
  // on the order of the enum; kVga has already returned above.
  const int base = mode >= kRrai ? mode - 3 : mode;
  for (int i = 0; i < 256; ++i) {
    // 65793 is 65536 + 256 + 1, so the product puts i into all three components: i = 128 gives
    // 0x808080.
    t[i] = base == kRain ? kRainTable[i] : base == kSpec ? kSpecTable[i] : i * 65793;
  }
  if (reversed(mode)) {
    // Stops at 127 because each step exchanges a pair, 0 with 255 up to 127 with 128; running to
    // 255 would undo the reversal.
    for (int i = 0; i < 128; ++i) {
      const int32_t v = t[i];
      t[i] = t[255 - i];
      t[255 - i] = v;
    }
  }
  return 256;
}

// Loads the entries of the table; SMAL and VGA keep the entries they do not
// define.
void load_table(int mode, int dev) {
  int32_t *t = g_cycles.ivltab;
  // The returned count is not needed here: entries past it are simply left alone, so SMAL loaded
  // after RAIN still has the RAIN colours in 9 to 255.
  fill_table(mode, t);
  if (mode == kSmal && dev == kPsWhitePaper) {
    // White background, black foreground on paper.
    t[0] = kSmall[1];
    t[1] = kSmall[0];
  }
}

// The entry that trades places with entry 0 on a reversed screen. revscr uses the same numbers
// through its own copy in page.cpp, so the two must agree.
int foreground_entry(int mode) {
  if (mode == kSmal) return 1;
  if (mode == kVga) return 15;
  return 255;
}

}  // namespace

// Looks the name up without regard to case, using its first four characters. "da4p" becomes DA4P,
// is searched as DA4L and yields nxpage 2099 and nypage 2969. An unknown name warns and leaves
// page and device unchanged.
void setpag(const char *cpag) {
  if (jqqlev(0, 0, "setpag") != 0) return;
  const char *arg = cpag ? cpag : "";
  // Blank padding keeps a short name from matching: "DA4" is compared as "DA4 " and fails. A null
  // argument becomes four blanks and ends in the same warning.
  char key[5] = {' ', ' ', ' ', ' ', '\0'};
  for (int i = 0; i < 4 && arg[i] != '\0'; ++i) key[i] = upper_ascii(arg[i]);
  const bool portrait = key[3] == 'P';
  if (portrait) key[3] = 'L';
  const PageFormat *f = nullptr;
  for (const PageFormat &p : kPages) {
    if (std::memcmp(p.name, key, 4) == 0) {
      f = &p;
      break;
    }
  }
  if (f == nullptr) {
    warnc1(2, arg);
    return;
  }
  Ivray &iv = g_ivray;
  if (portrait) {
    iv.nxpage = f->ny;
    iv.nypage = f->nx;
    // Restores the letter replaced for the search, so that cpagnm records the portrait name.
    key[3] = 'P';
  } else {
    iv.nxpage = f->nx;
    iv.nypage = f->ny;
  }
  // Five bytes, to include the terminating zero.
  std::memcpy(g_control.cpagnm, key, 5);
  if (iv.imetfl == 0) {
    iv.idevic = 201;
    std::strcpy(g_control.cmetfl, "VORM");
  }
}

// Works in a fixed order: mode, named colours, table entries, curve colours, screen exchange, then
// display and foreground. resall calls it for the default table, and a later call replaces that
// choice. An unknown keyword returns before anything is changed.
void setvlt(const char *cvlt) {
  if (jqqlev(1, 3, "setvlt") != 0) return;
  // The keyword order must match the mode enum, because the one-based position less one becomes
  // ivltmd. getvlt indexes its names with the same number.
  const int k = jqqind("SMAL+RAIN+SPEC+GREY+RRAI+RSPE+RGRE+VGA ", 8, cvlt);
  if (k == 0) return;
  Ivray &iv = g_ivray;
  const int dev = iv.idevic;
  int mode = k - 1;
  if (is_prescribe(dev)) mode = kSmal;  // the printer knows only the small table
  iv.ivltmd = mode;

  // Named colours; the reversed tables mirror the seven between white and
  // black.
  const int *row = kNamed[named_row(mode)];
  for (int j = 1; j <= 9; ++j) {
    int c = row[j - 1];
    // Mirrors the number along with the table: red in RAIN is 254 and in RRAI 255 - 254 = 1. The
    // first and last names keep their numbers.
    if (reversed(mode) && j >= 2 && j <= 8) c = 255 - c;
    g_cycles.iclrnm[j] = c;
  }

  // myvlt sets this flag when called at level 0, before the defaults are loaded. It is cleared on
  // use, so only the next setvlt spares the user's entries; the mode and the named colours still
  // follow the keyword.
  if (iv.ivltkp == 1) {
    iv.ivltkp = 0;  // the user's table from myvlt stays
  } else {
    load_table(mode, dev);
  }

  // Needs iclrnm filled first. Curves 1 to 8 take names 1 to 8 and curve 9 starts again at name 1,
  // so the ninth name is not used for curves.
  for (int n = 1; n <= 30; ++n) g_cycles.icyclr[n] = g_cycles.iclrnm[((n - 1) % 8) + 1];

  const int fgentry = foreground_entry(mode);
  // Comes after loading, since load_table would overwrite the exchange. It also applies to a user
  // table that was kept, but not to PostScript on white paper.
  if (iv.iscren == 2 && (is_window(dev) || dev == kPsBlackPage || is_raster(dev) || dev > 700)) {
    int32_t *t = g_cycles.ivltab;
    const int32_t v = t[0];
    t[0] = t[fgentry];
    t[fgentry] = v;
  }

  // Not the same as fgentry: on white paper the plain 256-entry tables draw with entry 0, which is
  // black there. Their reversed forms have black at 255 and so keep the default.
  int fg = 255;
  if (dev == kPsWhitePaper && (mode == kRain || mode == kSpec || mode == kGrey)) {
    fg = 0;
  } else if (mode == kSmal) {
    fg = 1;
  } else if (mode == kVga) {
    fg = 15;
  }
  // The window gets the new table before a colour is selected from it.
  shwvlt();
  setclr(fg);
}

// Hands the colour table to the window device; other devices take the
// table entry by entry with their colour commands.
int qqvltb(int mode, int32_t entries[256]) {
  if (mode < kSmal || mode > kVga) return 0;
  return fill_table(mode, entries);
}

// Does nothing for other devices, so setvlt, myvlt and revscr can call it without testing for a
// window. It passes ivltab as it stands, including single entries changed by setind.
void shwvlt() {
  if (!is_window(g_ivray.idevic)) return;
  qqwvlt(&g_ivray.ivltmd, g_cycles.ivltab);
}
