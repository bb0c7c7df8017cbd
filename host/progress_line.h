// SPDX-License-Identifier: MIT
// The encode's progress line on a terminal: percent, speed as a multiple of real time and the
// time left, rewritten in place a few times a second. Silent when stderr is not a terminal.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// One line of a terminal rewritten in place: the rest of the old line cleared with an escape
// code where the terminal takes them (qb::platform::enableTerminalEscapes), else overwritten
// with spaces.
class StatusLine
{
public:
    explicit StatusLine(std::FILE* to) : to_(to) {}
    // Shows text from the start of the line, over what was there.
    void show(const std::string& text);
    // Empties the line; the cursor is at its start.
    void clear();

private:
    bool escapes();

    std::FILE* to_;
    int escapes_ = -1;      // 1 or 0 once asked
    std::size_t shown_ = 0; // characters of the last text shown
};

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
    StatusLine line_{stderr};
};
