/*
 * Runs the outside pieces the WebSocket tests need: it steps the engine against a wall-clock
 * deadline, starts the node peer as a child process and writes a throwaway TLS certificate. The
 * peer picks its own port and reports it on its first output line, so the constructor blocks until
 * that line arrives and Url() is usable as soon as construction succeeds. Setup problems are
 * thrown as runtime_error with a text that names the cause.
 */
#include "tests/engine/net/WebSocketTestSupport.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace kestrel::test {

bool StepUntil(engine::Engine& engine, const std::function<bool()>& done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        engine.StepFrames(1);
        // The pause gives network threads and the peer process time to work between frames.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

std::filesystem::path SourceDir() {
    if (const char* dir = std::getenv("KESTREL_SOURCE_DIR"))
        return dir;
    return KESTREL_TEST_SOURCE_DIR;
}

std::filesystem::path PeersDir() {
    return SourceDir() / "tests" / "peers";
}

NodeWsServer::NodeWsServer() {
    if (!std::filesystem::exists(PeersDir() / "node_modules" / "ws"))
        throw std::runtime_error("the node ws package is missing; run scripts/bootstrap.sh");
    // Port 0 makes the system choose a free port; output is piped so that the choice can be read
    // back.
    m_process = std::make_unique<ChildProcess>(
        std::vector<std::string>{"node", (PeersDir() / "ws-server.js").string(), "--port", "0"},
        ChildStreams{.out = Output::Pipe});
    if (!m_process->Started())
        throw std::runtime_error("cannot start node");
    const std::string line = m_process->ReadLine().value_or("");
    if (!line.starts_with("listening "))
        throw std::runtime_error("the node ws server did not start: '" + line + "'");
    // "listening " is ten characters long, so "listening 40123" gives 40123.
    m_port = static_cast<uint16_t>(std::stoi(line.substr(10)));
}

std::string NodeWsServer::Url(const std::string& pathAndQuery) const {
    return "ws://127.0.0.1:" + std::to_string(m_port) + pathAndQuery;
}

TestCertificate MakeSelfSignedCertificate(const std::filesystem::path& dir) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    if (!key || !cert)
        throw std::runtime_error("cannot make a test key");
    // Versions are stored counting from zero: 2 means X.509 v3, which extensions require.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from an hour ago until a day from now.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600L * 24);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"),
                               -1, -1, 0);
    // Issuer and subject are the same name, which makes the certificate self-signed.
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    // Clients match the host against these names; the tests connect by IP address, so the IP entry
    // is needed.
    for (const char* ext : {"IP:127.0.0.1,DNS:localhost"}) {
        X509_EXTENSION* e = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, ext);
        X509_add_ext(cert, e, -1);
        X509_EXTENSION_free(e);
    }
    X509_EXTENSION* bc = X509V3_EXT_conf_nid(nullptr, &ctx, NID_basic_constraints, "critical,CA:TRUE");
    X509_add_ext(cert, bc, -1);
    X509_EXTENSION_free(bc);
    X509_sign(cert, key, EVP_sha256());

    TestCertificate out{dir / "cert.pem", dir / "key.pem"};
    FILE* f = std::fopen(out.certFile.c_str(), "wb");
    PEM_write_X509(f, cert);
    std::fclose(f);
    f = std::fopen(out.keyFile.c_str(), "wb");
    PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);
    X509_free(cert);
    EVP_PKEY_free(key);
    return out;
}

} // namespace kestrel::test
