/*
 * Hands the process arguments to tvq::run and exits with its result.
 */
#include "host/run.h"

int main(int argc, char** argv) {
    return tvq::run(argc, argv);
}
