// korhpj as a program: help, the command line, the format test, device
// resolution through device.dat, the commands of its printer files, the
// spill file of the vector buffer, and printing through a stub print
// command. Each test runs the built program in a temporary installation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "print_stub.h"
#include "tool_run.h"

namespace {

using tooltest::exists;
using tooltest::Install;
using tooltest::korhpj;
using tooltest::Result;
using tooltest::slurp;
using tooltest::spit;
using Args = std::vector<std::string>;

// A 10 cm by 5 cm VORMIX picture: the frame of its page, corner to corner
// (extent 1999 by 999 units).
const std::string kFrame = std::string(tooltest::kFixtures) + "/korhpj_cli/frame.met";

const char kEsc = 0x1B;

void expect_run(const Result &r, int status, const std::string &out) {
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, status);
  EXPECT_EQ(r.out, out);
}

std::string created(const std::string &device, const std::string &file) {
  return "The '" + device + "' file '" + file + "' is created!\n";
}

bool has(const std::string &text, const std::string &part) {
  return text.find(part) != std::string::npos;
}

using tooltest::cgm;

// A CGM picture after its first word: one line and END METAFILE.
const std::vector<int> kCgmBody = {0x4028, 0x8001, 0x8001, 0x8FA1, 0x87D1, 0x0040};

// A VORMIX plot of n zigzag points (optionally without its end item).
std::string zigzag(int n, bool end = true) {
  std::string body;
  int items = 0;
  auto item = [&](const std::string &it) {
    body += it;
    if (++items % 8 == 0) body += '\n';
  };
  auto coord = [](int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, " 0.%07d", v);
    return std::string(buf);
  };
  for (int i = 0; i < n; ++i) {
    item(coord(500000 + (i * 37) % 9000000));
    item(coord(500000 + (i * 91) % 6000000));
    item(i == 0 ? " 3.0000000" : " 2.0000000");
  }
  if (end) item(" 9.0000000");
  return "      29.7      21.0\n" + body + "\n";
}

// The "/*" lines of the /KORHPJ section of data/device.dat, as the help
// printer shows them.
std::string shipped_help() {
  const std::vector<std::string> file =
      tooltest::lines_of(slurp(std::string(tooltest::kDataDir) + "/device.dat"));
  std::string want = "\n";
  for (size_t i = 0; i < file.size(); ++i) {
    if (file[i].compare(0, 7, "/KORHPJ") != 0) continue;
    for (size_t j = i + 1; j < file.size() && file[j].compare(0, 2, "/*") == 0; ++j) {
      want += "   " + file[j] + "\n";
    }
  }
  return want;
}

// The commands of a PCL printer file without their ESC ("*t300R"); a data
// command (*b...W, *b...V) is followed by its bytes, which are skipped. A
// byte outside a command ends the list with "?".
std::vector<std::string> pcl_commands(const std::string &file) {
  std::vector<std::string> cmds;
  size_t i = 0;
  while (i < file.size()) {
    if (file[i] != kEsc || i + 3 >= file.size() || file[i + 1] != '*') {
      cmds.push_back("?");
      break;
    }
    std::string c = file.substr(i + 1, 2);
    size_t j = i + 3;
    std::string digits;
    while (j < file.size() && file[j] >= '0' && file[j] <= '9') digits += file[j++];
    if (j == file.size()) {
      cmds.push_back("?");
      break;
    }
    c += digits + file[j];
    ++j;
    if (c[1] == 'b' && (file[j - 1] == 'W' || file[j - 1] == 'V')) j += std::stoul(digits);
    cmds.push_back(c);
    i = j;
  }
  return cmds;
}

// The printer a file was written for, from its first commands: "PCL1" to
// "PCL5", "FX" (a carriage return first and a form feed last) or "?".
std::string kind_of(const std::string &file) {
  if (file.size() > 2 && file.front() == '\r' && file.back() == '\f') return "FX";
  const std::vector<std::string> c = pcl_commands(file);
  if (c.size() < 3 || c.back() != "*rB") return "?";
  if (c[0] == "*t300R") return "PCL1";
  if (c[1] == "*t300R" && c[2] == "*b1M") return "PCL2";
  if (c[1] == "*t180R") return "PCL3";
  if (c[1] == "*t150R") return "PCL4";
  if (c[1] == "*t90R") return "PCL5";
  return "?";
}

}  // namespace

TEST(KorhpjHelp, AloneHelpAndWithoutDeviceCons) {
  Install in;
  const std::string help = shipped_help();
  ASSERT_GT(help.size(), 100u);
  expect_run(korhpj({}), 0, help);
  // A file alone goes to the device.dat record CONS, which is not shipped.
  spit("frame.met", slurp(kFrame));
  expect_run(korhpj({"frame.met"}), 1, " <<<< The device CONS is not defined!\n");
  EXPECT_FALSE(exists("kor00000.tmp"));
  // With such a record the file is printed there.
  tooltest::PrintStub stub(in.path());
  in.add_devices("-\nCONS\nPCL1\n" + stub.command() + " keep %\n" + stub.command() + " del %\n");
  expect_run(korhpj({"frame.met"}), 0, "");
  EXPECT_EQ(stub.args(), (Args{"del", "kor00000.tmp"}));
  EXPECT_EQ(kind_of(stub.printed()), "PCL1");
  // A help that cannot be shown is a failure.
  unsetenv("KORVAL");
  expect_run(korhpj({}), 1,
             "<<<< The environment KORVAL is not defined!\n"
             "<<<< The environment KORVAL is not defined!\n");
  setenv("KORVAL", in.path().c_str(), 1);
}

// ".met" is added when no "." follows the first "]", else the first "/",
// else the first backslash; the name may then hold 60 characters.
TEST(KorhpjCommandLine, InputNames) {
  const std::string n56(56, 'n');
  struct Case {
    std::string arg, file;
  };
  const Case cases[] = {
      {"pic", "pic.met"},         {"./pic", "./pic.met"},      {"dir/v.2/pic", "dir/v.2/pic"},
      {"dir/pic", "dir/pic.met"}, {"pic.plt", "pic.plt"},      {n56, n56 + ".met"},
      {"v.1]pic", "v.1]pic.met"}, {"v.1\\pic", "v.1\\pic.met"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.arg);
    Install in;
    std::filesystem::create_directories("dir/v.2");
    spit(c.arg, slurp(kFrame));  // the name as given is not what is read
    expect_run(korhpj({c.arg, "PCL1"}), c.file == c.arg ? 0 : 1,
               c.file == c.arg ? created("PCL1", "kor00000.tmp")
                               : " <<<< " + c.file + " doesn't exist!\n");
    std::filesystem::remove("kor00000.tmp");
    spit(c.file, slurp(kFrame));
    expect_run(korhpj({c.arg, "PCL1"}), 0, created("PCL1", "kor00000.tmp"));
  }
  Install in;
  const std::string n57(57, 'n');
  spit(n57 + ".met", slurp(kFrame));
  expect_run(korhpj({n57, "PCL1"}), 1,
             " <<<< The file name " + n57 + ".met is longer than 60 characters!\n");
  EXPECT_FALSE(exists("kor00000.tmp"));
}

// Devices and options: accepted ones write the file; every refused one is
// reported, and then the run ends without output.
TEST(KorhpjCommandLine, DevicesAndOptions) {
  const std::string f61(61, 'f');
  struct Case {
    Args args;  // after the input file
    int status;
    std::string out;
  };
  const Case cases[] = {
      {{"PCL1"}, 0, created("PCL1", "kor00000.tmp")},
      {{"pcl1"}, 0, created("PCL1", "kor00000.tmp")},
      {{"Fx83"}, 0, created("FX83", "kor00000.tmp")},
      {{"PCL1X"}, 1, " <<<< The device PCL1X is not defined!\n"},
      {{"PCL1XYZ"}, 1, " <<<< The device name PCL1XYZ is longer than 6 characters!\n"},
      {{"PCL4", "fulltext", "NORMAL", "vga", "rotate", "KEEP", "reverse", "smal", "Rrai"},
       0,
       created("PCL4", "kor00000.tmp")},
      {{"PCL4", "S=2.5", "H=2100,2970"}, 0, created("PCL4", "kor00000.tmp")},
      {{"PCL1", "VGAX"}, 1, " <<<< VGAX is not defined in KORHPJ!\n"},
      {{"PCL1", "-BS", "P=2", "N=1", "WS=1,2"},
       1,
       " <<<< -BS is not defined in KORHPJ!\n <<<< P=2 is not defined in KORHPJ!\n"
       " <<<< N=1 is not defined in KORHPJ!\n <<<< WS=1,2 is not defined in KORHPJ!\n"},
      {{"PCL1", "H=1778"}, 1, " <<<< Syntax error in 1778\n"},
      {{"PCL1", "H=0,2540"}, 1, " <<<< Negative values in 0\n"},
      {{"PCL1", "H=1778,-1"}, 1, " <<<< Negative values in 1778\n"},
      {{"PCL1", "H=2e6,2540"}, 1, " <<<< Not allowed page size 2e6,2540\n"},
      {{"PCL1", "S=0"}, 1, " <<<< Not allowed scaling factor 0.000000\n"},
      {{"PCL1", "S=nan"}, 1, " <<<< Not allowed scaling factor nan\n"},
      {{"PCL1", "S=1001"}, 1, " <<<< Not allowed scaling factor 1001.000000\n"},
      {{"PCL1", "V=missing.vlt"}, 1, " <<<< Open error in missing.vlt!\n"},
      {{"PCL1", "F=" + f61},
       1,
       " <<<< Not allowed output file name '" + f61 + "' (1 to 60 characters)!\n"},
      {{"PCL1", "S=0", "H=5", "BAD"},
       1,
       " <<<< Not allowed scaling factor 0.000000\n <<<< Syntax error in 5\n"
       " <<<< BAD is not defined in KORHPJ!\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
    Install in;
    spit("frame.met", slurp(kFrame));
    Args args = {"frame.met"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    expect_run(korhpj(args), c.status, c.out);
    EXPECT_EQ(exists("kor00000.tmp"), c.status == 0);
    EXPECT_TRUE(exists("frame.met"));
  }
}

// Options known by their first letters act like their keywords (and do act).
TEST(KorhpjCommandLine, OptionsActLikeTheirKeywords) {
  struct Case {
    const char *device, *given, *keyword;
    bool changes;  // the keyword's file differs from the default one
  };
  const Case cases[] = {{"PCL1", "fulltext", "FUL", true},  {"PCL1", "NORMAL", "NOR", true},
                        {"PCL4", "smalltab", "SMAL", true}, {"PCL4", "rspectra", "RSPE", true},
                        {"PCL4", "vga", "VGA", false},      {"PCL1", "rotate", "ROT", false}};
  Install in;
  spit("frame.met", slurp(kFrame));
  for (const Case &c : cases) {
    SCOPED_TRACE(c.given);
    ASSERT_EQ(korhpj({"frame.met", c.device, "F=default.prn"}).status, 0);
    ASSERT_EQ(korhpj({"frame.met", c.device, c.given, "F=given.prn"}).status, 0);
    ASSERT_EQ(korhpj({"frame.met", c.device, c.keyword, "F=keyword.prn"}).status, 0);
    EXPECT_EQ(slurp("given.prn"), slurp("keyword.prn"));
    EXPECT_EQ(slurp("keyword.prn") != slurp("default.prn"), c.changes);
    for (const char *f : {"default.prn", "given.prn", "keyword.prn"}) std::filesystem::remove(f);
  }
}

// The format comes from the first word (CGM) or the first line; only
// VORMIX, CGM and HPGL are rasterised, and a refused input stays.
TEST(KorhpjFormat, FirstWordOrFirstLine) {
  auto cgm_with = [](std::vector<int> head) {
    head.insert(head.end(), kCgmBody.begin(), kCgmBody.end());
    return cgm(head);
  };
  struct Case {
    const char *what;
    std::string content;  // none: no file
    bool file;
    int status;
    std::string out;
  };
  const std::string made = created("PCL1", "kor00000.tmp");
  const std::string incompatible = " <<<< File and printer formats are not compatible!\n";
  const Case cases[] = {
      {"CGM, empty BEGIN METAFILE", cgm_with({0x0020}), true, 0, made},
      {"CGM, BEGIN METAFILE of 5 bytes", cgm_with({0x0025, 0x0341, 0x4243, 0x4400}), true, 0, made},
      {"CGM, long BEGIN METAFILE", cgm_with({0x003F, 0x0002, 0x0141}), true, 0, made},
      {"CGM without END METAFILE", cgm({0x0020, 0x4028, 0, 0, 0x1000}), true, 1,
       ">>>> Unexpected end of CGM file!\n"},
      {"class 0 id 3 is no CGM", cgm_with({0x0060}), true, 1,
       " <<<< The VORMIX file is not complete!\n"},
      {"one zero byte", std::string(1, '\0'), true, 1, " <<<< The VORMIX file is not complete!\n"},
      {"HPGL", " SP1;\nPU0,0;PD400,400;\n", true, 0, made},
      {"VORMIX", slurp(kFrame), true, 0, made},
      {"PRESCRIBE", "!R! RES; PAGE; EXIT;\n", true, 1, incompatible},
      {"PostScript", "%!PS-Adobe-3.0\n%%Pages: 1\nshowpage\n", true, 1, incompatible},
      {"empty", "", true, 1, " <<<< in.met is empty!\n"},
      {"missing", "", false, 1, " <<<< in.met doesn't exist!\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Install in;
    if (c.file) spit("in.met", c.content);
    expect_run(korhpj({"in.met", "PCL1", "DEL"}), c.status, c.out);
    EXPECT_EQ(exists("kor00000.tmp"), c.status == 0);
    EXPECT_EQ(exists("in.met"), c.file && c.status != 0);
    if (c.file && c.status != 0) {
      EXPECT_EQ(slurp("in.met"), c.content);
    }
  }
  Install in;
  std::filesystem::create_directory("in.met");
  expect_run(korhpj({"in.met", "PCL1"}), 1, " <<<< in.met doesn't exist!\n");
}

// Record names are the first six characters of their line as they stand,
// compared case-sensitively with the upper-cased argument; only the eight
// printer keywords are emulations.
TEST(KorhpjDevices, RecordNamesAndEmulations) {
  struct Case {
    const char *arg;
    int status;
    std::string out;
    const char *kind;  // the printer of the file written
  };
  const Case cases[] = {
      {"LJET", 0, created("LJET", "out.prn"), "PCL1"},
      {"epson", 0, created("EPSON", "out.prn"), "FX"},
      {"PCL1X", 0, created("PCL1X", "out.prn"), "PCL2"},
      {"LJ3", 0, created("LJ3", "out.prn"), "PCL3"},
      {"lj2 ex", 0, created("LJ2 EX", "out.prn"), "PCL2"},
      {"LJ2", 1, " <<<< The device LJ2 is not defined!\n", ""},
      {"LONGNA", 0, created("LONGNA", "out.prn"), "PCL5"},
      {"lj4", 1, " <<<< The device LJ4 is not defined!\n", ""},
      {"PSREC", 1, " <<<< The emulation POST is not defined!\n", ""},
      {"LOWEM", 1, " <<<< The emulation pcl1 is not defined!\n", ""},
      {"LASER", 1, " <<<< The emulation POST is not defined!\n", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.arg);
    Install in;
    in.add_devices(
        "-\nPCL1X\nPCL2\ntrue %\ntrue %\n"
        "-\nLJ2 EXTRA\nPCL2\ntrue %\ntrue %\n"
        "-\nLJ3\nPCL3 2100 2970\ntrue %\ntrue %\n"
        "-\nLONGNAME\nPCL5\ntrue %\ntrue %\n"
        "-\nlj4\nPCL1\ntrue %\ntrue %\n"
        "-\nPSREC\nPOST\ntrue %\ntrue %\n"
        "-\nLOWEM\npcl1\ntrue %\ntrue %\n");
    spit("frame.met", slurp(kFrame));
    expect_run(korhpj({"frame.met", c.arg, "F=out.prn"}), c.status, c.out);
    EXPECT_EQ(exists("out.prn"), c.status == 0);
    if (c.status == 0) {
      EXPECT_EQ(kind_of(slurp("out.prn")), c.kind);
    }
  }
}

// The commands of the printer files of the 10 cm by 5 cm frame: turned,
// 591 by 1182 dots at 300 dpi, a left margin of 880 dots (rows of 1472
// dots) and a top margin of 1009 empty rows.
TEST(KorhpjOutput, PrinterFileCommands) {
  Install in;
  spit("frame.met", slurp(kFrame));
  const std::string head[5] = {"PCL1", "PCL2", "PCL3", "FX81", "FX83"};
  for (const std::string &d : head) {
    ASSERT_EQ(korhpj({"frame.met", d, "F=" + d + ".prn"}).status, 0) << d;
  }

  std::vector<std::string> c = pcl_commands(slurp("PCL1.prn"));
  ASSERT_EQ(c.size(), 2u + 1009u + 1182u + 1u);
  EXPECT_EQ(c[0], "*t300R");
  EXPECT_EQ(c[1], "*r0A");
  for (size_t i = 2; i < 2 + 1009; ++i) ASSERT_EQ(c[i], "*b0W") << i;
  for (size_t i = 2 + 1009; i < c.size() - 1; ++i) ASSERT_EQ(c[i], "*b184W") << i;
  EXPECT_EQ(c.back(), "*rB");

  c = pcl_commands(slurp("PCL2.prn"));
  ASSERT_GT(c.size(), 5u);
  EXPECT_EQ((Args(c.begin(), c.begin() + 4)), (Args{"*r1472S", "*t300R", "*b1M", "*r0A"}));
  EXPECT_EQ(c.back(), "*rB");

  // PCL3: width, resolution, planes, the palette of 8 entries, then rows of
  // three planes whose byte count fits the width.
  c = pcl_commands(slurp("PCL3.prn"));
  ASSERT_GT(c.size(), 3u + 32u + 2u);
  ASSERT_EQ(c[0].substr(0, 2), "*r");
  ASSERT_EQ(c[0].back(), 'S');
  const int width = std::stoi(c[0].substr(2));
  EXPECT_EQ((Args(c.begin() + 1, c.begin() + 3)), (Args{"*t180R", "*r3U"}));
  EXPECT_EQ((Args(c.begin() + 3 + 8, c.begin() + 3 + 12)),
            (Args{"*v51A", "*v8B", "*v14C", "*v2I"}));
  EXPECT_EQ(c[3 + 32], "*r0A");
  const std::string plane = "*b" + std::to_string(width / 8) + "V";
  EXPECT_EQ(std::count(c.begin(), c.end(), plane) % 3, 0);
  EXPECT_GT(std::count(c.begin(), c.end(), plane), 0);
  EXPECT_EQ(c.back(), "*rB");

  for (const char *fx : {"FX81.prn", "FX83.prn"}) {
    const std::string f = slurp(fx);
    ASSERT_GT(f.size(), 2u) << fx;
    EXPECT_EQ(f.front(), '\r') << fx;
    EXPECT_EQ(f.back(), '\f') << fx;
  }
}

// The spill file of the vector buffer is gone after every run, also after
// a reader failure or an early end of the process; an old one stays.
TEST(KorhpjRun, SpillFileIsRemovedAtEveryExit) {
  std::vector<int> open_cgm = {0x0020};
  for (int e = 0; e < 5; ++e) {  // 5 polylines of 8000 points, no END METAFILE
    open_cgm.insert(open_cgm.end(), {0x403F, 32000});
    for (int i = 0; i < 8000; ++i) open_cgm.insert(open_cgm.end(), {(i * 7) % 20000, i % 15000});
  }
  struct Case {
    const char *what;
    std::string content;
    int status;
    std::string out;
  };
  const Case cases[] = {
      {"complete", zigzag(31000), 0, created("PCL1", "kor00000.tmp")},
      {"VORMIX without end", zigzag(31000, false), 1, " <<<< The VORMIX file is not complete!\n"},
      {"CGM without end", cgm(open_cgm), 1, ">>>> Unexpected end of CGM file!\n"},
  };
  for (const Case &c : cases) {
    for (bool old : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (old ? ", old spill file" : ""));
      Install in;
      spit("big.met", c.content);
      if (old) spit("kor00000.buf", "old buffer\n");
      expect_run(korhpj({"big.met", "PCL1"}, "", 120), c.status, c.out);
      EXPECT_FALSE(exists("kor000_1.buf"));
      EXPECT_EQ(exists("kor00000.buf"), old);
      if (old) {
        EXPECT_EQ(slurp("kor00000.buf"), "old buffer\n");
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Printing through a device record whose commands run the stub
// ---------------------------------------------------------------------------
namespace {

// The installation with the stub and its printers: STUB (PCL1) and STUBNP
// (PCL1, commands without "%").
class Printers : public tooltest::PrintStub {
 public:
  explicit Printers(const Install &in) : PrintStub(in.path()) {
    const std::string stub = command();
    in.add_devices("-\nSTUB\nPCL1\n" + stub + " keep %\n" + stub + " del %\n" +
                   "-\nSTUBNP\nPCL1\n" + stub + " keep\n" + stub + " del\n");
  }
};

bool is_pcl1(const std::string &file) { return kind_of(file) == "PCL1"; }

}  // namespace

// Input names that a shell would take apart are read as they stand; the
// stub gets the temporary file, which is removed after the print; DEL
// removes the input; F= prints nothing and keeps the file.
TEST(KorhpjPrint, HostileInputNames) {
  for (const std::string &n : tooltest::kHostileNames) {
    SCOPED_TRACE(n);
    Install in;
    Printers p(in);
    const std::string input = n + ".met", output = n + ".prn";
    spit("y.met", "sentinel");
    spit(input, slurp(kFrame));

    expect_run(korhpj({input, "STUB"}), 0, "");
    EXPECT_EQ(p.args(), (Args{"del", "kor00000.tmp"}));
    EXPECT_TRUE(is_pcl1(p.printed()));
    EXPECT_FALSE(exists("kor00000.tmp"));
    EXPECT_TRUE(exists(input));

    expect_run(korhpj({input, "STUB", "DEL"}), 0, "");
    EXPECT_EQ(p.args().size(), 4u);
    EXPECT_FALSE(exists(input));

    spit(input, slurp(kFrame));
    expect_run(korhpj({input, "STUB", "F=" + output, "DEL"}), 0, created("STUB", output));
    EXPECT_EQ(p.args().size(), 4u);  // not printed
    ASSERT_TRUE(exists(output));
    EXPECT_EQ(slurp(output), p.printed());
    EXPECT_FALSE(exists(input));

    EXPECT_FALSE(exists("pwned"));
    EXPECT_EQ(slurp("y.met"), "sentinel");
  }
}

// A failing print keeps the printer file and the input (even with DEL) and
// ends with status 1; so does a print command without "%".
TEST(KorhpjPrint, FailingPrintKeepsEveryFile) {
  struct Case {
    const char *what, *env, *device;
    bool old_tmp;         // an old kor00000.tmp is present
    std::string message;  // the first line of the output
    std::string kept;     // the printer file kept
    size_t calls;         // stub calls
  };
  const Case cases[] = {
      {"exit 3", "STUB_EXIT", "STUB", false, "exit status 3", "kor00000.tmp", 2},
      {"signal", "STUB_KILL", "STUB", false, "signal 9", "kor00000.tmp", 2},
      {"exit 3, old file", "STUB_EXIT", "STUB", true, "exit status 3", "kor000_1.tmp", 2},
      {"no %", "NO_SUCH_VARIABLE", "STUBNP", false, " <<<< A % ist missing in 'device.dat'!",
       "kor00000.tmp", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Install in;
    Printers p(in);
    spit("in put.met", slurp(kFrame));
    if (c.old_tmp) spit("kor00000.tmp", "old file\n");
    tooltest::Env env(c.env, "3");
    const Result r = korhpj({"in put.met", c.device, "DEL"});
    EXPECT_EQ(r.status, 1) << r.out;
    const std::vector<std::string> lines = tooltest::lines_of(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    EXPECT_TRUE(has(lines[0], c.message)) << r.out;
    EXPECT_EQ(lines[1], " <<<< Nothing is removed: " + c.kept + " is kept, and so is in put.met!");
    EXPECT_EQ(p.args().size(), c.calls);
    if (c.calls) {
      EXPECT_EQ(p.args()[1], c.kept);
    }
    ASSERT_TRUE(exists(c.kept));
    EXPECT_TRUE(is_pcl1(slurp(c.kept)));
    EXPECT_EQ(slurp("in put.met"), slurp(kFrame));
    if (c.old_tmp) {
      EXPECT_EQ(slurp("kor00000.tmp"), "old file\n");
    }
  }
}

// An old kor00000.tmp is neither printed nor removed: kor000_1.tmp is.
// A named output that exists already stays; the new one gets a version.
TEST(KorhpjPrint, OldFilesStay) {
  Install in;
  Printers p(in);
  spit("frame.met", slurp(kFrame));
  spit("kor00000.tmp", "old file\n");
  expect_run(korhpj({"frame.met", "STUB"}), 0, "");
  EXPECT_EQ(p.args(), (Args{"del", "kor000_1.tmp"}));
  EXPECT_TRUE(is_pcl1(p.printed()));
  EXPECT_FALSE(exists("kor000_1.tmp"));
  EXPECT_EQ(slurp("kor00000.tmp"), "old file\n");

  spit("out.prn", "old output\n");
  expect_run(korhpj({"frame.met", "STUB", "F=out.prn"}), 0, created("STUB", "out_1.prn"));
  EXPECT_EQ(slurp("out.prn"), "old output\n");
  EXPECT_TRUE(is_pcl1(slurp("out_1.prn")));
  EXPECT_EQ(p.args().size(), 2u);
}
