/*
 * Tests the signer in `platform/CodeSignature` against the layout it writes: the content stays
 * unchanged, then comes a signature block, then a 12-byte trailer, then the 28-byte marker. Two
 * throw-away identities are made once for the whole suite and shared by every test. A signature
 * made by `signContent` is checked by `verifySignature` and `signerCertificate`. Broken and
 * unusual variants, some built here directly with OpenSSL CMS calls, must map to a specific
 * `SignatureStatus`. File signing, certificate conversion and the executable checks are covered
 * last.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <vector>

#include <openssl/cms.h>
#include <openssl/pem.h>

#include "platform/CodeSignature.h"
#include "tests/platform/CodeSignatureTestKeys.h"

namespace qlk::platform {
namespace {

using test::TestIdentity;

constexpr char kMarker[] = "~Module signature appended~\n";

class CodeSignatureTest : public ::testing::Test {
protected:
    // Keys are made once per suite, not per test. `theirs` shares the subject name of `ours`, so
    // the OtherSigner results below can only come from comparing the certificates themselves.
    static void SetUpTestSuite() {
        ours = new TestIdentity(TestIdentity::make("QLK release"));
        theirs = new TestIdentity(TestIdentity::make("QLK release"));  // same name, other key
    }
    static void TearDownTestSuite() {
        delete ours;
        delete theirs;
    }
    // Records a failure but still returns, with an empty array on error, so the calling test goes
    // on to fail its own checks.
    static QByteArray sign(const QByteArray& content, const TestIdentity& who) {
        const Result<QByteArray> signedBytes =
            signContent(content, who.certificatePem, who.privateKeyPem);
        EXPECT_TRUE(signedBytes.succeeded()) << signedBytes.error().toStdString();
        return signedBytes.succeeded() ? *signedBytes : QByteArray();
    }

    static TestIdentity* ours;
    static TestIdentity* theirs;
    // Seven bytes of ELF header and then 3000 filler bytes, 3007 in all, so offset 100, used
    // later, lies inside the content.
    const QByteArray program = QByteArray(
                                   "\x7f"
                                   "ELF\x02\x01\x01",
                                   7) +
                               QByteArray(3000, 'p');
};
TestIdentity* CodeSignatureTest::ours = nullptr;
TestIdentity* CodeSignatureTest::theirs = nullptr;

TEST_F(CodeSignatureTest, SignedContentKeepsItsBytesAndCarriesTheKernelTrailer) {
    const QByteArray signedBytes = sign(program, *ours);
    ASSERT_TRUE(signedBytes.startsWith(program));
    ASSERT_TRUE(signedBytes.endsWith(kMarker));
    // The last 28 bytes are the marker and the 12 before them are the trailer. With a 500-byte
    // block the total is 3007 + 500 + 12 + 28 = 3547, so trailerAt = 3507.
    const qsizetype trailerAt = signedBytes.size() - 28 - 12;
    const auto* t = reinterpret_cast<const unsigned char*>(signedBytes.constData() + trailerAt);
    EXPECT_EQ(t[0], 0);
    EXPECT_EQ(t[1], 0);
    EXPECT_EQ(t[2], 2);  // PKEY_ID_PKCS7
    EXPECT_EQ(t[3], 0);
    EXPECT_EQ(t[4], 0);
    // Bytes 8 to 11 hold the block length, big-endian.
    const quint32 length =
        (quint32(t[8]) << 24) | (quint32(t[9]) << 16) | (quint32(t[10]) << 8) | quint32(t[11]);
    // The stored length covers exactly the bytes between the content and the trailer: in the
    // example, 3507 − 3007 = 500.
    EXPECT_EQ(qsizetype(length), trailerAt - program.size());
    EXPECT_EQ(unsignedContent(signedBytes), program);
}

TEST_F(CodeSignatureTest, IntactSignatureByTheExpectedCertificateIsValid) {
    const QByteArray signedBytes = sign(program, *ours);
    // Starts as Unsigned, so the check below shows that `signerCertificate` really wrote Valid
    // through the pointer.
    SignatureStatus status = SignatureStatus::Unsigned;
    EXPECT_EQ(signerCertificate(signedBytes, &status), ours->certificateDer());
    EXPECT_EQ(status, SignatureStatus::Valid);
    EXPECT_EQ(verifySignature(signedBytes, ours->certificateDer()), SignatureStatus::Valid);
    EXPECT_EQ(verifySignature(signedBytes, theirs->certificateDer()), SignatureStatus::OtherSigner);
    // Without an expected certificate nothing is accepted.
    EXPECT_EQ(verifySignature(signedBytes, QByteArray()), SignatureStatus::OtherSigner);
}

TEST_F(CodeSignatureTest, DamagedOrForeignSignaturesAreRefused) {
    const QByteArray good = sign(program, *ours);
    // The offset where the trailer starts. The signature block runs from `program.size()` up to
    // here.
    const qsizetype signatureEnd = good.size() - 28 - 12;
    struct Case {
        const char* what;
        std::function<QByteArray()> make;
        SignatureStatus expected;
    };
    const Case cases[] = {
        {"unsigned", [&] { return program; }, SignatureStatus::Unsigned},
        {"empty", [] { return QByteArray(); }, SignatureStatus::Unsigned},
        {"other certificate", [&] { return sign(program, *theirs); }, SignatureStatus::OtherSigner},
        {"content changed after signing",
         [&] {
             QByteArray b = good;
             // Offset 100 is inside the signed content, so the digest no longer matches while the
             // block still parses.
             b[100] = 'X';
             return b;
         },
         SignatureStatus::Invalid},
        {"content appended before the signature",
         [&] { return program + "more" + good.mid(program.size()); }, SignatureStatus::Invalid},
        {"content cut", [&] { return program.left(10) + good.mid(program.size()); },
         SignatureStatus::Invalid},
        {"signature byte changed",
         [&] {
             QByteArray b = good;
             // Flips a byte five bytes before the trailer, inside the block. The case expects
             // Invalid, so the block must still parse.
             b[signatureEnd - 5] = char(b[signatureEnd - 5] ^ 0x55);
             return b;
         },
         SignatureStatus::Invalid},
        {"marker alone", [] { return QByteArray(kMarker); }, SignatureStatus::Malformed},
        {"length beyond the file",
         [&] {
             QByteArray b = good;
             // Setting the high length byte to 0x7f claims a block of about 2 GiB, more than the
             // file holds.
             b[signatureEnd + 8] = char(0x7f);
             return b;
         },
         SignatureStatus::Malformed},
        {"length one short",
         [&] {
             QByteArray b = good;
             // Lowers the lowest length byte, so the length no longer matches the block in front
             // of the trailer.
             b[signatureEnd + 11] = char(b[signatureEnd + 11] - 1);
             return b;
         },
         SignatureStatus::Malformed},
        {"not PKCS#7",
         [&] {
             QByteArray b = good;
             // Offset 2 of the trailer is the type byte, 2 in every signature made here; 1 must be
             // refused.
             b[signatureEnd + 2] = 1;
             return b;
         },
         SignatureStatus::Malformed},
        {"garbage block",
         [&] {
             QByteArray b = good;
             // Keeps the length and the trailer valid but fills the block with bytes that are not
             // DER.
             b.replace(program.size(), signatureEnd - program.size(),
                       QByteArray(signatureEnd - program.size(), 'g'));
             return b;
         },
         SignatureStatus::Malformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = c.make();
        EXPECT_EQ(verifySignature(bytes, ours->certificateDer()), c.expected);
        // The OtherSigner case is skipped: its block is intact, so `signerCertificate` would give
        // the other certificate. Every other failing status must yield no certificate.
        if (c.expected != SignatureStatus::OtherSigner) {
            EXPECT_TRUE(signerCertificate(bytes).isEmpty());
        }
    }
}

// Signature blocks that signContent() never makes, appended in the same layout.
QByteArray appendBlock(const QByteArray& content, CMS_ContentInfo* cms) {
    // `i2d_CMS_ContentInfo` allocates the DER buffer when handed a null pointer, so it is freed
    // with `OPENSSL_free` once it has been copied.
    unsigned char* der = nullptr;
    const int length = i2d_CMS_ContentInfo(cms, &der);
    QByteArray bytes = content + QByteArray(reinterpret_cast<const char*>(der), length);
    OPENSSL_free(der);
    const auto size = quint32(length);
    // The same trailer `signContent` writes: type 2 and a big-endian length. For example, length
    // 538 (0x021A) gives bytes 0, 0, 2, 0x1A at offsets 8 to 11.
    const char trailer[12] = {
        0, 0, 2, 0, 0, 0, 0, 0, char(size >> 24), char(size >> 16), char(size >> 8), char(size)};
    return bytes + QByteArray(trailer, 12) + kMarker;
}

// Builds a CMS signature with any number of signers, any digest and extra flags, so the verifier
// can be shown forms that `signContent` does not produce.
QByteArray unusualSignature(const QByteArray& content, const std::vector<const TestIdentity*>& by,
                            const EVP_MD* digest, unsigned int extraFlags) {
    // A read-only memory BIO over the array, usable only while that array lives.
    const auto bio = [](const QByteArray& b) {
        return BIO_new_mem_buf(b.constData(), int(b.size()));
    };
    // CMS_BINARY signs the bytes as they are, with no line-ending conversion. CMS_PARTIAL leaves
    // the structure open so signers can be added before CMS_final.
    const unsigned int flags = CMS_BINARY | CMS_NOSMIMECAP | CMS_PARTIAL | extraFlags;
    CMS_ContentInfo* cms = CMS_sign(nullptr, nullptr, nullptr, nullptr, flags);
    std::vector<X509*> certs;
    std::vector<EVP_PKEY*> keys;
    for (const TestIdentity* who : by) {
        BIO* certIn = bio(who->certificatePem);
        BIO* keyIn = bio(who->privateKeyPem);
        certs.push_back(PEM_read_bio_X509(certIn, nullptr, nullptr, nullptr));
        keys.push_back(PEM_read_bio_PrivateKey(keyIn, nullptr, nullptr, nullptr));
        BIO_free(certIn);
        BIO_free(keyIn);
        // The "add1" call takes its own references to the certificate and key, so the vectors
        // still free theirs at the end.
        CMS_add1_signer(cms, certs.back(), keys.back(), digest, flags);
    }
    BIO* data = bio(content);
    // Reads the content and computes each signer's signature. With CMS_DETACHED the content is
    // left out of the block.
    CMS_final(cms, data, nullptr, flags);
    BIO_free(data);
    const QByteArray bytes = appendBlock(content, cms);
    CMS_ContentInfo_free(cms);
    for (X509* cert : certs) {
        X509_free(cert);
    }
    for (EVP_PKEY* key : keys) {
        EVP_PKEY_free(key);
    }
    return bytes;
}

// Each variant differs from the control in one respect only: the digest, the number of signers, or
// content embedded in the block.
TEST_F(CodeSignatureTest, OnlyOneDetachedSha256SignerIsAccepted) {
    // The control: built the same way, the usual form passes.
    EXPECT_EQ(verifySignature(unusualSignature(program, {ours}, EVP_sha256(), CMS_DETACHED),
                              ours->certificateDer()),
              SignatureStatus::Valid);
    // SHA-1 is refused as Malformed, not as Invalid.
    EXPECT_EQ(verifySignature(unusualSignature(program, {ours}, EVP_sha1(), CMS_DETACHED),
                              ours->certificateDer()),
              SignatureStatus::Malformed);
    // Refused even though one of the two signers is the expected certificate.
    EXPECT_EQ(verifySignature(unusualSignature(program, {ours, theirs}, EVP_sha256(), CMS_DETACHED),
                              ours->certificateDer()),
              SignatureStatus::Malformed);
    // Content carried inside the block instead of beside it.
    EXPECT_EQ(
        verifySignature(unusualSignature(program, {ours}, EVP_sha256(), 0), ours->certificateDer()),
        SignatureStatus::Malformed);
}

// Signing already-signed bytes first strips the old trailer, so exactly one marker is left and the
// content underneath is unchanged.
TEST_F(CodeSignatureTest, SigningAgainReplacesTheSignature) {
    const QByteArray once = sign(program, *theirs);
    const QByteArray twice = sign(once, *ours);
    EXPECT_EQ(unsignedContent(twice), program);
    // Counts whole occurrences of the marker in the file.
    EXPECT_EQ(twice.count(kMarker), 1);
    EXPECT_EQ(verifySignature(twice, ours->certificateDer()), SignatureStatus::Valid);
}

// A key that does not match the certificate, or input that is not PEM, must make signing fail with
// a message rather than produce a block.
TEST_F(CodeSignatureTest, SigningNeedsAMatchingCertificateAndKey) {
    const Result<QByteArray> mismatched =
        signContent(program, ours->certificatePem, theirs->privateKeyPem);
    EXPECT_TRUE(mismatched.failed());
    EXPECT_FALSE(mismatched.error().isEmpty());
    EXPECT_TRUE(signContent(program, "no certificate", ours->privateKeyPem).failed());
    EXPECT_TRUE(signContent(program, ours->certificatePem, "no key").failed());
    // DER certificates serve as well as PEM ones.
    EXPECT_TRUE(signContent(program, ours->certificateDer(), ours->privateKeyPem).succeeded());
    // `certificateDer` turns either PEM or DER into DER, and gives an empty array for anything
    // else.
    EXPECT_EQ(certificateDer(ours->certificatePem), ours->certificateDer());
    EXPECT_EQ(certificateDer(ours->certificateDer()), ours->certificateDer());
    EXPECT_TRUE(certificateDer("nonsense").isEmpty());
}

TEST_F(CodeSignatureTest, FileSigningIsInPlaceAndKeepsPermissions) {
    QTemporaryDir dir;
    const QString path = dir.filePath("QLK");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(program);
    file.close();
    // Owner and User bits both, 0700 on this platform, so any change to the mode during signing
    // would show.
    const auto permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                             QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
    ASSERT_TRUE(QFile::setPermissions(path, permissions));

    const Result<> signedFile = signFile(path, ours->certificatePem, ours->privateKeyPem);
    ASSERT_TRUE(signedFile.succeeded()) << signedFile.error().toStdString();
    // The file is signed in place and its permissions survive the rewrite.
    EXPECT_EQ(QFile::permissions(path), permissions);
    EXPECT_EQ(verifyFileSignature(path, ours->certificateDer()), SignatureStatus::Valid);
    EXPECT_EQ(signerCertificateOfFile(path), ours->certificateDer());
    // A missing file is Unreadable for checking, and signing it fails.
    EXPECT_EQ(verifyFileSignature(dir.filePath("absent"), ours->certificateDer()),
              SignatureStatus::Unreadable);
    EXPECT_TRUE(
        signFile(dir.filePath("absent"), ours->certificatePem, ours->privateKeyPem).failed());
}

// Three kinds of evidence are checked: the name, the first bytes, and the execute bits.
TEST(ExecutableTest, NamesMagicNumbersAndExecuteBitsCount) {
    struct Case {
        const char* name;
        bool executable;
    };
    // Name checks ignore case and look only at the last suffix: "libqlk.so.6" and "notes.exe.txt"
    // do not count, and a bare "exe" has no suffix.
    const Case names[] = {
        {"QLK.exe", true},      {"lib/x.DLL", true},  {"libqlk.so", true},
        {"A.Exe", true},        {"Zebra.lrf", false}, {"logo.png", false},
        {"libqlk.so.6", false}, {"exe", false},       {"notes.exe.txt", false},
    };
    for (const Case& c : names) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isExecutableName(QString::fromLatin1(c.name)), c.executable);
    }
    EXPECT_TRUE(
        hasElfMagic(QByteArray("\x7f"
                               "ELF\x02",
                               5)));
    // Three bytes are too few for the four-byte ELF magic.
    EXPECT_FALSE(
        hasElfMagic("\x7f"
                    "EL"));
    EXPECT_FALSE(hasElfMagic("MZ\x90"));

    QTemporaryDir dir;
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    EXPECT_TRUE(isExecutable(write("AtualizadorQLK", QByteArray("\x7f"
                                                                "ELF\x02\x01",
                                                                6))));
    // The ELF magic makes this a program, although its name alone did not.
    EXPECT_TRUE(isExecutable(write("libqlk.so.6", QByteArray("\x7f"
                                                             "ELF",
                                                             4))));
    // The name is enough here, even for an empty file.
    EXPECT_TRUE(isExecutable(write("empty.dll", QByteArray())));
    EXPECT_FALSE(isExecutable(write("Zebra.lrf", "<xml/>")));
    // A script is a program whatever its name or permissions.
    EXPECT_TRUE(isExecutable(write("QLK", "#!/bin/sh\necho\n")));
    // "# !" is not "#!", so this file is not a script.
    EXPECT_FALSE(isExecutable(write("notes.txt", "# !not a script\n")));
    // So is any file with an execute bit, for its owner or anyone else.
    for (const QFileDevice::Permission bit :
         {QFileDevice::ExeOwner, QFileDevice::ExeGroup, QFileDevice::ExeOther}) {
        // Rewritten for each bit, so every pass starts from plain data with the earlier bit
        // cleared.
        const QString path = write("data.bin", "plain data");
        ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | bit));
        EXPECT_TRUE(isExecutable(path)) << int(bit);
        // With no execute bit left, the plain data counts as a program no more.
        ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        EXPECT_FALSE(isExecutable(path));
    }
}

}  // namespace
}  // namespace qlk::platform
