// SPDX-License-Identifier: MIT
#include "progress_line.h"

#include <cmath>
#include <cstdio>

#include "std_streams.h"

ProgressLine::ProgressLine(bool wanted, int64_t total, int rate)
    : on_(wanted && qb::platform::isTerminal(stderr)), total_(total), rate_(rate),
      start_(std::chrono::steady_clock::now()), last_(start_)
{
}

void ProgressLine::update(int64_t done)
{
    if (!on_)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(200))
        return;
    last_ = now;
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    const double audio = static_cast<double>(done) / rate_;
    const double speed = elapsed > 0 ? audio / elapsed : 0;
    if (total_ > 0) {
        const double part = done < total_ ? static_cast<double>(done) / total_ : 1.0;
        const double left = speed > 0 ? (static_cast<double>(total_ - done) / rate_) / speed : 0;
        const long secs = left > 0 ? std::lround(left) : 0;
        std::fprintf(stderr, "\r%5.1f%%  %6.1fx real time  %ld:%02ld left \033[K", part * 100,
                     speed, secs / 60, secs % 60);
    } else {
        const long secs = static_cast<long>(audio);
        std::fprintf(stderr, "\r%ld:%02ld encoded  %6.1fx real time \033[K", secs / 60, secs % 60,
                     speed);
    }
    std::fflush(stderr);
    shown_ = true;
}

void ProgressLine::finish()
{
    if (on_ && shown_) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
    }
    shown_ = false;
}
