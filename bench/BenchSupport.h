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

// The peaks the children report, kept in a pipe the parent reads at the end
// (each child is a process of its own: its memory is not the parent's).
inline int* peakPipe() {
    static int fds[2] = {-1, -1};
    if (fds[0] < 0 && pipe(fds) != 0)
        fds[0] = fds[1] = -1;
    return fds;
}

// Called by a child: this size's peak, for printPeakRatios.
inline void reportPeak(int size, long kilobytes) {
    const long record[2] = {size, kilobytes};
    if (peakPipe()[1] >= 0 && write(peakPipe()[1], record, sizeof record) != sizeof record)
        std::perror("peak");
}

// The peak of each size against the peak of the previous size.
inline void printPeakRatios() {
    int* fds = peakPipe();
    if (fds[0] < 0)
        return;
    close(fds[1]);
    fds[1] = -1;
    long record[2];
    long previousSize = 0;
    long previousPeak = 0;
    while (read(fds[0], record, sizeof record) == sizeof record) {
        if (previousPeak > 0) {
            std::printf("peak memory %ld -> %ld labels: x %.2f\n", previousSize, record[0],
                        double(record[1]) / double(previousPeak));
        }
        previousSize = record[0];
        previousPeak = record[1];
    }
}

// Runs measure(size) in a child process of its own for every size.
template <typename Measure>
void eachInItsOwnProcess(const QList<int>& sizes, Measure measure) {
    peakPipe();  // made before the children, so that they share it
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
