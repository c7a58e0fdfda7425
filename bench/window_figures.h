#pragma once
#include <string>
#include <vector>

namespace rore::bench {

// rorerovi --window started again and again on an X display: the time from
// the start to its first picture (taken as the screenshot it writes when the
// form first waits for a key, the PNG included), and its peak resident
// memory over the whole run (to the end that the close message brings).
struct WindowFigures {
  bool measured = false;
  double first_frame_ms = 0;  // median over the starts
  double peak_rss_mib = 0;    // the largest over the starts
  std::string display;        // where it ran (":N", an Xvfb of our own or DISPLAY)
  std::vector<std::string> problems;
};

// `rorerovi` in `work_dir` (which holds TLSET.CFG), `starts` times, with the
// default sound (none where there is no device). Runs on DISPLAY when it is
// set, else on an Xvfb started for it; not measured when neither is there.
WindowFigures MeasureWindow(const std::string& rorerovi, const std::string& work_dir, int starts);

}  // namespace rore::bench
