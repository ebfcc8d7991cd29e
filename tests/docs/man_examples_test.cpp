// The example programs of the manual (data/man/kap*.txt, app*.txt).
//
// An example is the block of lines from a line
//      /* Example N.n (writes FILE[, FILE...]) */
// to the line
//      /* End of example */
// indented by three blanks, as chapter 0 of the manual describes. Every
// example is copied out without its indentation, compiled with the C
// compiler against include/korval.h and the built library, and run in a
// temporary directory with KORVAL naming a directory of its own. It must
// exit with status 0 without a warning and write every file it names: a
// PostScript file must be accepted by Ghostscript, the other formats must
// begin as their format says.
//
// Paths come from the build (compile definitions KORVAL_SOURCE_DIR,
// KORVAL_C_COMPILER, KORVAL_LIBRARY) when it gives them, else from the
// environment variables of the same names (CC for the compiler), else
// from the place of this source file and of the test program.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------------------
// Paths
// ---------------------------------------------------------------------------

[[maybe_unused]] std::string env_or(const char *name, const std::string &fallback) {
  const char *v = std::getenv(name);
  return v && *v ? std::string(v) : fallback;
}

std::string source_dir() {
#ifdef KORVAL_SOURCE_DIR
  return KORVAL_SOURCE_DIR;
#else
  // This file is tests/docs/man_examples_test.cpp of the source tree.
  const fs::path here = fs::path(__FILE__);
  const std::string guess =
      here.is_absolute() ? here.parent_path().parent_path().parent_path().string() : ".";
  return env_or("KORVAL_SOURCE_DIR", guess);
#endif
}

std::string c_compiler() {
#ifdef KORVAL_C_COMPILER
  return KORVAL_C_COMPILER;
#else
  return env_or("KORVAL_C_COMPILER", env_or("CC", "cc"));
#endif
}

// The static library: given by the build, or found in the build tree above
// the test program (build/<dir>/lib/libkorval.a).
std::string library() {
#ifdef KORVAL_LIBRARY
  return KORVAL_LIBRARY;
#else
  const std::string given = env_or("KORVAL_LIBRARY", "");
  if (!given.empty()) return given;
  std::error_code ec;
  fs::path dir = fs::read_symlink("/proc/self/exe", ec).parent_path();
  for (int up = 0; up < 6 && !dir.empty(); ++up) {
    const fs::path cand = dir / "lib" / "libkorval.a";
    if (fs::exists(cand, ec)) return cand.string();
    if (dir == dir.parent_path()) break;
    dir = dir.parent_path();
  }
  return "";
#endif
}

std::string slurp(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// ---------------------------------------------------------------------------
// The examples of the manual
// ---------------------------------------------------------------------------

struct Example {
  std::string file;                  // kap1.txt
  int line = 0;                      // line of the start marker
  std::string id;                    // 1.2
  std::vector<std::string> outputs;  // the files it names
  std::string source;                // the program
  std::string problem;               // a fault of the marking, or ""
};

// How GoogleTest names an example in its messages.
void PrintTo(const Example &ex, std::ostream *os) {
  *os << "example " << ex.id << " at " << ex.file << ":" << ex.line;
}

const std::regex kStart(R"(^   /\* Example ([0-9]+|[A-C])\.([0-9]+) \(writes ([^)]+)\) \*/$)");
const std::string kEnd = "   /* End of example */";

// A range "film00.img to film11.img": the names from the first to the last,
// which differ only in a number of the same width. Empty when the two names
// do not form such a range.
std::vector<std::string> expand_range(const std::string &first, const std::string &last) {
  static const std::regex kNumbered(R"(^(.*?)([0-9]+)([^0-9]*)$)");
  std::smatch a, b;
  if (!std::regex_match(first, a, kNumbered) || !std::regex_match(last, b, kNumbered)) return {};
  if (a[1] != b[1] || a[3] != b[3] || a[2].length() != b[2].length()) return {};
  const int from = std::stoi(a[2].str()), to = std::stoi(b[2].str());
  if (to < from || to - from > 1000) return {};
  std::vector<std::string> out;
  for (int k = from; k <= to; ++k) {
    std::string digits = std::to_string(k);
    const size_t width = static_cast<size_t>(a[2].length());
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    out.push_back(a[1].str() + digits + a[3].str());
  }
  return out;
}

// The output names of a start marker: separated by commas, each a file
// name or a range "first to last". A piece that is neither is kept as it
// is, so that the marking test reports it.
std::vector<std::string> split_outputs(const std::string &list) {
  std::vector<std::string> out;
  std::stringstream in(list);
  std::string item;
  while (std::getline(in, item, ',')) {
    item.erase(0, item.find_first_not_of(' '));
    item.erase(item.find_last_not_of(' ') + 1);
    const size_t to = item.find(" to ");
    if (to != std::string::npos) {
      const std::vector<std::string> range = expand_range(item.substr(0, to), item.substr(to + 4));
      if (!range.empty()) {
        out.insert(out.end(), range.begin(), range.end());
        continue;
      }
    }
    out.push_back(item);
  }
  return out;
}

// The manual files in a fixed order: kap0.txt .. kap16.txt with kap6_1 and
// kap6_2, then the appendices.
std::vector<fs::path> manual_files() {
  std::vector<fs::path> files;
  const fs::path dir = fs::path(source_dir()) / "data" / "man";
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return files;
  for (const auto &e : fs::directory_iterator(dir, ec)) {
    const std::string n = e.path().filename().string();
    if (std::regex_match(n, std::regex(R"((kap[0-9]+(_[12])?|app[abc])\.txt)"))) {
      files.push_back(e.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Whether an example of the given chapter belongs in the file: "6" in
// kap6.txt, kap6_1.txt or kap6_2.txt; "A" in appa.txt.
bool chapter_matches(const std::string &chapter, const std::string &file) {
  std::smatch m;
  if (std::regex_match(file, m, std::regex(R"(kap([0-9]+)(_[12])?\.txt)"))) {
    return m[1].str() == chapter;
  }
  if (std::regex_match(file, m, std::regex(R"(app([abc])\.txt)"))) {
    return chapter.size() == 1 && chapter[0] == std::toupper(m[1].str()[0]);
  }
  return false;
}

std::vector<Example> load_examples() {
  std::vector<Example> all;
  for (const fs::path &path : manual_files()) {
    std::istringstream in(slurp(path));
    const std::string file = path.filename().string();
    std::string text;
    int n = 0;
    Example *open = nullptr;
    while (std::getline(in, text)) {
      ++n;
      std::smatch m;
      const bool looks_like_start = text.rfind("   /* Example ", 0) == 0;
      if (looks_like_start) {
        all.push_back(Example{});
        Example &ex = all.back();
        ex.file = file;
        ex.line = n;
        if (open) open->problem = "no end marker before the next example";
        open = &ex;
        if (!std::regex_match(text, m, kStart)) {
          ex.problem = "start marker not of the form /* Example N.n (writes FILE) */";
          continue;
        }
        ex.id = m[1].str() + "." + m[2].str();
        ex.outputs = split_outputs(m[3].str());
        if (!chapter_matches(m[1].str(), file)) ex.problem = "example number of another chapter";
        ex.source = text.substr(3) + "\n";
        continue;
      }
      if (!open) continue;
      if (text == kEnd) {
        open->source += text.substr(3) + "\n";
        open = nullptr;
      } else if (text.empty()) {
        open->source += "\n";
      } else if (text.rfind("   ", 0) == 0) {
        open->source += text.substr(3) + "\n";
      } else if (open->problem.empty()) {
        open->problem = "line " + std::to_string(n) + " is not indented by three blanks";
      }
    }
    if (open && open->problem.empty()) open->problem = "no end marker";
  }
  return all;
}

const std::vector<Example> &examples() {
  static const std::vector<Example> all = load_examples();
  return all;
}

// ---------------------------------------------------------------------------
// Running programs
// ---------------------------------------------------------------------------

struct Outcome {
  int status = -1;  // exit status, -1 when killed or not started
  bool timed_out = false;
  std::string output;  // standard output and standard error
};

// Runs argv in dir with standard input from /dev/null and the output into
// a file, for at most timeout seconds; extra holds NAME=VALUE pairs added
// to the environment.
Outcome run(const std::vector<std::string> &argv, const fs::path &dir,
            const std::vector<std::string> &extra, int timeout) {
  Outcome r;
  const fs::path log = dir / ".run.log";
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    FILE *in = std::freopen("/dev/null", "r", stdin);
    FILE *out = std::freopen(log.c_str(), "w", stdout);
    if (!in || !out || dup2(fileno(stdout), 2) < 0) _exit(127);
    for (const std::string &kv : extra) putenv(const_cast<char *>(kv.c_str()));
    std::vector<char *> args;
    for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    std::fprintf(stderr, "cannot start %s: %s\n", args[0], std::strerror(errno));
    _exit(127);
  }
  if (pid < 0) return r;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeout);
  int wstatus = 0;
  for (;;) {
    const pid_t w = waitpid(pid, &wstatus, WNOHANG);
    if (w == pid) break;
    if (w < 0 && errno != EINTR) break;
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &wstatus, 0);
      r.timed_out = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!r.timed_out && WIFEXITED(wstatus)) r.status = WEXITSTATUS(wstatus);
  r.output = slurp(log);
  return r;
}

// The compiler options that a library built with the sanitizers needs.
std::vector<std::string> sanitizer_flags(const std::string &lib) {
  const std::string bytes = slurp(lib);
  std::vector<std::string> flags;
  if (bytes.find("__asan_report") != std::string::npos) flags.push_back("-fsanitize=address");
  if (bytes.find("__ubsan_handle") != std::string::npos) flags.push_back("-fsanitize=undefined");
  return flags;
}

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "korval-man-XXXXXX").string();
    if (mkdtemp(tmpl.data())) path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const fs::path &path() const { return path_; }

 private:
  fs::path path_;
};

// What is wrong with an output file of the example, or "".
std::string check_output(const fs::path &dir, const std::string &name) {
  const fs::path p = dir / name;
  std::error_code ec;
  if (!fs::is_regular_file(p, ec)) return "the program did not write " + name;
  const std::string data = slurp(p);
  if (data.empty()) return name + " is empty";
  const std::string ext = p.extension().string();
  if (ext == ".ps" || ext == ".psc" || ext == ".eps") {
    if (data.rfind("%!PS", 0) != 0) return name + " does not begin with %!PS";
    const Outcome gs = run(
        {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=nullpage", name}, dir, {}, 60);
    if (gs.status != 0) return "Ghostscript rejects " + name + ":\n" + gs.output;
  } else if (ext == ".met") {
    float w = 0, h = 0;
    if (std::sscanf(data.c_str(), "%f %f", &w, &h) != 2 || !(w > 0 && h > 0)) {
      return name + " has no VORMIX page size in its first line";
    }
    if (data.find(" 9.0000000") == std::string::npos) return name + " has no VORMIX end item";
  } else if (ext == ".cgm") {
    if (data.size() < 4 || data[0] != 0x00 || data[1] != 0x21) {
      return name + " does not begin with BEGIN METAFILE";
    }
  } else if (ext == ".hpg") {
    if (data.rfind(" SP1;", 0) != 0) return name + " does not begin as an HPGL file of the library";
  } else if (ext == ".tif") {
    if (data.compare(0, 4, std::string("II*\0", 4)) != 0) return name + " is no TIFF file";
  } else if (ext == ".img") {
    if (data.rfind("!Bitmap", 0) != 0) return name + " is no image file";
  }
  return "";
}

// ---------------------------------------------------------------------------
// Tests
// ---------------------------------------------------------------------------

// The marking: every example is well formed, numbered once, in the chapter
// of its number, and a C program; the manual has examples at all.
TEST(ManExamples, MarkingIsWellFormed) {
  const std::vector<Example> &all = examples();
  ASSERT_FALSE(manual_files().empty()) << "no manual files under " << source_dir() << "/data/man";
  ASSERT_FALSE(all.empty()) << "the manual has no example programs";
  std::set<std::string> ids;
  for (const Example &ex : all) {
    const std::string where = ex.file + ":" + std::to_string(ex.line);
    EXPECT_TRUE(ex.problem.empty()) << where << ": " << ex.problem;
    if (!ex.problem.empty()) continue;
    EXPECT_TRUE(ids.insert(ex.id).second) << where << ": example " << ex.id << " twice";
    EXPECT_NE(ex.source.find("int main"), std::string::npos) << where << ": no main";
    EXPECT_FALSE(ex.outputs.empty()) << where;
    for (const std::string &o : ex.outputs) {
      EXPECT_TRUE(!o.empty() && o.find('/') == std::string::npos &&
                  o.find(' ') == std::string::npos)
          << where << ": output name \"" << o << "\"";
    }
  }
}

class ManExample : public ::testing::TestWithParam<Example> {};

TEST_P(ManExample, CompilesRunsAndWritesItsFiles) {
  const Example &ex = GetParam();
  ASSERT_TRUE(ex.problem.empty()) << ex.file << ":" << ex.line << ": " << ex.problem;
  const std::string lib = library();
  ASSERT_FALSE(lib.empty()) << "libkorval.a not found; set KORVAL_LIBRARY";
  ASSERT_TRUE(fs::exists(lib)) << lib;

  TempDir tmp;
  ASSERT_FALSE(tmp.path().empty());
  const fs::path dir = tmp.path() / "run";
  const fs::path home = tmp.path() / "korval";
  fs::create_directories(dir);
  fs::create_directories(home);
  std::error_code ec;
  fs::copy_file(fs::path(source_dir()) / "data" / "device.dat", home / "device.dat", ec);
  {
    std::ofstream out(dir / "example.c");
    out << ex.source;
  }

  std::vector<std::string> cc = {
      c_compiler(), "-std=c99", "-pedantic", "-Wall", "-Werror", "-I" + source_dir() + "/include",
      "example.c",  "-o",       "example",   lib,     "-lX11",   "-lm",
      "-lstdc++"};
  for (const std::string &f : sanitizer_flags(lib)) cc.push_back(f);
  const Outcome build = run(cc, dir, {}, 120);
  ASSERT_EQ(build.status, 0) << "example " << ex.id << " (" << ex.file << ":" << ex.line
                             << ") does not compile:\n"
                             << build.output;

  // Nothing but the program in the directory before it runs.
  fs::remove(dir / "example.c");
  const Outcome prog = run({"./example"}, dir, {"KORVAL=" + home.string()}, 60);
  ASSERT_FALSE(prog.timed_out) << "example " << ex.id << " did not end";
  EXPECT_EQ(prog.status, 0) << "example " << ex.id << ":\n" << prog.output;
  EXPECT_EQ(prog.output.find("<<<< Warning"), std::string::npos)
      << "example " << ex.id << " gives a warning:\n"
      << prog.output;
  EXPECT_EQ(prog.output.find("KORVAL is not defined"), std::string::npos) << prog.output;
  for (const std::string &o : ex.outputs) {
    const std::string fault = check_output(dir, o);
    EXPECT_TRUE(fault.empty()) << "example " << ex.id << ": " << fault;
  }
  // The usage log line shows that the program found its installation
  // directory (unless the example turns the log off).
  if (ex.source.find("korlog(\"none\")") == std::string::npos) {
    EXPECT_TRUE(fs::exists(home / "korval.log")) << "example " << ex.id << " wrote no log line";
  }
}

std::string example_name(const ::testing::TestParamInfo<Example> &info) {
  std::string id = info.param.id.empty() ? "line" + std::to_string(info.param.line) : info.param.id;
  std::replace(id.begin(), id.end(), '.', '_');
  std::string file = info.param.file.substr(0, info.param.file.find('.'));
  return file + "_Example_" + id;
}

INSTANTIATE_TEST_SUITE_P(Manual, ManExample, ::testing::ValuesIn(examples()), example_name);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ManExample);

}  // namespace
