// The documentation seen through its viewers: the built korhlp and korman
// run in their terminal dialogues with KORVAL set to data/ of the source
// tree (read only), and every routine description and every paragraph of
// the manual is looked at as a reader would reach it.
//
// korhlp: each routine of the index hlp0.txt, named on the command line,
// shows its head and every line of its block (from its line "Name: NAME"
// to the next line "Name:" of the description file the index names); and
// one dialogue types every name in turn.
// korman: each contents entry, typed as a reference at the first prompt,
// shows a page that begins with the paragraph's heading and goes on with
// the lines that follow it in a manual file; RETURN pages from the contents
// through chapters 0 to 16 and appendices A to C back to the contents,
// showing every line of every file in order; kap6_1.txt and kap6_2.txt,
// which paging passes by (after kap6.txt comes chapter 7), are paged from
// their first paragraphs on.
//
// The dialogues are driven prompt by prompt: an answer is typed only when
// the program has printed a prompt and waits, so that the input never runs
// ahead of the dialogue.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string kDataDir = KORVAL_DATA_DIR;
const std::string kKorhlp = KORVAL_KORHLP;
const std::string kKorman = KORVAL_KORMAN;

constexpr int kTimeout = 10;       // seconds for one run of a viewer
constexpr int kMaxAnswers = 5000;  // more answers than a walk needs: a loop
constexpr size_t kWorkers = 8;     // viewers running at the same time

// ---------------------------------------------------------------------------
// Running a viewer
// ---------------------------------------------------------------------------

struct Session {
  int status = -1;  // exit status, -1 when the program did not exit
  int signal = 0;
  bool timed_out = false;
  int answers = 0;  // lines typed
  std::string out;  // standard output and standard error
};

// What to type at a prompt (prompts[prompt] ends the output out): a line
// without its line end, or nothing to end the input.
using Answer = std::function<std::optional<std::string>(const std::string &out, size_t prompt)>;

bool ends_with(const std::string &s, const std::string &tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Runs prog with args (no shell), KORVAL set to data/; whenever its output
// ends with one of the prompts, the answer is typed. Killed after timeout_s.
// The pipes are closed on exec, so that runs in other threads do not keep
// them open.
Session converse(const std::string &prog, const std::vector<std::string> &args,
                 const std::vector<std::string> &prompts, const Answer &answer,
                 int timeout_s = kTimeout) {
  Session r;
  int out[2], in[2];
  if (pipe2(out, O_CLOEXEC) != 0) return r;
  if (pipe2(in, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return r;
  }
  std::vector<char *> argv;
  argv.push_back(const_cast<char *>(prog.c_str()));
  for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(out[1], 2);
    execv(prog.c_str(), argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  int input = in[1];
  if (pid < 0) {
    close(input);
    close(out[0]);
    return r;
  }
  size_t answered = 0;  // the output's length at the last answer
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
  std::vector<char> buf(1 << 16);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          end - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) {
      r.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    pollfd p = {out[0], POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    const ssize_t n = read(out[0], buf.data(), buf.size());
    if (n <= 0) break;
    r.out.append(buf.data(), static_cast<size_t>(n));
    if (input < 0 || r.out.size() == answered) continue;
    for (size_t k = 0; k < prompts.size(); ++k) {
      if (!ends_with(r.out, prompts[k])) continue;
      answered = r.out.size();
      const std::optional<std::string> a =
          r.answers < kMaxAnswers ? answer(r.out, k) : std::nullopt;
      if (a) {
        ++r.answers;
        const std::string line = *a + "\n";
        for (size_t done = 0; done < line.size();) {
          const ssize_t w = write(input, line.data() + done, line.size() - done);
          if (w <= 0) break;
          done += static_cast<size_t>(w);
        }
      } else {
        close(input);
        input = -1;
      }
      break;
    }
  }
  if (input >= 0) close(input);
  close(out[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  if (WIFEXITED(st)) r.status = WEXITSTATUS(st);
  if (WIFSIGNALED(st)) r.signal = WTERMSIG(st);
  return r;
}

// Calls f(0) .. f(n - 1), a few at a time.
void parallel(size_t n, const std::function<void(size_t)> &f) {
  std::atomic<size_t> next{0};
  std::vector<std::thread> pool;
  for (size_t w = 0; w < std::min(n, kWorkers); ++w) {
    pool.emplace_back([&] {
      for (size_t i = next++; i < n; i = next++) f(i);
    });
  }
  for (std::thread &t : pool) t.join();
}

// Every test runs the viewers on data/ and survives a viewer that has
// already ended when an answer is typed.
void prepare() {
  setenv("KORVAL", kDataDir.c_str(), 1);
  signal(SIGPIPE, SIG_IGN);
}

// Why a run failed as a run, or "".
std::string run_fault(const Session &r) {
  if (r.timed_out) return "timed out";
  if (r.signal != 0) return "ended by signal " + std::to_string(r.signal);
  if (r.status != 0) return "exit status " + std::to_string(r.status);
  return "";
}

// ---------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------

std::vector<std::string> read_lines(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// Blanks collapsed, none at either end.
std::string squeeze(const std::string &s) {
  std::istringstream in(s);
  std::string word, out;
  while (in >> word) out += (out.empty() ? "" : " ") + word;
  return out;
}

std::string lower(std::string s) {
  for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Pieces of text between the occurrences of sep (n occurrences: n + 1
// pieces).
std::vector<std::string> split(const std::string &text, const std::string &sep) {
  std::vector<std::string> parts;
  size_t at = 0;
  for (size_t p = text.find(sep); p != std::string::npos; p = text.find(sep, at)) {
    parts.push_back(text.substr(at, p - at));
    at = p + sep.size();
  }
  parts.push_back(text.substr(at));
  return parts;
}

// Where two sequences of lines first differ, or "" when they are equal;
// where(i) names the origin of expected line i.
std::string first_difference(const std::vector<std::string> &got,
                             const std::vector<std::string> &want,
                             const std::function<std::string(size_t)> &where) {
  const size_t n = std::min(got.size(), want.size());
  for (size_t i = 0; i < n; ++i) {
    if (got[i] != want[i]) {
      return "at " + where(i) + ": expected\n  [" + want[i] + "]\nshown\n  [" + got[i] + "]";
    }
  }
  if (got.size() < want.size()) return "the output ends before " + where(got.size());
  if (got.size() > want.size()) return "after the last expected line there is\n  [" + got[n] + "]";
  return "";
}

// ---------------------------------------------------------------------------
// korhlp
// ---------------------------------------------------------------------------

const char *const kHelpFiles[17] = {
    "",           "hlp3.txt",  "hlp4.txt",  "hlp5.txt",  "hlp6.txt",  "hlp6_1.txt",
    "hlp6_2.txt", "hlp7.txt",  "hlp8.txt",  "hlp9.txt",  "hlp10.txt", "hlp11.txt",
    "hlp12.txt",  "hlp13.txt", "hlp14.txt", "hlp15.txt", "hlp16.txt"};

const std::string kRoutinePrompt = "\n     _Routine: ";
const std::string kMorePrompt = "     Press RETURN to continue ... ";
const std::vector<std::string> kHelpPrompts = {kRoutinePrompt, kMorePrompt};

// A routine of the index with its block, as computed from the files.
struct Routine {
  int index_line = 0;              // from 1
  std::string name;                // the first word of its index line
  std::string file;                // its description file
  std::vector<std::string> block;  // the lines after its line "Name: NAME"
  std::string fault;               // why the files give no block, or ""
};

std::vector<Routine> routines() {
  std::vector<Routine> all;
  const std::vector<std::string> index = read_lines(kDataDir + "/hlp/hlp0.txt");
  for (size_t i = 0; i < index.size(); ++i) {
    Routine r;
    r.index_line = static_cast<int>(i + 1);
    std::istringstream in(index[i]);
    int number = 0;
    if (!(in >> r.name >> number)) {
      r.fault = "hlp0.txt line " + std::to_string(i + 1) + " has no name and file number";
    } else if (number < 1 || number > 16) {
      r.fault = "hlp0.txt line " + std::to_string(i + 1) + ": file number " +
                std::to_string(number) + " is not 1 to 16";
    } else {
      r.file = kHelpFiles[number];
      const std::vector<std::string> lines = read_lines(kDataDir + "/hlp/" + r.file);
      const std::string key = "Name: " + r.name;
      auto at = std::find_if(lines.begin(), lines.end(), [&](const std::string &s) {
        return s == key || s.rfind(key + " ", 0) == 0;
      });
      if (at == lines.end()) {
        r.fault = r.file + " has no line \"" + key + "\"";
      } else {
        for (++at; at != lines.end() && at->rfind("Name:", 0) != 0; ++at) r.block.push_back(*at);
      }
    }
    all.push_back(r);
  }
  return all;
}

// Checks what korhlp printed for a routine before its next routine prompt:
// the head with the name, then every line of the block, each after five
// blanks, in order and nothing else but empty lines and page prompts.
// Returns "" when it is so, else what differs.
std::string check_description(const std::string &shown, const Routine &r) {
  const std::string stars = "     " + std::string(64, '*');
  char head[128];
  std::snprintf(head, sizeof head, "     *** %31s %28s", r.name.c_str(), "***");
  std::vector<std::string> want = {stars, head, stars};
  for (const std::string &s : r.block) want.push_back("     " + s);
  std::vector<std::string> got;
  for (const std::string &s : lines_of(shown)) {
    if (!s.empty() && s != kMorePrompt) got.push_back(s);
  }
  return first_difference(got, want, [&](size_t i) {
    if (i < 3) return std::string("the head");
    return r.file + " line " + std::to_string(i - 2) + " of the block of " + r.name;
  });
}

TEST(KorhlpWalk, EveryRoutineOnItsOwn) {
  prepare();
  const std::vector<Routine> all = routines();
  ASSERT_FALSE(all.empty()) << "no index lines in " << kDataDir << "/hlp/hlp0.txt";
  std::vector<std::string> faults(all.size());
  parallel(all.size(), [&](size_t i) {
    const Routine &r = all[i];
    if (!r.fault.empty()) {
      faults[i] = r.fault;
      return;
    }
    // RETURN at every page prompt; the empty line at the routine prompt
    // ends the dialogue.
    const Session run = converse(kKorhlp, {r.name, "-nw"}, kHelpPrompts,
                                 [](const std::string &, size_t) { return std::string(); });
    std::string fault = run_fault(run);
    const std::vector<std::string> parts = split(run.out, kRoutinePrompt);
    if (fault.empty() && (parts.size() != 2 || !parts[1].empty()))
      fault = "expected one description and one routine prompt, got " +
              std::to_string(parts.size() - 1) + " prompts";
    if (fault.empty()) fault = check_description(parts[0], r);
    faults[i] = fault;
  });
  for (size_t i = 0; i < all.size(); ++i)
    EXPECT_EQ(faults[i], "") << "korhlp " << all[i].name << " -nw (hlp0.txt line "
                             << all[i].index_line << ")";
}

TEST(KorhlpWalk, EveryRoutineInOneDialogue) {
  prepare();
  const std::vector<Routine> all = routines();
  ASSERT_FALSE(all.empty());
  for (const Routine &r : all) ASSERT_EQ(r.fault, "") << r.name;
  // The first name on the command line, the others typed in lower case at
  // the routine prompts, RETURN at the page prompts, an empty line at last.
  size_t typed = 1;
  const Session run = converse(kKorhlp, {all[0].name, "-nw"}, kHelpPrompts,
                               [&](const std::string &, size_t prompt) {
                                 if (prompt != 0 || typed == all.size()) return std::string();
                                 return lower(all[typed++].name);
                               });
  ASSERT_EQ(run_fault(run), "");
  const std::vector<std::string> parts = split(run.out, kRoutinePrompt);
  ASSERT_EQ(parts.size(), all.size() + 1) << "routine prompts";
  EXPECT_EQ(parts.back(), "");
  for (size_t i = 0; i < all.size(); ++i)
    EXPECT_EQ(check_description(parts[i], all[i]), "")
        << "routine " << i + 1 << ", " << all[i].name;
}

// ---------------------------------------------------------------------------
// korman
// ---------------------------------------------------------------------------

const std::string kPagePrompt = "\n Press RETURN to continue ... paragraph, +, -, <, ? or q: ";
const std::string kEndPrompt = "\n Press RETURN to continue ... paragraph, ? or q: ";
const std::string kGivePrompt = "      Give paragraph, ? or q: ";
const std::vector<std::string> kManPrompts = {kPagePrompt, kEndPrompt, kGivePrompt};
constexpr size_t kPage = 22;

struct ManFile {
  std::string name;
  std::vector<std::string> lines;
};

// The files of the manual in the order of reading: the contents, chapters
// 0 to 16 with chapter 6 in its three files, appendices A to C.
std::vector<ManFile> manual_files() {
  std::vector<std::string> names = {"contents.txt"};
  for (int c = 0; c <= 16; ++c) {
    names.push_back("kap" + std::to_string(c) + ".txt");
    if (c == 6) {
      names.push_back("kap6_1.txt");
      names.push_back("kap6_2.txt");
    }
  }
  for (const char *a : {"appa.txt", "appb.txt", "appc.txt"}) names.push_back(a);
  std::vector<ManFile> files;
  for (const std::string &n : names) files.push_back({n, read_lines(kDataDir + "/man/" + n)});
  return files;
}

const ManFile &man_file(const std::vector<ManFile> &files, const std::string &name) {
  for (const ManFile &f : files) {
    if (f.name == name) return f;
  }
  static const ManFile none;
  return none;
}

// The earliest prompt in text at or after from: its position (npos when
// none) and length.
size_t find_prompt(const std::string &text, size_t from, size_t *length) {
  size_t best = std::string::npos;
  for (const std::string &p : kManPrompts) {
    const size_t at = text.find(p, from);
    if (at < best) {
      best = at;
      *length = p.size();
    }
  }
  return best;
}

// The lines that korman's pages show in text, in order: the page prompts
// taken out and the empty lines that fill the last page of a file dropped
// (an empty line of a file is shown as three blanks).
std::vector<std::string> shown_lines(const std::string &text) {
  std::string joined;
  size_t at = 0, length = 0;
  for (size_t p = find_prompt(text, 0, &length); p != std::string::npos;
       p = find_prompt(text, at, &length)) {
    joined += text.substr(at, p - at) + "\n";
    at = p + length;
  }
  joined += text.substr(at);
  std::vector<std::string> lines;
  for (const std::string &s : lines_of(joined)) {
    if (!s.empty()) lines.push_back(s);
  }
  return lines;
}

// The lines of files as korman shows them, each with its origin.
struct Expected {
  std::vector<std::string> lines;
  std::vector<std::string> origin;
  void add(const ManFile &f) {
    for (size_t i = 0; i < f.lines.size(); ++i) {
      lines.push_back("   " + f.lines[i]);
      origin.push_back(f.name + " line " + std::to_string(i + 1));
    }
  }
};

TEST(KormanWalk, EveryContentsEntryByItsReference) {
  prepare();
  const std::vector<ManFile> files = manual_files();
  const std::vector<std::string> &contents = files[0].lines;
  ASSERT_GT(contents.size(), 2u) << kDataDir << "/man/contents.txt";
  std::vector<std::string> entries;
  for (size_t i = 2; i < contents.size(); ++i) {
    if (!squeeze(contents[i]).empty()) entries.push_back(contents[i]);
  }
  ASSERT_FALSE(entries.empty());
  std::vector<std::string> faults(entries.size());
  parallel(entries.size(), [&](size_t i) {
    const std::string entry = squeeze(entries[i]);
    const std::string ref = entry.substr(0, entry.find(' '));
    // The reference at the first prompt (below the first page of the
    // contents), "q" at every later one.
    bool first = true;
    const Session run = converse(kKorman, {"-nw"}, kManPrompts, [&](const std::string &, size_t) {
      const std::string a = first ? ref : "q";
      first = false;
      return a;
    });
    std::string &fault = faults[i];
    fault = run_fault(run);
    // The page shown after the first prompt.
    size_t length = 0, unused = 0;
    const size_t p1 = find_prompt(run.out, 0, &length);
    const size_t p2 = p1 == std::string::npos ? p1 : find_prompt(run.out, p1 + length, &unused);
    if (fault.empty() && p2 == std::string::npos) fault = "no page after the reference";
    if (!fault.empty()) return;
    std::vector<std::string> page;
    for (const std::string &s : lines_of(run.out.substr(p1 + length, p2 - p1 - length))) {
      if (!s.empty()) page.push_back(s);
    }
    if (page.empty() || page[0].compare(0, 3, "   ") != 0) {
      fault = "after the reference korman shows\n  [" + (page.empty() ? "" : page[0]) + "]";
      return;
    }
    // It begins with the heading of the entry's paragraph ...
    if (squeeze(page[0]) != entry) {
      fault = "the page begins with\n  [" + page[0] + "]\nnot with the heading of the entry";
      return;
    }
    // ... and shows that heading's line of a manual file with the lines
    // that follow it there, as many as a page holds.
    for (const ManFile &f : files) {
      for (size_t k = 0; k < f.lines.size(); ++k) {
        if ("   " + f.lines[k] != page[0]) continue;
        const size_t n = std::min(kPage, f.lines.size() - k);
        bool same = page.size() == n;
        for (size_t j = 0; same && j < n; ++j) same = page[j] == "   " + f.lines[k + j];
        if (same) return;
      }
    }
    fault = "the page that begins with the heading is not the text that follows it in a file";
  });
  for (size_t i = 0; i < entries.size(); ++i)
    EXPECT_EQ(faults[i], "") << "contents entry [" << entries[i] << "]";
}

TEST(KormanWalk, ReturnPagesThroughTheWholeManual) {
  prepare();
  const std::vector<ManFile> files = manual_files();
  const std::string first_line = "   " + files[0].lines.at(0) + "\n";
  // RETURN at every prompt until the contents are shown again, then "q".
  size_t last = 0;  // the output's length at the previous answer
  const Session run = converse(kKorman, {"-nw"}, kManPrompts, [&](const std::string &out, size_t) {
    const bool again = last > 0 && out.compare(last, first_line.size(), first_line) == 0;
    last = out.size();
    return std::string(again ? "q" : "");
  });
  ASSERT_EQ(run_fault(run), "");
  // The contents, chapters 0 to 16 (after kap6.txt chapter 7) and the
  // appendices, then the first page of the contents again.
  Expected want;
  for (const ManFile &f : files) {
    if (f.name != "kap6_1.txt" && f.name != "kap6_2.txt") want.add(f);
  }
  const ManFile &contents = files[0];
  for (size_t i = 0; i < std::min(kPage, contents.lines.size()); ++i) {
    want.lines.push_back("   " + contents.lines[i]);
    want.origin.push_back("contents.txt line " + std::to_string(i + 1) + " (shown again)");
  }
  EXPECT_EQ(
      first_difference(shown_lines(run.out), want.lines, [&](size_t i) { return want.origin[i]; }),
      "");
}

TEST(KormanWalk, TheFilesOfChapterSixThatPagingPassesBy) {
  prepare();
  const std::vector<ManFile> files = manual_files();
  // 6.3 at the first prompt, RETURN through kap6_1.txt, 6.9 at its end,
  // RETURN through kap6_2.txt, "q" at its end.
  std::vector<std::string> at_ends = {"6.9", "q"};
  size_t ends = 0;
  bool first = true;
  const Session run =
      converse(kKorman, {"-nw"}, kManPrompts, [&](const std::string &, size_t prompt) {
        if (first) {
          first = false;
          return std::string("6.3");
        }
        if (prompt == 0) return std::string();
        return ends < at_ends.size() ? at_ends[ends++] : std::string("q");
      });
  ASSERT_EQ(run_fault(run), "");
  EXPECT_EQ(ends, at_ends.size()) << "file ends reached";
  size_t length = 0;
  const size_t p1 = find_prompt(run.out, 0, &length);
  ASSERT_NE(p1, std::string::npos);
  Expected want;
  want.add(man_file(files, "kap6_1.txt"));
  want.add(man_file(files, "kap6_2.txt"));
  EXPECT_EQ(first_difference(shown_lines(run.out.substr(p1 + length)), want.lines,
                             [&](size_t i) { return want.origin[i]; }),
            "");
}

}  // namespace
