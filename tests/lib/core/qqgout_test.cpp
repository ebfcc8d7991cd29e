// The output status query: after korfin a program learns whether the plot's
// output was opened, written and closed completely, and the name it was
// finally written under. Each plot runs in a child process, since a file
// size limit or a failed open must not leak into other tests.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/blocks.h"
#include "core/kernel.h"
#include "tmpdir.h"

namespace {

// Plots a few hundred lines on the device cdev, named cfil when given;
// the messages are silenced unless loud is set.
void plot(const char *cdev, const char *cfil = nullptr, int lines = 300, bool loud = false) {
  metafl(cdev);
  if (cfil) setfil(cfil);
  korini();
  if (!loud) unit(0);
  for (int i = 0; i < lines; ++i) line(10 + i, 10, 2000 - i, 1500 + (i % 7));
  korfin();
}

// The status and name after the plot, as the child's exit code and a file
// "status.txt".
[[noreturn]] void report() {
  const char *name = nullptr;
  const int ok = qqgout(&name);
  FILE *fp = std::fopen("status.txt", "w");
  if (fp) {
    std::fprintf(fp, "%s", name ? name : "(null)");
    std::fclose(fp);
  }
  std::exit(ok ? 0 : 3);
}

TEST(Qqgout, CompleteFilesReportTheNameTheyGot) {
  struct Case {
    const char *dev, *first, *second;
  };
  const Case cases[] = {
      {"POST", "korval.psc", "korval_1.psc"}, {"VORM", "korval.met", "korval_1.met"},
      {"CGM", "korval.cgm", "korval_1.cgm"},  {"HPGL", "korval.hpg", "korval_1.hpg"},
      {"TEKT", "korval.tek", "korval_1.tek"}, {"TIFF", "korval.tif", "korval_1.tif"},
      {"IMAG", "korval.img", "korval_1.img"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.dev);
    TempDir dir;
    for (const char *want : {c.first, c.second}) {
      EXPECT_EXIT((plot(c.dev), report()), testing::ExitedWithCode(0), "");
      EXPECT_EQ(slurp("status.txt"), want);
      EXPECT_TRUE(file_exists(want));
    }
  }
}

TEST(Qqgout, MemoryRasterIsCompleteWithoutName) {
  TempDir dir;
  EXPECT_EXIT((plot("VIRT"), report()), testing::ExitedWithCode(0), "");
  EXPECT_EQ(slurp("status.txt"), "");
}

TEST(Qqgout, FailedOpenIsIncomplete) {
  TempDir dir;
  for (const char *dev : {"POST", "VORM", "TIFF"}) {
    SCOPED_TRACE(dev);
    EXPECT_EXIT((plot(dev, "no/such/dir/x.out"), report()), testing::ExitedWithCode(3), "");
  }
}

// A file size limit makes every write beyond it fail, as a full disk does.
TEST(Qqgout, FailedWriteIsIncomplete) {
  TempDir dir;
  for (const char *dev : {"POST", "VORM", "CGM", "HPGL", "TIFF"}) {
    SCOPED_TRACE(dev);
    auto limited = [&]() {
      signal(SIGXFSZ, SIG_IGN);
      rlimit lim{2048, 2048};
      setrlimit(RLIMIT_FSIZE, &lim);
      plot(dev, nullptr, 3000);
      lim = {RLIM_INFINITY, RLIM_INFINITY};
      setrlimit(RLIMIT_FSIZE, &lim);
      report();
    };
    EXPECT_EXIT(limited(), testing::ExitedWithCode(3), "");
  }
}

// A warning 37 (a bad file name) during the plot also marks its output.
TEST(Qqgout, WarningOnAFileDuringThePlotIsIncomplete) {
  TempDir dir;
  auto bad_name = []() {
    metafl("VIRT");
    korini();
    unit(0);
    rimage(std::string(70, 'x').c_str());
    korfin();
    report();
  };
  EXPECT_EXIT(bad_name(), testing::ExitedWithCode(3), "");
}

// One plot of the given number of lines in a child, under a file size
// limit (none when limit is 0) with SIGXFSZ ignored, so that writes past
// the limit fail as on a full disk. The messages go to "msg.txt", which
// stays far below every limit used here.
[[noreturn]] void limited_plot(const char *dev, int lines, rlim_t limit) {
  if (!std::freopen("msg.txt", "w", stdout)) std::exit(4);
  signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit, which can be lifted again without privilege.
  rlimit lim{};
  getrlimit(RLIMIT_FSIZE, &lim);
  const rlim_t room = lim.rlim_cur;
  if (limit > 0) {
    lim.rlim_cur = limit;
    if (setrlimit(RLIMIT_FSIZE, &lim) != 0) std::exit(6);
  }
  plot(dev, nullptr, lines, true);
  std::fflush(stdout);
  lim.rlim_cur = room;
  setrlimit(RLIMIT_FSIZE, &lim);
  report();
}

int count_of(const std::string &text, const std::string &what) {
  int n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

long file_size(const std::string &name) {
  struct stat st;
  return ::stat(name.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// Every file device on a disk that fills: during the plot, or only with
// the last bytes of the file, which are written at the end of the plot.
// Either way warning 36 names the file exactly once, under the routine that
// met the failure, and the status says incomplete; without the limit the
// same plot is complete and gives no warning. The raster devices write
// their whole file at the end.
TEST(Qqgout, AFullDiskWarnsOnceAndLeavesTheOutputIncomplete) {
  struct Case {
    const char *dev;
    const char *file;
    const char *early;  // the routine warning when the disk fills early
    const char *late;   // the routine warning when only the last byte is lost
  };
  const Case cases[] = {
      {"POST", "korval.psc", "line", "korfin"},   {"PSCL", "korval.psc", "line", "korfin"},
      {"VORM", "korval.met", "line", "korfin"},   {"CGM", "korval.cgm", "line", "korfin"},
      {"KYOC", "korval.kyo", "line", "korfin"},   {"HPGL", "korval.hpg", "line", "korfin"},
      {"HPA4", "korval.hpg", "line", "korfin"},   {"TEKT", "korval.tek", "line", "korfin"},
      {"LN03", "korval.ln3", "line", "korfin"},   {"TIFF", "korval.tif", "rtiff", "rtiff"},
      {"IMAG", "korval.img", "rimage", "rimage"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.dev);
    TempDir dir;
    // Complete without a limit.
    EXPECT_EXIT(limited_plot(c.dev, 3000, 0), testing::ExitedWithCode(0), "");
    const long full = file_size(c.file);
    std::string msg = slurp("msg.txt");
    EXPECT_EQ(count_of(msg, " <<<< Warning"), 0) << msg;
    EXPECT_NE(msg.find("Warnings: 0 "), std::string::npos) << msg;
    ASSERT_GT(full, 16384);  // room for the messages below every limit
    struct Run {
      rlim_t limit;
      const char *routine;
    };
    for (const Run run : {Run{8192, c.early}, Run{static_cast<rlim_t>(full - 1), c.late}}) {
      SCOPED_TRACE(run.limit);
      std::remove(c.file);
      EXPECT_EXIT(limited_plot(c.dev, 3000, run.limit), testing::ExitedWithCode(3), "");
      EXPECT_EQ(slurp("status.txt"), c.file);
      EXPECT_LE(file_size(c.file), static_cast<long>(run.limit));
      msg = slurp("msg.txt");
      EXPECT_EQ(count_of(msg, " <<<< Warning"), 1) << msg;
      EXPECT_NE(msg.find(std::string(" <<<< Warning  36: File error in ") + run.routine + "!   (" +
                         c.file + ")\n"),
                std::string::npos)
          << msg;
      EXPECT_NE(msg.find("Warnings: 1 "), std::string::npos) << msg;
    }
  }
}

// A real file system of 64 KiB, mounted for the test (root only) and
// unmounted when it ends.
class SmallDisk {
 public:
  SmallDisk() {
    ::mkdir("disk", 0755);
    mounted_ = ::mount("tmpfs", "disk", "tmpfs", 0, "size=64k") == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount("disk");
  }
  SmallDisk(const SmallDisk &) = delete;
  SmallDisk &operator=(const SmallDisk &) = delete;
  bool mounted() const { return mounted_; }

 private:
  bool mounted_;
};

// The plot files of a busy plot do not fit a small file system: the file
// keeps what fitted, warning 36 names it once, and the status says
// incomplete.
TEST(Qqgout, AFullFileSystemWarnsOnce) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  TempDir dir;
  SmallDisk disk;
  ASSERT_TRUE(disk.mounted()) << std::strerror(errno);
  struct Case {
    const char *dev, *file;
  };
  const Case cases[] = {{"POST", "korval.psc"}, {"VORM", "korval.met"}, {"CGM", "korval.cgm"},
                        {"HPGL", "korval.hpg"}, {"KYOC", "korval.kyo"}, {"TIFF", "korval.tif"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.dev);
    auto full_plot = [&c] {
      if (!std::freopen("msg.txt", "w", stdout)) std::exit(4);
      if (::chdir("disk") != 0) std::exit(4);
      plot(c.dev, nullptr, 6000, true);
      std::fflush(stdout);
      if (::chdir("..") != 0) std::exit(4);
      report();
    };
    EXPECT_EXIT(full_plot(), testing::ExitedWithCode(3), "");
    EXPECT_EQ(slurp("status.txt"), c.file);
    const std::string msg = slurp("msg.txt");
    EXPECT_EQ(count_of(msg, " <<<< Warning"), 1) << msg;
    EXPECT_NE(msg.find(std::string("Warning  36: File error in ")), std::string::npos) << msg;
    EXPECT_NE(msg.find(std::string("!   (") + c.file + ")\n"), std::string::npos) << msg;
    std::remove((std::string("disk/") + c.file).c_str());
  }
}

// The failure belongs to its plot: once there is room again, the next plot
// of the run is complete and gives no warning.
TEST(Qqgout, ThePlotAfterAFullDiskIsClean) {
  struct Case {
    const char *dev, *second;
  };
  for (const Case c :
       {Case{"POST", "korval_1.psc"}, Case{"CGM", "korval_1.cgm"}, Case{"HPGL", "korval_1.hpg"}}) {
    SCOPED_TRACE(c.dev);
    TempDir dir;
    auto two_plots = [&c] {
      if (!std::freopen("msg.txt", "w", stdout)) std::exit(4);
      signal(SIGXFSZ, SIG_IGN);
      // Only the soft limit: lifting it again needs no privilege.
      rlimit lim{};
      getrlimit(RLIMIT_FSIZE, &lim);
      const rlim_t room = lim.rlim_cur;
      lim.rlim_cur = 8192;
      if (setrlimit(RLIMIT_FSIZE, &lim) != 0) std::exit(6);
      plot(c.dev, nullptr, 3000, true);
      lim.rlim_cur = room;
      if (setrlimit(RLIMIT_FSIZE, &lim) != 0) std::exit(6);
      if (qqgout(nullptr) != 0) std::exit(5);
      std::printf("second plot\n");
      plot(c.dev, nullptr, 3000, true);
      std::fflush(stdout);
      report();
    };
    EXPECT_EXIT(two_plots(), testing::ExitedWithCode(0), "");
    EXPECT_EQ(slurp("status.txt"), c.second);
    EXPECT_GT(file_size(c.second), 16384);
    const std::string msg = slurp("msg.txt");
    const size_t second = msg.find("second plot\n");
    ASSERT_NE(second, std::string::npos) << msg;
    EXPECT_EQ(count_of(msg.substr(0, second), " <<<< Warning  36"), 1) << msg;
    EXPECT_EQ(count_of(msg.substr(second), " <<<< Warning"), 0) << msg;
    EXPECT_NE(msg.find("Warnings: 0 ", second), std::string::npos) << msg;
  }
}

// The last block of a plot file reaches the disk only when the file is
// closed: a stream that buffers the whole plot and refuses every write
// fails there, and korfin reports it.
TEST(Qqgout, AFailedCloseWarnsOnce) {
  TempDir dir;
  auto failing_close = []() {
    cookie_io_functions_t io{};
    io.write = [](void *, const char *, size_t) -> ssize_t {
      errno = ENOSPC;
      return -1;
    };
    static char block[1 << 16];
    if (!std::freopen("msg.txt", "w", stdout)) std::exit(4);
    metafl("VORM");
    korini();
    std::fclose(g_control.ifpplt);
    g_control.ifpplt = fopencookie(nullptr, "w", io);
    std::setvbuf(g_control.ifpplt, block, _IOFBF, sizeof block);
    for (int i = 0; i < 100; ++i) line(10 + i, 10, 2000 - i, 1500);
    if (g_ivray.nwarns != 0) std::exit(5);  // nothing reached the stream yet
    korfin();
    if (g_ivray.nwarns != 1) std::exit(6);
    report();
  };
  EXPECT_EXIT(failing_close(), testing::ExitedWithCode(3), "");
  const std::string msg = slurp("msg.txt");
  EXPECT_EQ(count_of(msg, " <<<< Warning"), 1) << msg;
  EXPECT_NE(msg.find(" <<<< Warning  36: File error in korfin!   (korval.met)\n"),
            std::string::npos)
      << msg;
}

}  // namespace
