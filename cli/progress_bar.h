// The terminal's stand-in for the window's gauge: a bar with count and percent on one line,
// redrawn only when its text changes. A disabled bar writes nothing.
#pragma once

#include <cstdio>
#include <string>

namespace druvenke {

class ProgressBar {
public:
    // out is not owned and must outlive the bar.
    ProgressBar(std::FILE* out, bool enabled) : out_(out), enabled_(enabled) {}

    void setPosition(int position);
    void setMaximum(int maximum);
    // Ends the bar's line, if one was drawn, so that the next text starts on a line of its own.
    void finish();

private:
    void draw();

    std::FILE* out_;
    bool enabled_;
    int position_ = 0;
    int maximum_ = 0;
    std::string shown_;
};

}  // namespace druvenke
