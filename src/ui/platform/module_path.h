// SPDX-License-Identifier: MIT
// Where this module lies on disk.
#pragma once

#include <QString>

// The absolute folder of the shared object (or program) that holds this code, without a trailing
// separator; empty when the system cannot tell.
QString moduleDirectory();
