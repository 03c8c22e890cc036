/*
 * Signs program files and checks their signatures in the appended-signature layout the header
 * describes. split() finds the trailer and marker at the end of the bytes and cuts them into
 * content and DER signature. signContent builds that same layout, and signerCertificate parses it,
 * verifies it and extracts the signer. The file forms read a program through MappedFile, so
 * content and signature are views into the mapping and must not outlive it. OpenSSL objects are
 * held by unique_ptr with the matching free function, and the OpenSSL error queue is cleared after
 * each expected failure so that it does not carry over into the next call.
 */
#include "platform/CodeSignature.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <QFile>
#include <QFileInfo>

#include <array>
#include <memory>

#include "platform/Http.h"

namespace qlk::platform {
namespace {

// The marker without its terminating zero: 28 bytes, the last thing in every signed file.
constexpr char kMarker[] = "~Module signature appended~\n";
constexpr qsizetype kMarkerSize = sizeof kMarker - 1;
// struct module_signature: algo, hash, id_type, signer_len, key_id_len,
// three bytes of padding, then the signature's length as big-endian u32.
constexpr qsizetype kTrailerSize = 12;
// The id_type value that split requires and signContent writes at trailer byte 2.
constexpr unsigned char kIdTypePkcs7 = 2;
// The signed attribute that names the program: "<name>;<version>" as a
// UTF8String, under an identifier of the UUID arc (2.25), which needs no
// registration.
constexpr char kProgramAttribute[] = "2.25.45028586930688650714393784650900513788";

// Lets unique_ptr call an OpenSSL free function; BIO_free_all also frees any BIO chained behind
// the first.
template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CmsPtr = std::unique_ptr<CMS_ContentInfo, Deleter<CMS_ContentInfo, CMS_ContentInfo_free>>;

// Frees only the stack: the certificates in it belong to the CMS structure they were taken from.
void freeCertStack(STACK_OF(X509) * stack) {
    sk_X509_free(stack);
}
using CertStackPtr = std::unique_ptr<STACK_OF(X509), Deleter<STACK_OF(X509), freeCertStack>>;

// A read-only BIO over the bytes that does not copy them, so the bytes must outlive the BIO.
BioPtr memoryReader(QByteArrayView bytes) {
    return BioPtr(BIO_new_mem_buf(bytes.constData(), int(bytes.size())));
}

// Reports the oldest queued OpenSSL error after `what`, or `what` alone when the queue is empty.
// The queue is emptied either way.
QString openSslError(const char* what) {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    std::array<char, 256> text{};
    if (code != 0) {
        ERR_error_string_n(code, text.data(), text.size());
    }
    return code == 0 ? QString::fromLatin1(what)
                     : QStringLiteral("%1: %2").arg(QString::fromLatin1(what),
                                                    QString::fromLatin1(text.data()));
}

// PEM is tried first, then DER. The errors left by a failed PEM attempt are cleared, so a later
// openSslError does not report them.
X509Ptr readCertificate(const QByteArray& bytes) {
    X509Ptr cert(PEM_read_bio_X509(memoryReader(bytes).get(), nullptr, nullptr, nullptr));
    if (!cert) {
        const unsigned char* der = reinterpret_cast<const unsigned char*>(bytes.constData());
        cert.reset(d2i_X509(nullptr, &der, long(bytes.size())));
    }
    ERR_clear_error();
    return cert;
}

// Uses the same order as readCertificate; d2i_AutoPrivateKey works out the key type from the DER
// itself.
KeyPtr readPrivateKey(const QByteArray& bytes) {
    KeyPtr key(PEM_read_bio_PrivateKey(memoryReader(bytes).get(), nullptr, nullptr, nullptr));
    if (!key) {
        const unsigned char* der = reinterpret_cast<const unsigned char*>(bytes.constData());
        key.reset(d2i_AutoPrivateKey(nullptr, &der, long(bytes.size())));
    }
    ERR_clear_error();
    return key;
}

// i2d_X509 with a null buffer allocates one; the bytes are copied into the QByteArray and the
// buffer is then freed.
QByteArray toDer(X509* cert) {
    unsigned char* der = nullptr;
    const int length = i2d_X509(cert, &der);
    if (length <= 0) {
        return {};
    }
    QByteArray bytes(reinterpret_cast<const char*>(der), length);
    OPENSSL_free(der);
    return bytes;
}

// The parts of a signed file.
struct Appended {
    enum class Kind { None, Broken, Present } kind = Kind::None;
    // Views into the signed bytes, which outlive them: a program file is
    // hashed where it lies, never copied.
    QByteArrayView content;    // what was signed
    QByteArrayView signature;  // the CMS block in DER
};

// None means there is no marker. Broken means the marker is there but the bytes are too short, the
// id type is not PKCS#7, or the length is 0 or longer than what precedes the trailer. Example: a
// 1000-byte file with length 500 has its trailer at 960, the signature at 460 to 959 and the
// content at 0 to 459.
Appended split(const QByteArray& bytes) {
    Appended parts;
    if (!bytes.endsWith(QByteArrayView(kMarker, kMarkerSize))) {
        return parts;
    }
    parts.kind = Appended::Kind::Broken;
    if (bytes.size() < kMarkerSize + kTrailerSize) {
        return parts;
    }
    const qsizetype trailerAt = bytes.size() - kMarkerSize - kTrailerSize;
    const auto* trailer = reinterpret_cast<const unsigned char*>(bytes.constData() + trailerAt);
    const quint32 signatureLength = (quint32(trailer[8]) << 24) | (quint32(trailer[9]) << 16) |
                                    (quint32(trailer[10]) << 8) | quint32(trailer[11]);
    if (trailer[2] != kIdTypePkcs7 || signatureLength == 0 ||
        signatureLength > quint64(trailerAt)) {
        return parts;
    }
    const qsizetype signatureAt = trailerAt - qsizetype(signatureLength);
    parts.kind = Appended::Kind::Present;
    parts.content = QByteArrayView(bytes).first(signatureAt);
    parts.signature = QByteArrayView(bytes).sliced(signatureAt, qsizetype(signatureLength));
    return parts;
}

// The read counts as good only if readAll left no error on the file.
bool readFile(const QString& path, QByteArray* bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    *bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

// A file for reading where it lies: mapped, so that a large program costs no
// memory of its own. Empty files need no mapping.
class MappedFile {
public:
    // ok_ stays false when the file cannot be opened or mapped.
    explicit MappedFile(const QString& path) : file_(path) {
        if (!file_.open(QIODevice::ReadOnly)) {
            return;
        }
        const qint64 size = file_.size();
        if (size == 0) {
            ok_ = true;
            return;
        }
        const uchar* data = size > 0 ? file_.map(0, size) : nullptr;
        if (data != nullptr) {
            // fromRawData wraps the mapping without copying it, and the mapping lasts while file_
            // is open. bytes_ is declared after file_, so it is destroyed before file_ unmaps.
            bytes_ = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
            ok_ = true;
        }
    }
    bool ok() const { return ok_; }
    const QByteArray& bytes() const { return bytes_; }

private:
    QFile file_;
    QByteArray bytes_;
    bool ok_ = false;
};

// Built once from the dotted form (no_name 1 accepts only numbers) and kept for the life of the
// process.
ASN1_OBJECT* programAttribute() {
    static ASN1_OBJECT* const object = OBJ_txt2obj(kProgramAttribute, 1);
    return object;
}

SignedProgram programOf(CMS_SignerInfo* signer) {
    const int at = CMS_signed_get_attr_by_OBJ(signer, programAttribute(), -1);
    X509_ATTRIBUTE* attribute = at >= 0 ? CMS_signed_get_attr(signer, at) : nullptr;
    if (attribute == nullptr || X509_ATTRIBUTE_count(attribute) != 1) {
        return {};
    }
    const ASN1_TYPE* value = X509_ATTRIBUTE_get0_type(attribute, 0);
    if (value == nullptr || value->type != V_ASN1_UTF8STRING) {
        return {};
    }
    const ASN1_STRING* text = value->value.utf8string;
    const QString whole = QString::fromUtf8(
        reinterpret_cast<const char*>(ASN1_STRING_get0_data(text)), ASN1_STRING_length(text));
    const qsizetype separator = whole.indexOf(QLatin1Char(';'));
    if (separator <= 0) {
        return {};
    }
    return {whole.left(separator), whole.mid(separator + 1)};
}

}  // namespace

// These texts go into user messages in Portuguese; a value outside the enum gives an empty text.
QString describe(SignatureStatus status) {
    switch (status) {
        case SignatureStatus::Valid:
            return QStringLiteral("assinatura digital válida");
        case SignatureStatus::Unsigned:
            return QStringLiteral("sem assinatura digital");
        case SignatureStatus::Malformed:
            return QStringLiteral("assinatura digital danificada");
        case SignatureStatus::Invalid:
            return QStringLiteral("assinatura digital não confere com o arquivo");
        case SignatureStatus::OtherSigner:
            return QStringLiteral("assinado com outro certificado");
        case SignatureStatus::Unreadable:
            return QStringLiteral("arquivo ilegível");
    }
    return {};
}

bool isExecutableName(const QString& fileName) {
    for (const char* suffix : {".exe", ".dll", ".so"}) {
        if (fileName.endsWith(QLatin1String(suffix), Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

bool hasElfMagic(const QByteArray& firstBytes) {
    return firstBytes.startsWith(
        "\x7f"
        "ELF");
}

bool hasScriptMagic(const QByteArray& firstBytes) {
    return firstBytes.startsWith("#!");
}

// The name and the permission bits are checked first and need no read. Only after that are the
// first four bytes read for the ELF or "#!" signature.
bool isExecutable(const QString& path) {
    const QFileInfo info(path);
    const QFileDevice::Permissions anyExecute =
        QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    if (isExecutableName(info.fileName()) || (info.permissions() & anyExecute) != 0) {
        return true;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray start = file.read(4);
    return hasElfMagic(start) || hasScriptMagic(start);
}

// Turns a PEM certificate into the DER that signerCertificate returns, so that verifySignature can
// compare the two byte for byte.
QByteArray certificateDer(const QByteArray& certificate) {
    const X509Ptr cert = readCertificate(certificate);
    return cert ? toDer(cert.get()) : QByteArray();
}

QByteArray unsignedContent(const QByteArray& content) {
    Appended parts = split(content);
    // Only a Present signature is removed; a Broken trailer stays in the bytes.
    return parts.kind == Appended::Kind::Present ? parts.content.toByteArray() : content;
}

Result<QByteArray> signContent(const QByteArray& content, const QByteArray& certificate,
                               const QByteArray& privateKey, const SignedProgram& program) {
    const auto fail = [](const QString& why) { return Result<QByteArray>::failure(why); };
    const X509Ptr cert = readCertificate(certificate);
    if (!cert) {
        return fail(QStringLiteral("the certificate cannot be read"));
    }
    const KeyPtr key = readPrivateKey(privateKey);
    if (!key) {
        return fail(QStringLiteral("the private key cannot be read"));
    }
    if (X509_check_private_key(cert.get(), key.get()) != 1) {
        ERR_clear_error();
        return fail(QStringLiteral("the private key does not belong to the certificate"));
    }

    // Any signature already there is stripped first, so signing a signed file replaces its
    // signature instead of signing it a second time.
    const QByteArray payload = unsignedContent(content);
    const BioPtr data = memoryReader(payload);
    // BINARY hashes the bytes exactly as they are, with no line-ending translation. DETACHED keeps
    // the content out of the CMS block, since the content comes before the block in the file.
    // NOSMIMECAP leaves out the capabilities attribute. PARTIAL holds back the signing so that the
    // program attribute can still be added before CMS_final.
    const unsigned int flags = CMS_BINARY | CMS_DETACHED | CMS_NOSMIMECAP | CMS_PARTIAL;
    const CmsPtr cms(CMS_sign(nullptr, nullptr, nullptr, nullptr, flags));
    CMS_SignerInfo* signer =
        cms ? CMS_add1_signer(cms.get(), cert.get(), key.get(), EVP_sha256(), flags) : nullptr;
    if (signer == nullptr) {
        return fail(openSslError("signing failed"));
    }
    // The name may not hold ';' because programOf splits at the first one; the version may hold
    // one.
    if (!program.isEmpty()) {
        if (program.name.contains(QLatin1Char(';'))) {
            return fail(QStringLiteral("a program name holds no \";\""));
        }
        const QByteArray named = (program.name + QLatin1Char(';') + program.version).toUtf8();
        if (CMS_signed_add1_attr_by_OBJ(signer, programAttribute(), V_ASN1_UTF8STRING,
                                        named.constData(), int(named.size())) != 1) {
            return fail(openSslError("the program cannot be named in the signature"));
        }
    }
    if (CMS_final(cms.get(), data.get(), nullptr, flags) != 1) {
        return fail(openSslError("signing failed"));
    }
    unsigned char* der = nullptr;
    // The block includes the signer certificate, which CMS_add1_signer adds unless told otherwise;
    // this is what lets the verifier extract it.
    const int length = i2d_CMS_ContentInfo(cms.get(), &der);
    if (length <= 0) {
        return fail(openSslError("the signature cannot be encoded"));
    }
    QByteArray signedBytes = payload;
    signedBytes.append(reinterpret_cast<const char*>(der), length);
    OPENSSL_free(der);

    // This is the trailer that split reads: byte 2 holds the id type and bytes 8 to 11 hold the
    // length, big-endian. A 1234-byte block gives 00 00 04 D2.
    const auto size = quint32(length);
    const char trailer[kTrailerSize] = {0,
                                        0,
                                        char(kIdTypePkcs7),
                                        0,
                                        0,
                                        0,
                                        0,
                                        0,
                                        char(size >> 24),
                                        char(size >> 16),
                                        char(size >> 8),
                                        char(size)};
    signedBytes.append(trailer, kTrailerSize);
    signedBytes.append(kMarker, kMarkerSize);
    return signedBytes;
}

Result<> signFile(const QString& path, const QByteArray& certificate, const QByteArray& privateKey,
                  const SignedProgram& program) {
    QByteArray content;
    if (!readFile(path, &content)) {
        return Result<>::failure(QStringLiteral("%1 cannot be read").arg(path));
    }
    const Result<QByteArray> signedBytes = signContent(content, certificate, privateKey, program);
    if (!signedBytes) {
        return Result<>::failure(signedBytes.error());
    }
    // A signed program must stay runnable: keep the file's permissions.
    const QFileDevice::Permissions permissions = QFile::permissions(path);
    if (const Result<> written = writeFileAtomically(path, *signedBytes); !written) {
        return written;
    }
    if (!QFile::setPermissions(path, permissions)) {
        return Result<>::failure(QStringLiteral("the permissions of %1 cannot be kept").arg(path));
    }
    return Result<>::success();
}

QByteArray signerCertificate(const QByteArray& signedContent, SignatureStatus* status,
                             SignedProgram* program) {
    // Cleared first, so every return other than Valid leaves the program empty.
    if (program != nullptr) {
        *program = {};
    }
    auto result = [status](SignatureStatus s, QByteArray der = {}) {
        if (status != nullptr) {
            *status = s;
        }
        return der;
    };
    const Appended parts = split(signedContent);
    if (parts.kind == Appended::Kind::None) {
        return result(SignatureStatus::Unsigned);
    }
    if (parts.kind == Appended::Kind::Broken) {
        return result(SignatureStatus::Malformed);
    }
    const auto* der = reinterpret_cast<const unsigned char*>(parts.signature.constData());
    const CmsPtr cms(d2i_CMS_ContentInfo(nullptr, &der, long(parts.signature.size())));
    // The DER must fill the block exactly, with no bytes after it, and must be detached
    // signedData, the only form signContent produces.
    if (!cms ||
        der != reinterpret_cast<const unsigned char*>(parts.signature.constData()) +
                   parts.signature.size() ||
        OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed ||
        CMS_is_detached(cms.get()) != 1) {
        ERR_clear_error();
        return result(SignatureStatus::Malformed);
    }
    // Exactly one signer, and it used SHA-256.
    STACK_OF(CMS_SignerInfo)* infos = CMS_get0_SignerInfos(cms.get());
    if (infos == nullptr || sk_CMS_SignerInfo_num(infos) != 1) {
        return result(SignatureStatus::Malformed);
    }
    X509_ALGOR* digest = nullptr;
    CMS_SignerInfo_get0_algs(sk_CMS_SignerInfo_value(infos, 0), nullptr, nullptr, &digest, nullptr);
    if (digest == nullptr || OBJ_obj2nid(digest->algorithm) != NID_sha256) {
        return result(SignatureStatus::Malformed);
    }
    // Whether the signer is one we accept is the caller's comparison of
    // certificates; here only the signature's match with the content counts.
    const BioPtr content = memoryReader(parts.content);
    // Checks the content's digest and the signature against the certificate carried in the block.
    // NO_SIGNER_CERT_VERIFY skips any chain check, and no store is given to check against.
    if (CMS_verify(cms.get(), nullptr, nullptr, content.get(), nullptr,
                   CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY) != 1) {
        ERR_clear_error();
        return result(SignatureStatus::Invalid);
    }
    const CertStackPtr signers(CMS_get0_signers(cms.get()));
    if (!signers || sk_X509_num(signers.get()) != 1) {
        return result(SignatureStatus::Malformed);
    }
    // The program comes from the signed attributes, which the verification above covers.
    if (program != nullptr) {
        *program = programOf(sk_CMS_SignerInfo_value(infos, 0));
    }
    return result(SignatureStatus::Valid, toDer(sk_X509_value(signers.get(), 0)));
}

QByteArray signerCertificateOfFile(const QString& path, SignatureStatus* status,
                                   SignedProgram* program) {
    const MappedFile file(path);
    // Unreadable covers both a file that cannot be opened and one that cannot be mapped.
    if (!file.ok()) {
        if (status != nullptr) {
            *status = SignatureStatus::Unreadable;
        }
        return {};
    }
    return signerCertificate(file.bytes(), status, program);
}

SignatureStatus verifySignature(const QByteArray& signedContent,
                                const QByteArray& expectedCertificateDer, SignedProgram* program) {
    SignatureStatus status = SignatureStatus::Unsigned;
    const QByteArray signer = signerCertificate(signedContent, &status, program);
    if (status != SignatureStatus::Valid) {
        return status;
    }
    // An empty expected certificate matches no signer, so an intact signature then reports
    // OtherSigner. The program is filled in for OtherSigner too, because signerCertificate has
    // already seen a valid signature.
    return !expectedCertificateDer.isEmpty() && signer == expectedCertificateDer
               ? SignatureStatus::Valid
               : SignatureStatus::OtherSigner;
}

SignatureStatus verifyFileSignature(const QString& path, const QByteArray& expectedCertificateDer,
                                    SignedProgram* program) {
    const MappedFile file(path);
    if (!file.ok()) {
        return SignatureStatus::Unreadable;
    }
    return verifySignature(file.bytes(), expectedCertificateDer, program);
}

}  // namespace qlk::platform
