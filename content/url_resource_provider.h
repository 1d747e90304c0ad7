#pragma once
// Fetches every file over HTTP: a name is the address itself or, with a base
// address, a path under it. All URL providers share one downloader component
// (on a scene object "WebResProvider") that admits a request while at most
// the provider's limit are in flight (limit + 1 at once). No listing.
//
// Only http and https are fetched. Absolute names outside the base address
// (compared by scheme, host, port and a path prefix ending on a segment
// boundary) are refused unless external addresses are allowed, and names with
// a ".." segment are refused, so a name cannot climb out of the base path.

#include <optional>
#include <string>

#include "content/resource_provider.h"
#include "platform/core/behaviour.h"
#include "platform/net/http_url.h"
#include "platform/core/ref.h"

namespace kestrova::player {

class UrlResourceProvider : public ResourceProvider {
 public:
  class Downloader : public platform::Behaviour {
   public:
    int activeRequests = 0;
    // Starts one download (admission inside this call); `onLoaded` gets the body
    // of a completed transfer with a status below 400, else null, once.
    void Download(std::string name, int maxConnections, OnBytes onLoaded);
  };

  UrlResourceProvider(const std::string& baseUrl, bool allowExternalUrls);
  UrlResourceProvider();

  int maxConnections() const { return maxConnections_; }
  const std::optional<std::string>& baseUrl() const { return baseUrl_; }
  bool allowExternalUrls() const { return allowExternalUrls_; }

  static Downloader* GetDownloader();

  using ResourceProvider::LoadDataImplementation;
  void LoadDataImplementation(const std::string& name, OnBytes onLoaded) override;
  // The address a load would request, or nothing when refused; always true.
  bool TryGetPathImplementation(const std::string& name, std::optional<std::string>& url) override;

 private:
  int maxConnections_ = 8;
  std::optional<std::string> baseUrl_;
  std::optional<platform::HttpUrl> base_;
  bool allowExternalUrls_ = false;
  static platform::Ref<Downloader> downloader_;
};

}  // namespace kestrova::player
