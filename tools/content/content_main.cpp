// content: developer tool over the content providers.
//
//   content cat --provider dir:ROOT|zip:FILE|web:LIST NAME
//   content ls  --provider dir:ROOT|zip:FILE|web:LIST [SUBPATH]
//   content fetch --list LIST.json --cache DIR     (prints every progress report)
//   content manifest FILE.xml
//   content cipher enc|dec --key K --iv IV IN OUT
//   content serve DIR --port P                     (loopback content server)
//   content texture FILE --out OUT.png             (decode, upload, read back)
//   content clip FILE                              (decode an audio clip)
//
// A download list is a JSON array of {"name", "hash", "url", "key", "encrypted", "size"}
// (size in KB; key and encrypted optional).

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <thread>

#include "content/audio_resource.h"
#include "platform/core/files.h"
#include "content/content_manifest.h"
#include "content/download_list.h"
#include "content/file_util.h"
#include "content/local_cipher.h"
#include "content/local_directory_provider.h"
#include "content/texture_resource.h"
#include "content/web_res_provider.h"
#include "content/zip_resource_provider.h"
#include "platform/audio/audio_clip.h"
#include "platform/gfx/gl_device.h"
#include "platform/gfx/graphics.h"
#include "platform/gfx/image.h"
#include "platform/core/log.h"
#include "platform/gfx/render_texture.h"
#include "platform/gfx/texture.h"
#include "platform/core/world.h"
#include "tools/content/content_server.h"

using namespace kestrova::player;

namespace {

std::optional<std::vector<WebResProvider::Entry>> ReadList(const std::string& path) {
  auto bytes = platform::Files::ReadAllBytes(path);
  if (!bytes) {
    std::cerr << bytes.error() << "\n";
    return std::nullopt;
  }
  auto entries = ParseDownloadList(std::string(bytes->begin(), bytes->end()));
  if (!entries) {
    std::cerr << entries.error() << ": " << path << "\n";
    return std::nullopt;
  }
  return std::move(entries.value());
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

// Decodes a picture as the player would, uploads it to a headless device and
// writes what the device holds to a PNG file.
int ShowTexture(const std::string& file, const std::string& out) {
  auto bytes = platform::Files::ReadAllBytes(file);
  if (!bytes) {
    std::cerr << bytes.error() << "\n";
    return 1;
  }
  platform::GlDeviceOptions options;
  options.headless = true;
  options.width = 16;
  options.height = 16;
  // Block formats are decoded on upload so the texture can be read back.
  options.disableS3tc = true;
  auto device = platform::GlDevice::Create(options);
  if (!device) {
    std::cerr << "no device: " << device.error() << "\n";
    return 1;
  }
  TexturePtr texture = TextureResource::Decode(*bytes, file);
  if (!texture) {
    std::cerr << "cannot decode " << file << "\n";
    return 1;
  }
  std::cout << "format " << platform::TextureFormatName(texture->format()) << "\n"
            << "size " << texture->width() << "x" << texture->height() << "\n"
            << "mips " << texture->mipmapCount() << std::endl;
  auto image = (*device)->ReadTexturePixels(*texture);
  if (!image && platform::IsCompressed(texture->format())) {
    // The driver keeps these levels compressed, and those cannot be read
    // directly: draw level 0 texel for texel into a plain target instead.
    texture->SetFilterMode(platform::FilterMode::Point);
    auto target = platform::RenderTexture::Create(texture->width(), texture->height());
    platform::Graphics::Blit(texture, target.get(), {1.0f, 1.0f}, {0.0f, 0.0f});
    image = (*device)->ReadTexturePixels(*target);
  }
  if (!image) {
    std::cerr << image.error() << "\n";
    return 1;
  }
  if (auto saved = platform::SavePng(out, *image); !saved) {
    std::cerr << saved.error() << "\n";
    return 1;
  }
  return 0;
}

// Decodes an audio file whole and prints its shape and loudness.
int ShowClip(const std::string& file) {
  auto bytes = platform::Files::ReadAllBytes(file);
  if (!bytes) {
    std::cerr << bytes.error() << "\n";
    return 1;
  }
  auto shared = std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes));
  const platform::AudioFormat format = AudioResource::DetectFormat(*shared);
  auto created = platform::AudioClip::CreateClip(std::make_shared<platform::MemoryAudioStream>(shared), format,
                                                 file, false);
  if (!created.clip) {
    std::cerr << "cannot decode " << file << ": " << created.message << "\n";
    return 1;
  }
  platform::AudioClip& clip = *created.clip;
  double sum = 0;
  std::int64_t count = 0;
  std::vector<float> block(4096 * std::max(clip.channels(), 1));
  for (std::int64_t frame = 0; frame < clip.samples();) {
    const std::int64_t got = clip.GetData(block.data(), 4096, frame);
    if (got <= 0) break;
    for (std::int64_t i = 0; i < got * clip.channels(); ++i) sum += double(block[i]) * block[i];
    count += got * clip.channels();
    frame += got;
  }
  std::cout << "format " << platform::AudioFormatName(clip.format()) << "\n"
            << "rate " << clip.frequency() << "\n"
            << "channels " << clip.channels() << "\n"
            << "frames " << clip.samples() << "\n"
            << "rms " << fmt::format("{:.6f}", count > 0 ? std::sqrt(sum / double(count)) : 0.0) << std::endl;
  return 0;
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
  auto* texture = app.add_subcommand("texture", "decode a picture, upload it and read it back as PNG");
  texture->add_option("file", file)->required();
  texture->add_option("--out", out, "PNG file for the pixels read back")->required();
  auto* clip = app.add_subcommand("clip", "decode an audio file and print its shape and RMS");
  clip->add_option("file", file)->required();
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
    auto bytes = platform::Files::ReadAllBytes(file);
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
    auto bytes = platform::Files::ReadAllBytes(in);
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
    auto written = platform::Files::WriteAtomic(out, *result);
    if (!written) {
      std::cerr << written.error() << "\n";
      return 1;
    }
    return 0;
  }
  if (*texture) return ShowTexture(file, out);
  if (*clip) return ShowClip(file);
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
