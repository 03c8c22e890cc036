#include "platform/Protection.h"

#include "platform/FileWrite.h"
#include "platform/Paths.h"

#include <sys/stat.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <memory>
#include <utility>

namespace qlk::platform {
namespace {

// The first byte of every sealed block names its layout, so that a later
// layout can be told apart from this one.
constexpr char kLayout = 0x01;
// Binds the blocks to their use: a block sealed for something else with the
// same secret does not open here.
constexpr char kContext[] = "QLK user data protection";
constexpr char kKeyFileName[] = "protecao.chave";

// Holds the secret in memory only as long as needed and wipes it afterwards.
class Secret {
public:
    explicit Secret(QByteArray bytes) : bytes_(std::move(bytes)) {}
    ~Secret() { OPENSSL_cleanse(bytes_.data(), size_t(bytes_.size())); }
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;
    const unsigned char* data() const {
        return reinterpret_cast<const unsigned char*>(bytes_.constData());
    }

private:
    QByteArray bytes_;
};

struct CipherDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter>;

unsigned char* bytesOf(QByteArray& array) {
    return reinterpret_cast<unsigned char*>(array.data());
}
const unsigned char* bytesOf(const QByteArray& array) {
    return reinterpret_cast<const unsigned char*>(array.constData());
}

QByteArray fileName(const QString& path) {
    return QFile::encodeName(path);
}

// The secret from the key file, when the file exists and has the right size.
std::optional<QByteArray> readKey(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QByteArray key = file.read(KeyFileProtection::kKeySize + 1);
    if (key.size() != KeyFileProtection::kKeySize) {
        OPENSSL_cleanse(key.data(), size_t(key.size()));
        return std::nullopt;
    }
    return key;
}

// Makes the key file through the checked writer. The new secret reaches its
// name only when complete, and the name is claimed by creating it, never
// replacing a file there: when two instances race, both go on with the one
// secret that won and no password sealed meanwhile becomes unreadable.
Result<> createKeyFile(const QString& folder, const QString& path) {
    if (!QDir(folder).exists()) {
        if (!QDir().mkpath(folder)) {
            return Result<>::failure(
                QStringLiteral("não foi possível criar a pasta %1").arg(folder));
        }
        ::chmod(fileName(folder).constData(), S_IRWXU);
    }
    unsigned char secret[KeyFileProtection::kKeySize];
    if (RAND_bytes(secret, sizeof secret) != 1) {
        return Result<>::failure(QStringLiteral("não há dados aleatórios para criar a chave"));
    }
    NewFile key(path);
    key.setPermissions(S_IRUSR | S_IWUSR);
    Result<> written = key.open();
    if (written) {
        key.device().write(reinterpret_cast<const char*>(secret), sizeof secret);
        written = key.commitUnderFirstFree({QString::fromLatin1(kKeyFileName)});
    }
    OPENSSL_cleanse(secret, sizeof secret);
    if (!written && !pathExists(path)) {
        return Result<>::failure(
            QStringLiteral("não foi possível gravar a chave %1: %2").arg(path, written.error()));
    }
    return Result<>::success();
}

const Protection*& installedProtection() {
    static const Protection* installed = nullptr;
    return installed;
}

}  // namespace

KeyFileProtection::KeyFileProtection(QString keyFolder) : keyFolder_(std::move(keyFolder)) {}

QString KeyFileProtection::keyFilePath() const {
    return QDir(keyFolder_).filePath(QLatin1String(kKeyFileName));
}

Result<QByteArray> KeyFileProtection::protect(const QByteArray& plain) const {
    const QString path = keyFilePath();
    if (!QFile::exists(path)) {
        if (const Result<> created = createKeyFile(keyFolder_, path); !created) {
            return Result<QByteArray>::failure(created.error());
        }
    }
    const std::optional<QByteArray> key = readKey(path);
    if (!key) {
        // A damaged key is left as it is: replacing it would silently make
        // every password sealed with it unreadable.
        return Result<QByteArray>::failure(
            QStringLiteral("a chave %1 não pode ser lida ou está danificada. Para "
                           "recuperar, apague o arquivo %1: a próxima gravação "
                           "cria uma chave nova, e as senhas gravadas antes dela "
                           "precisam ser digitadas outra vez")
                .arg(path));
    }
    const Secret secret(*key);

    QByteArray sealed(1 + kNonceSize + plain.size() + kTagSize, '\0');
    sealed[0] = kLayout;
    unsigned char* nonce = bytesOf(sealed) + 1;
    unsigned char* cipherText = nonce + kNonceSize;
    unsigned char* tag = cipherText + plain.size();
    const Cipher context(EVP_CIPHER_CTX_new());
    int length = 0;
    const bool done =
        context && RAND_bytes(nonce, kNonceSize) == 1 &&
        EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
        EVP_EncryptInit_ex(context.get(), nullptr, nullptr, secret.data(), nonce) == 1 &&
        EVP_EncryptUpdate(context.get(), nullptr, &length,
                          reinterpret_cast<const unsigned char*>(kContext),
                          int(sizeof kContext - 1)) == 1 &&
        EVP_EncryptUpdate(context.get(), nullptr, &length, bytesOf(sealed), 1) == 1 &&
        EVP_EncryptUpdate(context.get(), cipherText, &length, bytesOf(plain), int(plain.size())) ==
            1 &&
        EVP_EncryptFinal_ex(context.get(), cipherText + length, &length) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag) == 1;
    if (!done) {
        return Result<QByteArray>::failure(QStringLiteral("a cifra AES-256-GCM falhou"));
    }
    return sealed;
}

std::optional<QByteArray> KeyFileProtection::unprotect(const QByteArray& sealed) const {
    if (sealed.size() < 1 + kNonceSize + kTagSize || sealed[0] != kLayout) {
        return std::nullopt;
    }
    const std::optional<QByteArray> key = readKey(keyFilePath());
    if (!key) {
        return std::nullopt;
    }
    const Secret secret(*key);

    const unsigned char* nonce = bytesOf(sealed) + 1;
    const unsigned char* cipherText = nonce + kNonceSize;
    const int cipherLength = int(sealed.size()) - 1 - kNonceSize - kTagSize;
    QByteArray tag = sealed.right(kTagSize);
    QByteArray plain(cipherLength, '\0');
    const Cipher context(EVP_CIPHER_CTX_new());
    int length = 0;
    const bool opened =
        context &&
        EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
        EVP_DecryptInit_ex(context.get(), nullptr, nullptr, secret.data(), nonce) == 1 &&
        EVP_DecryptUpdate(context.get(), nullptr, &length,
                          reinterpret_cast<const unsigned char*>(kContext),
                          int(sizeof kContext - 1)) == 1 &&
        EVP_DecryptUpdate(context.get(), nullptr, &length, bytesOf(sealed), 1) == 1 &&
        EVP_DecryptUpdate(context.get(), bytesOf(plain), &length, cipherText, cipherLength) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, bytesOf(tag)) == 1 &&
        EVP_DecryptFinal_ex(context.get(), bytesOf(plain) + length, &length) == 1;
    if (!opened) {
        OPENSSL_cleanse(plain.data(), size_t(plain.size()));
        return std::nullopt;
    }
    return plain;
}

QString userKeyFolder() {
    // GenericDataLocation follows $XDG_DATA_HOME (default ~/.local/share);
    // the first entry is the user's own, writable one.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/QLK");
}

const Protection& userProtection() {
    if (installedProtection() != nullptr) {
        return *installedProtection();
    }
    static const KeyFileProtection standard(userKeyFolder());
    return standard;
}

void setUserProtection(const Protection* replacement) {
    installedProtection() = replacement;
}

}  // namespace qlk::platform
