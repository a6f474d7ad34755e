// A second process for the single-instance tests.
//   lock_holder NAME        creates the mutex owned; prints "owned" or "busy",
//                           then (when owned) holds it until stdin closes
//   lock_holder --probe NAME prints "exists" or "absent"
#include "platform/SingleInstance.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--probe") == 0) {
        std::puts(SingleInstance::openExisting(QString::fromLocal8Bit(argv[2])) ? "exists" : "absent");
        return 0;
    }
    if (argc != 2)
        return 2;
    SingleInstance mutex(QString::fromLocal8Bit(argv[1]));
    if (!mutex.createOwned()) {
        std::puts("busy");
        return 1;
    }
    std::puts("owned");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    return 0;
}
