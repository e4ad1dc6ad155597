/*
 * Decides whether a server certificate is acceptable for a host by handing it to OpenSSL's chain
 * verification. The input is first parsed into a leaf and optional intermediates, then checked
 * against the system's default roots with the host set as a condition. Every failure on the way
 * returns false.
 */
#include "core/helpers/DefaultCertificateHandler.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <climits>
#include <memory>
#include <string>

namespace {

struct Deleter {
    void operator()(X509* p) const { X509_free(p); }
    void operator()(BIO* p) const { BIO_free(p); }
    void operator()(X509_STORE* p) const { X509_STORE_free(p); }
    void operator()(X509_STORE_CTX* p) const { X509_STORE_CTX_free(p); }
    // Frees the certificates together with the stack, since a successful push hands them over to
    // it.
    void operator()(STACK_OF(X509) * p) const { sk_X509_pop_free(p, X509_free); }
};
template <class T>
using Owned = std::unique_ptr<T, Deleter>;

bool LooksLikePem(std::string_view data) { return data.find("-----BEGIN") != std::string_view::npos; }

// The server certificate and the certificates after it; false when the data holds none or
// has anything unreadable.
bool ReadCertificates(std::string_view data, Owned<X509>& leaf, Owned<STACK_OF(X509)>& chain) {
    // BIO_new_mem_buf takes its length as an int, so larger input is refused before the cast.
    if (data.empty() || data.size() > INT_MAX) return false;
    if (!LooksLikePem(data)) {
        const auto* p = reinterpret_cast<const unsigned char*>(data.data());
        leaf.reset(d2i_X509(nullptr, &p, static_cast<long>(data.size())));
        // d2i_X509 moves p past what it parsed. A certificate of 1000 bytes in 1004 bytes of data
        // leaves p short of the end and is refused.
        return leaf && p == reinterpret_cast<const unsigned char*>(data.data()) + data.size();
    }
    Owned<BIO> bio(BIO_new_mem_buf(data.data(), static_cast<int>(data.size())));
    if (!bio) return false;
    chain.reset(sk_X509_new_null());
    if (!chain) return false;
    ERR_clear_error();
    while (X509* cert = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
        if (!leaf) leaf.reset(cert);
        else if (!sk_X509_push(chain.get(), cert)) {
            // A failed push leaves ownership here.
            X509_free(cert);
            return false;
        }
    }
    // Reading stops at the end of the blocks ("no start line") or at a block it cannot read.
    unsigned long e = ERR_peek_last_error();
    bool clean = e == 0 || (ERR_GET_LIB(e) == ERR_LIB_PEM && ERR_GET_REASON(e) == PEM_R_NO_START_LINE);
    ERR_clear_error();
    return clean && leaf != nullptr;
}

}  // namespace

bool DefaultCertificateHandler::ValidateCertificate(std::string_view certificateData, std::string_view hostName) const {
    std::string host(hostName);
    // c_str() would end at an embedded zero byte, so only the part before it would be checked.
    if (host.empty() || host.find('\0') != std::string::npos) return false;
    Owned<X509> leaf;
    Owned<STACK_OF(X509)> chain;
    if (!ReadCertificates(certificateData, leaf, chain)) return false;

    Owned<X509_STORE> store(X509_STORE_new());
    if (!store || X509_STORE_set_default_paths(store.get()) != 1) return false;
    // Declared last, the context is destroyed first, before the store and certificates it points
    // to.
    Owned<X509_STORE_CTX> ctx(X509_STORE_CTX_new());
    if (!ctx || X509_STORE_CTX_init(ctx.get(), store.get(), leaf.get(), chain.get()) != 1) return false;
    X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(ctx.get());
    X509_VERIFY_PARAM_set_purpose(param, X509_PURPOSE_SSL_SERVER);
    // A wildcard filling only part of a label, such as w*, does not match; a whole-label * still
    // can.
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    // An IP address is checked against the certificate's addresses, a name against its names.
    if (X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) != 1) {
        // A host that is not an IP address is expected here, so its error entry is dropped.
        ERR_clear_error();
        if (X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size()) != 1) return false;
    }
    bool ok = X509_verify_cert(ctx.get()) == 1;
    ERR_clear_error();
    return ok;
}
