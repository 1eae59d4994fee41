#pragma once

#include <string>
#include <vector>

#include "base/result.h"

namespace tvq {

struct ProcessOutcome {
    bool exited = false;  // ended by exit() rather than by a signal
    int exit_code = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs a program with an argument vector, never through a shell, searching PATH for
// argv[0]; standard input is empty, standard output and error are captured (each at most
// `capture_limit` bytes; the rest is read and dropped). Fails, with the system's text, only
// when the program cannot be started.
Result<ProcessOutcome> run_process(const std::vector<std::string>& argv,
                                   size_t capture_limit = size_t(1) << 20);

}  // namespace tvq
