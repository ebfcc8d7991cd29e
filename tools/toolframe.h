// The frame that the terminal programs share: the help printer and version
// box, the value splitter, the colour-table reader, the blank remover, the
// reader of device records in device.dat, the shell quoting of names and the
// print runner.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "core/kernel.h"

// ---------------------------------------------------------------------------
// Help sections and the version box
// ---------------------------------------------------------------------------
// Prints the help section chdr (seven characters, such as "/KORDRV") of
// device.dat: every line beginning "/*" of the section, with a prompt for
// RETURN before each 23rd line. 0, or 1 when device.dat cannot be opened.
int prthdr(const char *chdr);
// Prints text in the framed box of the version boxes.
void prtbox(const std::string &text);
// Prints the framed version box of the program name (upper case, such as
// "KORDRV") with the library version.
void prtver(const char *program);

// ---------------------------------------------------------------------------
// Values and colour tables
// ---------------------------------------------------------------------------
// Splits cstr into n comma-separated numbers xray[0..n-1]: 0, or 1 after
// the syntax-error message.
int qqgval(const char *cstr, double *xray, int n);

// The keywords of the predefined colour tables, by table number: 0 SMAL,
// 1 RAIN, 2 SPEC, 3 GREY, 4 RRAI, 5 RSPE, 6 RGRE, 7 VGA.
inline constexpr const char *kColourTables[8] = {"SMAL", "RAIN", "SPEC", "GREY",
                                                 "RRAI", "RSPE", "RGRE", "VGA"};

// A colour table read from a file: components meant to lie from 0 to 1.
struct ColourTable {
  float xred[256];
  float xgreen[256];
  float xblue[256];
  int nentry;  // records read, 0..256
};
// Reads the colour-table file cfil ("%f %f %f" records): 0; 1 after a
// message when it cannot be opened, 2 after one when it holds more than 256
// records.
int qqsvlt(const char *cfil, ColourTable &table);

// Cuts s after its last character that is neither a blank nor a newline.
void delblk(char *s);
void delblk(std::string &s);

// Upper case of the ASCII letters only: the bytes above 127 are national
// letters, which the locale must not touch.
std::string upper_ascii(std::string s);

// Appends ext (".met" for plot files) to a file name that has no "." after
// its first "]", or else after its first "/", or else after its first "\"
// (anywhere when it has none of these).
void default_extension(std::string &name, const char *ext = ".met");

// The format of a plot file from its first text line: 301 PRESCRIBE ("!R!"),
// 401 HPGL (" SP1"), 501 PostScript ("%!PS-Adobe"), else 201 VORMIX (which
// has no signature of its own).
int text_format(const char *line);

// The n-th word of a line (from 1; words are separated by blanks, tabs and
// line ends), or "".
std::string nth_word(const char *line, int n);

// A device keyword of a program's built-in table and its device code.
struct DeviceCode {
  const char *name;
  int code;
};
// The code of name in a table of n entries (exact comparison), 0 when none.
int device_code(const DeviceCode *table, int n, const std::string &name);

// ---------------------------------------------------------------------------
// Device records of device.dat
// ---------------------------------------------------------------------------
// The four lines of a record, each already without trailing blanks.
struct DeviceRecord {
  std::string name;       // the record's device name (see DeviceFileOptions)
  std::string emulation;  // the whole emulation line
  std::string cmd1;       // print command for a file that stays
  std::string cmd2;       // print command for a file that is removed afterwards
  int line;               // line number of the name line in device.dat
};

struct DeviceFileOptions {
  // kordrv_nw cuts the name line at its first blank; the image tools and
  // korhpj take its first six characters as they stand.
  bool name_cut_at_blank = true;
  // Records have four lines, after which the next line starts a new record;
  // false for the front end's list, where only "-" ends a record.
  bool four_line_records = true;
};

// Result of a walk over device.dat.
enum class DeviceScan {
  done,      // the walk reached the end, or the visitor stopped it
  no_file,   // device.dat could not be opened (the opener said why)
  too_long,  // a line is longer than 80 characters (message printed)
};

// Walks the device records of an open device.dat. For four-line records the
// visitor sees each complete record and returns true to stop the walk; for
// the front end's list it sees a record after its first line only (name and
// line number set, the other fields empty).
DeviceScan walk_devices(std::FILE *fp, const DeviceFileOptions &opt,
                        const std::function<bool(const DeviceRecord &)> &visit);
// Opens device.dat of the installation directory and walks it.
DeviceScan scan_devices(const DeviceFileOptions &opt,
                        const std::function<bool(const DeviceRecord &)> &visit);

// Finds the first four-line record of device.dat whose name is name, into
// rec. False when there is none (" <<<< The device %s is not defined!") or
// device.dat cannot be read (the message is printed).
bool find_device(const std::string &name, const DeviceFileOptions &opt, DeviceRecord &rec);

// The 4-character emulation keyword of an emulation line and the up to four
// numbers that follow it (words 2 to 5), for kordrv_nw.
struct Emulation {
  std::string keyword;  // first four characters of the line
  double value[4];      // page width, height, origin x, y (0 when missing)
  bool given[4];        // which of them the line holds
  bool bad[4];          // given, but no finite number
};
Emulation split_emulation(const std::string &line);

// ---------------------------------------------------------------------------
// Shell commands and the print runner
// ---------------------------------------------------------------------------
// A word quoted for the POSIX shell with single quotes; a name beginning
// with "-" gets "./" in front, so that no command takes it for an option.
// name: the word is a name of its own (a file), which gets "./" before a
// leading "-"; false for a word joined to an option, such as lpr's -P.
std::string shell_quote(const std::string &word, bool name = true);
// Runs a print command through the shell and waits for it: 0 when it
// exited with status 0, else 1 after a message with its status or signal.
// single: cmd is one simple command, which the shell replaces itself with.
int run_command(const std::string &cmd, bool single = false);
// Runs a print command of device.dat with the quoted file name in place of
// its first "%". Returns 0 when the command ran and exited with status 0;
// else 1 after a message (no "%", status or signal of the command).
int prtrun(const std::string &command, const std::string &file);

// ---------------------------------------------------------------------------
// Line pieces of a text file, as fgets with a buffer of max + 1 bytes would
// return them: up to max characters, ending after a newline. Large reads
// keep the whole file pass fast.
// ---------------------------------------------------------------------------
class LineReader {
 public:
  explicit LineReader(std::FILE *fp) : fp_(fp), buf_(new char[kBuf]) {}
  // The next piece (not terminated) and its length; false at the end.
  bool next(const char *&p, size_t &n, size_t max) {
    if (end_ - pos_ < max && !eof_) fill();
    if (pos_ == end_) return false;
    const size_t avail = end_ - pos_;
    const size_t lim = avail < max ? avail : max;
    const char *s = buf_.get() + pos_;
    const void *nl = std::memchr(s, '\n', lim);
    n = nl ? static_cast<size_t>(static_cast<const char *>(nl) - s) + 1 : lim;
    p = s;
    pos_ += n;
    return true;
  }

 private:
  static constexpr size_t kBuf = 1 << 20;
  void fill() {
    std::memmove(buf_.get(), buf_.get() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
    while (end_ < kBuf && !eof_) {
      const size_t got = std::fread(buf_.get() + end_, 1, kBuf - end_, fp_);
      if (got == 0) eof_ = true;
      end_ += got;
    }
  }
  std::FILE *fp_;
  std::unique_ptr<char[]> buf_;
  size_t pos_ = 0, end_ = 0;
  bool eof_ = false;
};

// ---------------------------------------------------------------------------
// Pieces of the library's plot files that both plot-file drivers read
// ---------------------------------------------------------------------------
// A digit of a VORMIX item; other characters count as 0.
inline int vormix_digit(char c) { return c >= '0' && c <= '9' ? c - '0' : 0; }

// The value of a VORMIX item of ten characters before its decimal point:
// both first columns blank 0, the first blank the second digit, else two
// digits.
inline int vormix_code(const char *it) {
  if (it[0] != ' ') return 10 * vormix_digit(it[0]) + vormix_digit(it[1]);
  return it[1] == ' ' ? 0 : vormix_digit(it[1]);
}

// The seven digits after the decimal point of a VORMIX item.
inline int vormix_fraction(const char *it) {
  int d = 0;
  for (int k = 3; k < 10; ++k) d = 10 * d + vormix_digit(it[k]);
  return d;
}

// The page of a VORMIX header line (n characters at p): the numbers of its
// two ten-character fields, in centimetres (0 for text that is no number).
inline void vormix_header(const char *p, size_t n, double &wcm, double &hcm) {
  char f1[11] = {0}, f2[11] = {0};
  for (size_t i = 0; i < 10 && i < n && p[i] != '\n'; ++i) f1[i] = p[i];
  for (size_t i = 10; i < 20 && i < n && p[i] != '\n'; ++i) f2[i - 10] = p[i];
  wcm = std::strtod(f1, nullptr);
  hcm = std::strtod(f2, nullptr);
}

// Decodes the body of a VORMIX file (the lines after the header, eight
// items of ten characters a line, read in pieces of 81 characters):
// pair(a, b, pen) for every coordinate pair (fractions of the longer page
// side, y upwards, with the pen code 3 or 2 in force when the pair is
// complete: the pen item follows its pair), colour(c, offset) for every
// colour (the 99 items add 89 each; 256 counts as 0). Both return false to
// stop the reading. Result 0 at the end item or when stopped; 1 after
// " <<<< The VORMIX file is not complete!" when the file ends first.
template <typename Pair, typename Colour>
int vormix_body(LineReader &in, Pair pair, Colour colour) {
  const char *p;
  size_t n;
  double held[2] = {0.0, 0.0};
  int nheld = 0;
  int pen = 3;  // a pair before the first pen item is a move
  int64_t acc = 0;
  auto flush = [&]() {
    const bool go = nheld < 2 || pair(held[0], held[1], pen);
    if (nheld == 2) nheld = 0;
    return go;
  };
  while (in.next(p, n, 81)) {
    size_t len = n;
    if (len > 0 && p[len - 1] == '\n') --len;
    for (size_t off = 0; off + 10 <= len; off += 10) {
      const char *it = p + off;
      const int code = vormix_code(it);
      if (code <= 1) {
        if (nheld == 2 && !flush()) return 0;
        held[nheld++] = code + vormix_fraction(it) / 1.0e7;
      } else if (code == 2 || code == 3) {
        pen = code;
      } else if (code == 9) {
        flush();
        return 0;
      } else if (code == 99) {
        if (acc < (int64_t{1} << 20)) acc += 89;
      } else {
        if (!flush()) return 0;
        int64_t c = acc + code - 9;
        if (c == 256) c = 0;
        if (!colour(c, acc)) return 0;
        acc = 0;
      }
    }
  }
  std::printf(" <<<< The VORMIX file is not complete!\n");
  return 1;
}

// The instructions of an HPGL file: characters up to ";" without blanks and
// newlines (at most 20 kept), two command letters, then digits that build a
// first number and, after the first comma, a second one (signs and points
// are ignored; numbers saturate). Empty instructions are skipped.
template <typename Visit>
void hpgl_instructions(std::FILE *fp, Visit visit) {
  LineReader in(fp);
  const char *p;
  size_t n;
  char ins[21];
  int nins = 0;
  while (in.next(p, n, 81)) {
    for (size_t i = 0; i < n; ++i) {
      const char c = p[i];
      if (c == ' ' || c == '\n') continue;
      if (c != ';') {
        if (nins < 20) ins[nins++] = c;
        continue;
      }
      if (nins == 0) continue;
      int64_t v[2] = {0, 0};
      int k = 0;
      for (int j = 2; j < nins; ++j) {
        if (ins[j] >= '0' && ins[j] <= '9') {
          constexpr int64_t kMax = INT64_MAX;
          const int d = ins[j] - '0';
          v[k] = v[k] > (kMax - d) / 10 ? kMax : v[k] * 10 + d;
        } else if (ins[j] == ',') {
          k = 1;
        }
      }
      const char c1 = ins[0], c2 = nins > 1 ? ins[1] : ' ';
      nins = 0;
      visit(c1, c2, v[0], v[1]);
    }
  }
}

// The elements of a binary CGM file up to END METAFILE, read with the
// library's word reader (which ends the process at the end of the file).
// element(cls, id, len, next) gets each element's class, id and parameter
// length in bytes (the long form without its partition flag) and reads its
// parameter words with next(); it returns how many it read, and the rest
// of the element is skipped.
template <typename Element>
void cgm_elements(std::FILE *fp, Element element) {
  int restart = 1;  // the walk starts with a new block of words
  int16_t word;
  auto next = [&]() {
    gbyte2(fp, &word, &restart);
    return static_cast<uint16_t>(word);
  };
  for (;;) {
    const uint16_t cmd = next();
    const int cls = (cmd >> 12) & 0xF, id = (cmd >> 5) & 0x7F;
    if (cls == 0 && id == 2) return;  // END METAFILE
    long len = cmd & 0x1F;
    if (len == 31) len = next() & 0x7FFF;
    const long words = (len + 1) / 2;
    for (long i = element(cls, id, len, next); i < words; ++i) next();
  }
}
