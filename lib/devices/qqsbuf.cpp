// Output buffers of the file and terminal devices.
//
// Every file and terminal device writes through one line buffer of 82 bytes
// (80 bytes of a line, a newline and a terminating NUL). The buffer breaks
// lines at the line length in the way each format needs:
//   Tektronix  the held bytes and a newline are written, and the new line
//              restarts with the mode byte and the complete last address,
//              so that the next draw continues from the right point;
//   CGM        the stream is cut into records of exactly 80 bytes; elements
//              run across records without gaps;
//   others     the held text and a newline are written.
// PostScript goes in through qpsbuf, which appends whole tokens and never
// splits one across lines.
//
// The buffer is never written past its end: a CGM piece of any length is
// cut across as many records as it needs, a text piece that does not fit
// the rest of a line starts a new line, and one longer than a whole line is
// spread over several lines.
//
// Every write to the plot stream is checked. The first one that fails (a
// full disk, a file size limit) gives warning 36 with the file's name, once
// per plot, and marks the plot's output as incomplete; nothing more is
// written to that stream, so a dead stream costs no further system calls.
#include <cstdio>
#include <cstring>

#include "core/blocks.h"
#include "core/kernel.h"
#include "devices/window.h"

namespace {

constexpr int kLine = 80;      // line length and CGM record length
constexpr int kRestart10 = 5;  // mode byte and four address bytes
constexpr int kRestart12 = 6;  // mode byte and five address bytes (device 161)

char g_line[kLine + 2];  // the line, then room for the newline and the NUL
bool g_failed = false;   // a write to the plot stream failed in this plot

// The line length to use: nbufln as qqsini sets it, or 80 when the field
// holds a value that would not leave room for a Tektronix restart.
inline int line_length() {
  const int n = g_ivray.nbufln;
  return (n >= 2 * kRestart12 && n <= kLine) ? n : kLine;
}

// The bytes held, kept inside the line.
inline int held(int len) {
  const int p = g_ivray.nbufpt;
  return (p >= 0 && p <= len) ? p : 0;
}

// Writes n bytes to the plot stream fp if it exists and has not failed.
// The stream's error flag is asked as well: a write that the C library
// could not pass on is not always reported in fwrite's count. The plot
// stream is only ever written from the plotting thread, so the unlocked
// calls spare a lock per line.
inline void put_bytes(FILE *fp, const char *p, size_t n) {
  if (!fp || g_failed) return;
  if (fwrite_unlocked(p, 1, n, fp) != n || ferror_unlocked(fp)) qqsfai();
}

// Writes the n held bytes, with a newline when nl is set, to the stream if
// it exists.
inline void write_line(FILE *fp, int n, bool nl) {
  if (nl) g_line[n] = '\n';
  put_bytes(fp, g_line, static_cast<size_t>(n) + (nl ? 1 : 0));
}

// Length of the Tektronix restart: the mode byte and the last address.
inline int tek_restart_length(int dev) { return is_tek12(dev) ? kRestart12 : kRestart10; }

// Writes the held bytes and a newline and restarts the line with the
// Tektronix mode byte and last address. Returns the bytes then held.
int tek_break(FILE *fp, int pt, int dev) {
  write_line(fp, pt, true);
  const int r = tek_restart_length(dev);
  std::memcpy(g_line, g_control.ctkold + 1, static_cast<size_t>(r));
  return r;
}

}  // namespace

void qqsini() {
  g_ivray.nbufln = kLine;
  g_ivray.nbufpt = 0;
  g_failed = false;
}

void qqsfai() {
  if (g_failed) return;
  g_failed = true;
  // Terminals write to standard output, which has no name to show.
  if (is_terminal(g_ivray.idevic)) {
    warnin(36);
  } else {
    warnc1(36, g_control.cflnam);
  }
}

void qqswrt(const char *c, int n) {
  if (c && n > 0) put_bytes(g_control.ifpplt, c, static_cast<size_t>(n));
}

void qqsbuf(const char *c, int n) {
  if (!c || n <= 0) return;
  // The common case: the piece fits the rest of the line.
  const int pt0 = g_ivray.nbufpt;
  if (pt0 >= 0 && n <= line_length() - pt0) {
    std::memcpy(g_line + pt0, c, static_cast<size_t>(n));
    g_ivray.nbufpt = pt0 + n;
    return;
  }
  const int dev = g_ivray.idevic;
  FILE *fp = g_control.ifpplt;
  if (is_cgm(dev)) {
    // Records of exactly 80 bytes, the piece cut across as many as it needs.
    int pt = held(kLine);
    while (pt + n > kLine) {
      const int take = kLine - pt;
      std::memcpy(g_line + pt, c, static_cast<size_t>(take));
      write_line(fp, kLine, false);
      pt = 0;
      c += take;
      n -= take;
    }
    std::memcpy(g_line + pt, c, static_cast<size_t>(n));
    g_ivray.nbufpt = pt + n;
    return;
  }
  const int len = line_length();
  int pt = held(len);
  const bool tek = is_tektronix(dev);
  for (;;) {
    if (pt + n > len && pt > 0) {
      if (tek) {
        pt = tek_break(fp, pt, dev);
      } else {
        write_line(fp, pt, true);
        pt = 0;
      }
    }
    // After a break the piece fits unless it is longer than a whole line;
    // then the line is filled and the rest goes on the next one.
    const int take = n < len - pt ? n : len - pt;
    std::memcpy(g_line + pt, c, static_cast<size_t>(take));
    pt += take;
    c += take;
    n -= take;
    if (n == 0) break;
  }
  g_ivray.nbufpt = pt;
}

// A token ends at a blank that follows a character other than a blank: the
// blanks before a token belong to it.
inline bool token_end(const char *c, int j) { return c[j] == ' ' && c[j - 1] != ' '; }

char *qqsres(int n) {
  const int pt = g_ivray.nbufpt;
  if (n <= 0 || pt < 0 || n > line_length() - pt) return nullptr;
  g_ivray.nbufpt = pt + n;
  return g_line + pt;
}

void qqsitm(const char *items, int count, int width) {
  if (!items || count <= 0 || width <= 0) return;
  // All items fit the rest of the line: one copy. Otherwise they go in one
  // by one, so that the line breaks between two of them.
  const int pt = g_ivray.nbufpt;
  const int n = count * width;
  if (pt >= 0 && n <= line_length() - pt) {
    std::memcpy(g_line + pt, items, static_cast<size_t>(n));
    g_ivray.nbufpt = pt + n;
    return;
  }
  for (int i = 0; i < count; ++i) qqsbuf(items + i * width, width);
}

void qpsbuf(const char *c, int n) {
  if (!c || n <= 1) return;
  // Everything up to the end of the last token goes out; what follows it
  // (blanks alone, or characters without a closing blank) is dropped.
  int end = n - 1;
  while (end > 0 && !token_end(c, end)) --end;
  if (end == 0) return;
  ++end;
  const int len = line_length();
  FILE *fp = g_control.ifpplt;
  int pt = held(len);
  int p = 0;  // the first character not yet taken; always the start of a token
  while (p < end) {
    const int room = len - pt;
    if (end - p <= room) {
      std::memcpy(g_line + pt, c + p, static_cast<size_t>(end - p));
      pt += end - p;
      break;
    }
    // The tokens that fit the rest of the line go on it; the line is then
    // written, since the next token does not fit.
    int j = p + room - 1;
    while (j > p && !token_end(c, j)) --j;
    if (j > p) {
      std::memcpy(g_line + pt, c + p, static_cast<size_t>(j + 1 - p));
      write_line(fp, pt + j + 1 - p, true);
      pt = 0;
      p = j + 1;
    } else if (pt > 0) {
      write_line(fp, pt, true);
      pt = 0;
    } else {
      // A token longer than a line cannot be held; it goes out whole on a
      // line of its own rather than being split or overrunning the buffer.
      j = p + 1;
      while (!token_end(c, j)) ++j;
      put_bytes(fp, c + p, static_cast<size_t>(j + 1 - p));
      put_bytes(fp, "\n", 1);
      p = j + 1;
    }
  }
  g_ivray.nbufpt = pt;
}

void qqsfls() {
  const int dev = g_ivray.idevic;
  FILE *fp = g_control.ifpplt;
  if (is_cgm(dev)) {
    const int pt = held(kLine);
    if (pt > 0) {
      std::memset(g_line + pt, ' ', static_cast<size_t>(kLine - pt));
      write_line(fp, kLine, false);
    }
  } else {
    const int pt = held(line_length());
    if (pt > 0) write_line(fp, pt, true);
  }
  g_ivray.nbufpt = 0;
}

void sendbf() {
  if (jqqlev(1, 3, "sendbf") != 0) return;
  qqstrk();
  const int dev = g_ivray.idevic;
  if (is_window(dev)) {
    qqwsbf();
  } else if (is_terminal(dev)) {
    const int len = line_length();
    const int pt = held(len);
    if (pt > 0) {
      write_line(stdout, pt, true);
      std::memcpy(g_line, g_control.ctkold + 1, kRestart10);
      g_ivray.nbufpt = kRestart10;
    }
  }
  std::fflush(stdout);
}
