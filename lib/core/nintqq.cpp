// Small kernel helpers: minimum, substring position, rounding, paired
// sorting, point rotation, the map outline reader and the colour-map hook.
#include <climits>
#include <cmath>
#include <cstring>

#include "core/blocks.h"
#include "core/kernel.h"

float amin1(float a, float b) { return a < b ? a : b; }

int jindex(const char *s, const char *sub) {
  const char *p = std::strstr(s, sub);
  return p ? static_cast<int>(p - s) + 1 : 0;
}

// Halves round away from zero. The sum is formed in double so that no value
// near a half is lost; NaN gives 0 and values beyond the int range saturate.
int nintqq(float x) {
  const double v = x;
  if (std::isnan(v)) return 0;
  const double r = std::trunc(v >= 0 ? v + 0.5 : v - 0.5);
  if (r >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (r <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(r);
}

void sortr2(float *x, float *y, int n, const char *copt) {
  if (jqqlev(0, 3, "sortr2") != 0) return;
  const char c = copt ? copt[0] : '\0';
  bool ascending;
  if (c == 'A' || c == 'a') {
    ascending = true;
  } else if (c == 'D' || c == 'd') {
    ascending = false;
  } else {
    if (g_ivray.nlevel == 0) g_ivray.iunmsg = 6;
    warnc1(2, copt ? copt : "");
    return;
  }
  if (x == nullptr || y == nullptr) {
    warnul("sortr2");
    return;
  }
  // Shell sort with the gaps n/2, n/4, ..., 1; pairs with equal x are
  // exchanged too.
  for (int g = n / 2; g > 0; g /= 2) {
    for (int i = g; i < n; ++i) {
      for (int j = i - g; j >= 0; j -= g) {
        if (ascending ? x[j] < x[j + g] : x[j] > x[j + g]) break;
        const float tx = x[j], ty = y[j];
        x[j] = x[j + g];
        y[j] = y[j + g];
        x[j + g] = tx;
        y[j + g] = ty;
      }
    }
  }
}

void trfro2(float *x, float *y, int n, float s, float c) {
  for (int i = 0; i < n; ++i) {
    const float xo = x[i], yo = y[i];
    x[i] = c * xo - s * yo;
    y[i] = s * xo + c * yo;
  }
}

int qqgmap(int32_t *a, int n, FILE *fp) {
  if (n < 0) n = 0;
  const size_t got = std::fread(a, sizeof(int32_t), static_cast<size_t>(n), fp);
  if (g_ivray.iswap == 1) swapi4(a, static_cast<int>(got));
  if (got < static_cast<size_t>(n)) return 1;
  const int c = std::getc(fp);
  if (c == EOF) return 1;
  std::ungetc(c, fp);
  return 0;
}

void cmap(int *, float *, float *, float *) {}
