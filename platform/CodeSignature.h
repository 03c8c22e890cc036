#pragma once

#include <QByteArray>
#include <QString>

#include "platform/Error.h"

namespace qlk::platform {

// Code signatures of the program files. A signed file is its original
// content followed by a detached CMS (PKCS#7) signature of that content made
// with SHA-256 and carrying the signer's certificate, a 12-byte trailer
// describing it and the marker "~Module signature appended~\n" - the layout
// the Linux kernel uses for signed modules, which leaves an ELF program
// runnable. The decision "signed by us" is a comparison of the signer's
// certificate with the expected one; no certificate chain is consulted.

enum class SignatureStatus {
    Valid,        // intact, and made with the expected certificate
    Unsigned,     // no appended signature at all
    Malformed,    // a trailer is there but the signature block cannot be read
    Invalid,      // the signature does not match the content (changed after signing)
    OtherSigner,  // intact, but made with another certificate
    Unreadable,   // the file cannot be read
};

// A short Portuguese description for messages ("sem assinatura digital", ...).
QString describe(SignatureStatus status);

// Files that count as executable and so must carry a signature: names
// ending in ".exe", ".dll" or ".so" in any case, content that starts like an
// ELF file or a script ("#!"), and files with any execute permission bit.
// Only a signed ELF file is accepted as an executable on this platform.
bool isExecutableName(const QString& fileName);
bool hasElfMagic(const QByteArray& firstBytes);
bool hasScriptMagic(const QByteArray& firstBytes);
bool isExecutable(const QString& path);

// The program a signature was made for: its file name in the installation
// and its version, four numbers ("2.6.0.58"). It is a signed attribute of the
// signature, so it cannot be changed without breaking the signature: a
// signed file cannot pass for another program or another release. Empty in
// signatures that name no program.
struct SignedProgram {
    QString name;
    QString version;
    bool isEmpty() const { return name.isEmpty(); }
};

// Appends a signature to `content` (replacing one it already carries),
// naming `program` when one is given. `certificate` and `privateKey` are PEM
// or DER. The signed bytes, or the failure with its reason.
Result<QByteArray> signContent(const QByteArray& content, const QByteArray& certificate,
                               const QByteArray& privateKey, const SignedProgram& program = {});
// Signs the file in place (all or nothing, its permissions kept).
Result<> signFile(const QString& path, const QByteArray& certificate, const QByteArray& privateKey,
                  const SignedProgram& program = {});

// The DER certificate of the signer of an intact signature; empty when the
// content carries none or it does not match the content. `status` (optional)
// says which; `program` (optional) receives the program the signature names.
QByteArray signerCertificate(const QByteArray& signedContent, SignatureStatus* status = nullptr,
                             SignedProgram* program = nullptr);
QByteArray signerCertificateOfFile(const QString& path, SignatureStatus* status = nullptr,
                                   SignedProgram* program = nullptr);

// Checks that the signature is intact and that its signer's certificate is
// byte for byte `expectedCertificateDer`. The file is read where it lies
// (mapped), never copied into memory.
SignatureStatus verifySignature(const QByteArray& signedContent,
                                const QByteArray& expectedCertificateDer,
                                SignedProgram* program = nullptr);
SignatureStatus verifyFileSignature(const QString& path, const QByteArray& expectedCertificateDer,
                                    SignedProgram* program = nullptr);

// The content without its appended signature (unchanged when it has none).
QByteArray unsignedContent(const QByteArray& content);

// DER form of a PEM or DER certificate; empty when it is neither.
QByteArray certificateDer(const QByteArray& certificate);

}  // namespace qlk::platform
