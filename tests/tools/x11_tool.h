// Helpers of the window tests of the terminal programs: a program started
// in the background with its output in a log file, and the window it shows.
#pragma once

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tool_run.h"
#include "x11_xvfb.h"

namespace tooltest {

// A started program, its output in a file; killed if it still runs at the
// end of the test.
class Background {
 public:
  Background(const std::string &prog, const std::vector<std::string> &args,
             const std::string &log) {
    pid_ = fork();
    if (pid_ == 0) {
      FILE *f = std::freopen(log.c_str(), "w", stdout);
      (void)f;
      dup2(1, 2);
      exec_program(prog, args);
    }
  }
  ~Background() {
    if (pid_ > 0 && status_ == -1) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Background(const Background &) = delete;
  Background &operator=(const Background &) = delete;
  // The exit status once the program ended within the timeout (128 plus
  // the signal that ended it), else -1.
  int wait(int timeout_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (status_ == -1) {
      int st = 0;
      if (waitpid(pid_, &st, WNOHANG) == pid_) {
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      } else if (std::chrono::steady_clock::now() >= end) {
        break;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    }
    return status_;
  }
  bool running() { return wait(0) == -1; }

 private:
  pid_t pid_ = -1;
  int status_ = -1;
};

// The first mapped top-level window with a title and both sides above
// min_side pixels, 0 when there is none.
inline Window shown_window(Display *d, int min_side) {
  Window root = DefaultRootWindow(d), parent, *kids = nullptr;
  unsigned n = 0;
  Window found = 0;
  if (XQueryTree(d, root, &root, &parent, &kids, &n)) {
    for (unsigned i = 0; i < n && !found; ++i) {
      const x11test::Geometry g = x11test::geometry_of(d, kids[i]);
      if (g.viewable && g.w > min_side && g.h > min_side && !x11test::title_of(d, kids[i]).empty())
        found = kids[i];
    }
  }
  if (kids) XFree(kids);
  return found;
}

}  // namespace tooltest
