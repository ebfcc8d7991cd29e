// Fuzz target of the window device's image-file reader: wimage in an X11
// window, which reads a "!Bitmap" file (a window dump, or an image file of
// the raster device) into the window. The target is built once per display
// depth (KORVAL_FUZZ_DEPTH: 24, 16 or 8), starts its own Xvfb of that depth,
// which ends with the target even when the target crashes, and keeps one
// window of 64 by 48 pixels open for all inputs; each input is the file. An
// X protocol error would end the process through Xlib's default handler,
// which the fuzzer reports as well.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/kernel.h"
#include "korval.h"
#include "work_dir.h"

#ifndef KORVAL_FUZZ_DEPTH
#define KORVAL_FUZZ_DEPTH 24
#endif

namespace {

// Starts Xvfb on a free display number and returns that display's name,
// "" when it did not start within 20 seconds.
std::string start_xvfb(int depth) {
  int fds[2];
  if (pipe(fds) != 0) return "";
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) return "";
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(1);
    close(fds[0]);
    const int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) {
      dup2(devnull, 1);
      dup2(devnull, 2);
    }
    const std::string fd = std::to_string(fds[1]);
    const std::string screen = "1280x1024x" + std::to_string(depth);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
           "tcp", "-noreset", static_cast<char *>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string num;
  pollfd p = {fds[0], POLLIN, 0};
  while (poll(&p, 1, 20000) > 0) {
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    num += c;
  }
  close(fds[0]);
  return num.empty() ? "" : ":" + num;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static fuzzdir::WorkDir dir("window_dump");
  static const bool ready = [] {
    setenv("KORVAL", dir.name.c_str(), 1);
    const std::string display = start_xvfb(KORVAL_FUZZ_DEPTH);
    if (display.empty()) std::abort();  // no Xvfb: nothing to test
    setenv("DISPLAY", display.c_str(), 1);
    korlog("none");
    metafl("XWIN");
    winsiz(64, 48);
    korini();
    unit(0);
    return true;
  }();
  (void)ready;
  const std::string file = dir.name + "/in.img";
  std::FILE *fp = std::fopen(file.c_str(), "wb");
  if (!fp) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, fp) != size) std::abort();
  std::fclose(fp);
  wimage(file.c_str());
  return 0;
}
