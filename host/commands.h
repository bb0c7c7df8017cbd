// SPDX-License-Identifier: MIT
// The subcommands of mpa-config. Each returns the process exit code: 0 success, 1 failure
// (or a cancelled dialog), 2 a usage error. Errors go to stderr as one line. main.cpp has read
// the options and counted the operands against the command's table before a command runs.
#pragma once

#include <string>
#include <vector>

#include "command_line.h"
#include "module.h"

using Args = std::vector<std::string>;

int commandInfo(Module& module, const CommandLine& line);
int commandShow(Module& module, const CommandLine& line);
int commandImport(Module& module, const CommandLine& line);
int commandSet(Module& module, const CommandLine& line);
int commandCheck(Module& module, const CommandLine& line);
int commandDialog(Module& module, const CommandLine& line);
int commandEncode(Module& module, const CommandLine& line);

// "mpa-config: <message>" on stderr.
void reportError(const std::string& message);

// Runs the encoder library's check on settings with its messages on stdout (toStdout) or
// stderr, or collected when check_messages.h collects: 0 accepted, 1 rejected, -1 with error
// set when there is no encoder library to ask.
int runSettingsCheck(const Module& module, const MPASettings& settings, bool toStdout,
                     std::string& error);
