// SPDX-License-Identifier: MIT
// programArguments (std_streams.h) on Windows, in a file of its own so that only a program that
// asks for its arguments imports shell32 (CommandLineToArgvW).
#include "std_streams.h"

#include <windows.h>

#include <shellapi.h>
#include <string>
#include <vector>

namespace qb::platform {

std::vector<std::string> programArguments(int argc, char** argv)
{
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide)
        return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) {
        const int length = static_cast<int>(wcslen(wide[i]));
        const int bytes =
            WideCharToMultiByte(CP_UTF8, 0, wide[i], length, nullptr, 0, nullptr, nullptr);
        std::string argument(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
        if (bytes > 0)
            WideCharToMultiByte(CP_UTF8, 0, wide[i], length, &argument[0], bytes, nullptr, nullptr);
        arguments.push_back(argument);
    }
    LocalFree(wide);
    return arguments;
}

} // namespace qb::platform
