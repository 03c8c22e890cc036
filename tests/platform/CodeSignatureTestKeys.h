/*
 * Makes test signing identities in memory: `make` generates an EC key, fills in a certificate that
 * is both subject and issuer, signs it with that same key, and exports both certificate and key as
 * PEM through `toPem`. `certificateDer` parses the PEM text again on each call and re-encodes it
 * as DER.
 */
#pragma once

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <QByteArray>
#include <QString>

#include <memory>
#include <stdexcept>

namespace qlk::test {

// A throw-away self-signed certificate and its private key, made fresh in
// each test run (P-256, so it is quick); nothing of it is ever written to the
// repository.
struct TestIdentity {
    // Both fields are PEM text; the DER form is always derived from `certificatePem`.
    QByteArray certificatePem;
    QByteArray privateKeyPem;

    // Throws instead of returning an error, so a broken identity stops the test setup.
    static TestIdentity make(const QString& commonName) {
        const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"),
                                                                      EVP_PKEY_free);
        const std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
        if (!key || !cert) {
            throw std::runtime_error("cannot make a test key");
        }
        // Version 2, counted from zero, marks an X.509 v3 certificate.
        X509_set_version(cert.get(), 2);
        // Every identity gets serial 1 and the same kind of name, so two identities made with one
        // name differ only in their key.
        ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
        // Valid from one hour ago for a year, so the certificate is already in force when it is
        // used.
        X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600L * 24 * 365);
        X509_set_pubkey(cert.get(), key.get());
        X509_NAME* name = X509_get_subject_name(cert.get());
        const QByteArray cn = commonName.toUtf8();
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(cn.constData()), -1, -1,
                                   0);
        // Issuer and subject are the same name, which with the signature below makes the
        // certificate self-signed.
        X509_set_issuer_name(cert.get(), name);
        if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) {
            throw std::runtime_error("cannot sign the test certificate");
        }
        return {toPem([&](BIO* out) { return PEM_write_bio_X509(out, cert.get()); }),
                toPem([&](BIO* out) {
                    return PEM_write_bio_PrivateKey(out, key.get(), nullptr, nullptr, 0, nullptr,
                                                    nullptr);
                })};
    }

    // The certificate in DER form, as a signature check compares it.
    QByteArray certificateDer() const {
        const std::unique_ptr<BIO, decltype(&BIO_free)> in(
            BIO_new_mem_buf(certificatePem.constData(), int(certificatePem.size())), BIO_free);
        const std::unique_ptr<X509, decltype(&X509_free)> cert(
            PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr), X509_free);
        unsigned char* der = nullptr;
        // With a null pointer, `i2d_X509` allocates the buffer; it is copied into the array and
        // then freed.
        const int length = i2d_X509(cert.get(), &der);
        QByteArray bytes(reinterpret_cast<const char*>(der), length);
        OPENSSL_free(der);
        return bytes;
    }

private:
    template <typename Write>
    static QByteArray toPem(Write write) {
        // The memory BIO owns the written text until scope end; `BIO_get_mem_data` points into it,
        // and the QByteArray copies it before the BIO is freed.
        const std::unique_ptr<BIO, decltype(&BIO_free)> out(BIO_new(BIO_s_mem()), BIO_free);
        // The PEM writers return 0 on failure.
        if (write(out.get()) == 0) {
            throw std::runtime_error("cannot write PEM");
        }
        char* data = nullptr;
        const long length = BIO_get_mem_data(out.get(), &data);
        return QByteArray(data, qsizetype(length));
    }
};

}  // namespace qlk::test
