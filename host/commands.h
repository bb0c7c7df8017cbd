// SPDX-License-Identifier: MIT
// The subcommands of mpa-config. Each returns the process exit code: 0 success, 1 failure
// (or a cancelled dialog), 2 a usage error. Errors go to stderr as one line.
#pragma once

#include <string>
#include <vector>

#include "module.h"

using Args = std::vector<std::string>;

int commandInfo(Module& module, const Args& args);
int commandShow(Module& module, const Args& args);
int commandImport(Module& module, const Args& args);
int commandSet(Module& module, const Args& args);
int commandCheck(Module& module, const Args& args);
int commandDialog(Module& module, const Args& args);
int commandEncode(Module& module, const Args& args);

// "mpa-config: <message>" on stderr.
void reportError(const std::string& message);
