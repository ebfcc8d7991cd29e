// kordrv without a display: the five command lines word by word, the names
// it refuses, the file kinds from the first bytes, the start-up decision,
// the device list from device.dat fixtures, and the way through /bin/sh:
// stub programs first on PATH record the arguments they receive (NUL
// separated), so that hostile names are seen to arrive as one unchanged
// argument each, and the built kordrv's hand-over reaches kordrv_nw with
// exactly its own arguments.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "drvw_cmd.h"
#include "tool_run.h"

namespace {

// The settings of a run (inside a test, Run names GoogleTest's member).
using Settings = kordrv::Run;
using kordrv::Target;

// The path comes from the build as the macro KORVAL_PROGRAM, which must expand to a string
// literal. The tests named Shell start this program through kordrv_run, while the tests above them
// call the functions of namespace kordrv directly in the test process.
const char *const kKordrvWindow = KORVAL_PROGRAM;  // the built kordrv

// ---------------------------------------------------------------------------
// Stub programs
// ---------------------------------------------------------------------------

// A temporary directory (also KORVAL and the working directory) with a bin/
// of stub programs first on PATH. Each stub writes its arguments, each
// followed by a NUL byte, to <dir>/<program>.args and exits with the status
// in the file <dir>/status (0 when there is none).
class Stubs : public TempDir {
 public:
  // The old PATH is copied before anything changes it, and a missing PATH counts as empty because
  // a std::string cannot be built from a null pointer. The base class is constructed first, so
  // path() already names the directory here.
  Stubs() : old_path_(std::getenv("PATH") ? std::getenv("PATH") : "") {
    namespace fs = std::filesystem;
    fs::create_directory(path() + "/bin");
    // ran() repeats these five names. A program added here but not there could run without the
    // tests noticing it.
    for (const char *prog : {"kordrv_nw", "korhpj", "korgif", "kortif", "korimg"}) {
      const std::string file = path() + "/bin/" + prog;
      // The unnamed stream is closed at the end of this statement, so the script is complete on
      // disk before it is made executable and run. The redirection stands after "done": a stub
      // started without arguments still creates an empty .args file, which tells "ran without
      // arguments" from "did not run". The path stands between single quotes in the script, so it
      // must not contain one itself.
      std::ofstream(file) << "#!/bin/sh\n"
                          << "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" << path()
                          << "/" << prog << ".args'\n"
                          << "st=0\n"
                          << "[ -f '" << path() << "/status' ] && st=$(cat '" << path()
                          << "/status')\n"
                          << "exit $st\n";
      // By default permissions() replaces the whole mode, here with read, write and execute for
      // the owner. Without the execute bit the search on PATH would pass over the stub.
      fs::permissions(file, fs::perms::owner_all);
    }
    // The stubs come first so that they win over installed programs of the same name. The old
    // directories must stay behind them, because the stubs themselves call cat.
    setenv("PATH", (path() + "/bin:" + old_path_).c_str(), 1);
  }
  // This body runs before the destructor of TempDir, so PATH no longer points into the directory
  // when the base class is torn down.
  ~Stubs() { setenv("PATH", old_path_.c_str(), 1); }

  // The programs that ran, in no particular order.
  std::vector<std::string> ran() const {
    std::vector<std::string> out;
    // The result follows the order of this list, not the order of the starts. Comparing it with a
    // list of one name therefore also proves that none of the other four programs ran.
    for (const char *prog : {"kordrv_nw", "korhpj", "korgif", "kortif", "korimg"}) {
      if (file_exists(path() + "/" + prog + ".args")) out.push_back(prog);
    }
    return out;
  }
  // The arguments that prog received.
  std::vector<std::string> args(const std::string &prog) const {
    const std::string s = slurp(path() + "/" + prog + ".args");
    std::vector<std::string> out;
    size_t at = 0;
    // Every argument ends with a NUL, so empty ones survive: the three bytes "a", NUL, NUL give
    // "a" with at moving to 2, then "" with at moving to 3, the end. Text after the last NUL is
    // dropped by the break.
    while (at < s.size()) {
      const size_t end = s.find('\0', at);
      if (end == std::string::npos) break;
      out.push_back(s.substr(at, end - at));
      at = end + 1;
    }
    return out;
  }
  // The .args files outlive a run. Without this call between two runs, ran() would still report
  // the program of the earlier one, and a start that failed could pass as a success.
  void forget() const {
    for (const std::string &p : ran()) std::filesystem::remove(path() + "/" + p + ".args");
  }
  // The status stays in force for every later stub run of the same Stubs object until it is
  // written again; forget() does not remove it.
  void exit_with(int status) const { tooltest::spit(path() + "/status", std::to_string(status)); }

 private:
  std::string old_path_;
};

// The settings of a run with every option on.
Settings all_on() {
  // The colour keyword cvlt is left at its start value, since the table file is chosen here.
  // Rotation 1 stands for the word ROT; the cases that want NOR set irotmd to 2 afterwards.
  Settings r;
  r.cfil = "/data/plot.met";
  r.cdev = "POST";
  r.istat = r.irevsc = r.ibacks = 1;
  r.iout = 1;
  r.cout = "out.ps";
  r.iclrtb = 1;
  r.cvfile = "tab.dat";
  r.irotmd = 1;
  r.xsclfc = 0.5f;
  r.npage1 = 2;
  r.npages = 5;
  r.nxwin = 640;
  r.nywin = 480;
  return r;
}

// ---------------------------------------------------------------------------
// The command lines
// ---------------------------------------------------------------------------

struct CommandCase {
  const char *what;
  // A plain function pointer is enough because the lambdas in the table capture nothing. It
  // receives settings that already hold the file /data/plot.met, so a case sets just what differs
  // from the start values.
  void (*set)(Settings &);
  int kind;
  const char *want;
};

// The expected text is compared as a whole, so the order of the words and the single blanks
// between them count as well: file, device, DEL, REV, -BS, F=, colour, rotation, S=, P=, N=, WS=.
// A case for another program sets words that this program does not take, to show that they are
// left out.
const CommandCase kCommands[] = {
    // Plot files.
    {"start values", [](Settings &) {}, kordrv::kVormix, "kordrv_nw '/data/plot.met' 'CONS'"},
    {"every word", [](Settings &r) { r = all_on(); }, kordrv::kVormix,
     "kordrv_nw '/data/plot.met' 'POST' DEL REV -BS F='out.ps' V='tab.dat' ROT S=0.500000 P=2 "
     "N=5 WS=640,480"},
    {"each kind up to 700 goes to the driver", [](Settings &r) { r = all_on(); }, kordrv::kPostScript,
     "kordrv_nw '/data/plot.met' 'POST' DEL REV -BS F='out.ps' V='tab.dat' ROT S=0.500000 P=2 "
     "N=5 WS=640,480"},
    {"CGM", [](Settings &) {}, kordrv::kCgm, "kordrv_nw '/data/plot.met' 'CONS'"},
    {"PRESCRIBE", [](Settings &) {}, kordrv::kPrescribe, "kordrv_nw '/data/plot.met' 'CONS'"},
    {"HPGL", [](Settings &) {}, kordrv::kHpgl, "kordrv_nw '/data/plot.met' 'CONS'"},
    {"DELETE alone", [](Settings &r) { r.istat = 1; }, kordrv::kVormix,
     "kordrv_nw '/data/plot.met' 'CONS' DEL"},
    {"REVERSE alone", [](Settings &r) { r.irevsc = 1; }, kordrv::kVormix,
     "kordrv_nw '/data/plot.met' 'CONS' REV"},
    {"Backing Store alone", [](Settings &r) { r.ibacks = 1; }, kordrv::kVormix,
     "kordrv_nw '/data/plot.met' 'CONS' -BS"},
    {"colour keyword", [](Settings &r) { r.cvlt = "RAIN"; }, kordrv::kVormix,
     "kordrv_nw '/data/plot.met' 'CONS' RAIN"},
    {"VGA keyword", [](Settings &r) { r.cvlt = "VGA"; }, kordrv::kVormix,
     "kordrv_nw '/data/plot.met' 'CONS' VGA"},
    {"colour table file wins over the keyword",
     [](Settings &r) {
       // Both colour choices are filled in on purpose. With iclrtb at 1 the file is sent as V= and
       // GREY must not appear beside it.
       r.cvlt = "GREY";
       r.iclrtb = 1;
       r.cvfile = "t.dat";
     },
     kordrv::kVormix, "kordrv_nw '/data/plot.met' 'CONS' V='t.dat'"},
    {"no rotation", [](Settings &r) { r.irotmd = 2; }, kordrv::kVormix,
     "kordrv_nw '/data/plot.met' 'CONS' NOR"},
    {"conversion file", [](Settings &r) { r.iout = 1, r.cout = "x.cgm"; }, kordrv::kVormix,
     "kordrv_nw '/data/plot.met' 'CONS' F='x.cgm'"},
    {"conversion name without its flag is not sent", [](Settings &r) { r.cout = "x.cgm"; },
     kordrv::kVormix, "kordrv_nw '/data/plot.met' 'CONS'"},
    {"factor 0.5", [](Settings &r) { r.xsclfc = 0.5f; }, kordrv::kVormix,
     "kordrv_nw '/data/plot.met' 'CONS' S=0.500000"},
    {"factor 0.00", [](Settings &r) { r.xsclfc = 0.0f; }, kordrv::kVormix,
     "kordrv_nw '/data/plot.met' 'CONS' S=0.000000"},
    {"factor 2.00", [](Settings &r) { r.xsclfc = 2.0f; }, kordrv::kVormix,
     "kordrv_nw '/data/plot.met' 'CONS' S=2.000000"},
    {"factor 0.33 of the scale", [](Settings &r) { r.xsclfc = static_cast<float>(33 / 100.0); },
     kordrv::kVormix, "kordrv_nw '/data/plot.met' 'CONS' S=0.330000"},
    {"starting page", [](Settings &r) { r.npage1 = 7; }, kordrv::kVormix,
     "kordrv_nw '/data/plot.met' 'CONS' P=7"},
    {"number of pages", [](Settings &r) { r.npages = 1; }, kordrv::kVormix,
     "kordrv_nw '/data/plot.met' 'CONS' N=1"},
    {"window width alone", [](Settings &r) { r.nxwin = 640; }, kordrv::kVormix,
     "kordrv_nw '/data/plot.met' 'CONS'"},
    {"window height alone", [](Settings &r) { r.nywin = 480; }, kordrv::kVormix,
     "kordrv_nw '/data/plot.met' 'CONS'"},
    {"window size", [](Settings &r) { r.nxwin = 640, r.nywin = 480; }, kordrv::kVormix,
     "kordrv_nw '/data/plot.met' 'CONS' WS=640,480"},
    {"FX81 is a driver device", [](Settings &r) { r.cdev = "FX81"; }, kordrv::kVormix,
     "kordrv_nw '/data/plot.met' 'FX81'"},
    // The raster-printer driver: no -BS, P=, N= or WS=.
    {"HPJ device, every word",
     [](Settings &r) {
       // Only the device changes against the full kordrv_nw line, and that alone moves the plot
       // file to korhpj. The factor S= stays, while -BS, P=2, N=5 and WS=640,480 disappear.
       r = all_on();
       r.cdev = "HPJ4";
     },
     kordrv::kVormix,
     "korhpj '/data/plot.met' 'HPJ4' DEL REV F='out.ps' V='tab.dat' ROT S=0.500000"},
    {"FX0 device, keyword and no rotation",
     [](Settings &r) {
       r.cdev = "FX01";
       r.cvlt = "SPEC";
       r.irotmd = 2;
       // Backing store and the page count are set only to show that they do not reach korhpj.
       r.ibacks = 1;
       r.npages = 3;
     },
     kordrv::kHpgl, "korhpj '/data/plot.met' 'FX01' SPEC NOR"},
    {"HPJ alone", [](Settings &r) { r.cdev = "HPJ"; }, kordrv::kCgm, "korhpj '/data/plot.met' 'HPJ'"},
    // GIF: no DEL and no rotation; nothing of the plot options.
    {"GIF, every word",
     [](Settings &r) {
       r = all_on();
       r.cfil = "/data/pic.gif";
     },
     kordrv::kGif, "korgif '/data/pic.gif' 'POST' F='out.ps'"},
    {"GIF, start values", [](Settings &r) { r.cfil = "/data/pic.gif"; }, kordrv::kGif,
     "korgif '/data/pic.gif' 'CONS'"},
    {"GIF with an HPJ device stays with korgif",
     [](Settings &r) {
       // The kind of the file is decided before the device: HPJ4 would send a plot file to korhpj,
       // but a GIF file stays with korgif and HPJ4 is handed on as its device.
       r.cfil = "/data/pic.gif";
       r.cdev = "HPJ4";
     },
     kordrv::kGif, "korgif '/data/pic.gif' 'HPJ4'"},
    // TIFF: DEL, F= and NOR, no ROT.
    {"TIFF, every word",
     [](Settings &r) {
       // all_on() asks for ROT, which has no word for kortif. It is left out silently; the next
       // case shows that NOR is still sent.
       r = all_on();
       r.cfil = "/data/pic.tif";
     },
     kordrv::kTiff, "kortif '/data/pic.tif' 'POST' DEL F='out.ps'"},
    {"TIFF, no rotation",
     [](Settings &r) {
       r = all_on();
       r.cfil = "/data/pic.tif";
       r.irotmd = 2;
     },
     kordrv::kTiff, "kortif '/data/pic.tif' 'POST' DEL F='out.ps' NOR"},
    // Image files: the plot words up to the rotation.
    {"image file, every word",
     [](Settings &r) {
       r = all_on();
       r.cfil = "/data/pic.img";
     },
     kordrv::kImage, "korimg '/data/pic.img' 'POST' DEL REV -BS F='out.ps' V='tab.dat' ROT"},
    {"image file, keyword and no rotation",
     [](Settings &r) {
       r.cfil = "/data/pic.img";
       r.cvlt = "RGRE";
       r.irotmd = 2;
       // The factor is set to show that no S= is sent to korimg.
       r.xsclfc = 0.5f;
     },
     kordrv::kImage, "korimg '/data/pic.img' 'CONS' RGRE NOR"},
    // Quoting: the file gets "./" before a leading "-", nothing else does.
    {"names are quoted",
     [](Settings &r) {
       // A quote inside a name closes the quoted text, adds an escaped quote and opens it again,
       // so -it's.met becomes './-it'\''s.met'. The names after F= and V= need no "./", because
       // the words they stand in do not begin with "-".
       r.cfil = "-it's.met";
       r.cdev = "-d'x";
       r.iout = 1;
       r.cout = "-o'ut";
       r.iclrtb = 1;
       r.cvfile = "-v'lt";
     },
     kordrv::kVormix,
     "kordrv_nw './-it'\\''s.met' '-d'\\''x' F='-o'\\''ut' V='-v'\\''lt'"},
};

TEST(Command, WordsOfTheFiveCommands) {
  for (const CommandCase &c : kCommands) {
    // Each case starts from fresh settings. Sharing one object would carry the options of one case
    // into the next.
    Settings r;
    r.cfil = "/data/plot.met";
    c.set(r);
    EXPECT_EQ(kordrv::command(r, c.kind), c.want) << c.what;
  }
}

TEST(Command, TargetsOfKindsAndDevices) {
  struct Case {
    int kind;
    const char *dev;
    Target want;
  };
  // The device is matched by its beginning: HPJ and HPJ300 go to korhpj, but HP is too short; FX0
  // and FX09 go there, but FX81 does not. The last three cases show that for GIF, TIFF and image
  // files the device has no say.
  for (const Case &c : {Case{kordrv::kVormix, "CONS", Target::kordrv_nw},
                        Case{kordrv::kVormix, "POST", Target::kordrv_nw},
                        Case{kordrv::kVormix, "FX81", Target::kordrv_nw},
                        Case{kordrv::kVormix, "HP", Target::kordrv_nw},
                        Case{kordrv::kPostScript, "HPJ", Target::korhpj},
                        Case{kordrv::kCgm, "HPJ300", Target::korhpj},
                        Case{kordrv::kPrescribe, "FX0", Target::korhpj},
                        Case{kordrv::kHpgl, "FX09", Target::korhpj},
                        Case{kordrv::kGif, "HPJ4", Target::korgif},
                        Case{kordrv::kTiff, "FX01", Target::kortif},
                        Case{kordrv::kImage, "HPJ4", Target::korimg}}) {
    EXPECT_EQ(kordrv::target_of(c.kind, c.dev), c.want) << c.kind << " " << c.dev;
  }
}

TEST(Command, PassThroughHoldsTheArgumentsAsGiven) {
  std::vector<std::string> words = {"kordrv", "-it's", "a b", ""};
  std::vector<char *> argv;
  // argv points into the strings of words, so words must not grow or change after this loop. The
  // null pointer at the end gives the array the shape that main receives.
  for (std::string &w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  EXPECT_EQ(kordrv::pass_through(1, argv.data()), "kordrv_nw");
  // The expected text has two blanks after the program name when arguments follow and none when
  // there are none. Unlike command(), pass_through puts no "./" before a leading "-": the word is
  // handed on as it was typed.
  EXPECT_EQ(kordrv::pass_through(2, argv.data()), "kordrv_nw  '-it'\\''s'");
  // The empty fourth argument must appear as '', or the shell would drop it and the program would
  // receive one argument less.
  EXPECT_EQ(kordrv::pass_through(4, argv.data()), "kordrv_nw  '-it'\\''s' 'a b' ''");
}

// ---------------------------------------------------------------------------
// Refusals
// ---------------------------------------------------------------------------

TEST(Refusal, NamesLongerThanTheirFields) {
  // One slash, 55 letters and the four characters of ".met" make 60, the longest name accepted;
  // n61 has one letter more and is the shortest that is refused.
  const std::string n60 = "/" + std::string(55, 'a') + ".met";  // 60 characters
  const std::string n61 = "/" + std::string(56, 'a') + ".met";
  ASSERT_EQ(n60.size(), 60u);
  struct Case {
    const char *what;
    // Besides the name, the function sets the flag that goes with it, iout or iclrtb. With the
    // flag at its start value the name would not be checked at all, as the end of this test shows.
    void (*set)(Settings &, const std::string &);
  };
  const Case cases[] = {
      {"file", [](Settings &r, const std::string &n) { r.cfil = n; }},
      {"conversion file", [](Settings &r, const std::string &n) { r.iout = 1, r.cout = n; }},
      {"colour table file", [](Settings &r, const std::string &n) { r.iclrtb = 1, r.cvfile = n; }},
  };
  for (const Case &c : cases) {
    // The limit is the same for all five programs. It also holds for the colour table with korgif
    // and kortif, although their command lines carry no V=: the flag decides whether the name is
    // checked, not the program.
    for (Target t : {Target::kordrv_nw, Target::korhpj, Target::korgif, Target::kortif,
                     Target::korimg}) {
      Settings r;
      r.cfil = "/data/plot.met";
      c.set(r, n60);
      EXPECT_EQ(kordrv::refusal(r, t), "") << c.what << " of 60 for " << kordrv::target_name(t);
      // The same field is overwritten with the longer name, so its one additional character is all
      // that can turn the answer into a refusal.
      c.set(r, n61);
      EXPECT_NE(kordrv::refusal(r, t), "") << c.what << " of 61 for " << kordrv::target_name(t);
    }
  }
  // A name that is not sent is not looked at.
  Settings r;
  r.cfil = "/data/plot.met";
  r.cout = n61;
  r.cvfile = n61;
  EXPECT_EQ(kordrv::refusal(r, Target::kordrv_nw), "");
}

TEST(Refusal, DeviceKeywordsOfOneToSixCharacters) {
  // The program is derived from the device, so HPJ300 is checked against korhpj and the others
  // against kordrv_nw.
  for (const char *dev : {"P", "POST", "HPJ300", "abcdef"}) {
    Settings r;
    r.cfil = "/data/plot.met";
    r.cdev = dev;
    EXPECT_EQ(kordrv::refusal(r, kordrv::target_of(kordrv::kVormix, dev)), "") << dev;
  }
  // The empty word and two words of seven characters lie just outside the limits. The last one is
  // a whole entry of the device list, as it would arrive if device_keyword had not been applied to
  // it.
  for (const char *dev : {"", "POSTSCR", "HPJ3000", "CONS   (Full screen)"}) {
    Settings r;
    r.cfil = "/data/plot.met";
    r.cdev = dev;
    for (Target t : {Target::kordrv_nw, Target::korhpj, Target::korgif, Target::kortif,
                     Target::korimg}) {
      EXPECT_NE(kordrv::refusal(r, t), "") << "'" << dev << "' for " << kordrv::target_name(t);
    }
  }
}

// Words that each target would read as one of its options instead of as a
// file or a device; and look-alikes that it reads as names.
struct OptionCase {
  Target t;
  // No word here is longer than six characters, so a refusal of it as a device cannot come from
  // the limit on the length. The file name test uses the same words with ".dat" behind them, which
  // works because the programs judge a word by its beginning.
  std::vector<const char *> options;
  // Near misses that must pass, such as DE, one letter short of DEL. They guard against a check
  // that refuses too much.
  std::vector<const char *> names;
};

// The programs differ in what they take for an option, so each has its own row. ROT is an option
// for korimg but a plain name for kortif and korgif; W=1 is one for korgif and kortif but not for
// kordrv_nw, which knows WS=. Capital and small letters count alike, as del and dele show. A
// change to the options of a program needs a matching change in its row.
const OptionCase kOptionWords[] = {
    {Target::kordrv_nw,
     {"del", "DELX", "KEEP", "REV", "ROTA", "nor", "FULL", "SMALL", "RAIN", "spec", "GREY", "RRAIN",
      "RSPEC", "RGREY", "VGA", "VGA1", "-V", "-nw", "-BS", "WS=1", "F=x", "S=1", "P=2", "N=3",
      "V=t"},
     {"CONS", "POST", "XWIN", "HPGL", "RAI", "DE", "VG", "W=1", "-I", "-D", "KYOC"}},
    // korhpj takes its file and device by their places.
    {Target::korhpj, {}, {"DEL", "ROT", "-V", "F=x", "RAIN", "VGA", "-BS"}},
    {Target::korgif,
     {"W=1", "w=", "-I", "-info", "-BS", "-V", "F=x"},
     {"DEL", "ROT", "NOR", "REV", "RAIN", "V=t", "S=1", "-NW", "-D"}},
    // kortif looks at three characters.
    {Target::kortif,
     {"DEL", "dele", "KEE", "REV", "NOR", "-BS", "-V", "-I", "W=1", "F=x"},
     {"ROT", "RAIN", "VGA", "V=t", "S=1", "FUL", "-NW", "DE"}},
    {Target::korimg,
     {"-V", "-I", "-BS", "DEL", "KEE", "REV", "ROT", "NOR", "SMAL", "RAIN", "SPEC", "GREY", "RRAI",
      "RSPE", "RGRE", "VGA", "F=x", "V=t"},
     {"FUL", "S=1", "W=1", "WS=1", "P=2", "-NW", "CONS"}},
};

TEST(Refusal, DeviceKeywordsThatTheTargetReadsAsOptions) {
  for (const OptionCase &c : kOptionWords) {
    for (const char *dev : c.options) {
      Settings r;
      r.cfil = "/data/plot.met";
      r.cdev = dev;
      EXPECT_NE(kordrv::refusal(r, c.t), "") << dev << " for " << kordrv::target_name(c.t);
    }
    for (const char *dev : c.names) {
      Settings r;
      r.cfil = "/data/plot.met";
      r.cdev = dev;
      EXPECT_EQ(kordrv::refusal(r, c.t), "") << dev << " for " << kordrv::target_name(c.t);
    }
  }
}

TEST(Refusal, RelativeFileNamesThatTheTargetReadsAsOptions) {
  for (const OptionCase &c : kOptionWords) {
    for (const char *word : c.options) {
      Settings r;
      r.cfil = std::string(word) + ".dat";
      // A name that begins with "-" gets "./" in front and passes.
      if (word[0] == '-') {
        EXPECT_EQ(kordrv::refusal(r, c.t), "") << r.cfil << " for " << kordrv::target_name(c.t);
      } else {
        EXPECT_NE(kordrv::refusal(r, c.t), "") << r.cfil << " for " << kordrv::target_name(c.t);
      }
      // With its directory the name is safe.
      r.cfil = "/data/" + r.cfil;
      EXPECT_EQ(kordrv::refusal(r, c.t), "") << r.cfil << " for " << kordrv::target_name(c.t);
      r.cfil = "./" + std::string(word) + ".dat";
      EXPECT_EQ(kordrv::refusal(r, c.t), "") << r.cfil << " for " << kordrv::target_name(c.t);
    }
    for (const char *word : c.names) {
      Settings r;
      r.cfil = std::string(word) + ".dat";
      EXPECT_EQ(kordrv::refusal(r, c.t), "") << r.cfil << " for " << kordrv::target_name(c.t);
    }
  }
  // The "./" that a leading "-" gets is sent.
  Settings r;
  // The word -V is an option of kordrv_nw, so without the added "./" this file could not be named
  // to it.
  r.cfil = "-V.met";
  EXPECT_EQ(kordrv::command(r, kordrv::kVormix), "kordrv_nw './-V.met' 'CONS'");
}

// ---------------------------------------------------------------------------
// File kinds
// ---------------------------------------------------------------------------

TEST(FileKind, KindFromTheFirstBytes) {
  TempDir dir;
  using std::string;
  struct Case {
    // A std::string rather than a C string, because several of the beginnings contain NUL bytes.
    string bytes;
    int kind;
  };
  // The byte count is given wherever a NUL matters, since a string made from a bare literal ends
  // at the first NUL. Most kinds come with a beginning that is just long enough and one that is a
  // byte too short: "GIF" is a GIF file, "GI" falls back to kVormix. That is the answer for
  // everything readable but unknown, including the TIFF files that begin with MM. Only an empty
  // file counts as unreadable.
  const Case cases[] = {
      {string("\0!", 2), kordrv::kCgm},
      {string("\0!\0\x20\x10\x22", 6), kordrv::kCgm},
      {string("\0", 1), kordrv::kVormix},
      {string("\0\"", 2), kordrv::kVormix},
      {string("!\0", 2), kordrv::kVormix},
      {"GIF89a\x01\x00", kordrv::kGif},
      {"GIF", kordrv::kGif},
      {"GI", kordrv::kVormix},
      {"gif89a", kordrv::kVormix},
      {string("II*\0\x08\0\0\0", 8), kordrv::kTiff},
      {string("II*\0", 4), kordrv::kTiff},
      {"II*", kordrv::kVormix},
      {"II*x", kordrv::kVormix},
      {string("MM\0*\0\0\0\x08", 8), kordrv::kVormix},
      {"!R! RES; UNIT D;\n", kordrv::kPrescribe},
      {"!R!", kordrv::kPrescribe},
      {"!R", kordrv::kVormix},
      {" !R!", kordrv::kVormix},
      {" SP1;\nPU0,0;\n", kordrv::kHpgl},
      {" SP1", kordrv::kHpgl},
      {" SP", kordrv::kVormix},
      {"SP1;", kordrv::kVormix},
      {"%!PS-Adobe-3.0 EPSF-3.0\n", kordrv::kPostScript},
      {"%!PS-Adobe", kordrv::kPostScript},
      {"%!PS\n", kordrv::kVormix},
      {"!Bitmap 100 100\n", kordrv::kImage},
      {"!Bitma", kordrv::kVormix},
      {"\n!R!\n", kordrv::kVormix},
      {"\n", kordrv::kVormix},
      {"   29.70     21.00  KORVAL\n", kordrv::kVormix},
      {string(120, 'x'), kordrv::kVormix},
      {"%!PS-Adobe" + string(200, ' '), kordrv::kPostScript},
      {"", kordrv::kUnreadable},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const string name = dir.path() + "/f" + std::to_string(i) + ".dat";
    tooltest::spit(name, cases[i].bytes);
    EXPECT_EQ(kordrv::chkfil(name), cases[i].kind) << "case " << i << ": '" << cases[i].bytes
                                                    << "'";
  }
  // Names that cannot be read as files.
  std::filesystem::create_directory(dir.path() + "/sub");
  // On Linux a directory can be opened for reading and fails only when it is read, so a successful
  // open is not proof of a file.
  EXPECT_EQ(kordrv::chkfil(dir.path() + "/sub"), kordrv::kUnreadable);
  EXPECT_EQ(kordrv::chkfil(dir.path() + "/sub/"), kordrv::kUnreadable);
  EXPECT_EQ(kordrv::chkfil(dir.path() + "/missing.met"), kordrv::kUnreadable);
  EXPECT_EQ(kordrv::chkfil(""), kordrv::kUnreadable);
  std::filesystem::create_symlink(dir.path() + "/nowhere", dir.path() + "/dangling.met");
  EXPECT_EQ(kordrv::chkfil(dir.path() + "/dangling.met"), kordrv::kUnreadable);
  const string locked = dir.path() + "/locked.met";
  tooltest::spit(locked, "!R!\n");
  // Without any permission bits the open fails for an ordinary user, although the content would be
  // recognised as kPrescribe.
  chmod(locked.c_str(), 0);
  if (geteuid() != 0) {  // root reads it all the same
    EXPECT_EQ(kordrv::chkfil(locked), kordrv::kUnreadable);
  }
}

// ---------------------------------------------------------------------------
// Start-up decision
// ---------------------------------------------------------------------------

TEST(Start, WindowOnlyWithoutArgumentsOrWithTheSingleSmallOption) {
  struct Case {
    std::vector<std::string> args;
    // The window is a separate answer from iwinop: for plot.met iwinop stays 1, yet no window is
    // asked for because there is an argument to hand on.
    bool window;
    int iwinop, ismall;
  };
  // iwinop starts at 1 and becomes 0 when an argument begins with -nw; ismall becomes 1 when one
  // begins with -s, in either case of letters. The pair -s -nw sets both, giving 0 and 1. The
  // window needs no arguments at all or a single small option, so -s given twice leaves it closed.
  const Case cases[] = {
      {{}, true, 1, 0},
      {{"-s"}, true, 1, 1},
      {{"-S"}, true, 1, 1},
      {{"-small"}, true, 1, 1},
      {{"-sx"}, true, 1, 1},
      {{"-nw"}, false, 0, 0},
      {{"-NW"}, false, 0, 0},
      {{"-nwx"}, false, 0, 0},
      {{"-n"}, false, 1, 0},
      {{"plot.met"}, false, 1, 0},
      {{"-v"}, false, 1, 0},
      {{"-s", "-s"}, false, 1, 1},
      {{"-s", "-nw"}, false, 0, 1},
      {{"plot.met", "POST"}, false, 1, 0},
      {{"plot.met", "-nw"}, false, 0, 0},
      {{""}, false, 1, 0},
  };
  for (const Case &c : cases) {
    std::vector<std::string> words = {"kordrv"};
    words.insert(words.end(), c.args.begin(), c.args.end());
    // The pointers are collected after the last insertion into words, since a growing vector may
    // move its strings and leave them dangling.
    std::vector<char *> argv;
    for (std::string &w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const kordrv::Start s = kordrv::getlis(static_cast<int>(words.size()), argv.data());
    std::string shown;
    // The quotes make an empty argument visible in a failure message.
    for (const std::string &a : c.args) shown += "'" + a + "' ";
    EXPECT_EQ(s.window, c.window) << shown;
    EXPECT_EQ(s.iwinop, c.iwinop) << shown;
    EXPECT_EQ(s.ismall, c.ismall) << shown;
  }
}

// ---------------------------------------------------------------------------
// Device list, colour list, masks
// ---------------------------------------------------------------------------

const std::vector<std::string> kScreens = {"CONS   (Full screen)", "XWIN   (Small window)"};
const std::vector<std::string> kConversions = {
    "VORM    (Conversion)", "CGM     (Conversion)", "POST    (Conversion)", "PSCL    (Conversion)",
    "HPGL    (Conversion)", "KYOC    (Conversion)", "IMAG    (Conversion)", "TIFF    (Conversion)"};

// The order of the expected list: the two screens, the records of device.dat in the order of the
// file, then the eight conversions.
std::vector<std::string> with_fixed(const std::vector<std::string> &records) {
  std::vector<std::string> out = kScreens;
  out.insert(out.end(), records.begin(), records.end());
  out.insert(out.end(), kConversions.begin(), kConversions.end());
  return out;
}

// The list with KORVAL's device.dat holding content; what was printed goes
// to *printed.
std::vector<std::string> items_of(const std::string &content, std::string *printed = nullptr) {
  // The directory must exist until get_items() has returned, because device.dat is looked up
  // through KORVAL, which points here as long as dir lives.
  TempDir dir;
  tooltest::spit(dir.path() + "/device.dat", content);
  // Text still waiting in the buffer of stdout would otherwise be written during the capture and
  // be taken for output of get_items().
  std::fflush(stdout);
  testing::internal::CaptureStdout();
  std::vector<std::string> items = kordrv::get_items();
  std::fflush(stdout);
  const std::string out = testing::internal::GetCapturedStdout();
  if (printed) *printed = out;
  return items;
}

// An entry is the first line after the start or after a dash line that is not empty, indented or a
// comment beginning with "!" or "/". Lines after it are skipped up to the next dash line. Trailing
// blanks are removed and the text is cut at 40 characters: 26 capitals and the 14 letters a to n.
TEST(DeviceList, RecordsSeparatedByDashLines) {
  std::string printed;
  const std::vector<std::string> items = items_of(
      "! Devices of the test\n"
      "/KORDRV a help line\n"
      "/*      another help line\n"
      "\n"
      "HPJ4   HP LaserJet 4 at 300 dpi      \n"
      "HPJ4   100 100\n"
      "lpr %\n"
      "lpr -r %\n"
      "-\n"
      "   an indented line between records\n"
      "POSTX  PostScript printer\n"
      "POST\n"
      "! a comment inside a record\n"
      "lpr %\n"
      "lpr %\n"
      "  an indented line inside a record\n"
      "-------------------------------------\n"
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz\n"
      "POST\n"
      "-\n",
      &printed);
  EXPECT_EQ(items, with_fixed({"HPJ4   HP LaserJet 4 at 300 dpi", "POSTX  PostScript printer",
                               "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn"}));
  EXPECT_EQ(printed, "");
}

// Only a dash line opens a new record, so POSTX is swallowed as one more line of the HPJ4 record.
// The last record is listed although no dash line follows it.
TEST(DeviceList, RecordsWithoutADashLineAreOneEntry) {
  const std::vector<std::string> items = items_of(
      "HPJ4   first record\nHPJ4\nlpr %\nlpr %\n"
      "POSTX  second record\nPOST\nlpr %\nlpr %\n"
      "-\n"
      "KYOC1  third record\nKYOC\nlpr %\nlpr %\n");
  EXPECT_EQ(items, with_fixed({"HPJ4   first record", "KYOC1  third record"}));
}

TEST(DeviceList, EveryRecordOfALongFileIsListed) {
  std::string content;
  std::vector<std::string> want;
  for (int i = 1; i <= 150; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "D%05d record %d", i, i);
    content += std::string(name) + "\nPOST\nlpr %\nlpr %\n-\n";
    want.push_back(name);
  }
  const std::vector<std::string> items = items_of(content);
  // 150 records and the ten fixed entries. The size is checked first, so that a limit on the
  // number of entries shows up as a plain count.
  ASSERT_EQ(items.size(), 160u);
  EXPECT_EQ(items, with_fixed(want));
}

TEST(DeviceList, WithoutKorvalOrDeviceFileTheFixedEntries) {
  {
    TempDir dir;  // no device.dat
    testing::internal::CaptureStdout();
    const std::vector<std::string> items = kordrv::get_items();
    std::fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(items, with_fixed({}));
    EXPECT_NE(out.find(dir.path() + "/device.dat"), std::string::npos) << out;
  }
  // A copy is needed, because the pointer from getenv need not stay valid once the variable is
  // removed.
  const std::string saved = std::getenv("KORVAL") ? std::getenv("KORVAL") : "";
  unsetenv("KORVAL");
  testing::internal::CaptureStdout();
  const std::vector<std::string> items = kordrv::get_items();
  std::fflush(stdout);
  const std::string out = testing::internal::GetCapturedStdout();
  // KORVAL is put back before the checks, so later tests find it whatever the outcome here.
  if (!saved.empty()) setenv("KORVAL", saved.c_str(), 1);
  EXPECT_EQ(out, "<<<< The environment KORVAL is not defined!\n");
  EXPECT_EQ(items.size(), 10u);
  EXPECT_EQ(items, with_fixed({}));
}

TEST(DeviceList, KeywordOfAnEntryIsItsFirstWord) {
  struct Case {
    const char *entry, *keyword;
  };
  for (const Case &c : {Case{"CONS   (Full screen)", "CONS"}, Case{"XWIN   (Small window)", "XWIN"},
                        Case{"HPJ    LaserJet", "HPJ"}, Case{"POST    (Conversion)", "POST"},
                        Case{"CGM     (Conversion)", "CGM"}, Case{"HPJ300", "HPJ300"},
                        Case{"LONGNAME device", "LONGNAME"}}) {
    EXPECT_EQ(kordrv::device_keyword(c.entry), c.keyword) << c.entry;
  }
  // The longer word is refused, not cut into another device.
  Settings r;
  r.cfil = "/data/plot.met";
  // LONGNAME has eight characters, two more than a device may have. If it were cut to fit, the
  // output could go to a different device without a word.
  r.cdev = kordrv::device_keyword("LONGNAME device");
  EXPECT_NE(kordrv::refusal(r, Target::kordrv_nw), "");
}

TEST(Lists, ColourKeywordsAndFileMasks) {
  // The keyword is the first four characters of the entry with their case kept, so Default gives
  // Defa, and VGA, which is shorter, stays whole.
  const char *const keywords[9] = {"Defa", "SMAL", "RAIN", "SPEC", "GREY",
                                   "RRAI", "RSPE", "RGRE", "VGA"};
  const char *const items[9] = {"Default", "SMALL", "RAINBOW", "SPECTRUM", "GREY",
                                "RRAIN",   "RSPEC", "RGREY",   "VGA"};
  for (int i = 0; i < 9; ++i) {
    EXPECT_STREQ(kordrv::kColourItems[i], items[i]);
    EXPECT_EQ(kordrv::colour_keyword(kordrv::kColourItems[i]), keywords[i]);
  }
  const char *const masks[9] = {"korval.*", "*.met", "*.cgm", "*.hpg", "*.psc",
                                "*.kyo",    "*.gif", "*.tif", "*.img"};
  for (int i = 0; i < 9; ++i) EXPECT_STREQ(kordrv::getmaske(i), masks[i]) << i;
}

// ---------------------------------------------------------------------------
// Through the shell
// ---------------------------------------------------------------------------

TEST(Shell, HostileNamesReachEachProgramUnchanged) {
  Stubs s;
  // Names with a blank, both quotes, ";", "$(...)", a backquote and a
  // leading "-" (which only the file gets "./" before).
  const std::vector<std::string> files = {
      "a b'c\"d;e$(touch pwned)f`touch pwned`.dat",
      "-it's; $(touch pwned) `touch pwned` \"x\".dat",
  };
  // outs and tables are indexed together with files, so the three lists must keep the same length.
  const std::vector<std::string> outs = {"o u't\";$(touch pwned)`touch pwned`.ps",
                                         "-out $(touch pwned)'.ps"};
  const std::vector<std::string> tables = {"t a'b\";$(touch pwned)`touch pwned`.tab",
                                           "-tab`touch pwned`'"};
  struct Device {
    const char *plot, *hpj;
  };
  // Each device stays within six characters, or refusal() would stop the case before the shell is
  // reached. The second column begins with HPJ or FX0, which is what routes a plot file to korhpj.
  const Device devices[] = {{"a b", "HPJ a"}, {"q'\"", "HPJ'\""}, {";x", "HPJ;x"},
                            {"$(id)", "HPJ$()"}, {"`id`", "HPJ`x`"}, {"-d", "FX0-d"}};
  struct Route {
    int kind;
    bool hpj;
    const char *prog;
  };
  const Route routes[] = {{kordrv::kVormix, false, "kordrv_nw"},
                          {kordrv::kVormix, true, "korhpj"},
                          {kordrv::kGif, false, "korgif"},
                          {kordrv::kTiff, false, "kortif"},
                          {kordrv::kImage, false, "korimg"}};
  for (const Route &route : routes) {
    for (size_t i = 0; i < files.size(); ++i) {
      for (const Device &dev : devices) {
        Settings r;
        r.cfil = files[i];
        r.cdev = route.hpj ? dev.hpj : dev.plot;
        r.istat = 1;
        r.iout = 1;
        r.cout = outs[i];
        r.iclrtb = 1;
        r.cvfile = tables[i];
        const Target t = kordrv::target_of(route.kind, r.cdev);
        // This and the next check stop the test if the case would take another route or be
        // refused; the comparison of the arguments below would then say nothing about quoting.
        ASSERT_STREQ(kordrv::target_name(t), route.prog) << r.cdev;
        ASSERT_EQ(kordrv::refusal(r, t), "") << r.cfil << " " << r.cdev;
        s.forget();
        const int status = kordrv::run_shell(kordrv::command(r, route.kind));
        EXPECT_EQ(kordrv::status_text(route.prog, status), "");
        ASSERT_EQ(s.ran(), std::vector<std::string>{route.prog});
        // The expected arguments are the raw names without any quotes, since the shell must have
        // removed exactly what command() added. A substitution that was carried out would change
        // the text here or leave the file pwned behind.
        std::vector<std::string> want = {(files[i][0] == '-' ? "./" : "") + files[i], r.cdev};
        if (route.kind != kordrv::kGif) want.push_back("DEL");
        want.push_back("F=" + outs[i]);
        // korhpj is covered too, because its route also has the kind kVormix. korgif and kortif
        // get no V=, although the table is set.
        if (route.kind == kordrv::kVormix || route.kind == kordrv::kImage)
          want.push_back("V=" + tables[i]);
        EXPECT_EQ(s.args(route.prog), want) << kordrv::command(r, route.kind);
      }
    }
  }
  EXPECT_FALSE(file_exists(s.path() + "/pwned"));
  EXPECT_FALSE(file_exists("pwned"));
}

TEST(Shell, StatusTextsOfTheStartedProgram) {
  EXPECT_EQ(kordrv::status_text("korgif", kordrv::run_shell("exit 0")), "");
  const std::string failed = kordrv::status_text("korgif", kordrv::run_shell("exit 3"));
  EXPECT_NE(failed.find("korgif"), std::string::npos) << failed;
  EXPECT_NE(failed.find('3'), std::string::npos) << failed;
  const std::string missing =
      kordrv::status_text("kortif", kordrv::run_shell("exec /nonexistent/kortif 2>/dev/null"));
  EXPECT_NE(missing.find("kortif"), std::string::npos) << missing;
  EXPECT_NE(missing, failed);
  // $$ is the process number of the shell itself, so the shell dies by the signal and does not
  // report it as an exit status of a child.
  const std::string killed = kordrv::status_text("korimg", kordrv::run_shell("kill -9 $$"));
  EXPECT_NE(killed.find("korimg"), std::string::npos) << killed;
  EXPECT_NE(killed.find('9'), std::string::npos) << killed;
}

// The built kordrv with arguments, without a display.
tooltest::Result kordrv_run(const std::vector<std::string> &args) {
  return tooltest::run(kKordrvWindow, args, "", 30);
}

TEST(Shell, PassThroughGivesKordrvNwExactlyItsArguments) {
  Stubs s;
  setenv("DISPLAY", ":0", 1);  // the hand-over needs no display
  // The first list holds what a shell could split, expand or drop: blanks, quotes, a line break,
  // an empty argument and "*". The others check the decision: -nw is handed on and not consumed,
  // and -s given twice or with a second argument goes to kordrv_nw instead of asking for the
  // window.
  const std::vector<std::string> lists[] = {
      {"-nw", "a b", "it's", "\"q\"", ";", "$(touch pwned)", "`touch pwned`", "-dash", "",
       "two\nlines", "F=o'u t", "*"},
      {"-it's.met", "-nw"},
      {"plot.met", "POST", "DEL", "S=0.5"},
      {"plot.met"},
      {"-v"},
      {"-nw"},
      {"-s", "-s"},
      {"-s", "$(touch pwned)"},
  };
  for (const std::vector<std::string> &args : lists) {
    s.forget();
    const tooltest::Result r = kordrv_run(args);
    EXPECT_EQ(r.status, 0) << r.out;
    // An assertion that ends the test, because without a start of kordrv_nw there is no argument
    // file for the next line to read.
    ASSERT_EQ(s.ran(), std::vector<std::string>{"kordrv_nw"}) << args[0];
    EXPECT_EQ(s.args("kordrv_nw"), args);
  }
  EXPECT_FALSE(file_exists(s.path() + "/pwned"));
}

TEST(Shell, WithoutADisplay) {
  Stubs s;
  // No arguments: kordrv_nw without any.
  unsetenv("DISPLAY");
  tooltest::Result r = kordrv_run({});
  EXPECT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(s.ran(), std::vector<std::string>{"kordrv_nw"});
  EXPECT_EQ(s.args("kordrv_nw"), std::vector<std::string>{});
  // args() ignores text without a NUL at its end, so the file itself is compared as well.
  EXPECT_EQ(slurp(s.path() + "/kordrv_nw.args"), "");
  // A display that cannot be opened does the same.
  s.forget();
  setenv("DISPLAY", ":9999", 1);
  r = kordrv_run({});
  EXPECT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(s.ran(), std::vector<std::string>{"kordrv_nw"});
  EXPECT_EQ(s.args("kordrv_nw"), std::vector<std::string>{});
  // The single "-s" asks for the window: a message and status 1, and
  // kordrv_nw is not started with "-s" as a file name.
  for (const char *small : {"-s", "-S"}) {
    s.forget();
    r = kordrv_run({small});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("<<<<"), std::string::npos) << r.out;
    EXPECT_EQ(s.ran(), std::vector<std::string>{});
  }
  unsetenv("DISPLAY");
}

TEST(Shell, ExitStatusOfThePassThrough) {
  Stubs s;
  unsetenv("DISPLAY");
  struct Case {
    int stub, want;
  };
  // The status is not handed through: 0 stays 0, and the nonzero values 1, 3, 127 and 255 all
  // become 1.
  for (const Case &c : {Case{0, 0}, Case{1, 1}, Case{3, 1}, Case{127, 1}, Case{255, 1}}) {
    s.exit_with(c.stub);
    s.forget();
    const tooltest::Result r = kordrv_run({"plot.met", "POST"});
    EXPECT_EQ(r.status, c.want) << "kordrv_nw ended with " << c.stub;
    EXPECT_EQ(s.args("kordrv_nw"), (std::vector<std::string>{"plot.met", "POST"}));
  }
  // kordrv_nw not on the search path at all.
  const std::string saved = std::getenv("PATH");
  // This directory is never created, so neither a stub nor an installed kordrv_nw can be found.
  // PATH is put back directly after the run, before the checks and the last case.
  setenv("PATH", (s.path() + "/empty").c_str(), 1);
  const tooltest::Result r = kordrv_run({"plot.met"});
  setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(r.status, 1) << r.out;
  // Killed by a signal.
  tooltest::spit(s.path() + "/bin/kordrv_nw", "#!/bin/sh\nkill -9 $$\n");
  // The stub ends by signal 9 and has no exit status of its own. The caller must still see 1, as
  // for any other failure.
  const tooltest::Result k = kordrv_run({"plot.met"});
  EXPECT_EQ(k.status, 1) << k.out;
}

}  // namespace
