// kordrv_nw and its print commands: names that a shell would take apart,
// print commands that fail, DEL, an old temporary file, and a full disk.
//
// The printers are records of the test's own device.dat whose commands run a
// stub: a shell script that appends its arguments, each ended by a NUL byte,
// to a record file, keeps a copy of the file it was given, and then exits
// with $STUB_EXIT or kills itself with signal 9 when $STUB_KILL is set.
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "print_stub.h"
#include "tool_run.h"

namespace {

using tooltest::exists;
using tooltest::Install;
using tooltest::kordrv;
using tooltest::slurp;
using tooltest::spit;

const std::string kSquare = std::string(tooltest::kFixtures) + "/print/square.met";

// The installation with the stub and its printer records:
//   STUB   PostScript printer          STUBV  VORMIX printer (unchanged input)
//   STUBNP PostScript printer whose commands have no "%"
class Printers : public tooltest::PrintStub {
 public:
  explicit Printers(const Install &in) : PrintStub(in.path()) {
    const std::string stub = command();
    in.add_devices("-\nSTUB     test printer\nPOST\n" + stub + " keep %\n" + stub + " del %\n" +
                   "-\nSTUBV    VORMIX printer\nVORM\n" + stub + " keep %\n" + stub + " del %\n" +
                   "-\nSTUBNP   no file name\nPOST\n" + stub + " keep\n" + stub + " del\n");
  }
};

using tooltest::as_printed;
using tooltest::Env;

// Ghostscript renders the file (given as it stands in the working
// directory) without an error.
bool renders(const std::string &file) {
  const tooltest::Result r = tooltest::run(
      "/usr/bin/gs", {"-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=nullpage", "./" + file},
      "", 60);
  return r.status == 0;
}
bool renders_text(const std::string &ps) {
  spit("judge.ps", ps);
  return renders("judge.ps");
}

bool has(const std::string &out, const std::string &part) {
  return out.find(part) != std::string::npos;
}

using Args = std::vector<std::string>;

// Every hostile name reaches the stub as one unchanged argument, whether it
// is the input printed unchanged or an output named with F=; a converted
// plot without F= goes to the stub as the temporary file, which is removed.
TEST(KordrvPrint, HostileNamesReachThePrintCommandUnchanged) {
  for (const std::string &n : tooltest::kHostileNames) {
    SCOPED_TRACE(n);
    Install in;
    Printers p(in);
    const std::string input = n + ".met", output = n + ".psc";
    const std::string square = slurp(kSquare);
    spit("y.met", "sentinel");

    // The input itself to a printer of its own format, removed after DEL.
    spit(input, square);
    tooltest::Result r = kordrv({input, "STUBV", "DEL"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(p.args(), (Args{"del", as_printed(input)}));
    EXPECT_EQ(p.printed(), square);
    EXPECT_FALSE(exists(input));

    // Converted for a PostScript printer: the temporary file, then removed.
    spit(input, square);
    r = kordrv({input, "STUB"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(p.args(), (Args{"del", as_printed(input), "del", "kor00000.tmp"}));
    EXPECT_TRUE(renders_text(p.printed()));
    EXPECT_FALSE(exists("kor00000.tmp"));
    EXPECT_TRUE(exists(input));

    // Converted to a file the user named: the keep command, the file stays;
    // the input goes after DEL.
    r = kordrv({input, "STUB", "F=" + output, "DEL"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(p.args(),
              (Args{"del", as_printed(input), "del", "kor00000.tmp", "keep", as_printed(output)}));
    ASSERT_TRUE(exists(output));
    EXPECT_EQ(p.printed(), slurp(output));
    EXPECT_TRUE(renders(output));
    EXPECT_FALSE(exists(input));

    EXPECT_FALSE(exists("pwned"));
    EXPECT_EQ(slurp("y.met"), "sentinel");
  }
}

// A print command that fails: a message with its status, every file kept,
// the input too after DEL, exit status 1.
TEST(KordrvPrint, FailingPrintCommandKeepsEveryFile) {
  struct Case {
    const char *what;
    const char *env;  // STUB_EXIT or STUB_KILL
    const char *device;
    const char *fname;   // F= name or ""
    const char *status;  // part of the message
    const char *kept;    // the printed file that must stay (besides the input)
  };
  const Case cases[] = {
      {"unchanged, exit 3", "STUB_EXIT", "STUBV", "", "status 3", ""},
      {"temporary, exit 3", "STUB_EXIT", "STUB", "", "status 3", "kor00000.tmp"},
      {"named, exit 3", "STUB_EXIT", "STUB", "out put.psc", "status 3", "out put.psc"},
      {"unchanged, signal", "STUB_KILL", "STUBV", "", "signal 9", ""},
      {"temporary, signal", "STUB_KILL", "STUB", "", "signal 9", "kor00000.tmp"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Install in;
    Printers p(in);
    spit("in put.met", slurp(kSquare));
    Env env(c.env, "3");
    Args args = {"in put.met", c.device, "DEL"};
    if (*c.fname) args.push_back(std::string("F=") + c.fname);
    const tooltest::Result r = kordrv(args);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(r.signal, 0);
    EXPECT_TRUE(has(r.out, c.status)) << r.out;
    EXPECT_FALSE(has(r.out, "created")) << r.out;
    ASSERT_EQ(p.args().size(), 2u);  // printed once, nothing after it
    EXPECT_EQ(slurp("in put.met"), slurp(kSquare));
    // The message names the input it keeps.
    EXPECT_TRUE(has(r.out, "in put.met")) << r.out;
    if (*c.kept) {
      EXPECT_TRUE(has(r.out, c.kept)) << r.out;
      ASSERT_TRUE(exists(c.kept));
      EXPECT_TRUE(renders(c.kept));
    }
  }
}

// A print command without "%": reported, nothing printed or removed.
TEST(KordrvPrint, CommandWithoutFileNameIsRefused) {
  Install in;
  Printers p(in);
  spit("plot.met", slurp(kSquare));
  const tooltest::Result r = kordrv({"plot.met", "STUBNP", "DEL"});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_TRUE(has(r.out, " <<<< A % ist missing in 'device.dat'!\n")) << r.out;
  EXPECT_TRUE(p.args().empty());
  EXPECT_TRUE(exists("plot.met"));
  ASSERT_TRUE(exists("kor00000.tmp"));
  EXPECT_TRUE(renders("kor00000.tmp"));
}

// An old kor00000.tmp is neither printed nor removed: the new plot is
// written as kor000_1.tmp, and that name is printed, removed after a
// successful print and kept after a failing one.
TEST(KordrvPrint, OldTemporaryFileIsLeftAlone) {
  Install in;
  Printers p(in);
  spit("plot.met", slurp(kSquare));
  spit("kor00000.tmp", "old file of another run\n");

  tooltest::Result r = kordrv({"plot.met", "STUB"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(p.args(), (Args{"del", "kor000_1.tmp"}));
  EXPECT_TRUE(renders_text(p.printed()));
  EXPECT_FALSE(exists("kor000_1.tmp"));

  Env fail("STUB_EXIT", "2");
  r = kordrv({"plot.met", "STUB", "DEL"});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(p.args(), (Args{"del", "kor000_1.tmp", "del", "kor000_1.tmp"}));
  EXPECT_TRUE(has(r.out, "kor000_1.tmp")) << r.out;
  EXPECT_TRUE(exists("kor000_1.tmp"));
  EXPECT_TRUE(exists("plot.met"));
  EXPECT_EQ(slurp("kor00000.tmp"), "old file of another run\n");
}

// A VORMIX plot of n zigzag points (pen down after the first).
std::string zigzag(int n) {
  std::string body;
  int items = 0;
  auto item = [&](const std::string &it) {
    body += it;
    if (++items % 8 == 0) body += '\n';
  };
  auto coord = [](double v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, " 0.%07d", static_cast<int>(v * 1e7));
    return std::string(buf);
  };
  item(" 3.0000000");
  for (int i = 0; i < n; ++i) {
    item(coord(0.05 + 0.9 * ((i * 37) % 1000) / 1000.0));
    item(coord(0.05 + 0.6 * ((i * 91) % 1000) / 1000.0));
    if (i == 0) item(" 2.0000000");
  }
  item(" 9.0000000");
  return "      29.7      21.0\n" + body + "\n";
}

// A full disk: the output cannot be written completely. Never "created",
// nothing printed, the input kept after DEL, exit status 1.
TEST(KordrvPrint, FullDiskIsAFailure) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  Install in;
  Printers p(in);
  const std::string big = in.path() + "/big.met";
  spit(big, zigzag(20000));
  const std::string disk = in.path() + "/disk";
  std::filesystem::create_directory(disk);
  ASSERT_EQ(mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k"), 0) << "mount failed";
  struct Unmount {
    std::string dir;
    ~Unmount() {
      std::filesystem::current_path("/");
      umount2(dir.c_str(), MNT_DETACH);
    }
  } unmount{disk};
  std::filesystem::current_path(disk);

  struct Case {
    const char *device;
    const char *output;
  };
  for (const Case c : {Case{"POST", "big.psc"}, Case{"STUB", "kor00000.tmp"}}) {
    SCOPED_TRACE(c.device);
    const tooltest::Result r = kordrv({big, c.device, "DEL"});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_FALSE(has(r.out, "created")) << r.out;
    EXPECT_TRUE(has(r.out, "could not be written completely")) << r.out;
    EXPECT_TRUE(has(r.out, c.output)) << r.out;
    EXPECT_TRUE(p.args().empty());
    EXPECT_TRUE(exists(big));
    std::error_code ec;
    for (const auto &e : std::filesystem::directory_iterator(disk)) {
      std::filesystem::remove(e.path(), ec);
    }
  }
}

}  // namespace
