// The in-memory raster device and the "!Bitmap" image file.
//
// The raster keeps the picture as one byte per pixel (a colour number 0 to
// 255) in one contiguous block, rows top first, each row padded to a
// multiple of 4 bytes so that the block has the layout of an 8-bit X image.
//
// The image file is an 80-byte text header followed by the raw rows:
//   bytes  0-19  "!Bitmap KORVAL VIRT " (window dumps: "!Bitmap KORVAL X11  ")
//   bytes 20-72  nine numbers "%5d %5d %5d %5d %5d %5d %5d %5d %5d": width,
//                height, depth, bytes per row, bits per pixel, row padding
//                unit, pixel offset, colour mode, pixel value of colour 0
//   bytes 73-79  seven blanks
//   then         height rows of "bytes per row" bytes, top row first
// In colour mode 0 (a window in colour mode NONE) the pixels are colour
// cells counted from the colour-0 pixel; the reader turns them into colour
// numbers.
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/blocks.h"
#include "devices/raster.h"

namespace {

unsigned char *cvirt = nullptr;  // the pixels, nwidth * nheight bytes
int nbytes = 0;                  // width of the picture in pixels
int nwidth = 0;                  // bytes per stored row: nbytes rounded up to 4
int nheight = 0;                 // number of rows
int nclr = 0;                    // drawing colour; its low 8 bits are drawn

constexpr int kHeaderSize = 80;
constexpr int kMinSize = 10;
constexpr int kMaxSize = 2000;
constexpr long kMaxRowLength = 99999;

// The largest block qqvalc hands out: far more than any picture of the
// library needs, and small enough that no size computed from it overflows.
constexpr size_t kAllocLimit = size_t{1} << 30;

unsigned char *pixel_at(int x, int y) {
  return cvirt + static_cast<size_t>(y) * static_cast<size_t>(nwidth) + static_cast<size_t>(x);
}

void set_pixel(int x, int y) { *pixel_at(x, y) = static_cast<unsigned char>(nclr & 0xFF); }

// The nine numbers of an image-file header, read from a terminated copy of
// its bytes 20-79. False when one of them is missing, not a number or
// outside the range of int.
bool parse_fields(const unsigned char *header, long field[10]) {
  char text[kHeaderSize - 20 + 1];
  std::memcpy(text, header + 20, kHeaderSize - 20);
  text[kHeaderSize - 20] = '\0';
  const char *p = text;
  for (int i = 1; i <= 9; ++i) {
    char *end = nullptr;
    errno = 0;
    const long v = std::strtol(p, &end, 10);
    if (end == p || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    field[i] = v;
    p = end;
  }
  return true;
}

// Colour cell b of a dump in colour mode 0 as a colour number: v = b - the
// colour-0 pixel; 0 stays 0, any other v gives (2v - 1) modulo 256, taken
// positive.
unsigned char cell_to_colour(unsigned char b, long offset) {
  const long long v = static_cast<long long>(b) - offset;
  if (v == 0) return 0;
  long long c = (2 * v - 1) % 256;
  if (c < 0) c += 256;
  return static_cast<unsigned char>(c);
}

void remap_cells(unsigned char *p, size_t n, long offset) {
  for (size_t i = 0; i < n; ++i) p[i] = cell_to_colour(p[i], offset);
}

void write_file(const char *file, int *ierr) {
  std::FILE *fp = std::fopen(file, "wb");
  if (!fp) {
    *ierr = 1;
    return;
  }
  char header[kHeaderSize + 1];
  std::snprintf(header, sizeof header,
                "!Bitmap KORVAL VIRT %5d %5d %5d %5d %5d %5d %5d %5d %5d       ", nbytes, nheight,
                8, nwidth, 8, 32, 0, 1, 0);
  const size_t total = static_cast<size_t>(nwidth) * static_cast<size_t>(nheight);
  bool ok = std::fwrite(header, 1, kHeaderSize, fp) == kHeaderSize;
  ok = ok && std::fwrite(cvirt, 1, total, fp) == total;
  if (std::fclose(fp) != 0) ok = false;
  if (!ok) *ierr = 1;
}

void read_file(const char *file, int *ierr) {
  std::FILE *fp = std::fopen(file, "rb");
  if (!fp) {
    *ierr = 1;
    return;
  }
  unsigned char header[kHeaderSize];
  long f[10];
  // A short header, another identification, fields that cannot be read or
  // that do not describe an 8-bit picture leave the raster unchanged.
  if (std::fread(header, 1, kHeaderSize, fp) != kHeaderSize ||
      std::memcmp(header, "!Bitmap", 7) != 0 || !parse_fields(header, f) || f[3] != 8 ||
      f[4] <= 0 || f[4] > kMaxRowLength || f[1] > f[4] || f[1] < 0 || f[2] < 0) {
    *ierr = 3;
    std::fclose(fp);
    return;
  }
  const long file_rows = f[2];
  const size_t row_length = static_cast<size_t>(f[4]);
  const bool cells = f[8] == 0;
  const long offset = f[9];
  const size_t raster_row = static_cast<size_t>(nwidth);
  if (f[4] == nwidth && file_rows == nheight) {
    const size_t got = std::fread(cvirt, 1, raster_row * static_cast<size_t>(nheight), fp);
    if (cells) remap_cells(cvirt, got, offset);
  } else {
    const int rows = file_rows < nheight ? static_cast<int>(file_rows) : nheight;
    unsigned char *buffer = nullptr;
    if (row_length > raster_row) {
      buffer = static_cast<unsigned char *>(qqvalc(row_length, 1));
      if (!buffer) *ierr = 2;
    }
    if (*ierr == 0) {
      for (int y = 0; y < rows; ++y) {
        unsigned char *dst = pixel_at(0, y);
        size_t kept;
        if (buffer) {
          const size_t got = std::fread(buffer, 1, row_length, fp);
          kept = got < raster_row ? got : raster_row;
          std::memcpy(dst, buffer, kept);
          if (cells) remap_cells(dst, kept, offset);
          if (got < row_length) break;
        } else {
          kept = std::fread(dst, 1, row_length, fp);
          if (cells) remap_cells(dst, kept, offset);
          if (kept < row_length) break;
        }
      }
    }
    std::free(buffer);
  }
  std::fclose(fp);
}

}  // namespace

void *qqvalc(size_t count, size_t size) {
  if (count == 0 || size == 0) count = size = 1;
  if (count > kAllocLimit / size) return nullptr;
  return std::calloc(count, size);
}

void qqvini(const int *npagew, const int *npageh, int *nw, int *nh, const int *iopt) {
  bool keep = false;
  if (*iopt != 0) {
    keep = *nw >= kMinSize && *nw <= kMaxSize && *nh >= kMinSize && *nh <= kMaxSize;
    if (!keep) std::printf(" >>>> Bad size of virtual device\n");
  }
  if (!keep) {
    if (*npageh < *npagew) {
      *nw = 853;
      *nh = 603;
    } else {
      *nw = 603;
      *nh = 853;
    }
  }
  qqvfin();
  nbytes = *nw;
  nwidth = (*nw + 3) / 4 * 4;
  nheight = *nh;
  cvirt = static_cast<unsigned char *>(
      qqvalc(static_cast<size_t>(nwidth) * static_cast<size_t>(nheight), 1));
  if (!cvirt) {
    std::printf(" >>>> Not enough memory for virtual device");
    std::fflush(stdout);
    std::exit(1);  // the plot cannot go on: a failure
  }
}

void qqvfin() {
  std::free(cvirt);
  cvirt = nullptr;
  nbytes = nwidth = nheight = 0;
}

int qqvhas() { return cvirt != nullptr; }

void qqvers() {
  if (cvirt) std::memset(cvirt, 0, static_cast<size_t>(nwidth) * static_cast<size_t>(nheight));
}

void qqvclr(const int *ncol) { nclr = *ncol; }

void qqvlin(const int *px0, const int *py0, const int *px1, const int *py1) {
  if (!cvirt) return;
  int x = *px0, y = *py0;
  const int x1 = *px1, y1 = *py1;
  if (y == y1) {
    const int a = x < x1 ? x : x1, b = x < x1 ? x1 : x;
    std::memset(pixel_at(a, y), nclr & 0xFF, static_cast<size_t>(b - a + 1));
    return;
  }
  const int dx = x1 > x ? x1 - x : x - x1;
  const int dy = y1 > y ? y1 - y : y - y1;
  const int sx = x <= x1 ? 1 : -1;
  const int sy = y <= y1 ? 1 : -1;
  set_pixel(x, y);
  if (dx > dy) {
    int e = dx / 2;
    for (int i = 0; i < dx; ++i) {
      x += sx;
      e += dy;
      if (e > dx) {
        e -= dx;
        y += sy;
      }
      set_pixel(x, y);
    }
  } else {
    int e = dy / 2;
    for (int i = 0; i < dy; ++i) {
      y += sy;
      e += dx;
      if (e > dy) {
        e -= dy;
        x += sx;
      }
      // The stepping reaches the end point on every line but the one-step
      // diagonal, whose error term starts at 0: that step ends there too.
      if (i == dy - 1) x = x1;
      set_pixel(x, y);
    }
  }
}

void qqvfll(const int *x0, const int *y0, const int *x1, const int *y1, const int *ncol) {
  if (!cvirt || *x0 > *x1 || *y0 > *y1) return;
  const size_t n = static_cast<size_t>(*x1 - *x0 + 1);
  for (int y = *y0; y <= *y1; ++y) std::memset(pixel_at(*x0, y), *ncol & 0xFF, n);
}

void qqvwpx(const int *x, const int *y, const int *ncol) {
  if (!cvirt || *x < 0 || *x >= nbytes || *y < 0 || *y >= nheight) return;
  *pixel_at(*x, *y) = static_cast<unsigned char>(*ncol & 0xFF);
}

void qqvrpx(const int *x, const int *y, int *ncol) {
  if (!cvirt || *x < 0 || *x >= nbytes || *y < 0 || *y >= nheight) {
    *ncol = 0;
    return;
  }
  *ncol = *pixel_at(*x, *y);
}

void qqvrow(const unsigned char *row, const int *x, const int *y, const int *n) {
  if (!cvirt || *n <= 0) return;
  std::memcpy(pixel_at(*x, *y), row, static_cast<size_t>(*n));
}

void qqvrdr(unsigned char *buf, const int *x, const int *y, const int *nw, const int *nh) {
  if (!cvirt || *nw <= 0 || *nh <= 0) return;
  const size_t w = static_cast<size_t>(*nw);
  for (int i = 0; i < *nh; ++i)
    std::memcpy(buf + static_cast<size_t>(i) * w, pixel_at(*x, *y + i), w);
}

void qqvfil(const char *file, const int *iopt, int *ierr) {
  *ierr = 0;
  if (!cvirt) {
    *ierr = 2;
    return;
  }
  if (*iopt == 0) {
    write_file(file, ierr);
  } else {
    read_file(file, ierr);
  }
}
