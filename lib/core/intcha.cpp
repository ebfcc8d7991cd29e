// String, number and bit helpers: bounded copy, trimmed length, upper-casing,
// numbers to text with their printed lengths, bit-field insertion and byte
// swapping. They keep no state and report nothing.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/kernel.h"

int qqcopy(char *dst, const char *src, int n) {
  int i = 0;
  if (src) {
    for (; i < n && src[i] != '\0'; ++i) dst[i] = src[i];
  }
  dst[i] = '\0';
  return i;
}

int trmlen(const char *s) {
  if (s == nullptr) return 0;  // no text counts as an empty one
  int n = static_cast<int>(std::strlen(s));
  while (n > 0 && s[n - 1] == ' ') --n;
  return n;
}

// Only ASCII a..z change: the bytes 127..177 carry national letters.
void upstr(char *s) {
  if (s == nullptr) return;
  for (; *s; ++s) {
    if (*s >= 'a' && *s <= 'z') *s = static_cast<char>(*s - 'a' + 'A');
  }
}

int intcha(int v, char *dst) {
  if (dst == nullptr) return 0;  // nowhere to write: nothing written
  // "%12d" with the leading blanks dropped is the plain decimal text.
  return std::snprintf(dst, 13, "%d", v);
}

int intlen(int v) {
  long long a = v;
  int len = a < 0 ? 1 : 0;
  if (a < 0) a = -a;
  do {
    ++len;
    a /= 10;
  } while (a > 0);
  return len;
}

namespace {

// The text printf writes for a non-finite value ("inf", "-inf", "nan").
std::string nonfinite_text(float x) {
  if (std::isnan(x)) return std::signbit(x) ? "-nan" : "nan";
  return x < 0 ? "-inf" : "inf";
}

// The text fcha writes: the "%w.nf" or "%wld" forms of the rules, formatted
// without any fixed buffer.
std::string fcha_text(float x, int n) {
  if (!std::isfinite(x)) return nonfinite_text(x);
  const int w = flen(x, n);
  double v = x;
  if (v == 0.0) v = 0.0;  // no "-0"
  int len;
  std::string out;
  if (n >= 0) {
    len = std::snprintf(nullptr, 0, "%*.*f", w, n, v);
    out.resize(static_cast<size_t>(len) + 1);
    std::snprintf(out.data(), out.size(), "%*.*f", w, n, v);
  } else {
    // The value rounded half away from zero, printed as an integer. "%.0f"
    // of an integral value gives the digits of "%ld" for every magnitude.
    double r = std::trunc(v < 0 ? v - 0.5 : v + 0.5) + 0.0;
    len = std::snprintf(nullptr, 0, "%*.0f", w, r);
    out.resize(static_cast<size_t>(len) + 1);
    std::snprintf(out.data(), out.size(), "%*.0f", w, r);
  }
  out.resize(static_cast<size_t>(len));
  return out;
}

}  // namespace

int flen(float x, int n) {
  if (!std::isfinite(x)) return static_cast<int>(nonfinite_text(x).size());
  const double ax = std::fabs(static_cast<double>(x));
  double r;
  if (n > 0) {
    const double p = std::pow(10.0, n);
    r = std::floor((ax * p + 0.5) / p);
  } else {
    r = std::floor(ax + 0.5);
  }
  int d = 100;
  for (int k = 1; k <= 100; ++k) {
    if (r < std::pow(10.0, k) - 0.5) {
      d = k;
      break;
    }
  }
  const int s = x < 0 ? 1 : 0;
  return n < 0 ? d + s : d + s + n + 1;
}

int fcha(float x, int n, char *dst) {
  if (dst == nullptr) return 0;
  const std::string t = fcha_text(x, n);
  std::memcpy(dst, t.c_str(), t.size() + 1);
  return static_cast<int>(t.size());
}

namespace {

// Shifts that reach or pass the word width leave no bits; negative shifts
// count as 0.
uint32_t shl(uint32_t v, int a, int width) { return a <= 0 ? v : (a >= width ? 0u : v << a); }
uint32_t shr(uint32_t v, int b, int width) { return b <= 0 ? v : (b >= width ? 0u : v >> b); }

// Mask of the top n bits of a word of the given width.
uint32_t top_bits(int n, int width) {
  if (n <= 0) return 0u;
  const uint32_t all = width == 32 ? 0xFFFFFFFFu : ((1u << width) - 1u);
  if (n >= width) return all;
  return all & ~((1u << (width - n)) - 1u);
}

}  // namespace

int32_t bitsi4(int n, int32_t v, int a, int32_t c, int b) {
  uint32_t t = shl(static_cast<uint32_t>(v), a, 32);
  t &= top_bits(n, 32);
  t = shr(t, b, 32);
  return static_cast<int32_t>(t | static_cast<uint32_t>(c));
}

int16_t bitsi2(int n, int16_t v, int a, int16_t c, int b) {
  uint32_t t = shl(static_cast<uint16_t>(v), a, 16) & 0xFFFFu;
  t &= top_bits(n, 16);
  t = shr(t, b, 16);
  return static_cast<int16_t>(static_cast<uint16_t>(t | static_cast<uint16_t>(c)));
}

void swapi2(int16_t *a, int n) {
  if (a == nullptr) return;
  for (int i = 0; i < n; ++i) {
    const uint16_t u = static_cast<uint16_t>(a[i]);
    a[i] = static_cast<int16_t>(static_cast<uint16_t>((u >> 8) | (u << 8)));
  }
}

void swapi4(int32_t *a, int n) {
  if (a == nullptr) return;
  for (int i = 0; i < n; ++i) {
    const uint32_t u = static_cast<uint32_t>(a[i]);
    a[i] = static_cast<int32_t>((u >> 24) | ((u >> 8) & 0xFF00u) | ((u << 8) & 0xFF0000u) |
                                (u << 24));
  }
}
