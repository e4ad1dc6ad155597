/*
 * Issues real certificates with OpenSSL at run time and checks which of them the handler accepts
 * for a host name. The fixture makes a root, writes it to a temporary file and points OpenSSL's
 * environment variables there, so the machine's own roots play no part. Tests then issue server
 * certificates under that root, vary one property such as the name, dates, issuer or order, and
 * pass them on as DER or PEM text. The environment belongs to the whole process, so these tests
 * must not run in parallel threads.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "core/helpers/DefaultCertificateHandler.h"
#include "support/TempDir.h"

namespace {

constexpr long kDay = 24 * 3600;

// One deleter serves both handle types, each overload calling the matching OpenSSL function.
struct Free {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(X509* p) const { X509_free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Free>;
using Cert = std::unique_ptr<X509, Free>;

Key NewKey() { return Key(EVP_EC_gen("P-256")); }

struct CertOptions {
    const char* commonName;
    bool ca = false;
    const char* altNames = nullptr;  // "DNS:localhost,IP:127.0.0.1"
    long validFrom = -kDay, validTo = kDay;  // seconds from now
};

// A certificate for `key`, signed by the issuer (itself when none).
Cert Issue(const CertOptions& options, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey) {
    // Each certificate gets its own serial number, since an issuer must not use one twice.
    static long serial = 1;
    Cert x(X509_new());
    // The field counts from zero, so 2 means X.509 version 3, the version that allows the
    // extensions added below.
    X509_set_version(x.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x.get()), serial++);
    X509_gmtime_adj(X509_getm_notBefore(x.get()), options.validFrom);
    X509_gmtime_adj(X509_getm_notAfter(x.get()), options.validTo);
    X509_set_pubkey(x.get(), key);
    X509_NAME* name = X509_get_subject_name(x.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(options.commonName), -1,
                               -1, 0);
    // Without an issuer the certificate carries its own name as issuer and is signed with its own
    // key, which makes it self-signed.
    X509_set_issuer_name(x.get(), issuer ? X509_get_subject_name(issuer) : name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer ? issuer : x.get(), x.get(), nullptr, nullptr, 0);
    // The assertion leaves only this lambda, so after a bad extension value Issue goes on and the
    // test is marked as failed.
    auto add = [&](int nid, const char* value) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        ASSERT_NE(ext, nullptr) << value;
        // X509_add_ext stores a copy, so the extension made here still has to be freed.
        X509_add_ext(x.get(), ext, -1);
        X509_EXTENSION_free(ext);
    };
    add(NID_basic_constraints, options.ca ? "critical,CA:TRUE" : "CA:FALSE");
    // "hash" derives the identifier from the public key, which therefore has to be set before this
    // step.
    add(NID_subject_key_identifier, "hash");
    if (options.ca) add(NID_key_usage, "critical,keyCertSign,cRLSign");
    if (options.altNames) add(NID_subject_alt_name, options.altNames);
    // Signing comes last because the signature covers the names, dates, key and extensions; a
    // later change would break it.
    X509_sign(x.get(), issuerKey ? issuerKey : key, EVP_sha256());
    return x;
}

std::string Pem(X509* x) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, x);
    char* data = nullptr;
    long n = BIO_get_mem_data(bio, &data);
    // The bytes belong to the BIO, so they are copied before it is freed.
    std::string s(data, static_cast<size_t>(n));
    BIO_free(bio);
    return s;
}

std::string Der(X509* x) {
    unsigned char* out = nullptr;
    // With a null output pointer i2d_X509 allocates the buffer itself, and the caller frees it
    // with OPENSSL_free.
    int n = i2d_X509(x, &out);
    std::string s(reinterpret_cast<char*>(out), static_cast<size_t>(n));
    OPENSSL_free(out);
    return s;
}

// The trusted roots are the file that SSL_CERT_FILE names, for the time of the test.
class DefaultCertificateHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Remembers only the variables that were set, so that TearDown can put them back and leave
        // the others unset.
        for (const char* var : {"SSL_CERT_FILE", "SSL_CERT_DIR"})
            if (const char* v = std::getenv(var)) saved.emplace_back(var, v);
        caKey = NewKey();
        ca = Issue({"Test Root", true}, caKey.get(), nullptr, nullptr);
        dir.Write("roots.pem", Pem(ca.get()));
        dir.Write("none.pem", "");
        std::filesystem::create_directories(dir.path() / "certs");
        Trust("roots.pem");
        // The folder is empty: without it OpenSSL could still find roots in its default
        // certificate folder.
        setenv("SSL_CERT_DIR", (dir.path() / "certs").c_str(), 1);
        leafKey = NewKey();
    }
    void TearDown() override {
        unsetenv("SSL_CERT_FILE");
        unsetenv("SSL_CERT_DIR");
        for (auto& [var, value] : saved) setenv(var.c_str(), value.c_str(), 1);
    }
    void Trust(const char* file) { setenv("SSL_CERT_FILE", (dir.path() / file).c_str(), 1); }
    Cert Leaf(CertOptions options) { return Issue(options, leafKey.get(), ca.get(), caKey.get()); }

    TempDir dir;
    std::vector<std::pair<std::string, std::string>> saved;
    Key caKey, leafKey;
    Cert ca;
    // Built before SetUp sets the variables and kept while Trust changes them, so the handler has
    // to pick up the roots at each validation.
    DefaultCertificateHandler handler;
};

TEST_F(DefaultCertificateHandlerTest, AcceptsAValidChainForTheRequestedHost) {
    auto leaf = Leaf({"localhost", false, "DNS:localhost,DNS:*.game.test,IP:127.0.0.1"});
    struct Case {
        const char* host;
        bool accepted;
    };
    // Case does not matter in host names, and the wildcard stands for exactly one label:
    // api.game.test matches *.game.test, a.b.game.test does not. An empty host is refused even
    // though the chain is valid.
    for (const auto& c : {Case{"localhost", true}, Case{"LOCALHOST", true}, Case{"127.0.0.1", true},
                          Case{"api.game.test", true}, Case{"a.b.game.test", false}, Case{"example.org", false},
                          Case{"127.0.0.2", false}, Case{"", false}}) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(handler.ValidateCertificate(Der(leaf.get()), c.host), c.accepted);
        EXPECT_EQ(handler.ValidateCertificate(Pem(leaf.get()), c.host), c.accepted);
    }
    // The same certificate once its root is no longer trusted.
    Trust("none.pem");
    EXPECT_FALSE(handler.ValidateCertificate(Der(leaf.get()), "localhost"));
}

TEST_F(DefaultCertificateHandlerTest, RefusesCertificatesOutsideTheirValidity) {
    // Valid from two days ago until yesterday; the next one starts tomorrow. Name and issuer are
    // right, so the dates alone decide.
    auto expired = Leaf({"localhost", false, "DNS:localhost", -2 * kDay, -kDay});
    auto early = Leaf({"localhost", false, "DNS:localhost", kDay, 2 * kDay});
    EXPECT_FALSE(handler.ValidateCertificate(Der(expired.get()), "localhost"));
    EXPECT_FALSE(handler.ValidateCertificate(Der(early.get()), "localhost"));
}

TEST_F(DefaultCertificateHandlerTest, RefusesUntrustedIssuersAndUnreadableData) {
    // The name and dates fit, which leaves the missing path to the root as the reason for refusal.
    auto selfSigned = Issue({"localhost", false, "DNS:localhost"}, leafKey.get(), nullptr, nullptr);
    EXPECT_FALSE(handler.ValidateCertificate(Der(selfSigned.get()), "localhost"));
    auto good = Der(Leaf({"localhost", false, "DNS:localhost"}).get());
    // One byte too many and one too few are both refused, so the DER data has to be consumed
    // exactly. The last text has proper PEM markers around a body that is no certificate.
    for (const std::string& bad : {std::string(), std::string("hello"), good + "x", good.substr(0, good.size() - 1),
                                   std::string("-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n")}) {
        EXPECT_FALSE(handler.ValidateCertificate(bad, "localhost"));
    }
}

TEST_F(DefaultCertificateHandlerTest, IntermediatesComeAfterTheServerCertificate) {
    auto midKey = NewKey();
    auto mid = Issue({"Test Intermediate", true}, midKey.get(), ca.get(), caKey.get());
    auto leaf = Issue({"localhost", false, "DNS:localhost"}, leafKey.get(), mid.get(), midKey.get());
    EXPECT_TRUE(handler.ValidateCertificate(Pem(leaf.get()) + Pem(mid.get()), "localhost"));
    EXPECT_FALSE(handler.ValidateCertificate(Pem(leaf.get()), "localhost"));  // no path to the root
    // The first certificate is taken as the server's, and the intermediate does not carry the name
    // localhost.
    EXPECT_FALSE(handler.ValidateCertificate(Pem(mid.get()) + Pem(leaf.get()), "localhost"));
    // A leaf cannot issue: a chain through it is refused.
    auto fakeLeaf = Issue({"localhost", false, "DNS:localhost"}, midKey.get(), leaf.get(), leafKey.get());
    EXPECT_FALSE(handler.ValidateCertificate(Pem(fakeLeaf.get()) + Pem(leaf.get()) + Pem(mid.get()), "localhost"));
}

}  // namespace
