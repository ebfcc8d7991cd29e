// The frame of the image converters korgif, kortif and korimg: device
// resolution through a built-in table and the device records of device.dat,
// output naming, the report or print of the files a run wrote, and the
// PostScript image file with its hexadecimal line writer.
//
// The converters differ in a few rules, which a Config states once per
// tool. Device codes are the tools' own: up to 150 a window of the library,
// 501 a grey and 502 a colour PostScript image written by the tool, 601 a
// TIFF file and 602 an image file written by the library's raster device.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "toolframe.h"

namespace imgtool {

constexpr size_t kNameMax = 60;   // characters of a file name
constexpr size_t kDeviceMax = 6;  // characters of a device name

// The families of the tools' device codes.
inline bool is_window_code(int code) { return code <= 150; }
inline bool is_postscript_code(int code) { return code >= 501 && code <= 600; }
inline bool is_raster_code(int code) { return code > 600; }
// Emulations of device.dat records that no route of the tools draws on.
inline bool is_undrawable_code(int code) { return code > 150 && code <= 500; }

struct Config {
  const char *program;        // upper-case name, such as "KORGIF"
  const DeviceCode *devices;  // built-in device table, searched in order
  int ndevices;
  bool cons_is_window;    // CONS becomes the window device XWND (korgif)
  bool remove_if_differ;  // a temporary file is removed after its delete
                          // command even when the record's two commands
                          // differ (kortif, korimg)
  bool created_blank;     // the created message starts with a blank (korgif)
};

// The state the frame works on, part of each tool's state.
struct Frame {
  const Config *cfg = nullptr;
  std::string cfil;           // input file name
  std::string cout;           // output file name (F= or qqsout)
  std::string cdev = "CONS";  // device name of the command line, upper case
  std::string ctype;          // library device keyword used for the output
  std::string cmd1, cmd2;     // print commands of a device.dat record
  int ndev = 0;               // device code of the output
  int iconv = 0;              // 1: a built-in file device (conversion mode)
  int iout = 0;               // 1: the output name was given with F=
  int iinp = 0;               // 1: an input file was named
};

// Option helpers of the command-line scans: the device name (at most six
// characters, upper-cased) and the F= name (1 to 60 characters). False
// after a message.
bool take_device(Frame &f, const std::string &arg);
bool take_output(Frame &f, const std::string &name);
// Checks the input name after the scan, with ext appended when the name has
// no extension. False after a message.
bool take_input_name(Frame &f, const char *ext);

// The four numbers of a W= option (first column, first row, width,
// height), each rounded: 0; 1 after qqgval's syntax-error message; 2 when a
// value is not allowed (a column or row below 0, a size below 1, or no
// finite number up to 65535), for the caller's message.
int take_window(const char *text, int win[4]);

// Resolves cdev: its device code, or 0 after a message. Sets ctype, cmd1,
// cmd2 and iconv.
int qqcdev(Frame &f);
// Names the output when no F= name was given: the input's base name with
// the extension of the device in conversion mode, else "kor00000.tmp".
// False after a message when the name would not fit.
bool qqsout(Frame &f);

// The files a run wrote, each complete or not.
struct Output {
  std::string name;  // the name the file was finally written under
  bool complete;
};
// The result of a run: each complete file is reported as created in
// conversion mode, or printed with the record's commands for a printer of
// device.dat. Incomplete files are neither reported nor printed. Returns 0,
// or 1 when a print command failed (after a message).
int report(const Frame &f, const std::vector<Output> &outputs);

// The job of kortif and korimg once their input passed its check: resolve
// the device, name the output, let work draw or convert the file (0, or 1
// after a message), report or print the result, and with remove_input (DEL)
// remove the input after all that succeeded. 0, or 1 after a message.
int convert(Frame &f, bool remove_input, const std::function<int(Output &)> &work);

// The raster device's largest picture side; a larger picture is refused
// for it (false after a message).
constexpr int kRasterMax = 2000;
bool raster_fits(const Frame &f, int w, int h);

// ---------------------------------------------------------------------------
// The header of a "!Bitmap" image file
// ---------------------------------------------------------------------------
// The nine header fields, in their order in the file.
struct ImageHeader {
  int width = 0, height = 0;  // picture size in pixels
  int depth = 0;              // colour depth
  int bytes = 0;              // bytes per row
  int bits = 0;               // bits per pixel
  int pad = 0;                // row padding in bits
  int bit_offset = 0;         // offset of the first pixel in a row
  int colour_mode = 0;        // 0 window colour cells (129 colours), 1 or 2 colour numbers
  int colour_offset = 0;      // pixel value of colour 0
};

enum class HeaderCheck {
  ok,
  no_file,    // the file cannot be opened
  not_image,  // it does not begin with "!Bitmap"
  damaged,    // the fields are no nine numbers of a usable picture
  too_short,  // the file ends before its last row
};

// Reads and checks the header of an image file: nine numbers, a picture of
// at least one pixel, rows at least as long as the picture is wide, a known
// colour mode and a file long enough for all rows.
HeaderCheck read_image_header(const std::string &file, ImageHeader &h);

// ---------------------------------------------------------------------------
// The PostScript image file
// ---------------------------------------------------------------------------
// Size on the page and orientation of a W by H image.
struct PageFit {
  int pw, ph;    // size on the page in points
  bool rotated;  // turned by 90 degrees (landscape, rotation mode not 2)
};
PageFit page_fit(int w, int h, int irotmd);

// The components a PostScript image file writes for each colour number:
// red, green and blue for colour files, one grey value for grey files.
struct PsPalette {
  unsigned char rgb[256][3] = {};
  unsigned char grey[256] = {};
  // Sets each grey value to the mean of its three components, rounded.
  void grey_from_mean();
};

class PsImage {
 public:
  PsImage() = default;
  PsImage(const PsImage &) = delete;
  PsImage &operator=(const PsImage &) = delete;
  ~PsImage();
  // Makes name usable (a version name when it exists) and opens it; false
  // after " <<<< File error in %s".
  bool open(std::string &name);
  // The header lines for a W by H image, grey or colour, with the given bits
  // per component and rotation mode (2: landscape images are not turned).
  void header(int w, int h, int bits, bool colour, int irotmd);
  // Appends one byte as two hexadecimal digits; 80 digits a line.
  void qqwbuf(unsigned v) {
    if (nbuff_ + 2 > 80) flush_line();
    static const char kHex[] = "0123456789ABCDEF";
    cbuf_[nbuff_] = kHex[(v >> 4) & 0xF];
    cbuf_[nbuff_ + 1] = kHex[v & 0xF];
    nbuff_ += 2;
  }
  // Appends n pixels (colour numbers) through the palette: three bytes a
  // pixel for colour files, one for grey files.
  void pixels(const unsigned char *p, int n, const PsPalette &pal, bool colour) {
    if (colour) {
      for (int i = 0; i < n; ++i) {
        const unsigned char *c = pal.rgb[p[i]];
        qqwbuf(c[0]);
        qqwbuf(c[1]);
        qqwbuf(c[2]);
      }
    } else {
      for (int i = 0; i < n; ++i) qqwbuf(pal.grey[p[i]]);
    }
  }
  // Writes the last data line and the trailer and closes the file: true
  // when everything reached the file.
  bool finish();

 private:
  void flush_line();
  std::FILE *fp_ = nullptr;
  char cbuf_[82] = {0};
  int nbuff_ = 0;
};

}  // namespace imgtool
