#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/Error.h"

namespace qlk::updater {

// The switch of an installation from its old files to the checked new ones.
//
// Everything of one update lives in a work folder inside the installation
// folder (".AtualizadorQLK-<random>"): the downloaded archive, the unpacked
// files ("novo/") and the files they replace ("anterior/"). Before the first
// file is moved, a journal ("diario") that lists every move is written
// there. Whoever finds a journal left behind by an updater that was stopped
// (the next updater, or QLK as it starts) completes the switch, or rolls it
// back when it cannot be completed, so that the installation is always
// wholly old or wholly new; then the work folder goes.

inline const QString kWorkFolderPrefix = QStringLiteral(".AtualizadorQLK-");

// One update at a time in an installation: the lock is taken on the
// installation folder itself (no file is made for it) and held for as long
// as the object lives. A second updater does not wait; acquire() fails
// instead, so that the installation is wholly one archive.
class InstallationLock {
public:
    InstallationLock() = default;
    ~InstallationLock();
    InstallationLock(const InstallationLock&) = delete;
    InstallationLock& operator=(const InstallationLock&) = delete;

    platform::Result<> acquire(const QString& folder);
    bool isHeld() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// A work folder of this process, created inside `folder` and locked for as
// long as the object lives, so that no recovery touches it meanwhile. It is
// removed with all it holds when the object goes, unless keep() was called
// (a switch that could not be put back stays for the next recovery).
class WorkFolder {
public:
    WorkFolder() = default;
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    platform::Result<> create(const QString& folder);
    bool isValid() const { return lock_ >= 0; }
    const QString& path() const { return path_; }
    QString archivePath() const { return path_ + QStringLiteral("/arquivo.zip"); }
    QString stagingPath() const { return path_ + QStringLiteral("/novo"); }
    void keep() { keep_ = true; }
    // Makes a folder inside the work folder (and those above it), open to
    // the group like the work folder itself, so that whichever member
    // settles a stopped switch may move its files and remove them.
    bool makeFolders(const QString& path) const;

private:
    QString path_;
    int lock_ = -1;
    unsigned mode_ = 0700;
    bool keep_ = false;
};

// One switch: the files (relative, "/"-separated paths, each staged under
// the work folder's "novo/") and the folders of the archive.
class Switch {
public:
    Switch(QString folder, WorkFolder& workFolder);

    // Checks that every file can take its place, writes the journal and
    // moves the files in. On a failure the files already moved are put back
    // and the journal goes. When even that fails the journal stays and the
    // work folder is kept for the next start to settle; it is kept too when
    // every file is in place but the journal could not go.
    platform::Result<> run(const QStringList& folders, const QStringList& files);

private:
    QString folder_;
    WorkFolder& workFolder_;
    QString work_;
};

// Completes or rolls back the switches left in `folder` by updaters that
// were stopped, and removes their work folders; folders in use by a running
// updater are left alone. Only folders that an updater made count: the exact
// name prefix, a real folder (no link) that no one outside the
// installation's group may enter, this user's own or shared with the
// installation's group (any member settles another's); anything else of a
// like name is not touched. A switch is completed only when every file is
// still what it left there; otherwise it is rolled back, and a file that
// came later is left as it is. A failure when a leftover switch could
// neither be completed nor rolled back (its work folder then stays for the
// next try). Runs under the installation's lock; while an updater holds it,
// nothing is done (that updater settles them itself).
platform::Result<> recoverLeftoverSwitches(const QString& folder);
// The same for the updater that holds the installation's lock.
platform::Result<> recoverLeftoverSwitches(const QString& folder, const InstallationLock& held);

// A refusal while a work folder in `folder` still holds a journal (or cannot
// be looked into): no update starts over a switch left unsettled.
platform::Result<> checkNoUnsettledSwitch(const QString& folder);

}  // namespace qlk::updater
