#pragma once

#include <string>
#include <vector>

namespace tvq::testing {

struct ProgramOutput {
    bool started = false;  // false when the program is not installed
    int exit_code = -1;
    std::string out;  // standard output; standard error is discarded
};

// Runs a program with an argument vector (no shell), searching PATH for argv[0].
ProgramOutput run_program(const std::vector<std::string>& argv);

}  // namespace tvq::testing
