// GIF fixtures of the korgif tests, made at run time by third-party tools:
// a set of GIF files from ImageMagick, giflib's gifbuild and PIL written
// into a directory, a splitter that lists the blocks of a GIF file and
// writes each of its images as a GIF file of its own, and PIL's pixels of
// those single images (and of any other image file PIL reads, such as the
// TIFF files korgif writes). The PostScript image files of korgif are read
// back by read_ps_image; GIF files are also made here byte by byte.
//
// PIL composites the frames of an animation, so the reference of each image
// is PIL's decoding of a file with that image alone: header, a logical
// screen of the image's size and the colour table in force as its global
// table, the descriptor at 0,0 (without a local table, no graphic control
// extension) and the image's data. The table in force follows korgif's rule:
// a local colour table stays in force for later images without one.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ps_image.h"
#include "tool_run.h"

namespace giffix {

inline const std::string kPython = "/usr/bin/python3";
inline const std::string kMagick = "/usr/bin/convert";
inline const std::string kGifbuild = "gifbuild";

// The Python helper: "split DIR FILE..." and "rgb PREFIX FILE...".
inline const char kGifTool[] = R"PY(
import os
import struct
import sys

from PIL import Image


def sub_blocks(d, pos):
    # The offset after the data sub-blocks that start at pos.
    while True:
        if pos >= len(d):
            raise EOFError('end of file in data sub-blocks')
        n = d[pos]
        pos += 1
        if n == 0:
            return pos
        pos += n


def write_rgb(name, im, table_colours=None):
    # Raw RGB, three bytes a pixel, rows from the top. A palette image goes
    # through its palette (an index beyond the colour table is black).
    if im.mode == 'P':
        pal = im.getpalette() or []
        n = len(pal) // 3
        if table_colours is not None:
            n = min(n, table_colours)
        out = bytearray()
        for i in im.tobytes():
            out += bytes(pal[3 * i:3 * i + 3]) if i < n else b'\0\0\0'
    else:
        out = im.convert('RGB').tobytes()
    with open(name, 'wb') as f:
        f.write(out)


def split(src, prefix):
    d = open(src, 'rb').read()
    if d[:3] != b'GIF' or len(d) < 13:
        print('error not a GIF file')
        return
    sw, sh, flags = struct.unpack('<HHB', d[6:11])
    print('screen', sw, sh, d[3:6].decode('latin-1'))
    pos = 13
    table = b''
    if flags & 0x80:
        n = 3 * (2 << (flags & 7))
        table = d[pos:pos + n]
        pos += n
    print('header', pos)
    k = 0
    while True:
        if pos >= len(d):
            print('error no trailer')
            return
        b = d[pos]
        if b == 0x21:
            end = sub_blocks(d, pos + 2)
            print('extension', pos, end, d[pos + 1])
            pos = end
        elif b == 0x3B:
            print('trailer', pos)
            return
        elif b == 0x2C:
            start = pos
            left, top, w, h, iflags = struct.unpack('<HHHHB', d[pos + 1:pos + 10])
            pos += 10
            if iflags & 0x80:
                n = 3 * (2 << (iflags & 7))
                table = d[pos:pos + n]
                pos += n
            data = pos
            end = sub_blocks(d, pos + 1)
            bits = 0
            while table and (2 << bits) * 3 < len(table):
                bits += 1
            piece = bytearray(b'GIF89a')
            piece += struct.pack('<HHBBB', w, h, (0xF0 | bits) if table else 0, 0, 0)
            piece += table
            piece += b',' + struct.pack('<HHHHB', 0, 0, w, h, iflags & 0x40)
            piece += d[data:end] + b';'
            name = '%s_%d' % (prefix, k)
            with open(name + '.gif', 'wb') as f:
                f.write(piece)
            im = Image.open(name + '.gif')
            im.load()
            write_rgb(name + '.rgb', im, len(table) // 3)
            print('image', k, left, top, w, h, 1 if iflags & 0x40 else 0, d[data],
                  len(table) // 3, start, data, end, 1 if iflags & 0x80 else 0, name)
            k += 1
            pos = end
        else:
            print('error unknown block', b, 'at', pos)
            return


def rgb(prefix, files):
    for k, name in enumerate(files):
        try:
            im = Image.open(name)
            im.load()
            write_rgb('%s_%d.rgb' % (prefix, k), im)
            print('file', k, im.size[0], im.size[1], im.mode)
        except Exception as e:
            print('fail', k, type(e).__name__)


if __name__ == '__main__':
    if sys.argv[1] == 'split':
        for src in sys.argv[3:]:
            print('file', src)
            base = os.path.splitext(os.path.basename(src))[0]
            try:
                split(src, os.path.join(sys.argv[2], base + '_img'))
            except Exception as e:
                print('error', type(e).__name__, e)
    else:
        rgb(sys.argv[2], sys.argv[3:])
)PY";

// Runs a shell command line in dir with a timeout; true when it ended with
// status 0.
inline bool sh(const std::string &dir, const std::string &cmd, std::string *out = nullptr) {
  const tooltest::Result r = tooltest::run("/bin/sh", {"-c", "cd '" + dir + "' && " + cmd}, "", 60);
  if (out) *out = r.out;
  return r.status == 0 && !r.timed_out;
}

// Writes the Python helper into dir; its path.
inline std::string gif_tool(const std::string &dir) {
  const std::string name = dir + "/giftool.py";
  tooltest::spit(name, kGifTool);
  return name;
}

// A made GIF file: its name in the directory and the tool that made it.
struct Fixture {
  std::string file;
  std::string tool;
};

// ---------------------------------------------------------------------------
// The set of GIF files
// ---------------------------------------------------------------------------
// ImageMagick: GIF87a and GIF89a, an interlaced file, animations of three
// differently sized and placed frames (one interlaced), and small and full
// palettes, from code size 2 to 8.
inline std::vector<Fixture> make_magick_gifs(const std::string &dir) {
  const std::string c = kMagick;
  const std::vector<std::pair<std::string, std::string>> cmds = {
      {"m87.gif", c + " -size 40x30 gradient:red-blue -colors 16 GIF87:m87.gif"},
      {"m89.gif", c + " -size 24x36 gradient:white-green -colors 256 m89.gif"},
      {"mil.gif", c + " -size 33x47 gradient:yellow-navy -colors 200 -interlace GIF mil.gif"},
      {"manim.gif", c + " -dispose none -size 60x50 xc:white -colors 5"
                        " ( -size 20x15 gradient:red-green -colors 5 -repage +5+7 )"
                        " ( -size 31x12 gradient:blue-yellow -colors 5 -repage +20+30 )"
                        " manim.gif"},
      {"mianm.gif", c + " -size 26x34 gradient:orange-purple -colors 32"
                        " ( -size 13x10 gradient:cyan-black -colors 8 -repage +3+2 )"
                        " ( -size 17x21 gradient:gray-red -colors 64 -repage +9+13 )"
                        " -interlace GIF mianm.gif"},
      {"mrose.gif", c + " rose: -colors 256 ( -size 20x30 gradient:red-black -repage +40+10 )"
                        " mrose.gif"},
      {"mcs2.gif", c + " rose: -colors 4 mcs2.gif"},
      {"mcs3.gif", c + " rose: -colors 8 mcs3.gif"},
      {"mcs4.gif", c + " rose: -colors 16 mcs4.gif"},
      {"mcs5.gif", c + " rose: -colors 32 mcs5.gif"},
      {"mcs6.gif", c + " rose: -colors 64 mcs6.gif"},
      {"mcs7.gif", c + " rose: -colors 128 mcs7.gif"},
  };
  std::vector<Fixture> made;
  for (const auto &[file, cmd] : cmds) {
    // Parentheses are the shell's: quote them for ImageMagick.
    std::string quoted;
    for (char ch : cmd) {
      if (ch == '(' || ch == ')') quoted += '\\';
      quoted += ch;
    }
    if (sh(dir, quoted)) made.push_back({file, "magick"});
  }
  return made;
}

// A gifbuild description of one w by h image with a table of 2^bits colours
// (hex raster), interlaced or not.
inline std::string gifbuild_single(int w, int h, int bits, bool interlaced) {
  const int n = 1 << bits;
  std::ostringstream s;
  s << "screen width " << w << "\nscreen height " << h << "\nscreen colors " << n
    << "\nscreen background 0\n\nscreen map\n";
  for (int i = 0; i < n; ++i) {
    s << "\trgb " << (i * 37) % 256 << ' ' << (i * 91 + 5) % 256 << ' '
      << (255 - i * 13 % 256 + 256) % 256 << '\n';
  }
  s << "end\n\nimage\nimage left 0\nimage top 0\n";
  if (interlaced) s << "image interlaced\n";
  s << "image bits " << w << " by " << h << " hex\n";
  char hex[12];
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int v = (x * 7 + y * 13 + x * y * 3 + (x >> 2) * (y >> 1)) % n;
      std::snprintf(hex, sizeof hex, "%02x", v);
      s << hex;
    }
    s << '\n';
  }
  return s.str();
}

// gifbuild: a global table of four colours and a comment, an application
// extension and a comment between the images; image 1 at 2,3 on the global
// table, image 2 with a local table of eight colours, image 3 without a table
// (the local one stays in force for its indices 0 to 3), and a plain-text extension at the end.
inline const char kGifbuildTables[] = R"(screen width 30
screen height 24
screen colors 4
screen background 0
pixel aspect byte 0

screen map
	rgb 000 000 000 is a
	rgb 255 255 255 is b
	rgb 200 010 010 is c
	rgb 010 010 200 is d
end

comment
first comment
second line
end

extension ff
NETSCAPE2.0
\001\000\000
end

image
image left 2
image top 3
image bits 12 by 10
abcdabcdabcd
bcdabcdabcda
cdabcdabcdab
dabcdabcdabc
abcdabcdabcd
bbbbbbbbbbbb
cccccccccccc
dddddddddddd
aaaaaaaaaaaa
abababababab

comment
between the images
end

image
image left 0
image top 0
image map
	rgb 001 002 003 is p
	rgb 010 020 030 is q
	rgb 100 150 200 is r
	rgb 250 240 230 is s
	rgb 011 022 033 is t
	rgb 044 055 066 is u
	rgb 077 088 099 is v
	rgb 123 231 213 is w
end
image bits 14 by 11
pqrstuvwpqrstu
qrstuvwpqrstuv
rstuvwpqrstuvw
stuvwpqrstuvwp
tuvwpqrstuvwpq
uvwpqrstuvwpqr
vwpqrstuvwpqrs
wpqrstuvwpqrst
pppppppppppppp
wwwwwwwwwwwwww
pqpqpqpqpqpqpq

image
image left 16
image top 12
image bits 11 by 10
abcdabcdabc
dabcdabcdab
cdabcdabcda
bcdabcdabcd
aaaabbbbccc
ccccddddaaa
abcdabcdabc
dcbadcbadcb
aaaaaaaaaaa
ddddccccbbb

extension 01
\014\000\014\000\010\000\010\000\010\010\001\000
some text
end
)";

// gifbuild: images of 2 to 256 colours (code sizes 2 to 8), an interlaced
// one, and the file with tables and extensions above.
inline std::vector<Fixture> make_gifbuild_gifs(const std::string &dir) {
  std::vector<std::pair<std::string, std::string>> texts;
  for (int bits = 1; bits <= 8; ++bits) {
    texts.push_back(
        {"gcs" + std::to_string(bits), gifbuild_single(17 + 2 * bits, 10 + 3 * bits, bits, false)});
  }
  texts.push_back({"gil", gifbuild_single(19, 29, 5, true)});
  texts.push_back({"gil8", gifbuild_single(12, 10, 2, true)});
  texts.push_back({"gtab", kGifbuildTables});
  std::vector<Fixture> made;
  for (const auto &[base, text] : texts) {
    tooltest::spit(dir + "/" + base + ".txt", text);
    if (sh(dir, kGifbuild + " " + base + ".txt > " + base + ".gif")) {
      made.push_back({base + ".gif", "gifbuild"});
    }
  }
  return made;
}

// PIL: palettes of 2 to 256 colours (this PIL writes code size 8 for all of
// them), a transparent colour with a comment, an interlaced image and an
// animation whose later frames PIL crops to the changed rectangles.
inline const char kPilMaker[] = R"PY(
from PIL import Image


def pal_image(w, h, bits, seed):
    n = 1 << bits
    im = Image.new('P', (w, h))
    pal = []
    for i in range(n):
        pal += [(i * 37 + seed) % 256, (i * 91 + 3 * seed) % 256, (i * 53 + 7) % 256]
    im.putpalette(pal)
    im.putdata([(x * 3 + y * 7 + (x * y) // 5 + seed) % n for y in range(h) for x in range(w)])
    return im


for b in (1, 2, 4, 8):
    pal_image(21 + b, 14 + 2 * b, b, b).save('pcs%d.gif' % b, interlace=False, optimize=False)
pal_image(21, 26, 4, 5).save('pil.gif', interlace=True, optimize=False)
pal_image(30, 20, 3, 1).save('ptr.gif', transparency=2, comment=b'a comment', interlace=False,
                             optimize=False)
base = pal_image(40, 32, 5, 2)
f2 = base.copy()
f2.paste(pal_image(12, 14, 5, 9), (5, 6))
f3 = f2.copy()
f3.paste(pal_image(20, 11, 5, 4), (17, 19))
base.save('panim.gif', save_all=True, append_images=[f2, f3], duration=100, loop=0,
          interlace=False, optimize=False, comment=b'animated')
)PY";

inline std::vector<Fixture> make_pil_gifs(const std::string &dir) {
  tooltest::spit(dir + "/pilmake.py", kPilMaker);
  std::vector<Fixture> made;
  if (!sh(dir, kPython + " pilmake.py")) return made;
  for (const char *f :
       {"pcs1.gif", "pcs2.gif", "pcs4.gif", "pcs8.gif", "pil.gif", "ptr.gif", "panim.gif"}) {
    if (tooltest::exists(dir + "/" + f)) made.push_back({f, "pil"});
  }
  return made;
}

// All the files above, written into dir.
inline std::vector<Fixture> make_gif_set(const std::string &dir) {
  std::vector<Fixture> all = make_magick_gifs(dir);
  for (const auto &list : {make_gifbuild_gifs(dir), make_pil_gifs(dir)}) {
    all.insert(all.end(), list.begin(), list.end());
  }
  return all;
}

// ---------------------------------------------------------------------------
// Splitting a GIF file into its images
// ---------------------------------------------------------------------------
struct GifImage {
  int left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  bool local_table = false;
  int code_size = 0;
  int colours = 0;                 // entries of the colour table in force
  size_t start = 0;                // offset of its "," byte
  size_t data = 0;                 // offset of its code-size byte
  size_t end = 0;                  // offset after its zero-length block
  std::string piece;               // the single-image GIF file
  std::vector<unsigned char> rgb;  // PIL's pixels, 3 bytes each, top row first
  const unsigned char *at(int x, int y) const {
    return &rgb[(static_cast<size_t>(y) * width + x) * 3];
  }
};

// The blocks of a GIF file after the header and global table, in order.
struct Block {
  char kind = 'I';  // 'E' extension, 'I' image
  size_t start = 0, end = 0;
  int index = 0;  // the image's number for 'I'
};

struct GifLayout {
  bool ok = false;
  std::string error;
  std::string version;  // "87a", "89a"
  int screen_w = 0, screen_h = 0;
  size_t header_end = 0;  // after the logical screen and global table
  size_t trailer = 0;     // offset of ";"
  std::vector<Block> blocks;
  std::vector<GifImage> images;
  int extensions() const {
    int n = 0;
    for (const Block &b : blocks) n += b.kind == 'E';
    return n;
  }
};

// Splits each file (paths) into its images, with the single-image files and
// PIL's pixels in dir.
inline std::vector<GifLayout> split_gifs(const std::vector<std::string> &files,
                                         const std::string &dir) {
  std::vector<std::string> args = {gif_tool(dir), "split", dir};
  args.insert(args.end(), files.begin(), files.end());
  const tooltest::Result r = tooltest::run(kPython, args, "", 120);
  std::vector<GifLayout> out;
  for (const std::string &line : tooltest::lines_of(r.out)) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    if (word == "file") {
      out.emplace_back();
      out.back().ok = true;
      continue;
    }
    if (out.empty()) continue;
    GifLayout &l = out.back();
    if (word == "screen") {
      in >> l.screen_w >> l.screen_h >> l.version;
    } else if (word == "header") {
      in >> l.header_end;
    } else if (word == "extension") {
      Block b;
      b.kind = 'E';
      in >> b.start >> b.end;
      l.blocks.push_back(b);
    } else if (word == "image") {
      GifImage g;
      int k = 0, il = 0, local = 0;
      in >> k >> g.left >> g.top >> g.width >> g.height >> il >> g.code_size >> g.colours >>
          g.start >> g.data >> g.end >> local >> g.piece;
      g.interlaced = il != 0;
      g.local_table = local != 0;
      g.piece += ".gif";
      const std::string px = tooltest::slurp(g.piece.substr(0, g.piece.size() - 4) + ".rgb");
      g.rgb.assign(px.begin(), px.end());
      if (g.rgb.size() != static_cast<size_t>(g.width) * g.height * 3) {
        l.ok = false;
        l.error =
            "PIL gave " + std::to_string(g.rgb.size()) + " bytes for image " + std::to_string(k);
      }
      l.blocks.push_back({'I', g.start, g.end, static_cast<int>(l.images.size())});
      l.images.push_back(std::move(g));
    } else if (word == "trailer") {
      in >> l.trailer;
    } else if (word == "error") {
      l.ok = false;
      l.error = line;
    }
  }
  if (out.size() != files.size()) {
    out.assign(files.size(), GifLayout{});
    for (GifLayout &l : out) l.error = "splitter failed: " + r.out;
  }
  return out;
}

inline GifLayout split_gif(const std::string &file, const std::string &dir) {
  return split_gifs({file}, dir).front();
}

// ---------------------------------------------------------------------------
// PIL's pixels of image files
// ---------------------------------------------------------------------------
struct Rgb {
  bool ok = false;
  int width = 0, height = 0;
  std::string mode;
  std::vector<unsigned char> px;  // 3 bytes a pixel, top row first
  const unsigned char *at(int x, int y) const {
    return &px[(static_cast<size_t>(y) * width + x) * 3];
  }
};

// PIL's RGB pixels of each file (ok false when PIL cannot read it); the raw
// pixel files go to dir.
inline std::vector<Rgb> pil_rgb(const std::vector<std::string> &files, const std::string &dir) {
  std::vector<Rgb> out(files.size());
  if (files.empty()) return out;
  const std::string prefix = dir + "/pilrgb";
  std::vector<std::string> args = {gif_tool(dir), "rgb", prefix};
  args.insert(args.end(), files.begin(), files.end());
  const tooltest::Result r = tooltest::run(kPython, args, "", 120);
  for (const std::string &line : tooltest::lines_of(r.out)) {
    std::istringstream in(line);
    std::string word;
    size_t k = 0;
    in >> word >> k;
    if (word != "file" || k >= files.size()) continue;
    Rgb &g = out[k];
    in >> g.width >> g.height >> g.mode;
    const std::string px = tooltest::slurp(prefix + "_" + std::to_string(k) + ".rgb");
    g.px.assign(px.begin(), px.end());
    g.ok = g.px.size() == static_cast<size_t>(g.width) * g.height * 3;
  }
  return out;
}

// ---------------------------------------------------------------------------
// korgif's PostScript image files
// ---------------------------------------------------------------------------
// The image data of a PostScript image file of korgif (imgtest's reader),
// whose scale line must also give the width of the string.
inline imgtest::PsImage read_ps_image(const std::string &file) {
  imgtest::PsImage d = imgtest::read_ps_image(file);
  for (const std::string &line : d.head) {
    int pw, ph, w, h, bits;
    if (std::sscanf(line.c_str(), "%d %d scale %d %d %d [", &pw, &ph, &w, &h, &bits) == 5 &&
        w != d.width && d.ok) {
      d.ok = false;
      d.error = "width of the scale line differs from the string";
    }
  }
  return d;
}

// What korgif reports for a file it wrote.
inline std::string created(const std::string &dev, const std::string &file) {
  return " The '" + dev + "' file '" + file + "' is created!\n";
}

// ---------------------------------------------------------------------------
// GIF files made byte by byte
// ---------------------------------------------------------------------------
inline std::string le16(int v) {
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}

// The header and the logical screen descriptor of a w by h screen with a
// global colour table of 2 << bits entries (none for bits < 0); the table
// follows.
inline std::string logical_screen(int w, int h, int bits, const std::string &version = "89a") {
  std::string s = "GIF" + version + le16(w) + le16(h);
  s += static_cast<char>(bits < 0 ? 0 : 0xF0 | bits);
  s += '\0';
  s += '\0';
  return s;
}

// An image descriptor; a local table follows when flags has 0x80.
inline std::string descriptor(int x, int y, int w, int h, int flags = 0) {
  return "," + le16(x) + le16(y) + le16(w) + le16(h) + static_cast<char>(flags);
}

// Codes with their widths packed least significant bit first.
inline std::string pack(const std::vector<std::pair<int, int>> &codes) {
  std::string out;
  uint32_t acc = 0;
  int n = 0;
  for (const auto &[c, w] : codes) {
    acc |= static_cast<uint32_t>(c) << n;
    n += w;
    while (n >= 8) {
      out += static_cast<char>(acc & 0xFF);
      acc >>= 8;
      n -= 8;
    }
  }
  if (n > 0) out += static_cast<char>(acc & 0xFF);
  return out;
}

// Bytes as data sub-blocks of at most `size` bytes, with the zero-length
// block when terminated.
inline std::string sub_blocks(const std::string &bytes, bool terminated = true, size_t size = 255) {
  std::string out;
  for (size_t at = 0; at < bytes.size(); at += size) {
    const size_t n = std::min(size, bytes.size() - at);
    out += static_cast<char>(n);
    out += bytes.substr(at, n);
  }
  if (terminated) out += '\0';
  return out;
}

}  // namespace giffix
