// SPDX-License-Identifier: MIT
// programArguments (std_streams.h) on POSIX systems: argv is the program's bytes as given.
#include "std_streams.h"

#include <string>
#include <vector>

namespace qb::platform {

std::vector<std::string> programArguments(int argc, char** argv)
{
    return std::vector<std::string>(argv, argv + argc);
}

} // namespace qb::platform
