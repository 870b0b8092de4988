/*
 * An HTTPS server on the loopback address for tests. The constructor makes a fresh authority and a
 * server certificate signed by it, writes the authority to caFile for the client to trust, and
 * starts serving only when the TLS context is complete. Serve() then handles one connection: a
 * handshake, followed by any number of requests, each answered by the handler. handshakes_ and
 * requests_ are counted apart, so a reused connection shows as more requests than handshakes.
 */
#include "FakeHttpsServer.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

// Builds one extension from its textual form. Values such as "hash" and "keyid:always" are
// computed from the certificates in the context, so the subject's key, and the issuer's key
// identifier where it is used, must be set before the call.
void AddExtension(X509 *certificate, X509 *issuer, int id, const char *value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, id, value);
    if (!extension)
        throw std::runtime_error("cannot make a certificate extension");
    // The certificate takes a copy, so the extension made here is still ours to free. -1 appends
    // it.
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

// A certificate for `subjectName` with `key`, signed by `issuerKey` (as
// `issuer`, or itself when `issuer` is null).
Certificate MakeCertificate(
    const char *subjectName, EVP_PKEY *key, X509 *issuer, EVP_PKEY *issuerKey, bool authority, long serial)
{
    Certificate certificate(X509_new(), &X509_free);
    // The field counts from zero: 2 means X.509 version 3, the first version with extensions.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), serial);
    // Valid from an hour ago, so a small difference between clocks does not make it "not yet
    // valid", until seven days from now.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 7 * 24 * 3600);
    X509_set_pubkey(certificate.get(), key);
    X509_NAME *name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(
        name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>(subjectName), -1, -1, 0);
    // Without an issuer the certificate names itself, which makes it self-signed.
    X509 *signer = issuer ? issuer : certificate.get();
    X509_set_issuer_name(certificate.get(), X509_get_subject_name(signer));
    if (authority) {
        AddExtension(certificate.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(certificate.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        // The server certificate's authority key identifier is copied from this one, so the
        // authority has to be made first.
        AddExtension(certificate.get(), signer, NID_subject_key_identifier, "hash");
    } else {
        AddExtension(certificate.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        // Clients that connect to an IP address look for it among the IP entries here; the common
        // name would not do.
        AddExtension(certificate.get(), signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
        AddExtension(certificate.get(), signer, NID_ext_key_usage, "serverAuth");
        AddExtension(certificate.get(), signer, NID_authority_key_identifier, "keyid:always");
    }
    // Signing comes last, because the signature covers everything set above.
    if (X509_sign(certificate.get(), issuerKey, EVP_sha256()) == 0)
        throw std::runtime_error("cannot sign a certificate");
    return certificate;
}

// One TLS record can hold more than a single read takes. The rest then waits decrypted inside the
// SSL object while the socket is silent, so waiting on the socket alone could stall.
bool SslWaitReadable(SSL *ssl, int fd, const std::function<bool(int)> &wait)
{
    return SSL_pending(ssl) > 0 || wait(fd);
}

} // namespace

FakeHttpsServer::FakeHttpsServer(Handler handler, const std::string &caFile, int poolSize)
    : LoopbackServer(poolSize), handler_(std::move(handler))
{
    Key authorityKey(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    Key serverKey(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    if (!authorityKey || !serverKey)
        throw std::runtime_error("cannot make keys");
    const Certificate authority
        = MakeCertificate("domscout test authority", authorityKey.get(), nullptr, authorityKey.get(), true, 1);
    const Certificate server
        = MakeCertificate("127.0.0.1", serverKey.get(), authority.get(), authorityKey.get(), false, 2);

    FILE *file = std::fopen(caFile.c_str(), "w");
    if (!file)
        throw std::runtime_error("cannot write the CA file");
    PEM_write_X509(file, authority.get());
    std::fclose(file);

    SSL_CTX *context = SSL_CTX_new(TLS_server_method());
    // The context keeps its own references to the certificate and the key, so the local owners may
    // go when the constructor ends. The certificate is set first, and the key is then checked
    // against it.
    if (!context || SSL_CTX_use_certificate(context, server.get()) != 1
        || SSL_CTX_use_PrivateKey(context, serverKey.get()) != 1)
        throw std::runtime_error("cannot set up TLS");
    // Sets the context under which sessions may be resumed; 8 is the length of "domscout".
    SSL_CTX_set_session_id_context(context, reinterpret_cast<const unsigned char *>("domscout"), 8);
    context_ = context;
    // Last, since a connection accepted from here on uses context_ at once.
    Start();
}

FakeHttpsServer::~FakeHttpsServer()
{
    // Before the context is freed, because Serve() makes its SSL objects from it.
    Stop();
    SSL_CTX_free(static_cast<SSL_CTX *>(context_));
}

std::string FakeHttpsServer::BaseUrl() const
{
    return "https://" + Address();
}

void FakeHttpsServer::Serve(int fd)
{
    // Freed on every return below. SSL_set_fd does not hand over the socket, so freeing the SSL
    // object does not close it.
    std::unique_ptr<SSL, decltype(&SSL_free)> ssl(SSL_new(static_cast<SSL_CTX *>(context_)), &SSL_free);
    if (!ssl || SSL_set_fd(ssl.get(), fd) != 1)
        return;
    if (!WaitReadable(fd) || SSL_accept(ssl.get()) != 1)
        return;
    ++handshakes_;
    const auto wait = [this](int socket) { return WaitReadable(socket); };
    // Lives across requests: bytes read beyond the end of one header block are the start of the
    // next request.
    std::string data;
    char buffer[4096];
    for (;;) {
        size_t end;
        while ((end = data.find("\r\n\r\n")) == std::string::npos) {
            if (!SslWaitReadable(ssl.get(), fd, wait))
                return;
            const int n = SSL_read(ssl.get(), buffer, sizeof buffer);
            if (n <= 0)
                return;
            data.append(buffer, static_cast<size_t>(n));
        }
        const std::string head = data.substr(0, end);
        data.erase(0, end + 4);
        FakeHttpServer::Request request;
        request.requestLine = head.substr(0, head.find("\r\n"));
        // For "GET /domain/a.com HTTP/1.1" the blanks are at 3 and 17, and the target is the 13
        // characters from position 4. With fewer than two blanks the target is left unset.
        const size_t firstSpace = request.requestLine.find(' ');
        const size_t secondSpace = request.requestLine.find(' ', firstSpace + 1);
        if (firstSpace != std::string::npos && secondSpace != std::string::npos)
            request.target = request.requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
        ++requests_;
        // The request is already counted here, so one dropped because the sleep was cut short
        // still shows in requests_.
        if (delayMs_ > 0 && !Sleep(delayMs_))
            return;
        const FakeHttpServer::Response response = handler_(request);
        // The connection stays open after the answer, so the client needs Content-Length to know
        // where the body ends.
        std::string bytes = "HTTP/1.1 " + std::to_string(response.status)
            + " X\r\nContent-Length: " + std::to_string(response.body.size()) + "\r\nConnection: keep-alive\r\n";
        for (const std::string &header : response.headers)
            bytes += header + "\r\n";
        bytes += "\r\n" + response.body;
        if (SSL_write(ssl.get(), bytes.data(), static_cast<int>(bytes.size())) <= 0)
            return;
    }
}
