// content: developer tool over the content providers.
//
//   content cat --provider dir:ROOT|zip:FILE|web:LIST NAME
//   content ls  --provider dir:ROOT|zip:FILE|web:LIST [SUBPATH]
//   content fetch --list LIST.json --cache DIR     (prints every progress report)
//   content manifest FILE.xml
//   content cipher enc|dec --key K --iv IV IN OUT
//   content serve DIR --port P                     (loopback content server)
//
// A download list is a JSON array of {"name", "hash", "url", "key", "encrypted", "size"}
// (size in KB; key and encrypted optional).

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <thread>

#include "content/content_manifest.h"
#include "content/file_util.h"
#include "content/local_cipher.h"
#include "content/local_directory_provider.h"
#include "content/web_res_provider.h"
#include "content/zip_resource_provider.h"
#include "platform/log.h"
#include "platform/world.h"
#include "tools/content/content_server.h"

using namespace kestrova::player;

namespace {

std::optional<std::vector<WebResProvider::Entry>> ReadList(const std::string& path) {
  auto bytes = files::ReadAll(path);
  if (!bytes) {
    std::cerr << bytes.error() << "\n";
    return std::nullopt;
  }
  nlohmann::json json = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
  if (!json.is_array()) {
    std::cerr << "a download list is a JSON array: " << path << "\n";
    return std::nullopt;
  }
  std::vector<WebResProvider::Entry> out;
  for (const auto& item : json) {
    if (!item.is_object()) continue;
    WebResProvider::Entry e;
    e.name = item.value("name", "");
    e.hash = item.value("hash", "");
    e.url = item.value("url", "");
    if (item.contains("key") && item["key"].is_string()) e.encryptionKey = item["key"].get<std::string>();
    e.encrypted = item.value("encrypted", false);
    e.sizeKb = item.value("size", 0);
    out.push_back(std::move(e));
  }
  return out;
}

std::shared_ptr<ResourceProvider> MakeProvider(const std::string& spec, const std::string& cache) {
  const auto colon = spec.find(':');
  const std::string kind = spec.substr(0, colon);
  const std::string arg = colon == std::string::npos ? "" : spec.substr(colon + 1);
  if (kind == "dir") return std::make_shared<LocalDirectoryProvider>(arg);
  if (kind == "zip") {
    auto zip = std::make_shared<ZipResourceProvider>(arg);
    return zip->IsValid() ? zip : nullptr;
  }
  if (kind == "web") {
    auto list = ReadList(arg);
    if (!list) return nullptr;
    return std::make_shared<WebResProvider>(*list, true, cache.empty() ? std::nullopt : std::optional(cache),
                                            std::nullopt);
  }
  std::cerr << "unknown provider " << spec << " (dir:ROOT, zip:FILE or web:LIST)\n";
  return nullptr;
}

// Frames measured on the clock, so retry back-offs are real seconds.
platform::WorldSettings RealTime() {
  platform::WorldSettings s;
  s.fixedDeltaTime = 0;
  return s;
}

// Steps frames until `done` holds; loads and downloads finish inside them.
bool Pump(platform::World& world, const std::function<bool()>& done, double seconds = 120) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    world.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"content providers, downloads, manifests and the cache cipher"};
  app.require_subcommand(1);
  std::string providerSpec, name, subPath, list, cache, file, key, iv, in, out, dir, mode;
  int port = 8080;

  auto* cat = app.add_subcommand("cat", "print one file of a provider");
  cat->add_option("--provider", providerSpec, "dir:ROOT, zip:FILE or web:LIST")->required();
  cat->add_option("--cache", cache, "cache folder of the web provider");
  cat->add_option("name", name)->required();
  auto* ls = app.add_subcommand("ls", "list the names of a provider");
  ls->add_option("--provider", providerSpec, "dir:ROOT, zip:FILE or web:LIST")->required();
  ls->add_option("subpath", subPath);
  auto* fetch = app.add_subcommand("fetch", "download a list into a cache folder");
  fetch->add_option("--list", list)->required();
  fetch->add_option("--cache", cache)->required();
  auto* manifest = app.add_subcommand("manifest", "print a content manifest");
  manifest->add_option("file", file)->required();
  auto* cipher = app.add_subcommand("cipher", "encrypt or decrypt a cache file");
  cipher->add_option("mode", mode)->required()->check(CLI::IsMember({"enc", "dec"}));
  cipher->add_option("--key", key)->required();
  cipher->add_option("--iv", iv, "initialisation vector (default: the cache's)");
  cipher->add_option("in", in)->required();
  cipher->add_option("out", out)->required();
  auto* serve = app.add_subcommand("serve", "serve a folder on 127.0.0.1 with the content server's hash header");
  serve->add_option("dir", dir)->required();
  serve->add_option("--port", port);
  CLI11_PARSE(app, argc, argv);

  platform::Log::SetConsoleEnabled(true);
  if (*cat || *ls) {
    platform::World world(RealTime());
    auto provider = MakeProvider(providerSpec, cache);
    if (!provider) return 1;
    if (*ls) {
      ResourceProvider::Names names;
      bool called = false;
      provider->ListImplementation(subPath, [&](ResourceProvider::Names n) {
        names = std::move(n);
        called = true;
      });
      if (!called || !names) {
        std::cerr << "no listing\n";
        return 1;
      }
      for (const auto& n : *names) std::cout << n << "\n";
      return 0;
    }
    bool done = false;
    BytesPtr data;
    ResourceProvider::LoadData(provider, name, ResourceProvider::OnBytes([&](BytesPtr d) {
      data = std::move(d);
      done = true;
    }));
    if (!Pump(world, [&] { return done; }) || !data) {
      std::cerr << "cannot load " << name << "\n";
      return 1;
    }
    std::fwrite(data->data(), 1, data->size(), stdout);
    return 0;
  }
  if (*fetch) {
    platform::World world(RealTime());
    auto entries = ReadList(list);
    if (!entries) return 1;
    auto provider = std::make_shared<WebResProvider>(*entries, true, cache, std::nullopt);
    bool finished = false, ok = false;
    provider->DownloadAll(
        [&](int size, int total, bool outOfSpace, bool last, bool succeeded) {
          std::cout << "progress " << size << "/" << total << " KB" << (outOfSpace ? " out-of-space" : "")
                    << (last ? (succeeded ? " finished ok" : " finished failed") : "") << std::endl;
          finished = last;
          ok = succeeded;
        },
        0);
    if (!Pump(world, [&] { return finished; }, 600)) return 1;
    return ok ? 0 : 1;
  }
  if (*manifest) {
    auto bytes = files::ReadAll(file);
    if (!bytes) {
      std::cerr << bytes.error() << "\n";
      return 1;
    }
    auto m = ContentManifest::Parse(std::string(bytes->begin(), bytes->end()));
    if (!m) return 1;
    std::cout << "data " << m->data.value_or("") << "\n";
    for (const auto& a : m->GetAssets()) std::cout << a.hash.value_or("") << " " << a.path.value_or("") << "\n";
    return 0;
  }
  if (*cipher) {
    auto bytes = files::ReadAll(in);
    if (!bytes) {
      std::cerr << bytes.error() << "\n";
      return 1;
    }
    if (iv.empty()) iv = LocalCipher::GetIv();
    auto result = mode == "enc" ? LocalCipher::Encrypt(*bytes, iv, key, LocalCipher::Mode::Rijndael256)
                                : LocalCipher::Decrypt(*bytes, iv, key, LocalCipher::Mode::Rijndael256);
    if (!result) {
      std::cerr << result.error() << "\n";
      return 1;
    }
    auto written = files::WriteAtomic(out, *result);
    if (!written) {
      std::cerr << written.error() << "\n";
      return 1;
    }
    return 0;
  }
  if (*serve) {
    kestrova::tools::ContentServer server(dir);
    std::cout << "serving " << dir << " on http://127.0.0.1:" << port << "/" << std::endl;
    if (!server.Run(port)) {
      std::cerr << "cannot serve on 127.0.0.1:" << port << "\n";
      return 1;
    }
    return 0;
  }
  return 0;
}
