// SPDX-License-Identifier: MIT
// The one option parser of mpa-config: each command lists its options in a table, and the same
// parser reads the global options and every command's. Options and operands may come in any
// order; "--" ends the options; "--name=value" and "--name value" are the same; "-" is an
// operand (standard input or output).
#pragma once

#include <string>
#include <vector>

struct OptionSpec
{
    const char* name;      // long name without the dashes
    char shortName;        // 0 for none
    const char* valueName; // null for an option without a value
    const char* help;
};

struct CommandLine
{
    std::string command;
    std::vector<std::string> operands;
    std::vector<std::pair<std::string, std::string>> options; // long name and value, in order

    bool has(const std::string& name) const;
    // The value of the last occurrence; empty when the option was not given.
    std::string value(const std::string& name) const;
};

// Reads args against the options list. With stopAtOperand the first operand and everything after
// it are left in rest (the global options before the command). False with error set (one line)
// on an unknown option or a missing or unwanted value; context names the command in it.
bool parseCommandLine(const std::vector<std::string>& args, const OptionSpec* options,
                      std::size_t optionCount, const char* context, bool stopAtOperand,
                      CommandLine& out, std::vector<std::string>* rest, std::string& error);
