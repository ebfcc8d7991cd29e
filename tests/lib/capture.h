// Test helpers: capture what the library writes on its message stream or
// its plot stream, each into a temporary file.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/blocks.h"
#include "core/kernel.h"

// Everything written to a stream so far; the stream stays at its end.
inline std::string stream_text(FILE *fp) {
  std::fflush(fp);
  std::string out;
  std::rewind(fp);
  int c;
  while ((c = std::getc(fp)) != EOF) out.push_back(static_cast<char>(c));
  std::fseek(fp, 0, SEEK_END);
  return out;
}

// While alive, the library's message stream is a temporary file.
class MessageCapture {
 public:
  MessageCapture() : saved_(g_control.ifpmsg), file_(std::tmpfile()) { g_control.ifpmsg = file_; }
  ~MessageCapture() {
    g_control.ifpmsg = saved_;
    std::fclose(file_);
  }
  MessageCapture(const MessageCapture &) = delete;
  MessageCapture &operator=(const MessageCapture &) = delete;

  std::string text() { return stream_text(file_); }

 private:
  FILE *saved_;
  FILE *file_;
};

// While alive, the plot stream is a temporary file, with the line buffer of
// a fresh plot.
class PlotCapture {
 public:
  PlotCapture() : file_(std::tmpfile()) {
    g_control.ifpplt = file_;
    qqsini();
  }
  ~PlotCapture() {
    g_control.ifpplt = nullptr;
    std::fclose(file_);
  }
  PlotCapture(const PlotCapture &) = delete;
  PlotCapture &operator=(const PlotCapture &) = delete;

  FILE *file() const { return file_; }
  // Everything written to the file so far (without the held line).
  std::string text() { return stream_text(file_); }
  // Empties the file and the line buffer, as for a new plot.
  void clear() {
    std::rewind(file_);
    if (ftruncate(fileno(file_), 0) != 0) std::perror("ftruncate");
    qqsini();
  }

 private:
  FILE *file_;
};
