#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "platform/Error.h"

namespace qlk::platform {

// The current user's data protection: seals bytes so that only the same user
// account on the same computer can open them again. Stored passwords go
// through it, so a copied settings file gives nobody the passwords.
class Protection {
public:
    virtual ~Protection() = default;

    // The sealed block, or the failure saying why protection is impossible
    // here. Never returns the input unsealed.
    virtual Result<QByteArray> protect(const QByteArray& plain) const = 0;
    // The original bytes, or nothing when the block was sealed by another
    // user or computer, was altered, or is no sealed block at all.
    virtual std::optional<QByteArray> unprotect(const QByteArray& sealed) const = 0;
};

// Protection with a random 256-bit secret kept in a file only its owner can
// read (mode 0600), sealing with AES-256-GCM: a fresh 96-bit nonce per block
// and a 128-bit tag that detects any change. The secret is made on the first
// protect(); unprotect() never creates it.
class KeyFileProtection final : public Protection {
public:
    // `keyFolder` holds the secret; it is created (mode 0700) when missing.
    explicit KeyFileProtection(QString keyFolder);

    Result<QByteArray> protect(const QByteArray& plain) const override;
    std::optional<QByteArray> unprotect(const QByteArray& sealed) const override;

    QString keyFilePath() const;

    static constexpr int kKeySize = 32;
    static constexpr int kNonceSize = 12;
    static constexpr int kTagSize = 16;

private:
    QString keyFolder_;
};

// The user's data folder for the program: $XDG_DATA_HOME/QLK, by default
// ~/.local/share/QLK.
QString userKeyFolder();

// The program's protection: the user's key file unless something else is
// installed.
const Protection& userProtection();
// Installs another implementation (tests); nullptr restores the user's key
// file. The caller keeps ownership.
void setUserProtection(const Protection* replacement);

}  // namespace qlk::platform
