// The output status query: after korfin a program learns whether the plot's
// output was opened, written and closed completely, and the name it was
// finally written under. Each plot runs in a child process, since a file
// size limit or a failed open must not leak into other tests.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/kernel.h"
#include "tmpdir.h"

namespace {

// Plots a few hundred lines on the device cdev, named cfil when given.
void plot(const char *cdev, const char *cfil = nullptr, int lines = 300) {
  metafl(cdev);
  if (cfil) setfil(cfil);
  korini();
  unit(0);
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

}  // namespace
