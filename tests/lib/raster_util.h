// Test helpers of the raster family: the raster's bytes, a plot on a
// raster device of a chosen size, and the third-party judges (libtiff's
// tools, Python's PIL, ghostscript) run as child processes.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/blocks.h"
#include "core/kernel.h"
#include "devices/raster.h"

namespace rt {

// The raster's first w by h pixels (by default the picture, nwinw by
// nwinh), rows top first.
inline std::vector<unsigned char> pixels(int w = g_ivray.nwinw, int h = g_ivray.nwinh) {
  std::vector<unsigned char> out(static_cast<size_t>(w) * static_cast<size_t>(h));
  int x = 0, y = 0;
  qqvrdr(out.data(), &x, &y, &w, &h);
  return out;
}

inline int pixel(int x, int y) {
  int c = -1;
  qqvrpx(&x, &y, &c);
  return c;
}

// Opens a plot on a raster device ("TIFF", "IMAG" or "VIRT"), with a raster
// of w by h pixels when both are given.
inline void open_raster(const char *device, int w = 0, int h = 0) {
  metafl(device);
  if (w > 0 && h > 0) winsiz(w, h);
  korini();
}

// A file beside this header (fixtures of the tests).
inline std::string fixture(const std::string &name) {
  return (std::filesystem::path(__FILE__).parent_path() / name).string();
}

struct Run {
  int status = -1;  // exit status, or -1 when the program did not end normally
  std::string output;
};

// Runs a shell command, with standard error joined to standard output.
inline Run run(const std::string &cmd) {
  Run r;
  std::FILE *p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// A Python interpreter that can import PIL ("" when there is none).
inline std::string python_with_pil() {
  for (const char *py : {"/usr/bin/python3", "python3"}) {
    if (run(std::string(py) + " -c 'import PIL.Image'").status == 0) return py;
  }
  return "";
}

inline bool have_program(const std::string &name) {
  return run("command -v " + name + " >/dev/null").status == 0;
}

// A file name quoted for the shell.
inline std::string quote(const std::string &s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

// What PIL reads from an image file: mode, size, the pixel indices and the
// palette (256 RGB triples).
struct PilImage {
  bool ok = false;
  std::string mode;
  int w = 0, h = 0;
  std::vector<unsigned char> pixels;
  std::vector<unsigned char> palette;
  std::string error;
};

inline PilImage pil_read(const std::string &file) {
  PilImage img;
  const std::string py = python_with_pil();
  if (py.empty()) {
    img.error = "Python's PIL is not installed";
    return img;
  }
  const std::string out = file + ".pil";
  const Run r =
      run(py + " " + quote(fixture("tiff_pil_dump.py")) + " " + quote(file) + " " + quote(out));
  if (r.status != 0) {
    img.error = r.output;
    return img;
  }
  std::FILE *fp = std::fopen(out.c_str(), "rb");
  if (!fp) return img;
  char mode[8] = {0};
  if (std::fscanf(fp, "%7s %d %d", mode, &img.w, &img.h) != 3 || std::fgetc(fp) != '\n') {
    std::fclose(fp);
    return img;
  }
  img.mode = mode;
  img.pixels.resize(static_cast<size_t>(img.w) * static_cast<size_t>(img.h));
  img.palette.resize(768);
  img.ok = std::fread(img.pixels.data(), 1, img.pixels.size(), fp) == img.pixels.size() &&
           std::fread(img.palette.data(), 1, 768, fp) == 768;
  std::fclose(fp);
  std::remove(out.c_str());
  return img;
}

}  // namespace rt
