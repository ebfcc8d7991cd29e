// The frame that the terminal programs share: the help printer and version
// box, the value splitter, the colour-table reader, the blank remover, the
// reader of device records in device.dat, the shell quoting of names and the
// print runner.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

// ---------------------------------------------------------------------------
// Help sections and the version box
// ---------------------------------------------------------------------------
// Prints the help section chdr (seven characters, such as "/KORDRV") of
// device.dat: every line beginning "/*" of the section, with a prompt for
// RETURN before each 23rd line. 0, or 1 when device.dat cannot be opened.
int prthdr(const char *chdr);
// Prints the framed version box of the program name (upper case, such as
// "KORDRV") with the library version.
void prtver(const char *program);

// ---------------------------------------------------------------------------
// Values and colour tables
// ---------------------------------------------------------------------------
// Splits cstr into n comma-separated numbers xray[0..n-1]: 0, or 1 after
// the syntax-error message.
int qqgval(const char *cstr, double *xray, int n);

// A colour table read from a file: components meant to lie from 0 to 1.
struct ColourTable {
  float xred[256];
  float xgreen[256];
  float xblue[256];
  int nentry;  // records read, 0..256
};
// Reads the colour-table file cfil ("%f %f %f" records): 0, or 1 after a
// message.
int qqsvlt(const char *cfil, ColourTable &table);

// Cuts s after its last character that is neither a blank nor a newline.
void delblk(char *s);
void delblk(std::string &s);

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
std::string shell_quote(const std::string &word);
// Runs a print command of device.dat with the quoted file name in place of
// its first "%". Returns 0 when the command ran and exited with status 0;
// else 1 after a message (no "%", status or signal of the command).
int prtrun(const std::string &command, const std::string &file);
