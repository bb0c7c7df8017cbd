// SPDX-License-Identifier: MIT
// Prints the user's primary language number, as the environment of this process gives it.
#include <cstdio>

#include "user_language.h"

int main()
{
    std::printf("%d\n", int(userPrimaryLanguage()));
    return 0;
}
