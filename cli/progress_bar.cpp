/*
 * Each setter stores its value and redraws; draw rebuilds the whole line after a carriage return
 * and writes it only when it differs from shown_, which finish clears after ending the line.
 */
#include "cli/progress_bar.h"

namespace druvenke {
namespace {

constexpr int kBarWidth = 30;

}  // namespace

void ProgressBar::setPosition(int position)
{
    position_ = position;
    draw();
}

void ProgressBar::setMaximum(int maximum)
{
    maximum_ = maximum;
    draw();
}

void ProgressBar::draw()
{
    if (!enabled_ || maximum_ <= 0)
        return;
    // Rounded down: 7 of 9 gives 77 percent, so 30 * 77 / 100 = 23 cells are filled.
    const long long percent = 100LL * position_ / maximum_;
    const int filled = static_cast<int>(kBarWidth * percent / 100);
    std::string text = "\r[" + std::string(filled, '#') + std::string(kBarWidth - filled, '-') +
                       "] " + std::to_string(position_) + "/" + std::to_string(maximum_) + " " +
                       std::to_string(percent) + "%";
    if (text == shown_)
        return;
    // Flushed at once: stderr may be buffered when redirected to a terminal by a wrapper.
    std::fputs(text.c_str(), out_);
    std::fflush(out_);
    shown_ = std::move(text);
}

void ProgressBar::finish()
{
    if (shown_.empty())
        return;
    std::fputc('\n', out_);
    std::fflush(out_);
    shown_.clear();
}

}  // namespace druvenke
