// Test fixture of the text tests: a plot opened by korini in a temporary
// directory, the message stream captured, and the pen stream that reaches
// xjdraw recorded.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "blocks.h"
#include "capture.h"
#include "kernel.h"
#include "text.h"
#include "tmpdir.h"

struct Pen {
  float x, y;
  int pen;
};

inline std::vector<Pen> &recorded_pens() {
  static std::vector<Pen> pens;
  return pens;
}

inline void record_pen(float x, float y, int pen) { recorded_pens().push_back({x, y, pen}); }

struct Box {
  float x0, y0, x1, y1;
};

inline Box box_of(const std::vector<Pen> &pens) {
  Box b{1e30f, 1e30f, -1e30f, -1e30f};
  for (const Pen &p : pens) {
    b.x0 = std::min(b.x0, p.x);
    b.y0 = std::min(b.y0, p.y);
    b.x1 = std::max(b.x1, p.x);
    b.y1 = std::max(b.y1, p.y);
  }
  return b;
}

class TextPlot : public ::testing::Test {
 protected:
  void SetUp() override { open_plot("VORM"); }
  void TearDown() override {
    qqxtap(nullptr);
    if (g_ivray.nlevel != 0) korfin();
    msg_.reset();
  }
  // Opens the plot on another device (the fixture's plot is closed first).
  void open_plot(const char *device, const char *page = nullptr) {
    qqxtap(nullptr);
    if (g_ivray.nlevel != 0) korfin();
    msg_.reset();
    metafl(device);
    if (page) setpag(page);
    korini();
    msg_.emplace();
    recorded_pens().clear();
    qqxtap(record_pen);
  }
  // The pens that reached the device since the last clear, buffer flushed.
  std::vector<Pen> pens() {
    qqstrk();
    return recorded_pens();
  }
  void clear_pens() {
    qqstrk();
    recorded_pens().clear();
  }
  // The pens of one text drawn at (x, y).
  std::vector<Pen> pens_of(const std::string &text, int x, int y) {
    clear_pens();
    messag(text.c_str(), x, y);
    return pens();
  }
  std::string messages() { return msg_->text(); }

  TempDir dir_;
  std::optional<MessageCapture> msg_;
};

inline void expect_same_pens(const std::vector<Pen> &a, const std::vector<Pen> &b,
                             float tol = 1e-3f) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].pen, b[i].pen) << "point " << i;
    EXPECT_NEAR(a[i].x, b[i].x, tol) << "point " << i;
    EXPECT_NEAR(a[i].y, b[i].y, tol) << "point " << i;
  }
}
