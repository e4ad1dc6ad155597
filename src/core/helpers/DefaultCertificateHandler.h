#pragma once
// The certificate policy a web request may carry: a server certificate is accepted only when the
// standard validation accepts it: a chain to a root that the system trusts (OpenSSL's default
// store, which SSL_CERT_FILE and SSL_CERT_DIR redirect), every certificate within its validity
// period, and the server certificate issued for the requested host name or IP address. Nothing
// attaches it by default; requests without it rely on the HTTP client's own verification.
#include <string_view>

class DefaultCertificateHandler {
public:
    // certificateData: the server's certificate in DER, or PEM blocks with the server's
    // certificate first and any intermediate certificates after it. Anything unreadable, an
    // empty host name or a failed check gives false.
    bool ValidateCertificate(std::string_view certificateData, std::string_view hostName) const;
};
