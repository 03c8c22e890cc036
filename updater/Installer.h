#pragma once

#include <QByteArray>
#include <QString>

#include "platform/Error.h"
#include "updater/Switch.h"
#include "updater/ZipArchive.h"

namespace qlk::updater {

// Puts the files of an update archive into the installation folder, all of
// them or none: every entry is first unpacked into the work folder inside
// the installation folder and checked there; only then are the files moved
// into place (a switch that survives a crash, see Switch.h).
//
// An archive holds only what an installation ships (InstallationFiles.h);
// any other entry refuses it, by name, before anything is unpacked.
// Executables are the programs of the installation, entries with an execute
// bit, a name ending ".exe", ".dll" or ".so", content that starts like an
// ELF file or a script ("#!"), or the name of a file the installation
// already runs; each must be an ELF file signed with the trusted certificate
// for its own name, and not older than the installed program of that name
// or the running updater. Installed modes are 0755 for executables and at
// most 0644 for the rest: no set-id or sticky bits, no write for group or
// others.
class Installer {
public:
    // `trustedCertificateDer`: the certificate every executable of the archive
    // must be signed with; empty means no executable is accepted.
    // `ownVersion`: the version the running updater is signed as (no program
    // older than it is taken); empty when it names none.
    Installer(QString folder, QByteArray trustedCertificateDer, ArchiveLimits limits = {},
              QString ownVersion = {});

    // Installs the archive that lies in `work` (at work.archivePath()).
    // Fails with a message when the archive was refused or could not be
    // installed; the folder is then as it was.
    platform::Result<> install(WorkFolder& work) const;
    // The same for an archive in memory, in a work folder of its own.
    platform::Result<> install(const QByteArray& archive) const;

    const QString& folder() const { return folder_; }

private:
    // Whether the staged program may take the place `path`; the refusal says why not.
    platform::Result<> checkProgram(const QString& path, const QString& staged) const;

    QString folder_;
    QByteArray trustedCertificate_;
    ArchiveLimits limits_;
    QString ownVersion_;
};

}  // namespace qlk::updater
