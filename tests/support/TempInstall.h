#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

namespace qlk::test {

// A throw-away installation: a temporary program folder that the program
// folder and (optionally) the clock point at while the object lives.
class TempInstall {
public:
    TempInstall();
    ~TempInstall();
    TempInstall(const TempInstall&) = delete;
    TempInstall& operator=(const TempInstall&) = delete;

    // The program folder, with a trailing separator.
    QString folder() const;
    QString path(const QString& relative) const { return folder() + relative; }

    // Fixes the clock at this moment until the installation goes away.
    void fixClock(const QDateTime& moment);

    void writeFile(const QString& relative, const QByteArray& content) const;
    QByteArray readFile(const QString& relative) const;
    bool exists(const QString& relative) const;

private:
    QTemporaryDir dir_;
};

}  // namespace qlk::test
