// qlk-sign: appends the release signature to the program files.
//
//   qlk-sign --cert=<certificate.pem> --key=<private-key.pem>
//            [--name=<program>] [--version=<a.b.c.d>] <file>...
//
// Each file is signed in place (an older signature is replaced). The
// signature names the program, its file name in the installation (the file's
// own name unless --name= says otherwise), and its version (the release this
// tool was built for unless --version= says otherwise). The updater accepts
// an update only when its executables are signed with the same certificate
// as the updater itself, each for its own name and not older than what is
// installed, so both programs of a release are signed with one certificate.
// No certificate or key lives in the sources.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include "platform/CodeSignature.h"

namespace {

qlk::platform::Result<QByteArray> readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return qlk::platform::Result<QByteArray>::failure(
            QStringLiteral("%1: %2").arg(path, file.errorString()));
    }
    return file.readAll();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    QString certPath;
    QString keyPath;
    QString name;
    QString version = QStringLiteral(QLK_RELEASE_VERSION);
    QStringList files;
    for (const QString& argument : app.arguments().mid(1)) {
        if (argument.startsWith(QLatin1String("--cert="))) {
            certPath = argument.mid(7);
        } else if (argument.startsWith(QLatin1String("--key="))) {
            keyPath = argument.mid(6);
        } else if (argument.startsWith(QLatin1String("--name="))) {
            name = argument.mid(7);
        } else if (argument.startsWith(QLatin1String("--version="))) {
            version = argument.mid(10);
        } else {
            files.append(argument);
        }
    }
    if (certPath.isEmpty() || keyPath.isEmpty() || files.isEmpty()) {
        err << "usage: qlk-sign --cert=<certificate.pem> --key=<private-key.pem> "
               "[--name=<program>] [--version=<a.b.c.d>] <file>...\n";
        return 2;
    }
    const qlk::platform::Result<QByteArray> certificate = readAll(certPath);
    if (!certificate) {
        err << "qlk-sign: " << certificate.error() << '\n';
        return 1;
    }
    const qlk::platform::Result<QByteArray> key = readAll(keyPath);
    if (!key) {
        err << "qlk-sign: " << key.error() << '\n';
        return 1;
    }
    for (const QString& file : files) {
        const qlk::platform::SignedProgram program{
            name.isEmpty() ? QFileInfo(file).fileName() : name, version};
        if (const qlk::platform::Result<> signedFile =
                qlk::platform::signFile(file, *certificate, *key, program);
            !signedFile) {
            err << "qlk-sign: " << file << ": " << signedFile.error() << '\n';
            return 1;
        }
    }
    return 0;
}
