// Image files of the tests of the image tools: the library's image file
// ("!Bitmap", the file of its raster device) made here byte by byte and read
// back, and PIL's reading of any image file PIL knows (TIFF, PNG, GIF).
#pragma once

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tool_run.h"

namespace imgtest {

// ---------------------------------------------------------------------------
// The library's image file
// ---------------------------------------------------------------------------
// An image file: the 20 characters of its identification, its header
// fields and h rows of `bytes` bytes, of which the first w are pixels.
struct ImageFile {
  bool ok = false;  // read_image_file: a complete file
  std::string id = "!Bitmap KORVAL VIRT ";
  int w = 0, h = 0, depth = 8, bytes = 0, mode = 1, offset = 0;
  std::string rows;
  int at(int x, int y) const {
    return static_cast<unsigned char>(rows[static_cast<size_t>(y) * bytes + x]);
  }
};

// The 80-byte header (identification, nine fields "%5d " - width, height,
// depth, bytes a row, 8 bits, padding 32, x offset 0, colour mode, pixel of
// colour 0 - and blanks) and the rows.
inline std::string image_file(const ImageFile &m) {
  char head[81];
  std::snprintf(head, sizeof head, "%-20.20s%5d %5d %5d %5d %5d %5d %5d %5d %5d       ",
                m.id.c_str(), m.w, m.h, m.depth, m.bytes, 8, 32, 0, m.mode, m.offset);
  return std::string(head, 80) + m.rows;
}

// Pixel values from a function of the position, in rows of `bytes` bytes
// whose padding bytes are pad.
template <typename F>
ImageFile picture(int w, int h, int bytes, F value, int pad = 0xEE) {
  ImageFile m;
  m.w = w;
  m.h = h;
  m.bytes = bytes;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < bytes; ++x) {
      m.rows += static_cast<char>(x < w ? value(x, y) & 0xFF : pad);
    }
  }
  return m;
}

// Writes an image file of w by h pixels of depth 8 with rows padded to a
// multiple of 4 bytes (the padding bytes are pad).
inline void write_image(const std::string &name, int w, int h,
                        const std::function<unsigned char(int, int)> &pixel, int mode = 1,
                        int offset = 0, int pad = 0) {
  ImageFile m = picture(w, h, (w + 3) / 4 * 4, pixel, pad);
  m.mode = mode;
  m.offset = offset;
  tooltest::spit(name, image_file(m));
}

// An image file read back; ok (else w 0) when its header has the nine
// numbers and it holds all its rows, nothing more.
inline ImageFile read_image_file(const std::string &file) {
  ImageFile m;
  const std::string s = tooltest::slurp(file);
  if (s.size() < 80) return m;
  m.id = s.substr(0, 20);
  std::istringstream in(s.substr(20, 60));
  int bits, pad, xoff;
  in >> m.w >> m.h >> m.depth >> m.bytes >> bits >> pad >> xoff >> m.mode >> m.offset;
  m.rows = s.substr(80);
  m.ok = !in.fail() && m.rows.size() == static_cast<size_t>(m.h) * static_cast<size_t>(m.bytes);
  if (!m.ok) m.w = 0;
  return m;
}

// ---------------------------------------------------------------------------
// PIL's reading of image files
// ---------------------------------------------------------------------------
// For each file: "ok W H MODE" and FILE.rgb (RGB bytes), FILE.idx (colour
// numbers of a palette image) and FILE.map (the TIFF colour map), or
// "fail" when PIL cannot read it.
inline const char kPilReader[] = R"PY(
import sys
from PIL import Image
for name in sys.argv[1:]:
    try:
        im = Image.open(name)
        im.load()
    except Exception as e:
        print('fail', type(e).__name__)
        continue
    print('ok', im.size[0], im.size[1], im.mode)
    if im.mode == 'P':
        open(name + '.idx', 'wb').write(im.tobytes())
    open(name + '.rgb', 'wb').write(im.convert('RGB').tobytes())
    tags = getattr(im, 'tag_v2', None)
    if tags is not None and 320 in tags:
        open(name + '.map', 'w').write(' '.join(str(v) for v in tags[320]))
)PY";

struct PilImage {
  bool ok = false;
  int w = 0, h = 0;
  std::string mode;
  std::string rgb, idx;       // RGB bytes; colour numbers of a palette image
  std::vector<unsigned> map;  // the TIFF colour map (768 values of 16 bits)
};

// PIL's reading of each file: size, mode, RGB bytes, colour numbers and
// the TIFF colour map.
inline std::vector<PilImage> pil(const std::vector<std::string> &files) {
  tooltest::spit("pil_reader.py", kPilReader);
  std::vector<std::string> args = {"pil_reader.py"};
  args.insert(args.end(), files.begin(), files.end());
  const tooltest::Result r = tooltest::run("/usr/bin/python3", args, "", 60);
  std::vector<PilImage> out;
  std::istringstream in(r.out);
  for (const std::string &file : files) {
    PilImage im;
    std::string line, word;
    std::getline(in, line);
    std::istringstream l(line);
    l >> word >> im.w >> im.h >> im.mode;
    im.ok = word == "ok";
    if (im.ok) {
      im.rgb = tooltest::slurp(file + ".rgb");
      im.idx = tooltest::slurp(file + ".idx");
      std::istringstream m(tooltest::slurp(file + ".map"));
      for (unsigned v; m >> v;) im.map.push_back(v);
    }
    for (const char *ext : {".rgb", ".idx", ".map"}) std::remove((file + ext).c_str());
    out.push_back(im);
  }
  return out;
}
inline PilImage pil(const std::string &file) { return pil(std::vector<std::string>{file})[0]; }

}  // namespace imgtest
