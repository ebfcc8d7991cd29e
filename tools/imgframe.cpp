// The image converters' frame: device resolution, output naming, the
// result report and the PostScript image file.
//
// The PostScript image file is one statement a line: comments naming the
// library (the plot-file driver reads the files back by that line), the
// string for one row, the placement on a portrait page, the image operator
// and then the pixels as hexadecimal digits, 80 a line, top row first.
#include "imgframe.h"

#include <sys/stat.h>

#include <cmath>
#include <cstring>

namespace imgtool {

bool take_device(Frame &f, const std::string &arg) {
  // The length test comes before any store, so a refused name leaves cdev as it was.
  if (arg.size() > kDeviceMax) {
    std::printf(" <<<< The device name %s is longer than %zu characters!\n", arg.c_str(),
                kDeviceMax);
    return false;
  }
  f.cdev = upper_ascii(arg);
  return true;
}

bool take_output(Frame &f, const std::string &name) {
  if (name.empty() || name.size() > kNameMax) {
    std::printf(" <<<< Not allowed output file name '%s' (1 to 60 characters)!\n", name.c_str());
    return false;
  }
  f.cout = name;
  // With iout set, convert skips qqsout and report treats the file as the user's: it gets the keep
  // command and is not removed.
  f.iout = 1;
  return true;
}

bool take_input_name(Frame &f, const char *ext) {
  // The extension is appended first because it can push a name of 57 to 60 characters over the
  // limit tested next.
  default_extension(f.cfil, ext);
  if (f.cfil.size() > kNameMax) {
    std::printf(" <<<< The file name %s is longer than 60 characters!\n", f.cfil.c_str());
    return false;
  }
  return true;
}

int take_window(const char *text, int win[4]) {
  double v[4];
  if (qqgval(text, v, 4) != 0) return 1;
  for (int k = 0; k < 4; ++k) {
    // The range is tested before the cast, since converting NaN or a value too large for int is
    // undefined. -0.5 still passes, as it becomes column 0.
    if (!std::isfinite(v[k]) || v[k] < -0.5 || v[k] > 65535.0) return 2;
    win[k] = static_cast<int>(v[k] + 0.5);
  }
  // Sizes are tested after rounding: a width of 0.4 becomes 0 and is refused, while 0.5 becomes 1
  // and passes.
  return win[0] < 0 || win[1] < 0 || win[2] < 1 || win[3] < 1 ? 2 : 0;
}

int qqcdev(Frame &f) {
  const Config &cfg = *f.cfg;
  f.cmd1.clear();
  f.cmd2.clear();
  // The name itself is replaced, so the table search and later messages work with XWND.
  if (cfg.cons_is_window && f.cdev == "CONS") f.cdev = "XWND";
  if (const int code = device_code(cfg.devices, cfg.ndevices, f.cdev)) {
    // iconv is set only for names in the built-in table. A device.dat record leaves it alone, so
    // report prints that output instead of announcing it. The function never clears it and relies
    // on the Frame's initial 0.
    if (code > 150) f.iconv = 1;
    f.ctype = f.cdev;
    return code;
  }
  // The image tools compare the first six characters of a name line as
  // they stand.
  DeviceFileOptions opt;
  opt.name_cut_at_blank = false;
  DeviceRecord rec;
  if (!find_device(f.cdev, opt, rec)) return 0;
  f.ctype = rec.emulation.substr(0, 4);
  f.cmd1 = rec.cmd1;
  f.cmd2 = rec.cmd2;
  // A later equal name of the table would win.
  int code = 0;
  for (int i = 0; i < cfg.ndevices; ++i) {
    if (f.ctype == cfg.devices[i].name) code = cfg.devices[i].code;
  }
  if (code == 0) std::printf(" <<<< The emulation %s is not defined!\n", f.ctype.c_str());
  return code;
}

namespace {

const char *extension(int code) {
  if (is_postscript_code(code)) return ".ps";
  if (code == 601) return ".tif";
  if (code == 602) return ".img";
  return "";
}

}  // namespace

bool qqsout(Frame &f) {
  if (f.iconv == 1) {
    // Directories are cut at the last slash, bracket or backslash, so the output lands in the
    // current directory.
    const size_t cut = f.cfil.find_last_of("/]\\");
    std::string base = cut == std::string::npos ? f.cfil : f.cfil.substr(cut + 1);
    // The cut is at the first dot, not the last: "dir/a.b.gif" on a PostScript device becomes
    // "a.ps". Without a dot the whole name is kept.
    base = base.substr(0, base.find('.'));
    f.cout = base + extension(f.ndev);
  } else {
    f.cout = "kor00000.tmp";
  }
  if (f.cout.size() > kNameMax) {
    std::printf(" <<<< The output file name %s is longer than 60 characters!\n", f.cout.c_str());
    return false;
  }
  return true;
}

int report(const Frame &f, const std::vector<Output> &outputs) {
  int status = 0;
  for (const Output &o : outputs) {
    if (!o.complete) continue;
    if (f.iconv == 1) {
      std::printf("%sThe '%s' file '%s' is created!\n", f.cfg->created_blank ? " " : "",
                  f.cdev.c_str(), o.name.c_str());
      continue;
    }
    // Window output leaves no file to print.
    if (f.ndev <= 150) continue;
    // A file the user named gets the keep command and stays; a temporary
    // file gets the delete command and is removed after it.
    const bool temporary = f.iout == 0;
    if (prtrun(temporary ? f.cmd2 : f.cmd1, o.name) != 0) {
      std::printf(" <<<< Nothing is removed: %s is kept!\n", o.name.c_str());
      status = 1;
      // One failed print command does not stop the remaining outputs; the failure is carried in
      // status.
      continue;
    }
    if (temporary && (f.cfg->remove_if_differ || f.cmd1 == f.cmd2)) {
      // A failed removal counts as an error only when both commands are equal; with differing
      // commands it passes silently.
      if (std::remove(o.name.c_str()) != 0 && f.cmd1 == f.cmd2) {
        std::printf(" <<<< %s cannot be removed!\n", o.name.c_str());
        status = 1;
      }
    }
  }
  return status;
}

int convert(Frame &f, bool remove_input, const std::function<int(Output &)> &work) {
  // The device must be resolved first, because qqsout chooses the name from iconv and ndev.
  f.ndev = qqcdev(f);
  if (f.ndev == 0) return 1;
  if (f.iout == 0 && !qqsout(f)) return 1;
  Output out{"", false};
  if (is_undrawable_code(f.ndev)) {
    std::printf(" <<<< File and device formats are not compatible!\n");
  } else if (work(out) == 0 && out.complete) {
    // Returning here on a failed print keeps the input, even with DEL.
    if (report(f, {out}) != 0) return 1;
    if (remove_input && std::remove(f.cfil.c_str()) != 0) {
      std::printf(" <<<< %s cannot be removed!\n", f.cfil.c_str());
      return 1;
    }
    return 0;
  }
  if (remove_input) std::printf(" <<<< %s is not removed!\n", f.cfil.c_str());
  return 1;
}

bool raster_fits(const Frame &f, int w, int h) {
  if (!is_raster_code(f.ndev) || (w <= kRasterMax && h <= kRasterMax)) return true;
  std::printf(
      " <<<< The picture of %d by %d pixels is too large for the %s device "
      "(at most %d by %d)!\n",
      w, h, f.cdev.c_str(), kRasterMax, kRasterMax);
  return false;
}

// ---------------------------------------------------------------------------
// The header of an image file
// ---------------------------------------------------------------------------
HeaderCheck read_image_header(const std::string &file, ImageHeader &h) {
  struct stat st;
  std::FILE *fp = nullptr;
  // Directories are ruled out first, since fopen may open one for reading. The size in st is used
  // again for the length test at the end.
  if (::stat(file.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) fp = std::fopen(file.c_str(), "rb");
  if (!fp) return HeaderCheck::no_file;
  char head[81] = {0};
  const size_t got = std::fread(head, 1, 80, fp);
  std::fclose(fp);
  if (got < 20 || std::strncmp(head, "!Bitmap", 7) != 0) return HeaderCheck::not_image;
  // Nine fields of five characters and a blank each, every one a number.
  long v[9];
  bool ok = got == 80;
  for (int k = 0; ok && k < 9; ++k) {
    // Copying five characters into a zero-filled buffer of six stops strtol from running on into
    // the next field. The fields start at bytes 20, 26 and so on up to 68.
    char field[6] = {0};
    std::memcpy(field, head + 20 + 6 * k, 5);
    char *end = nullptr;
    v[k] = std::strtol(field, &end, 10);
    while (end && *end == ' ') ++end;
    ok = end != field && end && *end == '\0';
  }
  if (!ok) return HeaderCheck::damaged;
  // h is filled before its values are tested, so callers must go by the result and not by h.
  h = ImageHeader{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
                  static_cast<int>(v[3]), static_cast<int>(v[4]), static_cast<int>(v[5]),
                  static_cast<int>(v[6]), static_cast<int>(v[7]), static_cast<int>(v[8])};
  if (h.width < 1 || h.height < 1 || h.bytes < h.width || h.colour_mode < 0 || h.colour_mode > 2) {
    return HeaderCheck::damaged;
  }
  // Five-digit fields allow a product near 10 to the 10th, too large for int. 640 bytes by 480
  // rows need 80 + 307200 = 307280 bytes; a longer file is accepted.
  const long long need = 80 + static_cast<long long>(h.bytes) * h.height;
  return static_cast<long long>(st.st_size) < need ? HeaderCheck::too_short : HeaderCheck::ok;
}

// ---------------------------------------------------------------------------
// The PostScript image file
// ---------------------------------------------------------------------------
PageFit page_fit(int w, int h, int irotmd) {
  const double dw = w, dh = h;
  double s;
  // The longer side gets 793 points and the shorter 552, and the smaller scale keeps the
  // proportions. 1000 by 800 gives min(0.793, 0.69) = 0.69, hence 690 by 552. Small images are
  // enlarged, and a square takes the second branch. Both sides must be at least 1, as they are
  // divisors.
  if (h < w) {
    s = std::min(793.0 / dw, 552.0 / dh);
  } else {
    s = std::min(552.0 / dw, 793.0 / dh);
  }
  PageFit fit;
  fit.pw = static_cast<int>(dw * s + 0.5);
  fit.ph = static_cast<int>(dh * s + 0.5);
  fit.rotated = h < w && irotmd != 2;
  return fit;
}

void PsPalette::grey_from_mean() {
  for (int i = 0; i < 256; ++i) {
    // Components 10, 20 and 23 give 17.67 and are stored as 18; the largest mean, 255, still fits
    // the byte.
    grey[i] = static_cast<unsigned char>((rgb[i][0] + rgb[i][1] + rgb[i][2]) / 3.0 + 0.5);
  }
}

PsImage::~PsImage() {
  // Closes a file given up before finish, without its trailer. finish clears fp_, so nothing is
  // closed twice.
  if (fp_) std::fclose(fp_);
}

bool PsImage::open(std::string &name) {
  char buf[kNameMax + 8];
  std::snprintf(buf, sizeof buf, "%s", name.c_str());
  gfilnn(buf);
  // The name goes back to the caller because gfilnn may have changed it in buf.
  name = buf;
  fp_ = std::fopen(buf, "w");
  if (!fp_) {
    std::printf(" <<<< File error in %s\n", buf);
    return false;
  }
  // The buffer is static, so it outlives the stream, but all PsImage objects share it: only one
  // may be open at a time.
  static char big[1 << 16];
  std::setvbuf(fp_, big, _IOFBF, sizeof big);
  nbuff_ = 0;
  return true;
}

// Call this after a successful open and before the first pixel; fp_ is not checked here.
void PsImage::header(int w, int h, int bits, bool colour, int irotmd) {
  const PageFit fit = page_fit(w, h, irotmd);
  std::fprintf(fp_, "%s\n", "%!PS-Adobe-2.0");
  if (fit.rotated) {
    std::fprintf(fp_, "%s %d %d %d %d\n", "%%BoundingBox: ", 20, 28, fit.ph + 20, fit.pw + 28);
  } else {
    std::fprintf(fp_, "%s %d %d %d %d\n", "%%BoundingBox: ", 20, 28, fit.pw + 20, fit.ph + 28);
  }
  std::fprintf(fp_, "%s %4.1f\n", "%%Creator: KORVAL ", static_cast<double>(getver()));
  std::fprintf(fp_, "%s %s , %s\n", "%%CreationDate:", dddate(), ddtime());
  std::fprintf(fp_, "%s\n", "%%EndComments");
  std::fprintf(fp_, "/picstr %d string def\n", w);
  if (fit.rotated) {
    // Turning by 90 degrees makes the image's height run to the left, so the origin first moves
    // right by that height. A 690 by 552 image starts at 572, 28 and covers x from 20 to 572.
    std::fprintf(fp_, "gsave %d %d translate 90 rotate\n", fit.ph + 20, 28);
  } else {
    std::fprintf(fp_, "gsave %d %d translate\n", 20, 28);
  }
  // The negative height in the matrix flips the image, so the first row of data appears at the
  // top.
  std::fprintf(fp_, "%d %d scale %d %d %d [%d %d %d %d %d %d]\n", fit.pw, fit.ph, w, h, bits, w, 0,
               0, -h, 0, h);
  if (colour) {
    // "false 3" announces one data source with three interleaved components, the order in which
    // pixels writes them.
    std::fprintf(fp_, "{currentfile picstr readhexstring pop} false 3\n");
    std::fprintf(fp_, "colorimage\n");
  } else {
    std::fprintf(fp_, "{currentfile picstr readhexstring pop} image\n");
  }
}

void PsImage::flush_line() {
  // cbuf_ has room for 80 digits and this newline; fwrite takes a length, so no terminating zero
  // is needed.
  cbuf_[nbuff_] = '\n';
  std::fwrite(cbuf_, 1, nbuff_ + 1, fp_);
  nbuff_ = 0;
}

bool PsImage::finish() {
  if (!fp_) return false;
  // qqwbuf flushes only when the next byte no longer fits, so even a full last line may still be
  // waiting here.
  if (nbuff_ > 0) flush_line();
  std::fprintf(fp_, "grestore showpage\n");
  const bool ok = std::ferror(fp_) == 0;
  // Closing writes out the buffered rest and can itself fail, for instance on a full disk, so both
  // results count. The error flag is read first because the stream is gone afterwards.
  const bool closed = std::fclose(fp_) == 0;
  fp_ = nullptr;
  return ok && closed;
}

}  // namespace imgtool
