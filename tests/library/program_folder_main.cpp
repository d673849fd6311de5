// Prints the program folder as the program finds it: run from a copy placed in the bin/ folder of
// an installed prefix, it must name that prefix's share/varitask.
#include "platform/paths.h"

#include <iostream>

int main() {
    std::cout << varitask::program_folder().string() << '\n';
    return 0;
}
