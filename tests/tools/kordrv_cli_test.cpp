// kordrv_nw as a program: help and version box, the command line, format
// detection, device resolution through device.dat, output naming, printing
// through stub print commands, and the rules of the plot-file readers. Each
// test runs the built program in a temporary installation directory.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "korval.h"
#include "tool_run.h"

namespace {

using tooltest::exists;
using tooltest::Install;
using tooltest::kordrv;
using tooltest::Result;
using tooltest::slurp;
using tooltest::spit;

// Copies a fixture of fixtures/cli into the working directory.
void put(const std::string &fixture, const std::string &as = "") {
  spit(as.empty() ? fixture : as, slurp(std::string(tooltest::kFixtures) + "/cli/" + fixture));
}

void expect_run(const Result &r, int status, const std::string &out) {
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, status);
  EXPECT_EQ(r.out, out);
}

using tooltest::lines_of;

using tooltest::hpgl_items;

using tooltest::cgm;
// A CGM coordinate word of the plot coordinate v (the reader halves v + 32767).
int cgmv(int v) { return 2 * v - 32767; }

// A print command stub: it appends its arguments to args.txt and keeps a
// copy of the file it was given (its last argument) as printed.out.
void add_stub() {
  spit("stub.sh",
       "#!/bin/sh\n"
       "printf '%s\\n' \"$@\" >> args.txt\n"
       "for f; do :; done\n"
       "cp -- \"$f\" printed.out\n");
  chmod("stub.sh", 0755);
}

// A device record whose print commands call the stub with "keep" or "del"
// and the record's name.
std::string record(const std::string &name, const std::string &emulation) {
  return "-\n" + name + "    test record\n" + emulation + "\n./stub.sh keep " + name +
         " %\n./stub.sh del " + name + " %\n";
}

// The "/*" lines of the /KORDRV section of data/device.dat, as the help
// printer shows them.
std::string shipped_help() {
  const std::vector<std::string> file =
      lines_of(slurp(std::string(tooltest::kDataDir) + "/device.dat"));
  std::string want = "\n";
  for (size_t i = 0; i < file.size(); ++i) {
    if (file[i].compare(0, 7, "/KORDRV") != 0) continue;
    for (size_t j = i + 1; j < file.size() && file[j].compare(0, 2, "/*") == 0; ++j) {
      want += "   " + file[j] + "\n";
    }
  }
  return want;
}

std::string version_box() {
  char inner[80];
  std::snprintf(inner, sizeof inner, "     |  KORDRV, Version %4.1f",
                static_cast<double>(getver()));
  std::string line = inner;
  line += std::string(62 - line.size(), ' ') + "|";
  const std::string frame = "     +" + std::string(56, '-') + "+";
  return "\n" + frame + "\n" + line + "\n" + frame + "\n\n";
}

// The four numbers of the %%BoundingBox header line of a PostScript file.
std::vector<double> header_bbox(const std::string &file) {
  for (const std::string &l : lines_of(slurp(file))) {
    if (l.compare(0, 14, "%%BoundingBox:") != 0) continue;
    std::istringstream in(l.substr(14));
    std::vector<double> v(4, 0.0);
    in >> v[0] >> v[1] >> v[2] >> v[3];
    return v;
  }
  return {};
}

}  // namespace

TEST(KordrvHelp, HelpSectionAndVersionBox) {
  Install inst;
  const std::string help = shipped_help();
  ASSERT_GT(help.size(), 100u);
  expect_run(kordrv({}), 0, help);
  expect_run(kordrv({"-NW"}), 0, help);
  expect_run(kordrv({"-nw"}), 0, help);
  expect_run(kordrv({"-V"}), 0, version_box());
  // With a job the box follows it.
  put("page.met");
  expect_run(kordrv({"page.met", "HPGL", "-V"}), 0,
             "The 'HPGL' file 'page.hpg' is created!\n" + version_box());
  // -NW with a job is no help request.
  expect_run(kordrv({"-NW", "page.met", "VORM"}), 0, "The 'VORM' file 'page_1.met' is created!\n");
  // A help that cannot be shown is a failure.
  unsetenv("KORVAL");
  expect_run(kordrv({}), 1,
             "<<<< The environment KORVAL is not defined!\n"
             "<<<< The environment KORVAL is not defined!\n");
  setenv("KORVAL", inst.path().c_str(), 1);
}

TEST(KordrvCommandLine, OptionsAreKnownByTheirFirstLetters) {
  Install inst;
  put("page.met");
  // Plain conversions to compare with.
  ASSERT_EQ(kordrv({"page.met", "HPGL", "F=plain.hpg"}).status, 0);
  ASSERT_EQ(kordrv({"page.met", "POST", "F=plain.psc"}).status, 0);
  const std::vector<std::string> plain = hpgl_items("plain.hpg");
  ASSERT_EQ(plain.size(), 4u);
  EXPECT_EQ(plain[1], "PU5940,5936");

  // A page turned to portrait maps (x, y) to (4 y, 4 x) on HPGL: the reader
  // draws from (1485, 615) to (742.5, 1803).
  for (const std::string rot : {"ROTATE", "rot", "Rotate"}) {
    ASSERT_EQ(kordrv({rot, "page.met", "HPGL", "F=" + rot + ".hpg"}).status, 0) << rot;
    EXPECT_EQ(hpgl_items(rot + ".hpg"),
              (std::vector<std::string>{plain[0], "PU2460,5940", "PD7212,2970", "PU0,0"}))
        << rot;
  }
  // RAINBOW is a colour table, not a device name or a file; the default
  // table changes nothing on HPGL.
  ASSERT_EQ(kordrv({"RAINBOW", "page.met", "HPGL", "F=rain.hpg"}).status, 0);
  EXPECT_EQ(hpgl_items("rain.hpg"), plain);
  // NORMAL keeps the landscape page unturned on PostScript: its bounding
  // box is wider than high, the turned default one higher than wide.
  for (const std::string nor : {"NORMAL", "nor"}) {
    ASSERT_EQ(kordrv({"page.met", nor, "POST", "F=" + nor + ".psc"}).status, 0) << nor;
    const std::vector<double> b = header_bbox(nor + ".psc");
    ASSERT_EQ(b.size(), 4u);
    EXPECT_GT(b[2] - b[0], b[3] - b[1]) << nor;
  }
  const std::vector<double> turned = header_bbox("plain.psc");
  ASSERT_EQ(turned.size(), 4u);
  EXPECT_LT(turned[2] - turned[0], turned[3] - turned[1]);
  // FULL scales a small page up to the whole A4 plotter page.
  spit("tiny.met",
       "       2.0       1.0\n"
       " 0.5000000 0.5000000 3.0000000 0.2500000 0.1000000 2.0000000 9.0000000\n");
  ASSERT_EQ(kordrv({"tiny.met", "HPA4", "F=tiny.hpg"}).status, 0);
  ASSERT_EQ(kordrv({"tiny.met", "full", "HPA4", "F=full.hpg"}).status, 0);
  const std::vector<std::string> small = hpgl_items("tiny.hpg"), full = hpgl_items("full.hpg");
  ASSERT_EQ(small.size(), 4u);
  ASSERT_EQ(full.size(), 4u);
  EXPECT_EQ(small[1], "PU400,396");
  EXPECT_GT(std::atoi(full[1].c_str() + 2), 10 * 400);

  // DELETE removes the input after the job, KEEP after it wins again.
  struct Case {
    std::vector<std::string> opts;
    bool removed;
  };
  for (const Case &c :
       {Case{{"DELETE"}, true}, Case{{"delete"}, true}, Case{{"DEL", "KEEP"}, false},
        Case{{"DEL", "keep"}, false}, Case{{}, false}}) {
    put("page.met", "gone.met");
    std::vector<std::string> args = {"gone.met", "NONE"};
    args.insert(args.end(), c.opts.begin(), c.opts.end());
    expect_run(kordrv(args), 0, "");
    EXPECT_EQ(exists("gone.met"), !c.removed) << testing::PrintToString(c.opts);
  }
  // A file whose name begins with an option word is that option.
  put("page.met", "normal.met");
  expect_run(kordrv({"normal.met", "HPGL"}), 1, " <<<< HPGL.met doesn't exist!\n");
  expect_run(kordrv({"NORMAL"}), 1, " <<<< No input file is given!\n");
}

TEST(KordrvCommandLine, BadValuesAreAllReportedBeforeAnyFileIsOpened) {
  Install inst;
  put("page.met");
  spit("two.vlt", "1 1 1\n0 0 0\n");
  struct Case {
    std::vector<std::string> opts;
    int status;
    std::string out;
  };
  const std::vector<Case> cases = {
      {{"S=0"}, 1, " <<<< Not allowed scaling factor 0.000000\n"},
      {{"S=-1"}, 1, " <<<< Not allowed scaling factor -1.000000\n"},
      {{"S=nan"}, 1, " <<<< Not allowed scaling factor nan\n"},
      {{"S=inf"}, 1, " <<<< Not allowed scaling factor inf\n"},
      {{"S=1e30"}, 1, " <<<< Not allowed scaling factor 1000000000000000019884624838656.000000\n"},
      {{"S=1000.5"}, 1, " <<<< Not allowed scaling factor 1000.500000\n"},
      {{"P=0"}, 1, " <<<< Not allowed starting page 0.000000\n"},
      {{"P=-nan"}, 1, " <<<< Not allowed starting page -nan\n"},
      {{"N=-1"}, 1, " <<<< Not allowed number of pages -1.000000\n"},
      {{"N=1e10"}, 1, " <<<< Not allowed number of pages 10000000000.000000\n"},
      {{"WS=12"}, 1, " <<<< Syntax error in 12\n"},
      // A value too long for the splitter is refused as it is, not cut.
      {{"S=0." + std::string(90, '0') + "5"},
       1,
       " <<<< Syntax error in 0." + std::string(90, '0') + "5\n"},
      {{"WS=0,5"}, 1, " <<<< Not allowed window size 0,5\n"},
      {{"WS=300,inf"}, 1, " <<<< Not allowed window size 300,inf\n"},
      {{"V=x"}, 1, " <<<< Open error in x!\n"},
      {{"S=0", "P=0", "N=-1", "WS=12", "V=x"},
       1,
       " <<<< Not allowed scaling factor 0.000000\n"
       " <<<< Not allowed starting page 0.000000\n"
       " <<<< Not allowed number of pages -1.000000\n"
       " <<<< Syntax error in 12\n"
       " <<<< Open error in x!\n"},
      // Accepted values, at the edges of their ranges.
      {{"S=1000", "P=0.3", "N=0"}, 0, "The 'HPGL' file 'page.hpg' is created!\n"},
      {{"s=0.5", "WS=1,100000", "V=two.vlt"}, 0, "The 'HPGL' file 'page.hpg' is created!\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.opts));
    std::remove("page.hpg");
    std::vector<std::string> args = {"page.met", "HPGL"};
    args.insert(args.end(), c.opts.begin(), c.opts.end());
    expect_run(kordrv(args), c.status, c.out);
    EXPECT_EQ(exists("page.hpg"), c.status == 0);
  }
}

TEST(KordrvCommandLine, NamesArePositionalAndNeverCut) {
  Install inst;
  put("page.met");
  const std::string a56(56, 'a'), a57(57, 'a'), f60 = std::string(56, 'f') + ".hpg";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
  };
  const std::vector<Case> cases = {
      {{"page.met", "HPGL", "extra"}, 1, " >>>> Not allowed parameter extra in KORDRV!\n"},
      {{"page.met", "extra", "HPGL", "S=0"}, 1, " >>>> Not allowed parameter HPGL in KORDRV!\n"},
      // ".met" is added unless the name has a "." after its first "/".
      {{"plot", "NONE"}, 1, " <<<< plot.met doesn't exist!\n"},
      {{"plot.cgm", "NONE"}, 1, " <<<< plot.cgm doesn't exist!\n"},
      {{"dir.d/plot", "NONE"}, 1, " <<<< dir.d/plot.met doesn't exist!\n"},
      {{"dir/sub.d/plot", "NONE"}, 1, " <<<< dir/sub.d/plot doesn't exist!\n"},
      // 60 characters fit, 61 do not.
      {{a56, "NONE"}, 1, " <<<< " + a56 + ".met doesn't exist!\n"},
      {{a57, "NONE"}, 1, " <<<< The file name " + a57 + ".met is longer than 60 characters!\n"},
      {{"page.met", "HPGL", "F=" + f60}, 0, "The 'HPGL' file '" + f60 + "' is created!\n"},
      {{"page.met", "HPGL", "F=x" + f60},
       1,
       " <<<< Not allowed output file name 'x" + f60 + "' (1 to 60 characters)!\n"},
      {{"page.met", "HPGL", "F="},
       1,
       " <<<< Not allowed output file name '' (1 to 60 characters)!\n"},
      {{"page.met", "LASER1"}, 1, " <<<< The device LASER1 is not defined!\n"},
      {{"page.met", "LASER12"}, 1, " <<<< The device name LASER12 is longer than 6 characters!\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    expect_run(kordrv(c.args), c.status, c.out);
  }
  // Nothing but the fitting F= name was written.
  EXPECT_TRUE(exists(f60));
  EXPECT_FALSE(exists("page.hpg"));
  EXPECT_FALSE(exists("x" + f60));
}

TEST(KordrvFormats, FirstBytesDecideTheFormat) {
  Install inst;
  add_stub();
  inst.add_devices(record("PRES", "KYOC") + record("PSN", "POST") +
                   record("PSA", "POST 2100 2970") + record("PSCOL", "PSCL") +
                   record("PLT", "HPGL") + record("PLT4", "HPA4"));
  const std::string two_lines = cgm({0x0021, 0x0000, 0x0060, 0x0080, 0x4028, cgmv(100), cgmv(100),
                                     cgmv(900), cgmv(500), 0x00A0, 0x0040});
  struct Case {
    std::string file, content;  // content "" takes the fixture of that name
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string printed;   // the stub's arguments, "" when nothing is printed
    std::string made;      // a file that must exist afterwards, or ""
    std::string not_made;  // a file that must not exist afterwards, or ""
  };
  const std::vector<Case> cases = {
      // 00 21 is CGM whatever the name says.
      {"picture.hpg",
       two_lines,
       {"VORM"},
       0,
       "The 'VORM' file 'picture.met' is created!\n",
       "",
       "picture.met",
       ""},
      {"drawing.met",
       two_lines,
       {"HPGL"},
       0,
       "The 'HPGL' file 'drawing.hpg' is created!\n",
       "",
       "drawing.hpg",
       ""},
      // " SP1" is HPGL.
      {"lines.met",
       " SP1;\nPU0,0;PD400,400;\n",
       {"HPGL"},
       0,
       "The 'HPGL' file 'lines.hpg' is created!\n",
       "",
       "lines.hpg",
       ""},
      {"lines.plt",
       " SP1;\nPU0,0;PD400,400;\n",
       {"PLT"},
       0,
       "",
       "keep\nPLT\nlines.plt\n",
       "lines.plt",
       ""},
      {"lines.plt",
       " SP1;\nPU0,0;PD400,400;\n",
       {"PLT4"},
       0,
       "",
       "del\nPLT4\nkor00000.tmp\n",
       "",
       "kor00000.tmp"},
      // "!R!" is PRESCRIBE: printed unchanged, or refused.
      {"prescribe.kyo",
       "",
       {"XWIN"},
       1,
       " <<<< File and printer formats are not compatible!\n",
       "",
       "",
       ""},
      {"prescribe.kyo",
       "",
       {"VORM"},
       1,
       " <<<< File and printer formats are not compatible!\n",
       "",
       "",
       "prescribe.met"},
      {"prescribe.kyo",
       "",
       {"KYOC"},
       1,
       " <<<< File and printer formats are not compatible!\n",
       "",
       "",
       "prescribe_1.kyo"},
      {"prescribe.kyo", "", {"PRES"}, 0, "", "keep\nPRES\nprescribe.kyo\n", "prescribe.kyo", ""},
      {"prescribe.kyo",
       "",
       {"PRES", "DEL"},
       0,
       "",
       "del\nPRES\nprescribe.kyo\n",
       "",
       "prescribe.kyo"},
      // "%!PS-Adobe" is PostScript; a file the library did not write can be
      // passed on, but neither rewritten nor re-plotted.
      {"adobe.ps", "", {"POST"}, 0, "The fileformat is already PostScript!\n", "", "", "adobe.psc"},
      {"adobe.ps", "", {"PSN"}, 0, "", "keep\nPSN\nadobe.ps\n", "adobe.ps", ""},
      {"adobe.ps", "", {"PSCOL"}, 0, "", "keep\nPSCOL\nadobe.ps\n", "adobe.ps", ""},
      {"adobe.ps",
       "",
       {"POST", "S=0.5"},
       1,
       " <<<< The PostScript file is not created by KORVAL!\n",
       "",
       "adobe.ps",
       "adobe.psc"},
      {"adobe.ps",
       "",
       {"PSA", "DEL"},
       1,
       " <<<< The PostScript file is not created by KORVAL!\n",
       "",
       "adobe.ps",
       "kor00000.tmp"},
      {"adobe.ps",
       "",
       {"VORM", "DEL"},
       1,
       " <<<< The PostScript file is not created by KORVAL!\n"
       " <<<< adobe.ps is not removed!\n",
       "",
       "adobe.ps",
       "adobe.met"},
      // Any other text is taken for VORMIX.
      {"hello.met",
       "hello\n",
       {"HPGL"},
       1,
       " <<<< READ-Error in VORMIX file!\n",
       "",
       "",
       "hello.hpg"},
      {"nothere.met",
       "-",
       {"HPGL"},
       1,
       " <<<< nothere.met doesn't exist!\n",
       "",
       "",
       "nothere.hpg"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file + " " + testing::PrintToString(c.args));
    if (c.content.empty()) {
      put(c.file);
    } else if (c.content != "-") {
      spit(c.file, c.content);
    }
    std::remove("args.txt");
    std::vector<std::string> args = {c.file};
    args.insert(args.end(), c.args.begin(), c.args.end());
    expect_run(kordrv(args), c.status, c.out);
    EXPECT_EQ(exists("args.txt") ? slurp("args.txt") : "", c.printed);
    if (!c.made.empty()) {
      EXPECT_TRUE(exists(c.made)) << c.made;
    }
    if (!c.not_made.empty()) {
      EXPECT_FALSE(exists(c.not_made)) << c.not_made;
    }
  }
  // The unchanged print hands over the file as it is.
  put("adobe.ps");
  ASSERT_EQ(kordrv({"adobe.ps", "PSN"}).status, 0);
  EXPECT_EQ(slurp("printed.out"), slurp("adobe.ps"));
  // An empty file is no plot file.
  spit("empty.met", "");
  const Result r = kordrv({"empty.met", "VORM"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, " <<<< empty.met is empty!\n");
  EXPECT_FALSE(exists("empty_1.met"));
}

TEST(KordrvDevices, RecordsOfDeviceDatResolve) {
  Install inst;
  add_stub();
  put("page.met");
  inst.add_devices(record("PSA", "POST 2100 2970") + record("BADEM", "ABCD") +
                   record("CGMPG", "CGM 100 200") + record("CGMOK", "CGM") +
                   record("WIDTH", "POST 2100") +
                   // After four lines the next line names a new record.
                   "-\nFIFTH\nHPGL\n./stub.sh keep FIFTH %\n./stub.sh del FIFTH %\n"
                   "NEXT\nHPA4\n./stub.sh keep NEXT %\n./stub.sh del NEXT %\n"
                   // A "-" line forgets the record under way.
                   "PART\nPOST\n-\nRESTRT\nHPGL\n./stub.sh keep RESTRT %\n./stub.sh del RESTRT %\n"
                   "-\nFAIL\nPOST\nsh -c 'exit 3' %\nsh -c 'exit 3' %\n"
                   "-\nNOPCT\nPOST\n./stub.sh keep\n./stub.sh del\n");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string printed;  // the stub's arguments
    std::string head;     // the first bytes of the printed file
  };
  const std::string ps = "%!PS-Adobe", hp = " SP1;", cg = std::string("\0!", 2);
  const std::vector<Case> cases = {
      {{"PSA"}, 0, "", "del\nPSA\nkor00000.tmp\n", ps},
      {{"psa"}, 0, "", "del\nPSA\nkor00000.tmp\n", ps},
      {{"BADEM"}, 1, " <<<< The emulation ABCD is not defined!\n", "", ""},
      {{"CGMPG"}, 1, " <<<< The emulation CGM  is not defined!\n", "", ""},
      {{"CGMOK"}, 0, "", "del\nCGMOK\nkor00000.tmp\n", cg},
      {{"WIDTH"},
       0,
       "<<<< Not allowed page size in device.dat!\n",
       "del\nWIDTH\nkor00000.tmp\n",
       ps},
      {{"FIFTH"}, 0, "", "del\nFIFTH\nkor00000.tmp\n", hp},
      {{"NEXT"}, 0, "", "del\nNEXT\nkor00000.tmp\n", hp},
      {{"RESTRT"}, 0, "", "del\nRESTRT\nkor00000.tmp\n", hp},
      {{"PART"}, 1, " <<<< The device PART is not defined!\n", "", ""},
      {{"NOSUCH"}, 1, " <<<< The device NOSUCH is not defined!\n", "", ""},
      // A failing or impossible print keeps every file.
      {{"FAIL", "DEL"},
       1,
       " <<<< The print command ended with exit status 3: sh -c 'exit 3' 'kor00000.tmp'\n"
       " <<<< Nothing is removed: kor00000.tmp is kept, and so is page.met!\n",
       "",
       ""},
      {{"NOPCT", "DEL"},
       1,
       " <<<< A % ist missing in 'device.dat'!\n"
       " <<<< Nothing is removed: kor00000.tmp is kept, and so is page.met!\n",
       "",
       ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    std::remove("args.txt");
    std::remove("printed.out");
    std::remove("kor00000.tmp");
    std::vector<std::string> args = {"page.met"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    expect_run(kordrv(args), c.status, c.out);
    EXPECT_EQ(exists("args.txt") ? slurp("args.txt") : "", c.printed);
    EXPECT_EQ(slurp("printed.out").substr(0, c.head.size()), c.head);
    // The temporary file goes only after a successful print.
    EXPECT_EQ(exists("kor00000.tmp"), c.status == 1 && c.args.size() > 1);
    EXPECT_TRUE(exists("page.met"));
  }

  // The page and origin of a record reach the PostScript file: its origin
  // 300, 400 in 0.1 mm is 85.0, 113.4 points, and the plot fits into
  // 1000 by 1500 in 0.1 mm.
  inst.add_devices(record("PSB", "POST 1000 1500 300 400"));
  std::vector<double> box[2];
  const char *names[2] = {"PSA", "PSB"};
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(kordrv({"page.met", names[i]}).status, 0) << names[i];
    box[i] = header_bbox("printed.out");
    ASSERT_EQ(box[i].size(), 4u) << names[i];
    EXPECT_EQ(tooltest::shell("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=nullpage printed.out"), 0);
  }
  EXPECT_LT(box[0][0], 40.0);
  EXPECT_LT(box[0][1], 40.0);
  EXPECT_NEAR(box[1][0], 300 * 72 / 254.0, 2.0);
  EXPECT_NEAR(box[1][1], 400 * 72 / 254.0, 2.0);
  EXPECT_LE(box[1][2] - box[1][0], 1000 * 72 / 254.0 + 2.0);
  EXPECT_LE(box[1][3] - box[1][1], 1500 * 72 / 254.0 + 2.0);
}

TEST(KordrvDevices, BuiltInsNeedNoDeviceFile) {
  Install inst;
  put("page.met");
  // A device.dat that no record search gets past.
  spit("device.dat", "LONG " + std::string(80, 'x') + "\n");
  const char *display = std::getenv("DISPLAY");
  const std::string saved = display ? display : "";
  unsetenv("DISPLAY");
  expect_run(kordrv({"page.met", "PRINTR"}), 1,
             " <<<< Line 1 of device.dat is longer than 80 characters!\n");
  expect_run(kordrv({"page.met", "HPGL"}), 0, "The 'HPGL' file 'page.hpg' is created!\n");
  expect_run(kordrv({"page.met", "NONE"}), 0, "");
  EXPECT_TRUE(exists("page.met"));
  expect_run(kordrv({"page.met", "NONE", "DEL"}), 0, "");
  EXPECT_FALSE(exists("page.met"));
  // MET3 is the library's large window: without a display it fails in the
  // library's start-up, not in device.dat.
  put("page.met");
  const Result r = kordrv({"page.met", "MET3"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("X-Window display cannot be opened"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("device.dat"), std::string::npos) << r.out;
  if (display) setenv("DISPLAY", saved.c_str(), 1);
}

TEST(KordrvOutput, NamesVersionsAndTemporaryFiles) {
  Install inst;
  add_stub();
  inst.add_devices(record("PSA", "POST"));
  std::filesystem::create_directories("dir");
  put("page.met", "dir/plot.b.met");
  put("page.met", "korval.met");
  spit("korval.psc", "old\n");
  struct Case {
    std::vector<std::string> args;
    std::string out;
    std::string printed;
    std::string made;
  };
  const std::vector<Case> cases = {
      {{"dir/plot.b.met", "HPGL"}, "The 'HPGL' file 'plot.hpg' is created!\n", "", "plot.hpg"},
      {{"dir/plot.b.met", "TEKT"}, "The 'TEKT' file 'plot' is created!\n", "", "plot"},
      {{"korval.met", "POST"}, "The 'POST' file 'korval_1.psc' is created!\n", "", "korval_1.psc"},
      {{"korval.met", "POST", "F=named.psc"},
       "The 'POST' file 'named.psc' is created!\n",
       "",
       "named.psc"},
      // A file named with F= is printed with the keep command and stays; a
      // name beginning with "-" reaches the command as "./-...".
      {{"korval.met", "PSA", "F=-out.psc"}, "", "keep\nPSA\n./-out.psc\n", "-out.psc"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    std::remove("args.txt");
    expect_run(kordrv(c.args), 0, c.out);
    EXPECT_EQ(exists("args.txt") ? slurp("args.txt") : "", c.printed);
    EXPECT_TRUE(exists(c.made)) << c.made;
  }
  EXPECT_EQ(slurp("korval.psc"), "old\n");
  EXPECT_EQ(slurp("-out.psc"), slurp("printed.out"));

  // The temporary printer file is printed and removed; with an old one in
  // the way, the new one gets a version, and the old one stays untouched.
  for (const bool old : {false, true}) {
    SCOPED_TRACE(old);
    std::remove("args.txt");
    std::remove("printed.out");
    if (old) spit("kor00000.tmp", "an old file\n");
    expect_run(kordrv({"korval.met", "PSA"}), 0, "");
    const std::string tmp = old ? "kor000_1.tmp" : "kor00000.tmp";
    EXPECT_EQ(slurp("args.txt"), "del\nPSA\n" + tmp + "\n");
    EXPECT_EQ(slurp("printed.out").substr(0, 10), "%!PS-Adobe");
    EXPECT_FALSE(exists(tmp));
    EXPECT_EQ(exists("kor00000.tmp") ? slurp("kor00000.tmp") : "", old ? "an old file\n" : "");
  }
}

TEST(KordrvReaders, VormixItemsAndColours) {
  Install inst;
  put("page.met");
  put("colour.met");
  // Page 2970 by 2100: the pair (0.5, 0.5) of the longer side is the point
  // (1485, 2100 - 1485) = (1485, 615), and (0.25, 0.1) is (742.5, 1803).
  // HPGL 401 writes 4 units per plot unit with y from the bottom, over the
  // largest page coordinate 2099.
  auto hp = [](const char *pen, double x, double y) {
    return std::string(pen) + std::to_string(static_cast<int>(4 * x + 0.5)) + "," +
           std::to_string(static_cast<int>(4 * (2099 - y) + 0.5));
  };
  expect_run(kordrv({"page.met", "HPGL"}), 0, "The 'HPGL' file 'page.hpg' is created!\n");
  const std::vector<std::string> items = hpgl_items("page.hpg");
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[1], hp("PU", 1485, 615));
  EXPECT_EQ(items[2], hp("PD", 742.5, 1803));
  EXPECT_EQ(items[3], "PU0,0");
  // 99, 99, 31 is colour 200; 99, 99, 87 is 256, that is colour 0. A
  // colour change draws the pair held before it.
  expect_run(kordrv({"colour.met", "HPGL"}), 0, "The 'HPGL' file 'colour.hpg' is created!\n");
  EXPECT_EQ(hpgl_items("colour.hpg"),
            (std::vector<std::string>{items[0], "SP200", hp("PU", 1485, 615), hp("PD", 742.5, 1803),
                                      "SP0", hp("PD", 742.5, 615), "PU0,0"}));
  // The page goes to VORMIX unchanged.
  expect_run(kordrv({"page.met", "VORM"}), 0, "The 'VORM' file 'page_1.met' is created!\n");
  EXPECT_EQ(lines_of(slurp("page_1.met"))[0], "      29.7      21.0");

  // A file without its end item: the output is kept but not reported, the
  // input stays even with DEL.
  put("truncated.met");
  expect_run(kordrv({"truncated.met", "HPGL", "DEL"}), 1,
             " <<<< The VORMIX file is not complete!\n"
             " <<<< The output file truncated.hpg holds the plot only in part!\n"
             " <<<< truncated.met is not removed!\n");
  EXPECT_TRUE(exists("truncated.met"));
  ASSERT_TRUE(exists("truncated.hpg"));
  EXPECT_EQ(
      hpgl_items("truncated.hpg"),
      (std::vector<std::string>{items[0], hp("PU", 1485, 615), hp("PD", 742.5, 1803), "PU0,0"}));
}

TEST(KordrvReaders, HpglAndCgm) {
  Install inst;
  // Signs are ignored, instructions may span lines, PA is unknown in both
  // passes. The points are (25, 50) and (100, 200): the page is 101 by 201,
  // so the round trip to HPGL 401 gives the numbers back.
  put("signs.plt");
  expect_run(kordrv({"signs.plt", "HPGL"}), 0,
             " <<<< Unknown command PA in HPGL file!\n"
             " <<<< Unknown command PA in HPGL file!\n"
             "The 'HPGL' file 'signs.hpg' is created!\n");
  const std::vector<std::string> items = hpgl_items("signs.hpg");
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items, (std::vector<std::string>{items[0], "SP1", "SP3", "PU100,200", "PD400,800",
                                             "PU0,0", "PU0,0"}));

  // Two pictures, LINE COLOUR 200 and 5, lines from (1000, 500) to (2000,
  // 500) and from (1000, 1000) to (3000, 1000): the page is 3001 by 1001
  // and y is measured from the largest y, 1000.
  const std::vector<int> pictures = {
      0x0021, 0x0000,                                                  // BEGIN METAFILE
      0x0060, 0x0080,     0x5081,     0xC800,                          // picture, colour 200
      0x4028, cgmv(1000), cgmv(500),  cgmv(2000), cgmv(500),  0x00A0,  // line, END PICTURE
      0x0060, 0x0080,     0x5081,     0x0500,                          // picture, colour 5
      0x4028, cgmv(1000), cgmv(1000), cgmv(3000), cgmv(1000), 0x00A0};
  std::vector<int> whole = pictures;
  whole.push_back(0x0040);  // END METAFILE
  spit("two.cgm", cgm(whole));
  expect_run(kordrv({"two.cgm", "HPGL"}), 0, "The 'HPGL' file 'two.hpg' is created!\n");
  const std::vector<std::string> cgm_items = hpgl_items("two.hpg");
  ASSERT_FALSE(cgm_items.empty());
  EXPECT_EQ(cgm_items,
            (std::vector<std::string>{cgm_items[0], "SP200", "PU4000,2000", "PD8000,2000", "SP5",
                                      "PU4000,4000", "PD12000,4000", "PU0,0"}));
  // On PostScript both pictures are one page.
  expect_run(kordrv({"two.cgm", "POST"}), 0, "The 'POST' file 'two.psc' is created!\n");
  ASSERT_EQ(tooltest::shell("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=bbox two.psc "
                            "> bbox.txt 2>&1"),
            0);
  size_t pages = 0;
  for (const std::string &l : lines_of(slurp("bbox.txt"))) {
    if (l.compare(0, 14, "%%BoundingBox:") == 0) ++pages;
  }
  EXPECT_EQ(pages, 1u);

  // Without END METAFILE the reader stops in pass 1: no output at all.
  spit("noend.cgm", cgm(pictures));
  expect_run(kordrv({"noend.cgm", "VORM", "DEL"}), 1, ">>>> Unexpected end of CGM file!\n");
  EXPECT_FALSE(exists("noend.met"));
  EXPECT_TRUE(exists("noend.cgm"));
}

TEST(ShippedDeviceFile, EveryRecordPrintsThroughItsCommands) {
  Install inst;
  put("page.met");
  // The records call lpr: a stub of that name comes first on the search path.
  std::filesystem::create_directories("bin");
  spit("bin/lpr",
       "#!/bin/sh\n"
       "printf '%s\\n' \"$@\" > \"$KORVAL/lpr.args\"\n"
       "for f; do :; done\n"
       "cp -- \"$f\" \"$KORVAL/lpr.copy\"\n");
  chmod("bin/lpr", 0755);
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
  setenv("PATH", (inst.path() + "/bin:" + path).c_str(), 1);

  // The records: four lines after comments, empty lines and "-" lines.
  struct Rec {
    std::string name, emulation, cmd1, cmd2;
  };
  std::vector<Rec> recs;
  std::vector<std::string> cur;
  for (const std::string &l : lines_of(slurp("device.dat"))) {
    if (l.empty() || l[0] == '!' || l[0] == '/' || (l[0] == ' ' && cur.empty())) continue;
    if (l[0] == '-') {
      cur.clear();
      continue;
    }
    cur.push_back(l);
    if (cur.size() == 4) {
      recs.push_back({cur[0].substr(0, cur[0].find(' ')), cur[1], cur[2], cur[3]});
      cur.clear();
    }
  }
  EXPECT_TRUE(cur.empty());
  ASSERT_FALSE(recs.empty());
  // What a printer of each emulation is sent.
  const std::vector<std::pair<std::string, std::string>> heads = {{"POST", "%!PS-Adobe"},
                                                                  {"PSCL", "%!PS-Adobe"},
                                                                  {"HPGL", " SP1;"},
                                                                  {"HPA1", " SP1;"},
                                                                  {"HPA2", " SP1;"},
                                                                  {"HPA3", " SP1;"},
                                                                  {"HPA4", " SP1;"},
                                                                  {"KYOC", "!R!"},
                                                                  {"CGM", std::string("\0!", 2)},
                                                                  {"VORM", "      29.7"},
                                                                  // The raster printers of korhpj.
                                                                  {"PCL1", "\x1b*t300R"},
                                                                  {"PCL2", "\x1b*r"},
                                                                  {"PCL3", "\x1b*r"},
                                                                  {"PCL4", "\x1b*r"},
                                                                  {"PCL5", "\x1b*r"},
                                                                  {"FX81", "\r"},
                                                                  {"FX82", "\r"},
                                                                  {"FX83", "\r"}};
  for (const Rec &rec : recs) {
    SCOPED_TRACE(rec.name);
    EXPECT_LE(rec.name.size(), 6u);
    EXPECT_NE(rec.cmd1.find('%'), std::string::npos);
    EXPECT_NE(rec.cmd2.find('%'), std::string::npos);
    // A keyword of less than four characters stands alone on its line.
    std::string head, key = rec.emulation.substr(0, 4);
    for (const auto &[k, h] : heads) {
      if (key == k) head = h;
    }
    ASSERT_FALSE(head.empty()) << "emulation " << rec.emulation;
    std::remove("lpr.args");
    std::remove("lpr.copy");
    const bool raster = key.rfind("PCL", 0) == 0 || key.rfind("FX8", 0) == 0;
    expect_run(raster ? tooltest::run(tooltest::kKorhpj, {"page.met", rec.name})
                      : kordrv({"page.met", rec.name}),
               0, "");
    // A VORMIX printer gets the input unchanged, the others a new file.
    EXPECT_EQ(lines_of(slurp("lpr.args")).back(), key == "VORM" ? "page.met" : "kor00000.tmp");
    EXPECT_EQ(slurp("lpr.copy").substr(0, head.size()), head);
    EXPECT_FALSE(exists("kor00000.tmp"));
  }
  setenv("PATH", path.c_str(), 1);
}
