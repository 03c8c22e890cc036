#pragma once

// What every fuzz target shares: a GUI application object (offscreen) and a
// throw-away program folder, made once per process.
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

#include "platform/Paths.h"

namespace qlk::fuzz {

inline QTemporaryDir& programFolder() {
    static QTemporaryDir folder;
    return folder;
}

inline void start() {
    static int argc = 1;
    static char name[] = "qlk-fuzz";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    platform::setProgramFolder(programFolder().path());
}

inline QByteArray bytesOf(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

}  // namespace qlk::fuzz

#define QLK_FUZZ_INITIALIZE                              \
    extern "C" int LLVMFuzzerInitialize(int*, char***) { \
        qlk::fuzz::start();                              \
        return 0;                                        \
    }
