// Installs the archive file <archive> into <folder> as the updater does (no
// executables in it), so that a test can run one switch in a process of its
// own, under a tracer that makes a chosen system call fail. Exit 0 when it
// was installed, 1 with the reason on stderr when not.
#include <QFile>

#include <cstdio>

#include "updater/Installer.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: qlk_switch_probe <folder> <archive>\n", stderr);
        return 2;
    }
    QFile archive(QFile::decodeName(argv[2]));
    if (!archive.open(QIODevice::ReadOnly)) {
        return 2;
    }
    const qlk::updater::Installer installer(QFile::decodeName(argv[1]), {});
    const qlk::platform::Result<> installed = installer.install(archive.readAll());
    if (!installed) {
        std::fprintf(stderr, "%s\n", installed.error().toUtf8().constData());
        return 1;
    }
    return 0;
}
