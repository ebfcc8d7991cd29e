// Fuzz target of korgif as a whole, its main left out: each input is a GIF
// file behind five option bytes. The file is written to in.gif in a private
// directory of the run, which is the working directory around each call and
// the installation directory (KORVAL) with a copy of the shipped device.dat
// and two printers of the run's own. korgif converts the file there with the
// options of the input; then its outputs are checked and removed.
//
//   byte 0: bits 0-2 the job: TIFF, PSCL, POST, -i (on TIFF), TIFF, PSCL,
//           the printer GIFPS (PSCL, one print command for both cases) or
//           the printer GIFTI (TIFF, a delete command of its own); bit 3 a
//           window W=b1,b2,b3,b4; bit 4 the output name F=out.x;
//   bytes 1-4: the window (a size of 0 is refused by the command line);
//   byte 5 on: the GIF file.
//
// Checks of every run: the status is 0 or 1; every PostScript file that the
// run leaves is whole (its header, W by H pixels in lines of 80 digits, the
// trailer), also after an error, since a damaged image is padded and its
// file finished; every TIFF file begins with a TIFF header; -i writes
// nothing; a run of status 0 has written a file in conversion mode and has
// removed its temporary file on a printer.
//
// Only pictures of a logical screen of at most 65536 pixels are drawn:
// korgif pads every row that the data do not reach, so the work of a run
// grows with the screen's size, and a picture of millions of padded pixels
// is slow without being wrong. -i reads headers only and takes any size.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gif_all.h"
#include "korval.h"
#include "work_dir.h"

namespace {

constexpr const char *kInput = "in.gif";
constexpr long kScreenMax = 65536;  // pixels of a logical screen to be drawn

using fuzzdir::files_of;

std::string slurp(const std::string &name) {
  std::string s;
  std::FILE *fp = std::fopen(name.c_str(), "rb");
  if (!fp) std::abort();
  char buf[1 << 14];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, fp)) > 0;) s.append(buf, n);
  std::fclose(fp);
  return s;
}

// The work directory, also the installation directory: device.dat with the
// run's printers, whose commands only look at the file ("test -s" fails on
// an empty file). GIFTI's delete command removes the file itself (only the
// first "%" of a command is the file).
const std::string &work_dir() {
  static const fuzzdir::WorkDir dir("gif");
  static const bool ready = [] {
    std::string dat = slurp(std::string(KORVAL_FUZZ_DATA_DIR) + "/device.dat");
    dat +=
        "-\n! printers of the fuzz run\nGIFPS\nPSCL\ntest -s %\ntest -s %\n"
        "-\nGIFTI\nTIFF\ntest -s %\nrm %\n";
    std::FILE *fp = std::fopen((dir.name + "/device.dat").c_str(), "wb");
    if (!fp || std::fwrite(dat.data(), 1, dat.size(), fp) != dat.size()) std::abort();
    std::fclose(fp);
    setenv("KORVAL", dir.name.c_str(), 1);
    korlog("none");
    return true;
  }();
  (void)ready;
  return dir.name;
}

// A PostScript image file as korgif writes it: its header for a W by H
// picture, W*H pixels of one (grey) or three (colour) bytes in lines of 80
// hexadecimal digits (the last one up to 80) and the trailer.
bool whole_postscript(const std::string &text, bool colour) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) return false;  // every line is ended
    lines.push_back(text.substr(pos, nl - pos));
    pos = nl + 1;
  }
  const size_t head = colour ? 10 : 9;
  if (lines.size() < head + 1 || lines[0] != "%!PS-Adobe-2.0") return false;
  if (lines.back() != "grestore showpage") return false;
  long w = 0, h = 0, w2 = 0;
  int pw = 0, ph = 0, bits = 0;
  if (std::sscanf(lines[5].c_str(), "/picstr %ld", &w) != 1 ||
      lines[5] != "/picstr " + std::to_string(w) + " string def" ||
      std::sscanf(lines[7].c_str(), "%d %d scale %ld %ld %d", &pw, &ph, &w2, &h, &bits) != 5) {
    return false;
  }
  if (w < 1 || h < 1 || w2 != w || bits != 8) return false;
  const char *op = colour ? "{currentfile picstr readhexstring pop} false 3"
                          : "{currentfile picstr readhexstring pop} image";
  if (lines[8] != op || (colour && lines[9] != "colorimage")) return false;
  long digits = 0;
  for (size_t i = head; i + 1 < lines.size(); ++i) {
    const std::string &l = lines[i];
    const bool last = i + 2 == lines.size();
    if (l.empty() || l.size() > 80 || (!last && l.size() != 80)) return false;
    for (char c : l) {
      if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    digits += static_cast<long>(l.size());
  }
  return digits == w * h * (colour ? 3 : 1) * 2;
}

bool tiff_header(const std::string &text) {
  return text.size() > 8 && (text.compare(0, 4, std::string("II*\0", 4)) == 0 ||
                             text.compare(0, 4, std::string("MM\0*", 4)) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 5) return 0;
  const std::string &dir = work_dir();
  const uint8_t *gif = data + 5;
  const size_t gif_size = size - 5;
  const int job = data[0] & 7;
  const bool info = job == 3;
  if (!info && gif_size >= 10) {
    const long sw = gif[6] | gif[7] << 8, sh = gif[8] | gif[9] << 8;
    if (sw * sh > kScreenMax) return 0;
  }
  std::FILE *fp = std::fopen((dir + "/" + kInput).c_str(), "wb");
  if (!fp) std::abort();
  if (gif_size > 0 && std::fwrite(gif, 1, gif_size, fp) != gif_size) std::abort();
  std::fclose(fp);

  static const char *const kDevices[8] = {"TIFF", "PSCL", "POST",  "TIFF",
                                          "TIFF", "PSCL", "GIFPS", "GIFTI"};
  static const bool kColourPs[8] = {false, true, false, false, false, true, true, false};
  const bool postscript = job == 1 || job == 2 || job == 5 || job == 6;
  const bool printer = job >= 6;
  const bool named = (data[0] & 16) != 0;
  std::vector<std::string> args = {"korgif", kInput, kDevices[job]};
  if (info) args.emplace_back("-i");
  if (data[0] & 8) {
    args.push_back("W=" + std::to_string(data[1]) + "," + std::to_string(data[2]) + "," +
                   std::to_string(data[3]) + "," + std::to_string(data[4]));
  }
  if (named) args.emplace_back("F=out.x");
  std::vector<char *> argv;
  for (std::string &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  const int here = open(".", O_RDONLY | O_DIRECTORY);
  if (here < 0 || chdir(dir.c_str()) != 0) std::abort();
  const int status = korgif::korgif_main(static_cast<int>(args.size()), argv.data());
  std::fflush(stdout);
  if (fchdir(here) != 0) std::abort();
  close(here);

  if (status != 0 && status != 1) std::abort();
  int outputs = 0;
  for (const std::string &f : files_of(dir)) {
    if (f == kInput || f == "device.dat") continue;
    ++outputs;
    const std::string path = dir + "/" + f;
    const std::string text = slurp(path);
    if (info) std::abort();  // -i draws nothing
    if (postscript ? !whole_postscript(text, kColourPs[job]) : !tiff_header(text)) std::abort();
    std::remove(path.c_str());
  }
  if (status == 0 && !info) {
    // A printer's temporary file is gone after its print, a named one
    // stays; a conversion leaves its files.
    if (printer && !named && outputs != 0) std::abort();
    if ((!printer || named) && outputs == 0) std::abort();
  }
  return 0;
}
