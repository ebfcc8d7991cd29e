// Test fixture of the axis-system tests: a plot opened by korini on the
// VORMIX device in a temporary directory, the message stream captured and
// the pen stream that reaches xjdraw recorded.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "axes/axis.h"
#include "core/blocks.h"
#include "capture.h"
#include "core/kernel.h"
#include "pens.h"
#include "text/text.h"
#include "tmpdir.h"

class AxisPlot : public ::testing::Test {
 protected:
  void SetUp() override {
    metafl("VORM");
    korini();
    msg_.emplace();
    g_pens.clear();
    qqxtap(record);
  }
  void TearDown() override {
    qqxtap(nullptr);
    if (g_ivray.nlevel != 0) korfin();
    msg_.reset();
  }
  // The pens that reached the device since the last clear, buffer flushed.
  std::vector<Pen> pens() {
    qqstrk();
    return g_pens;
  }
  void clear_pens() {
    qqstrk();
    g_pens.clear();
  }
  std::string messages() { return msg_->text(); }
  // Pens inside a rectangle of plot coordinates (origin shift included).
  std::vector<Pen> pens_in(float x0, float y0, float x1, float y1) {
    std::vector<Pen> out;
    for (const Pen &p : pens())
      if (p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1) out.push_back(p);
    return out;
  }

  TempDir dir_;
  std::optional<MessageCapture> msg_;
};
