#pragma once

// What the benchmark programs share: the sizes to measure and one process per
// size, so that each peak of memory is that size's own.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QList>
#include <QString>
#include <cstdio>

namespace qlk::bench {

// The sizes named on the command line, or 100, 1 000 and 10 000.
inline QList<int> sizesFrom(int argc, char** argv) {
    QList<int> sizes;
    for (int i = 1; i < argc; ++i) {
        sizes.append(QString::fromLocal8Bit(argv[i]).toInt());
    }
    return sizes.isEmpty() ? QList<int>{100, 1000, 10000} : sizes;
}

// The peak resident memory of this process so far, in kilobytes.
inline long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Runs measure(size) in a child process of its own for every size.
template <typename Measure>
void eachInItsOwnProcess(const QList<int>& sizes, Measure measure) {
    for (const int size : sizes) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            measure(size);
            std::fflush(stdout);
            _exit(0);
        }
        waitpid(child, nullptr, 0);
    }
}

}  // namespace qlk::bench
