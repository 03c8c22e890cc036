// Stands in for the main program that the updater starts again: writes, in
// "<its path>.ran", the arguments it got (its own name first, one a line)
// and then its parent's process id.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    // A detached program outlives the updater: give it time to end first.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string record = std::string(argv[0]) + ".ran";
    {
        std::ofstream out(record + ".tmp");
        for (int i = 0; i < argc; ++i) {
            out << argv[i] << '\n';
        }
        out << "ppid " << ::getppid() << '\n';
    }
    std::rename((record + ".tmp").c_str(), record.c_str());
    return 0;
}
