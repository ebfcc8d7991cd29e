// Test helpers for the terminal programs: a temporary directory that is the
// working directory and the installation directory (KORVAL) with a copy of
// data/device.dat, and a runner that starts a built program without a shell,
// with a timeout, and returns its standard output and exit status.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tmpdir.h"

namespace tooltest {

// Paths handed in by the build (tests/tools/CMakeLists.txt).
inline const char *kKordrv = KORVAL_KORDRV_NW;   // the built kordrv_nw
inline const char *kKorhpj = KORVAL_KORHPJ;      // the built korhpj
inline const char *kKorgif = KORVAL_KORGIF;      // the built korgif
inline const char *kKortif = KORVAL_KORTIF;      // the built kortif
inline const char *kKorimg = KORVAL_KORIMG;      // the built korimg
inline const char *kKormov = KORVAL_KORMOV;      // the built kormov
inline const char *kKoraps = KORVAL_KORAPS;      // the built koraps
inline const char *kDataDir = KORVAL_DATA_DIR;   // data/ of the source tree
inline const char *kFixtures = KORVAL_FIXTURES;  // tests/tools/fixtures
inline const char *kExamples = KORVAL_EXAMPLES;  // built example programs

using ::slurp;

inline void spit(const std::string &name, const std::string &content) {
  std::ofstream out(name, std::ios::binary);
  out << content;
}

inline bool exists(const std::string &name) { return std::filesystem::exists(name); }

// The lines of a text, without their newlines.
inline std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

// A temporary working and installation directory with data/device.dat.
class Install : public TempDir {
 public:
  Install() {
    std::error_code ec;
    std::filesystem::copy_file(std::string(kDataDir) + "/device.dat", path() + "/device.dat", ec);
  }
  // Appends lines to the installation's device.dat.
  void add_devices(const std::string &lines) const {
    std::ofstream out(path() + "/device.dat", std::ios::app);
    out << lines;
  }
};

// Replaces the (child) process by prog with args; 127 when it cannot start.
[[noreturn]] inline void exec_program(const std::string &prog,
                                      const std::vector<std::string> &args) {
  std::vector<char *> argv;
  argv.push_back(const_cast<char *>(prog.c_str()));
  for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  execv(prog.c_str(), argv.data());
  _exit(127);
}

// A binary CGM file of 16-bit big-endian words.
inline std::string cgm(const std::vector<int> &words) {
  std::string s;
  for (int w : words) {
    s += static_cast<char>((w >> 8) & 0xFF);
    s += static_cast<char>(w & 0xFF);
  }
  return s;
}

// The instructions of an HPGL file after its first line (" SP1;").
inline std::vector<std::string> hpgl_items(const std::string &file) {
  std::string text = slurp(file);
  const size_t nl = text.find('\n');
  text = nl == std::string::npos ? "" : text.substr(nl + 1);
  std::vector<std::string> items;
  std::string item;
  for (char c : text) {
    if (c == '\n') continue;
    if (c == ';') {
      items.push_back(item);
      item.clear();
    } else {
      item += c;
    }
  }
  return items;
}

struct Result {
  int status = -1;  // exit status; -1 when the program did not exit
  int signal = 0;   // the signal that ended it, if any
  bool timed_out = false;
  std::string out;  // standard output and standard error together
};

// Runs prog with args (no shell) in the current directory, with input on
// standard input, and kills it after timeout_s seconds.
inline Result run(const std::string &prog, const std::vector<std::string> &args,
                  const std::string &input = "", int timeout_s = 60) {
  Result r;
  int out[2], in[2];
  if (pipe(out) != 0 || pipe(in) != 0) return r;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(out[1], 2);
    close(in[0]);
    close(in[1]);
    close(out[0]);
    close(out[1]);
    exec_program(prog, args);
  }
  close(in[0]);
  close(out[1]);
  signal(SIGPIPE, SIG_IGN);
  if (!input.empty()) {
    const ssize_t w = write(in[1], input.data(), input.size());
    (void)w;
  }
  close(in[1]);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
  pollfd p = {out[0], POLLIN, 0};
  char buf[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          end - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) {
      r.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    const int pr = poll(&p, 1, static_cast<int>(left));
    if (pr <= 0) continue;
    const ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    r.out.append(buf, static_cast<size_t>(n));
  }
  close(out[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  if (WIFEXITED(st)) r.status = WEXITSTATUS(st);
  if (WIFSIGNALED(st)) r.signal = WTERMSIG(st);
  return r;
}

// Runs kordrv_nw.
inline Result kordrv(const std::vector<std::string> &args, const std::string &input = "",
                     int timeout_s = 60) {
  return run(kKordrv, args, input, timeout_s);
}

// Runs korhpj.
inline Result korhpj(const std::vector<std::string> &args, const std::string &input = "",
                     int timeout_s = 60) {
  return run(kKorhpj, args, input, timeout_s);
}

// Runs korgif.
inline Result korgif(const std::vector<std::string> &args, const std::string &input = "",
                     int timeout_s = 60) {
  return run(kKorgif, args, input, timeout_s);
}

// Runs kortif, korimg or kormov.
inline Result kortif(const std::vector<std::string> &args, const std::string &input = "",
                     int timeout_s = 60) {
  return run(kKortif, args, input, timeout_s);
}
inline Result korimg(const std::vector<std::string> &args, const std::string &input = "",
                     int timeout_s = 60) {
  return run(kKorimg, args, input, timeout_s);
}
inline Result kormov(const std::vector<std::string> &args, const std::string &input = "",
                     int timeout_s = 60) {
  return run(kKormov, args, input, timeout_s);
}

// Runs koraps.
inline Result koraps(const std::vector<std::string> &args, const std::string &input = "",
                     int timeout_s = 60) {
  return run(kKoraps, args, input, timeout_s);
}

// Runs a shell command; its exit status (-1 when it did not exit).
inline int shell(const std::string &cmd) {
  const int rc = std::system(cmd.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

}  // namespace tooltest
