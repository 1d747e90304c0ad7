#include "tools/content/content_server.h"
#include "platform/core/files.h"

#include <chrono>

#include "content/digest.h"
#include "content/file_util.h"
#include "content/text_util.h"
#include "platform/net/http_url.h"

namespace kestrova::tools {

using namespace kestrova::player;

ContentServer::ContentServer(std::string root) : root_(std::move(root)) {
  http_.server().Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); });
}

ContentServer::~ContentServer() { Stop(); }

bool ContentServer::Start(int port) { return http_.Start(port); }

bool ContentServer::Run(int port) { return http_.Run(port); }

void ContentServer::Stop() { http_.Stop(); }

std::string ContentServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(http_.port()) + (path.empty() || path[0] != '/' ? "/" : "") + path;
}

void ContentServer::SetFaults(const ContentServerFaults& faults) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_ = faults;
}

int ContentServer::RequestCount(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = counts_.find(path);
  return it == counts_.end() ? 0 : it->second;
}

int ContentServer::TotalRequests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  int total = 0;
  for (const auto& [path, n] : counts_) total += n;
  return total;
}

std::multimap<std::string, std::string> ContentServer::LastHeaders(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = headers_.find(path);
  return it == headers_.end() ? std::multimap<std::string, std::string>{} : it->second;
}

void ContentServer::Handle(const httplib::Request& req, httplib::Response& res) {
  ContentServerFaults faults;
  int count = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    faults = faults_;
    count = ++counts_[req.path];
    auto& h = headers_[req.path];
    h.clear();
    for (const auto& [k, v] : req.headers) h.emplace(k, v);
  }
  if (faults.status) {
    res.status = faults.status;
    return;
  }
  if (count <= faults.failFirst) {
    res.status = faults.failStatus;
    return;
  }
  // The path is decoded by the server; keep it inside the root folder.
  std::string rel = req.path.substr(1);
  if (!files::StaysBelow(rel)) {
    res.status = 403;
    return;
  }
  const std::string path = text::JoinPath(root_, rel);
  if (!files::RealPathInside(root_, path)) {
    res.status = 403;
    return;
  }
  auto bytes = platform::Files::ReadAllBytes(path);
  if (!bytes) {
    res.status = 404;
    return;
  }
  std::string hash = digest::Md5Hex(*bytes);
  if (faults.wrongMd5) hash = digest::Md5Hex(digest::AsBytes("other bytes"));
  if (faults.upperMd5) {
    for (char& c : hash) {
      if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    }
  }
  if (!faults.noMd5) res.set_header("x-amz-meta-customhash", hash);
  auto body = std::make_shared<std::string>(bytes->begin(), bytes->end());
  if (faults.stall || faults.truncate) {
    const bool stall = faults.stall;
    res.set_content_provider(body->size(), "application/octet-stream",
                             [this, body, stall](size_t offset, size_t, httplib::DataSink& sink) {
                               if (offset > 0) return false;
                               // A stall sends one byte, so the rate drops at once.
                               const size_t part = stall ? std::min<size_t>(1, body->size()) : body->size() / 2;
                               sink.write(body->data(), part);
                               if (!stall) return false;  // close with the rest missing
                               for (int i = 0; i < 100 && !http_.stopping(); ++i) {
                                 std::this_thread::sleep_for(std::chrono::milliseconds(50));
                               }
                               return false;
                             });
    return;
  }
  res.set_content(*body, "application/octet-stream");
}

}  // namespace kestrova::tools
