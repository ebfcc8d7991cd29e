// Test helpers: capture what the library writes on its message stream.
#pragma once

#include <cstdio>
#include <string>

#include "blocks.h"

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

  // Everything written so far.
  std::string text() {
    std::fflush(file_);
    std::string out;
    std::rewind(file_);
    int c;
    while ((c = std::getc(file_)) != EOF) out.push_back(static_cast<char>(c));
    std::fseek(file_, 0, SEEK_END);
    return out;
  }

 private:
  FILE *saved_;
  FILE *file_;
};
