// The signature reader on any file content: every status is an answer, none
// a crash. Bytes from the fuzzer seldom hold a signature that matches them,
// so the last byte chooses: the content as it is, or the content signed here
// first with a throw-away key (naming a program or not), then perhaps changed
// at one byte. The signed inputs reach what lies past the signature's match:
// the program the signature names and the check of its signer against the
// expected certificate, ours or another's, whose answers are checked.
#include "platform/CodeSignature.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/platform/CodeSignatureTestKeys.h"

#include <QFile>

QLK_FUZZ_INITIALIZE

namespace {

struct Identities {
    qlk::test::TestIdentity ours = qlk::test::TestIdentity::make(QStringLiteral("QLK fuzz"));
    QByteArray oursDer = ours.certificateDer();
    QByteArray theirsDer =
        qlk::test::TestIdentity::make(QStringLiteral("another")).certificateDer();
};

void check(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qlk;
    using platform::SignatureStatus;
    static const Identities identities;
    if (size == 0) {
        return 0;
    }
    const uint8_t mode = data[size - 1];
    QByteArray content = fuzz::bytesOf(data, size - 1);
    bool signedHere = false;
    bool changed = false;
    const platform::SignedProgram named{QStringLiteral("QLK"), QStringLiteral("2.6.0.58")};
    if ((mode & 1) != 0) {
        const platform::Result<QByteArray> signedContent = platform::signContent(
            content, identities.ours.certificatePem, identities.ours.privateKeyPem,
            (mode & 2) != 0 ? named : platform::SignedProgram{});
        check(signedContent.succeeded());
        content = signedContent.value();
        signedHere = true;
        if ((mode & 4) != 0) {
            const qsizetype at = qsizetype(mode >> 3) * content.size() / 32;
            content[at] = char(content[at] ^ 0x01);
            changed = true;
        }
    }

    SignatureStatus status = SignatureStatus::Unsigned;
    platform::SignedProgram program;
    const QByteArray signer = platform::signerCertificate(content, &status, &program);
    const SignatureStatus ours = platform::verifySignature(content, identities.oursDer);
    const SignatureStatus theirs = platform::verifySignature(content, identities.theirsDer);
    const SignatureStatus none = platform::verifySignature(content, QByteArray());
    check(none != SignatureStatus::Valid);
    if (signedHere && !changed) {
        check(status == SignatureStatus::Valid && signer == identities.oursDer);
        check(ours == SignatureStatus::Valid && theirs == SignatureStatus::OtherSigner);
        check((mode & 2) != 0 ? program.name == named.name && program.version == named.version
                              : program.isEmpty());
        check(platform::unsignedContent(content) == fuzz::bytesOf(data, size - 1));
    } else {
        platform::unsignedContent(content);
    }
    if (ours == SignatureStatus::Valid) {
        check(theirs == SignatureStatus::OtherSigner);
    }

    // The same bytes as a file, read where they lie.
    const QString path = fuzz::programFolder().filePath(QStringLiteral("assinado"));
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(content);
        }
    }
    check(platform::verifyFileSignature(path, identities.oursDer) == ours);
    platform::certificateDer(content);
    platform::hasElfMagic(content.left(4));
    return 0;
}
