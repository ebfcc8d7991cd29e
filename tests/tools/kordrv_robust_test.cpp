// kordrv_nw on files that no one here wrote: gnuplot's CGM and HPGL plots,
// random bytes (alone and behind the signatures that select a reader),
// random but well-formed element streams, and truncated copies of files the
// library wrote. Whatever the input, the driver ends by itself with status 0
// or 1, and it reports, prints or removes only after a complete output:
//   status 0  <=>  "is created!" (conversion) or a print (printer record),
//   the created or printed file renders in ghostscript and ends with the
//   library's trailer, and the input (given with DEL) goes only after that.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tool_run.h"

namespace {

using tooltest::exists;
using tooltest::Install;
using tooltest::kordrv;
using tooltest::slurp;
using tooltest::spit;

struct Input {
  std::string label;
  std::string bytes;
};

// A printer record STUB whose print commands run a stub that records its
// arguments and keeps a copy of the printed file.
void add_printer(const Install &in) {
  const std::string d = in.path();
  spit(d + "/stub", "#!/bin/sh\nprintf '%s\\0' \"$@\" >> '" + d + "/args'\ncat -- \"$2\" > '" + d +
                        "/printed'\n");
  std::filesystem::permissions(d + "/stub", std::filesystem::perms::owner_all);
  in.add_devices("-\nSTUB     test printer\nPOST\nexec " + d + "/stub keep %\nexec " + d +
                 "/stub del %\n");
}

bool has(const std::string &s, const std::string &part) {
  return s.find(part) != std::string::npos;
}

// The file is PostScript that ghostscript renders without an error and that
// ends with the library's trailer.
void expect_complete_postscript(const std::string &file) {
  ASSERT_TRUE(exists(file)) << file;
  const tooltest::Result gs = tooltest::run(
      "/usr/bin/gs", {"-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=nullpage", file}, "", 60);
  EXPECT_EQ(gs.status, 0) << gs.out;
  std::string ps = slurp(file);
  while (!ps.empty() && (ps.back() == ' ' || ps.back() == '\n')) ps.pop_back();
  EXPECT_TRUE(ps.size() >= 8 && ps.compare(ps.size() - 8, 8, "showpage") == 0)
      << "no trailer at the end of " << file;
}

void expect_ended_by_itself(const tooltest::Result &r) {
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, 0) << r.out;
  EXPECT_TRUE(r.status == 0 || r.status == 1) << "status " << r.status << "\n" << r.out;
}

// Runs the input to POST (a kept file) and to the printer STUB (a printed
// temporary file), both with DEL, in the installation's working directory.
// Returns the exit status of the conversion.
int check(const Install &in, const Input &c) {
  SCOPED_TRACE(c.label);
  const std::string name = "case.plt";
  std::error_code ec;

  spit(name, c.bytes);
  const tooltest::Result r = kordrv({name, "POST", "DEL"}, "", 30);
  expect_ended_by_itself(r);
  const bool created = has(r.out, "' is created!");
  EXPECT_EQ(created, r.status == 0) << r.out;
  if (created) {
    const size_t end = r.out.find("' is created!");
    const size_t begin = r.out.rfind('\'', end - 1) + 1;
    expect_complete_postscript(r.out.substr(begin, end - begin));
  }
  EXPECT_EQ(exists(name), r.status != 0);
  for (const auto &e : std::filesystem::directory_iterator(".")) {
    if (e.path().extension() == ".psc") std::filesystem::remove(e.path(), ec);
  }

  spit(name, c.bytes);
  std::filesystem::remove(in.path() + "/args", ec);
  std::filesystem::remove(in.path() + "/printed", ec);
  const tooltest::Result p = kordrv({name, "STUB", "DEL"}, "", 30);
  expect_ended_by_itself(p);
  const std::string args = slurp(in.path() + "/args");
  EXPECT_EQ(!args.empty(), p.status == 0) << p.out;
  if (!args.empty()) {
    EXPECT_EQ(args, std::string("del\0kor00000.tmp\0", 17));
    expect_complete_postscript(in.path() + "/printed");
    EXPECT_FALSE(exists("kor00000.tmp"));
  }
  EXPECT_EQ(exists(name), p.status != 0);
  std::filesystem::remove("kor00000.tmp", ec);
  return r.status;
}

std::string random_bytes(uint32_t seed, size_t n, const std::string &alphabet = "") {
  std::mt19937 g(seed);
  std::string s(n, '\0');
  for (char &c : s) {
    const uint32_t v = g();
    c = alphabet.empty() ? static_cast<char>(v & 0xFF) : alphabet[v % alphabet.size()];
  }
  return s;
}

std::string be16(int v) {
  return std::string{static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)};
}

// A CGM stream of random elements after BEGIN METAFILE: polylines with
// points anywhere in the 16-bit range (short and long form), line colours,
// elements of other classes with parameters, and END METAFILE unless cut.
std::string random_cgm(uint32_t seed, int elements, bool end) {
  std::mt19937 g(seed);
  std::string s = be16(0x0021) + be16(0);
  for (int e = 0; e < elements; ++e) {
    switch (g() % 4) {
      case 0:
      case 1: {
        const int points = 1 + static_cast<int>(g() % 40);
        const int len = 4 * points;
        s += len < 31 ? be16(0x4020 | len) : be16(0x4020 | 31) + be16(len);
        for (int i = 0; i < 2 * points; ++i) s += be16(static_cast<int>(g() & 0xFFFF));
        break;
      }
      case 2:
        s += be16(0x5080 | 2) + be16(static_cast<int>(g() & 0xFFFF));
        break;
      default: {
        const int len = static_cast<int>(g() % 12);
        s += be16(static_cast<int>((g() % 10) << 12 | (g() % 128) << 5 | len));
        s += random_bytes(g(), static_cast<size_t>((len + 1) / 2 * 2));
        break;
      }
    }
  }
  if (end) s += be16(0x0040);
  return s;
}

// HPGL instructions with random numbers (signs and decimal points, which
// the reader skips, so that "12.5" is read as 125), spread over lines at
// random; with huge, some numbers have 25 digits.
std::string random_hpgl(uint32_t seed, int n, bool huge) {
  std::mt19937 g(seed);
  const char *cmds[] = {"PU", "PD", "SP", "PA", "IN", "XY"};
  auto number = [&]() {
    std::string v = g() % 4 == 0 ? "-" : "";
    v += random_bytes(g(), huge && g() % 16 == 0 ? 25 : 1 + g() % 3, "0123456789");
    if (g() % 3 == 0) v += "." + random_bytes(g(), 1 + g() % 2, "0123456789");
    return v;
  };
  std::string s = " SP1;\n";
  for (int i = 0; i < n; ++i) {
    s += cmds[g() % 6] + number() + "," + number();
    s += g() % 5 == 0 ? ";\n" : ";";
  }
  return s;
}

const std::string kVormixHeader = "      29.7      21.0\n";

TEST(KordrvRobust, GnuplotFiles) {
  Install in;
  add_printer(in);
  const std::vector<std::pair<std::string, std::string>> plots = {
      {"cgm", "set term cgm; set output 'g1.cgm'; plot sin(x), cos(x) with points"},
      {"cgm", "set term cgm; set output 'g2.cgm'; splot x*y with lines"},
      {"hpgl", "set term hpgl; set output 'g1.hpgl'; plot sin(x) title 'a;b', cos(x)"},
      {"hpgl", "set term hpgl; set output 'g2.hpgl'; splot x**2-y**2"},
  };
  std::vector<Input> cases;
  for (size_t i = 0; i < plots.size(); ++i) {
    ASSERT_EQ(tooltest::shell("gnuplot -e \"" + plots[i].second + "\" 2>/dev/null"), 0);
    const std::string file = "g" + std::to_string(i % 2 + 1) + "." + plots[i].first;
    const std::string g = slurp(file);
    ASSERT_FALSE(g.empty()) << file;
    cases.push_back({file, g});
    // Behind the signature that makes the driver read it with its own
    // reader: BEGIN METAFILE with one skipped word, or " SP1;".
    const std::string head = plots[i].first == "cgm" ? be16(0x0021) + be16(0) : " SP1;\n";
    cases.push_back({file + " behind a signature", head + g});
    cases.push_back({file + " behind a signature, cut", (head + g).substr(0, g.size() / 2)});
  }
  for (const Input &c : cases) check(in, c);
}

TEST(KordrvRobust, RandomBytes) {
  Install in;
  add_printer(in);
  const std::vector<std::pair<std::string, std::string>> heads = {
      {"plain", ""},
      {"CGM", be16(0x0021) + be16(0)},
      {"HPGL", " SP1;\n"},
      {"VORMIX", kVormixHeader},
  };
  const size_t sizes[] = {0, 1, 2, 79, 80, 81, 1000, 60000};
  uint32_t seed = 1;
  for (const auto &h : heads) {
    for (const size_t n : sizes) {
      check(in,
            {h.first + " + " + std::to_string(n) + " random bytes, seed " + std::to_string(seed),
             h.second + random_bytes(seed, n)});
      ++seed;
    }
  }
  // Text made of the characters the readers look at.
  check(in, {"HPGL characters", " SP1;\n" + random_bytes(7, 20000, "PUDS0123456789,;-. \n")});
  check(in, {"VORMIX characters", kVormixHeader + random_bytes(8, 20000, " 0123456789.\n")});
  check(in, {"VORMIX header only", kVormixHeader});
  check(in, {"VORMIX huge page", "   1.0e300      21.0\n 9.0000000\n"});
}

TEST(KordrvRobust, RandomElementStreams) {
  Install in;
  add_printer(in);
  for (uint32_t seed = 100; seed < 106; ++seed) {
    const std::string s = ", seed " + std::to_string(seed);
    // Complete streams are plots, whatever their points and colours.
    EXPECT_EQ(check(in, {"CGM elements" + s, random_cgm(seed, 200, true)}), 0);
    EXPECT_EQ(check(in, {"CGM elements without end" + s, random_cgm(seed, 200, false)}), 1);
    EXPECT_EQ(check(in, {"HPGL instructions" + s, random_hpgl(seed, 500, false)}), 0);
    // A point beyond any page: refused.
    EXPECT_EQ(check(in, {"HPGL with huge numbers" + s, random_hpgl(seed, 500, true)}), 1);
  }
}

// Truncated copies of a plot the library wrote, as VORMIX, CGM and HPGL.
TEST(KordrvRobust, TruncatedLibraryFiles) {
  Install in;
  add_printer(in);
  const std::string demo = std::string(tooltest::kExamples) + "/korval_demo";
  const tooltest::Result d = tooltest::run(demo, {}, "", 60);
  ASSERT_EQ(d.status, 0) << d.out;
  ASSERT_EQ(kordrv({"korval.met", "CGM"}).status, 0);
  ASSERT_EQ(kordrv({"korval.met", "HPGL"}).status, 0);
  for (const char *file : {"korval.met", "korval.cgm", "korval.hpg"}) {
    const std::string whole = slurp(file);
    ASSERT_GT(whole.size(), 200u) << file;
    // The whole file converts and prints.
    EXPECT_EQ(check(in, {std::string(file) + " whole", whole}), 0);
    const size_t n = whole.size();
    for (const size_t len : {size_t{1}, size_t{2}, size_t{20}, size_t{21}, size_t{81}, size_t{160},
                             size_t{161}, n / 3, n / 2, n - 81, n - 2, n - 1}) {
      const int status =
          check(in, {std::string(file) + " cut at " + std::to_string(len), whole.substr(0, len)});
      // A VORMIX or CGM file without its end is a failure; HPGL has no end.
      // (The ends of the library's files are padded, so only a cut in the
      // first half is sure to lose the end.)
      if (std::string(file) != "korval.hpg" && len <= n / 2) {
        EXPECT_EQ(status, 1) << file << " cut at " << len;
      }
    }
  }
}

}  // namespace
