/*
 * Resolves a name to an http or https address, or to a refusal, and fetches the accepted ones. A
 * refused name is answered with null at once; an accepted address goes to the downloader
 * component, which starts a routine on the world that waits for a free slot, sends the request,
 * polls it once a frame and passes the body on. The count of running requests sits in the
 * component and so spans providers, while each call brings its own limit. Whether the constructor
 * could parse a base address decides which naming rules apply.
 */
#include "content/url_resource_provider.h"

#include <cctype>

#include "platform/net/http_request.h"
#include "platform/core/routine.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"

namespace kestrova::player {

platform::Ref<UrlResourceProvider::Downloader> UrlResourceProvider::downloader_;

namespace {

bool IsHttp(const platform::HttpUrl& u) { return u.scheme == "http" || u.scheme == "https"; }

// A "." or ".." step, also percent-encoded, anywhere in the path.
bool HasDotSegment(std::string_view path) {
  std::size_t i = 0;
  while (i <= path.size()) {
    std::size_t j = path.find_first_of("/\\?#", i);
    if (j == std::string_view::npos) j = path.size();
    std::string seg;
    for (std::size_t k = i; k < j; ++k) seg.push_back(path[k]);
    // Decoding after the split makes "%2e%2e" compare as ".."; text that cannot be decoded is
    // compared as it stands.
    if (auto decoded = platform::UnescapeURL(seg)) seg = *decoded;
    if (seg == "..") return true;
    if (j < path.size() && (path[j] == '?' || path[j] == '#')) break;
    i = j + 1;
  }
  return false;
}

// "scheme:" at the start, as in an absolute address of any kind.
bool HasScheme(std::string_view s) {
  if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
  for (std::size_t i = 1; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == ':') return true;
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return false;
}

// `path` equals `prefix` or continues it after a "/".
bool UnderPath(const std::string& prefix, const std::string& path) {
  if (path.compare(0, prefix.size(), prefix) != 0) return false;
  // Prefix "/game" takes "/game" and "/game/a" but not "/game2/a"; a prefix that ends in a slash
  // already marks the boundary.
  if (path.size() == prefix.size() || prefix.back() == '/') return true;
  return path[prefix.size()] == '/';
}

// Takes its arguments by value, as they must outlive the caller. With a limit of 8 a request
// enters at a count of 8 and makes it 9, so the next one waits; a limit below 1 means no waiting.
platform::Routine DownloadRoutine(platform::Ref<UrlResourceProvider::Downloader> self, std::string url, int limit,
                                  ResourceProvider::OnBytes onLoaded) {
  while (self.alive() && limit >= 1 && self->activeRequests > limit) co_await platform::NextFrame{};
  // Remembered so that the count goes down only where it went up; a download whose component is
  // gone runs uncounted.
  const bool counted = self.alive();
  if (counted) ++self->activeRequests;
  auto www = platform::HttpRequest::Get(url);
  www->Send();
  while (!www->isDone()) co_await platform::NextFrame{};
  onLoaded(www->succeeded() ? std::make_shared<Bytes>(www->TakeBody()) : nullptr);
  if (counted && self.alive()) --self->activeRequests;
}

}  // namespace

void UrlResourceProvider::Downloader::Download(std::string name, int maxConnections, OnBytes onLoaded) {
  // Hosted by the World: a destroyed downloader object cannot swallow a callback.
  sceneObject()->world().StartRoutine(
      DownloadRoutine(platform::Ref<Downloader>(this), std::move(name), maxConnections, std::move(onLoaded)));
}

// A base that does not parse or is not http or https leaves both fields empty, as in a provider
// made without one.
UrlResourceProvider::UrlResourceProvider(const std::string& baseUrl, bool allowExternalUrls)
    : allowExternalUrls_(allowExternalUrls) {
  auto parsed = platform::HttpUrl::Parse(baseUrl);
  if (parsed && IsHttp(*parsed)) {
    baseUrl_ = baseUrl;
    base_ = std::move(parsed);
  }
}

UrlResourceProvider::UrlResourceProvider() = default;

UrlResourceProvider::Downloader* UrlResourceProvider::GetDownloader() {
  if (!downloader_.alive()) downloader_ = platform::SceneObject::Create("WebResProvider")->AddComponent<Downloader>();
  return downloader_.get();
}

bool UrlResourceProvider::TryGetPathImplementation(const std::string& name, std::optional<std::string>& url) {
  url.reset();
  if (name.empty() || HasDotSegment(name)) return true;
  auto absolute = platform::HttpUrl::Parse(name);
  if (!absolute && HasScheme(name)) return true;  // file:, data: and the like are never fetched
  if (absolute) {
    if (!IsHttp(*absolute) || HasDotSegment(absolute->path)) return true;
    if (!base_ || allowExternalUrls_) {
      url = name;
    } else if (absolute->scheme == base_->scheme && absolute->host == base_->host && absolute->port == base_->port &&
               UnderPath(base_->path, absolute->path)) {
      url = name;
    }
    return true;
  }
  if (!base_) {
    url = name;  // passed on unchanged; the HTTP layer fetches only real addresses
    return true;
  }
  if (name.front() == '/' || name.find("://") != std::string::npos) return true;
  // With a base ending in "/game" or "/game/", the name "maps/a.bin" becomes "/game/maps/a.bin"
  // either way.
  url = baseUrl_->back() == '/' ? *baseUrl_ + name : *baseUrl_ + "/" + name;
  return true;
}

void UrlResourceProvider::LoadDataImplementation(const std::string& name, OnBytes onLoaded) {
  if (name.empty()) {
    onLoaded(nullptr);
    return;
  }
  std::optional<std::string> location;
  TryGetPathImplementation(name, location);
  if (!location || location->empty()) {
    onLoaded(nullptr);
    return;
  }
  GetDownloader()->Download(*location, maxConnections_, std::move(onLoaded));
}

}  // namespace kestrova::player
