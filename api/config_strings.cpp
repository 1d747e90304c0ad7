/*
 * Holds one optional text per Id in a single process-wide Store and converts it on the way in and
 * out. The loaders and SetServerOrigin all write through Set, which scrambles, and Get reverses
 * that with the same key. The store takes no lock, so callers must not change values while another
 * thread reads them.
 */
#include "api/config_strings.h"

#include <sys/random.h>

#include <fstream>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/json_budget.h"

namespace kestrova::api {

namespace {

struct Store {
  std::array<unsigned char, 128> key{};
  std::array<std::optional<std::vector<unsigned char>>, ConfigStrings::kCount> values;

  Store() {
    if (getrandom(key.data(), key.size(), 0) != static_cast<ssize_t>(key.size())) {
      for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<unsigned char>(i * 131 + 17);
    }
    // The key has to be final before the first Put, because bytes scrambled under one key cannot
    // be read back under another.
    Defaults();
  }
  // Clears the slots but keeps the key, then stores the default client id again.
  void Defaults() {
    for (auto& v : values) v.reset();
    Put(ConfigStrings::Id::OAuthClientId, std::string(ConfigStrings::kDefaultClientId));
  }
  std::vector<unsigned char> Scramble(std::string_view text) const {
    std::vector<unsigned char> out(text.size());
    // The key repeats for long texts: in a text of 130 bytes, the bytes at 128 and 129 use key[0]
    // and key[1]. An empty text gives an empty vector, which still counts as a value.
    for (size_t i = 0; i < text.size(); ++i) out[i] = static_cast<unsigned char>(text[i]) ^ key[i % key.size()];
    return out;
  }
  void Put(ConfigStrings::Id id, std::optional<std::string> value) {
    // The id must name a real slot, since Id::Count is one past the last.
    auto& slot = values[static_cast<size_t>(id)];
    if (value) {
      slot = Scramble(*value);
    } else {
      slot.reset();
    }
  }
};

// Built on first use, so static initialisers elsewhere can call it in any order.
Store& TheStore() {
  static Store store;
  return store;
}

}  // namespace

const std::array<std::string_view, ConfigStrings::kCount>& ConfigStrings::Names() {
  // LoadJson casts a position here to an Id, so the order must match the enum.
  static const std::array<std::string_view, kCount> names = {
      "ApiUrl",           "OAuthUrl",           "OAuthClientId",           "OAuthClientSecret",
      "GamesServicesId",  "InterstitialAppId",  "InterstitialUnitId",      "InterstitialUnitIdSegmented",
      "RewardedVideoGameId", "OfferWallSdkKey", "AttributionDevKey",       "SocialAppId"};
  return names;
}

std::optional<std::string> ConfigStrings::Get(Id id) {
  const Store& store = TheStore();
  const auto& slot = store.values[static_cast<size_t>(id)];
  if (!slot) return std::nullopt;
  std::string text(slot->size(), '\0');
  // XOR with the same key byte a second time restores the original.
  for (size_t i = 0; i < slot->size(); ++i) text[i] = static_cast<char>((*slot)[i] ^ store.key[i % store.key.size()]);
  return text;
}

void ConfigStrings::Set(Id id, std::optional<std::string> value) { TheStore().Put(id, std::move(value)); }

platform::Status ConfigStrings::LoadJson(std::string_view json) {
  auto read = platform::JsonBudget{}.Parse(json);
  if (!read) return platform::Status::Fail("configuration: " + read.error());
  const nlohmann::json& parsed = *read;
  if (!parsed.is_object()) return platform::Status::Fail("configuration: not a JSON object");
  const auto& names = Names();
  // Checks every known name before anything is set, so a wrong type leaves all values unchanged. A
  // JSON null is not a text and is refused too.
  for (size_t i = 0; i < kCount; ++i) {
    const auto it = parsed.find(std::string(names[i]));
    if (it == parsed.end()) continue;
    if (!it->is_string()) {
      return platform::Status::Fail("configuration: \"" + std::string(names[i]) + "\" is not a text");
    }
  }
  for (size_t i = 0; i < kCount; ++i) {
    const auto it = parsed.find(std::string(names[i]));
    if (it != parsed.end()) Set(static_cast<Id>(i), it->get<std::string>());
  }
  return platform::Status::Ok();
}

platform::Status ConfigStrings::LoadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return platform::Status::Fail("configuration: cannot read " + path);
  std::stringstream text;
  text << in.rdbuf();
  return LoadJson(text.str());
}

void ConfigStrings::SetServerOrigin(std::string_view origin) {
  std::string base(origin);
  while (!base.empty() && base.back() == '/') base.pop_back();
  // An empty text counts as given and is kept. Set replaces regardless, so a file loaded later
  // still overrides this address.
  if (!Get(Id::ApiUrl)) Set(Id::ApiUrl, base + "/api");
  if (!Get(Id::OAuthUrl)) Set(Id::OAuthUrl, base + "/oauth");
}

void ConfigStrings::Reset() { TheStore().Defaults(); }

}  // namespace kestrova::api
