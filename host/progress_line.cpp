// SPDX-License-Identifier: MIT
#include "progress_line.h"

#include <cmath>

#include "std_streams.h"

namespace {

// Characters of UTF-8 text: its bytes that start one.
std::size_t characters(const std::string& text)
{
    std::size_t count = 0;
    // A continuation byte has 10 as its top bits, so a two-byte letter such as C3 A9 counts once
    // and the padding in show() matches what is seen.
    for (const char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

} // namespace

bool StatusLine::escapes()
{
    // The terminal is asked on first use, and the answer is kept.
    if (escapes_ < 0)
        escapes_ = qb::platform::enableTerminalEscapes(to_) ? 1 : 0;
    return escapes_ == 1;
}

void StatusLine::show(const std::string& text)
{
    const std::size_t length = characters(text);
    if (escapes()) {
        std::fprintf(to_, "\r%s\033[K", text.c_str());
    } else {
        // Spaces cover the tail of a longer old text: 20 characters, then 15, gives 5. The
        // comparison keeps the unsigned subtraction from wrapping.
        const std::string rest(shown_ > length ? shown_ - length : 0, ' ');
        std::fprintf(to_, "\r%s%s", text.c_str(), rest.c_str());
    }
    std::fflush(to_);
    shown_ = length;
}

void StatusLine::clear()
{
    if (escapes())
        std::fputs("\r\033[K", to_);
    else
        std::fprintf(to_, "\r%s\r", std::string(shown_, ' ').c_str());
    std::fflush(to_);
    shown_ = 0;
}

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
    // last_ begins at the start time, so an encode shorter than 200 ms shows no line.
    if (now - last_ < std::chrono::milliseconds(200))
        return;
    last_ = now;
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    const double audio = static_cast<double>(done) / rate_;
    const double speed = elapsed > 0 ? audio / elapsed : 0;
    char text[128];
    if (total_ > 0) {
        // The total may be an estimate, so done can pass it; the percentage then stays at 100 and
        // the time left at 0.
        const double part = done < total_ ? static_cast<double>(done) / total_ : 1.0;
        // At 44100 Hz, 100 s of 300 s done after 5 s is 20x; the other 200 s need 10 s, shown as
        // 0:10.
        const double left = speed > 0 ? (static_cast<double>(total_ - done) / rate_) / speed : 0;
        const long secs = left > 0 ? std::lround(left) : 0;
        std::snprintf(text, sizeof text, "%5.1f%%  %6.1fx real time  %ld:%02ld left ", part * 100,
                      speed, secs / 60, secs % 60);
    } else {
        const long secs = static_cast<long>(audio);
        std::snprintf(text, sizeof text, "%ld:%02ld encoded  %6.1fx real time ", secs / 60,
                      secs % 60, speed);
    }
    line_.show(text);
    shown_ = true;
}

void ProgressLine::finish()
{
    if (on_ && shown_)
        line_.clear();
    shown_ = false;
}
