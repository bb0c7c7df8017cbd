// SPDX-License-Identifier: MIT
// The encode's progress line on a terminal: percent, speed as a multiple of real time and the
// time left, rewritten in place a few times a second. Silent when stderr is not a terminal.
#pragma once

#include <chrono>
#include <cstdint>

class ProgressLine
{
public:
    // total: output frames expected (-1 unknown: no percent, no time left); rate in Hz.
    ProgressLine(bool wanted, int64_t total, int rate);
    void update(int64_t done);
    // Clears the line.
    void finish();

private:
    bool on_;
    int64_t total_;
    int rate_;
    std::chrono::steady_clock::time_point start_, last_;
    bool shown_ = false;
};
