// korhpj's vector buffer and its readers of the library's VORMIX, CGM and
// HPGL files.
//
// The buffer holds triples (x, y, code) in 1/200 cm with the origin at the
// lower left and y upwards: 3 move, 2 draw, 4 colour x, 999 the end. The
// first 30000 triples stay in memory; the others go to the spill file
// kor00000.buf (records of three 16-bit integers in host order), which is
// removed when the run ends, also on an early exit. Coordinates are kept
// inside the 16-bit model (0..32767).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hpj_unx.h"
#include "core/kernel.h"

namespace korhpj {
namespace {

constexpr int kMemory = 90000;  // values (30000 triples) kept in memory

int16_t g_ibray[kMemory];
int g_nbray = 0;  // values stored
int g_nray = 0;   // read cursor
int g_nxres = 0, g_nyres = 0;
std::FILE *g_spill = nullptr;
std::string g_ctmp;
bool g_atexit = false;

int16_t to16(int64_t v) {
  return static_cast<int16_t>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
}

// A coordinate kept inside the model.
int model(int64_t v) { return v < 0 ? 0 : (v > kModelMax ? kModelMax : static_cast<int>(v)); }

void remove_at_exit() { rmbuf(); }

}  // namespace

void clrbuf() {
  rmbuf();
  g_nbray = 0;
  g_nray = 0;
  g_nxres = 0;
  g_nyres = 0;
}

bool wtbuf(int x, int y, int code) {
  const int16_t t[3] = {to16(x), to16(y), to16(code)};
  if (g_nbray < kMemory) {
    std::memcpy(g_ibray + g_nbray, t, sizeof t);
  } else {
    if (!g_spill) {
      char name[61] = "kor00000.buf";
      gfilnn(name);
      g_ctmp = name;
      if (!g_atexit) {
        std::atexit(remove_at_exit);
        g_atexit = true;
      }
      g_spill = std::fopen(name, "w+b");
      if (!g_spill) {
        std::printf(" <<<< File error in %s!\n", name);
        g_ctmp.clear();
        return false;
      }
    }
    std::fwrite(t, sizeof t, 1, g_spill);
  }
  g_nbray += 3;
  if (code <= 3) {
    if (t[0] > g_nxres) g_nxres = t[0];
    if (t[1] > g_nyres) g_nyres = t[1];
  }
  if (code == 999 && g_spill) std::rewind(g_spill);
  return true;
}

void rdbuf(int *x, int *y, int *code) {
  int16_t t[3] = {0, 0, 999};
  if (g_nray < kMemory && g_nray < g_nbray) {
    std::memcpy(t, g_ibray + g_nray, sizeof t);
  } else if (!g_spill || std::fread(t, sizeof t, 1, g_spill) != 1) {
    // The end of the file or a read error ends the picture.
    t[0] = 0;
    t[1] = 0;
    t[2] = 999;
  }
  g_nray += 3;
  *x = t[0];
  *y = t[1];
  *code = t[2];
  if (t[2] == 999) {
    g_nray = 0;
    if (g_spill) std::rewind(g_spill);
  }
}

void rmbuf() {
  if (g_spill) {
    std::fclose(g_spill);
    g_spill = nullptr;
  }
  if (!g_ctmp.empty()) {
    std::remove(g_ctmp.c_str());
    g_ctmp.clear();
  }
}

int nxres() { return g_nxres; }
int nyres() { return g_nyres; }
void setres(int x, int y) {
  if (x > g_nxres) g_nxres = x;
  if (y > g_nyres) g_nyres = y;
}
const std::string &spill_name() { return g_ctmp; }

int gks001(std::FILE *fp) {
  LineReader in(fp);
  const char *p;
  size_t n;
  if (!in.next(p, n, 81)) {
    std::printf(" <<<< READ-Error in VORMIX file!\n");
    return 1;
  }
  double wcm, hcm;
  vormix_header(p, n, wcm, hcm);
  const double w = 200.0 * wcm, h = 200.0 * hcm;
  if (!std::isfinite(w) || !std::isfinite(h) || w < 0.0 || h < 0.0) {
    std::printf(" <<<< READ-Error in VORMIX file!\n");
    return 1;
  }
  const double s = w > h ? w : h;
  setres(model(static_cast<int64_t>(std::min(w - 0.5, 1e9))),
         model(static_cast<int64_t>(std::min(h - 0.5, 1e9))));
  bool ok = true;
  auto unit = [&](double v) { return model(static_cast<int64_t>(std::min(v * s + 0.5, 1e9))); };
  const int rc = vormix_body(
      in, [&](double a, double b, int pen) { return ok = wtbuf(unit(a), unit(b), pen); },
      [&](int64_t c, int64_t offset) { return ok = wtbuf(to16(c), to16(offset), 4); });
  return rc != 0 || !ok ? 1 : 0;
}

int cgm001(std::FILE *fp) {
  bool ok = true;
  cgm_elements(fp, [&](int cls, int id, long len, auto next) -> long {
    if (!ok) return 0;
    if (cls == 4 && id == 1) {  // POLYLINE
      const long points = len / 4;
      for (long i = 0; i < points && ok; ++i) {
        const int x = model(static_cast<int16_t>(next()) + 32767);
        const int y = model(static_cast<int16_t>(next()) + 32767);
        ok = wtbuf(x, y, i == 0 ? 3 : 2);
      }
      return 2 * points;
    }
    if (cls == 5 && id == 4 && len > 0) {  // LINE COLOUR
      const int c = next() >> 8;
      ok = wtbuf(c, c, 4);
      return 1;
    }
    return 0;
  });
  return ok ? 0 : 1;
}

int hpg001(std::FILE *fp) {
  bool ok = true;
  hpgl_instructions(fp, [&](char c1, char c2, int64_t v1, int64_t v2) {
    if (!ok) return;
    const int x = model((v1 >> 1) + (v1 & 1)), y = model((v2 >> 1) + (v2 & 1));
    if (c1 == 'P' && (c2 == 'D' || c2 == 'U')) {
      ok = wtbuf(x, y, c2 == 'D' ? 2 : 3);
    } else if (c1 == 'S' && c2 == 'P') {
      ok = wtbuf(to16(v1), y, 4);
    } else {
      std::printf(" <<<< Unknown command %c%c in HPGL file!\n", c1, c2);
    }
  });
  return ok ? 0 : 1;
}

int qqgval(const std::string &text, double *w, double *h) {
  const size_t comma = text.find(',');
  if (comma == std::string::npos) {
    std::printf(" <<<< Syntax error in %s\n", text.c_str());
    return 1;
  }
  const std::string a = text.substr(0, comma);
  *w = std::strtod(a.c_str(), nullptr);
  *h = std::strtod(text.c_str() + comma + 1, nullptr);
  if (!(*w > 0.0) || !(*h > 0.0)) {
    std::printf(" <<<< Negative values in %s\n", a.c_str());
    return 1;
  }
  if (!std::isfinite(*w) || !std::isfinite(*h) || *w > 1.0e6 || *h > 1.0e6) {
    std::printf(" <<<< Not allowed page size %s\n", text.c_str());
    return 1;
  }
  return 0;
}

}  // namespace korhpj
