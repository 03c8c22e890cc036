// Writes a sample job file whose keys are valid today for an installation:
//   qlk-sample-job <program folder> <print kind> <job file>
// The keys are made with the installation's authentication constant (its
// ini/QLK.ini), so the program of that folder accepts the job as it is.
#include <QCoreApplication>
#include <QSaveFile>
#include <QTextStream>

#include "engine/TestJobs.h"
#include "platform/Paths.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream erro(stderr);
    if (argc != 4) {
        erro << "usage: qlk-sample-job <program folder> <print kind> <job file>\n";
        return 2;
    }
    qlk::platform::setProgramFolder(QString::fromUtf8(argv[1]));
    const QByteArray job = qlk::engine::montaXmlTeste(QString::fromUtf8(argv[2]), 0);
    QSaveFile arquivo(QString::fromUtf8(argv[3]));
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(job) != job.size() ||
        !arquivo.commit()) {
        erro << "cannot write " << argv[3] << ": " << arquivo.errorString() << "\n";
        return 1;
    }
    return 0;
}
