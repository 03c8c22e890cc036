#pragma once

#include <QByteArray>
#include <QString>

#include "updater/ZipArchive.h"

namespace qlk::updater {

// Puts the files of an update archive into the installation folder, all of
// them or none: every entry is first unpacked into a work folder inside the
// installation folder and checked there; only then are the files moved into
// place, and when a move fails the files already moved are put back.
class Installer {
public:
    // `trustedCertificateDer`: the certificate every executable of the archive
    // must be signed with; empty means no executable is accepted.
    Installer(QString folder, QByteArray trustedCertificateDer, ArchiveLimits limits = {});

    // Returns false with a message when the archive was refused or could not
    // be installed; the folder is then as it was.
    bool install(const QByteArray& archive, QString* error) const;

private:
    QString folder_;
    QByteArray trustedCertificate_;
    ArchiveLimits limits_;
};

}  // namespace qlk::updater
