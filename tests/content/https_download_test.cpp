// Downloads over https from a loopback TLS server whose certificate is made
// here: the per-file key headers, and TLS verification staying on.

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <mutex>

#include "tests/content/web_test_fixture.h"

namespace kestrova::player {
namespace {

// A self-signed certificate for IP 127.0.0.1, written as PEM files.
bool MakeCertificate(const std::string& certPath, const std::string& keyPath) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  if (!key || !cert) return false;
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  // Validity starts a minute in the past, so the certificate is already valid when used, and ends
  // an hour from now.
  X509_gmtime_adj(X509_getm_notBefore(cert), -60);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  // Issuer and subject are the same and the certificate is signed with its own key, so the file
  // can serve as its own trusted root.
  X509_set_issuer_name(cert, name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  // A client that connects by IP address looks for it among the certificate's IP alternative
  // names, so the common name alone would not do.
  X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1");
  X509_add_ext(cert, san, -1);
  // X509_add_ext stored a copy, so this one is still ours to free.
  X509_EXTENSION_free(san);
  // X509_sign returns the signature's size, or 0 on failure.
  bool ok = X509_sign(cert, key, EVP_sha256()) > 0;
  FILE* c = std::fopen(certPath.c_str(), "w");
  FILE* k = std::fopen(keyPath.c_str(), "w");
  ok = ok && c && k && PEM_write_X509(c, cert) && PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr);
  if (c) std::fclose(c);
  if (k) std::fclose(k);
  X509_free(cert);
  EVP_PKEY_free(key);
  return ok;
}

class HttpsDownloadTest : public testing::WebFixture {
 protected:
  void SetUp() override {
    WebFixture::SetUp();
    cert = (dir.path() / "cert.pem").string();
    key = (dir.path() / "key.pem").string();
    ASSERT_TRUE(MakeCertificate(cert, key));
    // The server reads both PEM files here, so they have to be written first.
    tls = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
    ASSERT_TRUE(tls->is_valid());
    // Each connection ends after one request, which leaves no idle one for stop to wait on.
    tls->set_keep_alive_max_count(1);
    tls->Get("/secret.bin", [this](const httplib::Request& req, httplib::Response& res) {
      {
        // The handler runs on a server thread while the test reads seen from its own, so both take
        // the lock. Clearing first keeps only the latest request's headers.
        std::lock_guard<std::mutex> lock(mutex);
        seen.clear();
        for (const auto& [k, v] : req.headers) seen.emplace(k, v);
      }
      res.set_header("x-amz-meta-customhash", digest::Md5Hex(digest::AsBytes("secret body")));
      res.set_content("secret body", "application/octet-stream");
    });
    // Binding happens before the thread starts, so the port is known by the time a test builds its
    // address.
    port = tls->bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { tls->listen_after_bind(); });
    // Waits for the listener for at most about two seconds.
    for (int i = 0; i < 2000 && !tls->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void TearDown() override {
    // The stop has to come before the join: it makes listen_after_bind return, and without that
    // the join would not end.
    tls->stop();
    if (thread.joinable()) thread.join();
    // The client is a process-wide instance, so a certificate trusted here would carry over into
    // the next test and spoil the one that expects a refusal.
    platform::HttpClient::Instance().options().caFile.clear();
    WebFixture::TearDown();
  }
  // The hash is that of the plain body, although the file is cached encrypted.
  WebResProvider::Entry Entry() const {
    WebResProvider::Entry e;
    e.name = "secret.bin";
    e.hash = digest::Md5Hex(digest::AsBytes("secret body"));
    e.url = "https://127.0.0.1:" + std::to_string(port) + "/secret.bin";
    e.encryptionKey = "0123456789abcdef0123456789ABCDEF";
    e.encrypted = true;
    return e;
  }

  std::string cert, key;
  std::unique_ptr<httplib::SSLServer> tls;
  std::thread thread;
  int port = 0;
  std::mutex mutex;
  // This map compares names exactly, unlike the server's own header map, so lookups must use the
  // spelling that was sent.
  std::multimap<std::string, std::string> seen;
};

TEST_F(HttpsDownloadTest, SendsTheKeyHeadersAndCachesEncrypted) {
  // Makes the self-signed certificate a trusted root, without which the handshake would fail.
  platform::HttpClient::Instance().options().caFile = cert;
  const auto e = Entry();
  auto p = Provider({e});
  auto r = LoadAndWait(p, e.name);
  ASSERT_TRUE(r->data);
  EXPECT_EQ(testing::ToString(*r->data), "secret body");
  {
    std::lock_guard<std::mutex> lock(mutex);
    auto get = [&](const char* name) { return seen.count(name) ? seen.find(name)->second : "<none>"; };
    EXPECT_EQ(get("x-amz-server-side-encryption-customer-algorithm"), "AES256");
    // The header carries the key's 32 characters in Base64. The MD5 header below encodes the 16
    // raw digest bytes, not their hex text.
    EXPECT_EQ(get("x-amz-server-side-encryption-customer-key"), digest::Base64(digest::AsBytes(*e.encryptionKey)));
    EXPECT_EQ(get("x-amz-server-side-encryption-customer-key-MD5"),
              digest::Base64(digest::Md5(digest::AsBytes(*e.encryptionKey))));
  }
  // Stored as ciphertext under its hash, read back in plain from the cache.
  const auto stored = testing::ReadFile(std::filesystem::path(CacheDir()) / e.hash);
  // The 11 bytes of "secret body" are padded to 32 before encryption.
  EXPECT_EQ(stored.size(), 32u);
  EXPECT_EQ(stored.find("secret body"), std::string::npos);
  // No waiting this time: a cached file is delivered before Load returns, so called is already
  // set.
  auto again = Load(p, e.name);
  ASSERT_TRUE(again->called && again->data);
  EXPECT_EQ(ResourceProvider::DecodeText(again->data.get(), again->size), "secret body");
}

TEST_F(HttpsDownloadTest, AnUntrustedCertificateFails) {
  // Without retries, the first refused handshake ends the load.
  WebResProvider::downloadRetries = 0;
  const auto e = Entry();
  // caFile is not set here, so nothing vouches for the self-signed certificate.
  auto r = LoadAndWait(Provider({e}), e.name);
  EXPECT_FALSE(r->data);
  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_TRUE(seen.empty());  // nothing reached the server
}

}  // namespace
}  // namespace kestrova::player
