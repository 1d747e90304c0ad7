/*
 * Builds the catalogue by walking the content folder once, hashing each file, finding the drama
 * data among them and writing a manifest that lists it all. The steps of Scan depend on each
 * other: the manifest needs the finished file list and the data file's name, and its hash needs
 * the finished text. The languages, shop packs, offers and story items are fixed values added at
 * the end. The lookups then search these lists and give null when nothing matches.
 */
#include "tools/dev_server/dev_catalogue.h"

#include <filesystem>

#include "content/digest.h"
#include "data/binary_serializer.h"
#include "data/story_records.h"
#include "platform/core/files.h"

namespace kestrova::tools {

namespace {

namespace fs = std::filesystem;
using player::drama::DramaData;

// Escapes a text for an attribute in double quotes, so single quotes may pass. Each character is
// looked at once, which keeps the ampersands added here from being escaped again.
std::string XmlAttr(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

// Null stands both for a file that cannot be read and for one that does not decode, so Scan can
// try a file and go on to the next.
std::shared_ptr<DramaData> ReadDrama(const std::string& path) {
  auto bytes = platform::Files::ReadAllBytes(path);
  if (!bytes) return nullptr;
  return data::BinarySerializer::DeserializeRecord<DramaData>(*bytes);
}

// One episode element per drama episode (the first also lists every file, so
// the resource list covers the whole folder), chapters by their ids.
std::string MakeManifest(const DevCatalogue& c, const DramaData* drama) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<manifest data=\"" + XmlAttr(c.dataFile) + "\">\n";
  xml += " <episodes>\n";
  // Without a drama there is still one episode element, because the file list is written into the
  // first.
  const size_t episodeCount = drama && !drama->episodes.empty() ? drama->episodes.size() : 1;
  for (size_t e = 0; e < episodeCount; ++e) {
    xml += "  <episode>\n   <assets>\n";
    if (e == 0) {
      // The map is ordered by path, so the same folder content gives the same text and the same
      // manifest hash on each run.
      for (const auto& [path, file] : c.files) {
        xml += "    <asset hash=\"" + file.md5 + "\" path=\"" + XmlAttr(path) + "\"/>\n";
      }
    }
    xml += "   </assets>\n   <chapters>\n";
    // The index test matters for the stand-alone episode element written when the drama has no
    // episodes.
    if (drama && e < drama->episodes.size()) {
      for (const auto& chapter : drama->episodes[e].chapters) {
        // Chapters by id: a chapter element's path is taken out of the assets,
        // and the chapter files must stay on the resource list to be fetched.
        xml += "    <chapter path=\"" + XmlAttr(chapter.id.value_or("")) + "\"><assets/><metrics/></chapter>\n";
      }
    }
    xml += "   </chapters>\n  </episode>\n";
  }
  xml += " </episodes>\n</manifest>\n";
  return xml;
}

api::LanguageInfo Language(int32_t id, const char* title, const char* iso) {
  api::LanguageInfo l;
  l.id = id;
  l.title = title;
  l.version = "1";
  l.iso = iso;
  return l;
}

}  // namespace

// An unreadable folder is a failure, but a folder without a drama is not: the catalogue then has
// no episodes and an empty `dataFile`, and its files are still served.
platform::Result<DevCatalogue> DevCatalogue::Scan(const std::string& root) {
  DevCatalogue c;
  c.root = root;
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return platform::Result<DevCatalogue>::Fail("not a folder: " + root);
  // The calls inside the loop write to `ec` too, but a successful increment clears it. What is
  // left after the loop is therefore an error of the walk itself, and that fails the scan.
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    // is_regular_file follows links, so links need their own test to stay off the list.
    if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
    const std::string rel = fs::relative(it->path(), root, ec).generic_string();
    // A manifest file in the folder's root is left out, because the server answers that path with
    // the text made here. The generic form has forward slashes on every platform, as the content
    // URLs do.
    if (ec || rel.empty() || rel == kManifestPath) continue;
    auto bytes = platform::Files::ReadAllBytes(it->path().string());
    if (!bytes) continue;
    File f{rel, player::digest::Md5Hex(*bytes), static_cast<int64_t>(bytes->size())};
    // emplace keeps the first path when two files have the same md5. This line must come before
    // the next, which moves `f` away.
    c.byHash.emplace(f.md5, rel);
    c.files.emplace(rel, std::move(f));
  }
  if (ec) return platform::Result<DevCatalogue>::Fail("cannot list " + root + ": " + ec.message());

  std::shared_ptr<DramaData> drama;
  // The usual name is tried first, so another top-level file that happens to decode cannot take
  // its place.
  if (c.files.count("drama.tbsd")) {
    drama = ReadDrama((fs::path(root) / "drama.tbsd").string());
    if (drama) c.dataFile = "drama.tbsd";
  }
  for (const auto& [path, file] : c.files) {
    if (drama) break;
    // A slash means the file lies in a subfolder. The others are tried in path order until one
    // decodes.
    if (path.find('/') != std::string::npos) continue;
    drama = ReadDrama((fs::path(root) / path).string());
    if (drama) c.dataFile = path;
  }
  if (drama) {
    for (size_t e = 0; e < drama->episodes.size(); ++e) {
      api::EpisodeInfo info;
      // Ids count from 1: the drama's first episode, at index 0, gets id 1.
      info.episode_id = static_cast<int32_t>(e + 1);
      info.key = drama->episodes[e].id;
      info.title = drama->episodes[e].name;
      info.story_id = static_cast<int32_t>(e + 1);
      info.chapter_num = static_cast<int32_t>(drama->episodes[e].chapters.size());
      info.drama_id = kDramaId;
      c.episodes.push_back(std::move(info));
    }
  }
  // Needs `files` and `dataFile` in their final state. The hash is of exactly this text, so any
  // later change to the text would need a new hash.
  c.manifestXml = MakeManifest(c, drama.get());
  c.manifestMd5 = player::digest::Md5Hex(player::digest::AsBytes(c.manifestXml));

  // The ids are tied to Texts, which picks its table by them, and to the text request, which falls
  // back to 1.
  c.languages = {Language(1, "English", "en"), Language(2, "Deutsch", "de")};

  api::ShopProduct pack;
  // The amount stands in `num` and again in the title, description or store id as plain text, so a
  // change has to touch them together.
  pack.shop_product_id = 1;
  pack.asset_group_id = api::AssetGroup::Ruby;
  pack.title = "A handful of rubies";
  pack.desc = "50 rubies";
  pack.store_product_id = "dev.rubies.50";
  pack.price = "0.99 EUR";
  pack.num = 50;
  api::ShopProduct ticketPack;
  ticketPack.shop_product_id = 2;
  ticketPack.asset_group_id = api::AssetGroup::Ticket;
  ticketPack.title = "A few tickets";
  ticketPack.desc = "5 tickets";
  ticketPack.store_product_id = "dev.tickets.5";
  ticketPack.price = "1.99 EUR";
  ticketPack.num = 5;
  c.products = {pack, ticketPack};

  // The `ex_` fields are what the player pays, the others what the player gets. Together the two
  // offers form a chain: 100 points buy 10 rubies, and 10 rubies buy 5 tickets.
  api::ExchangeOffer tickets;
  tickets.asset_id = 1;
  tickets.asset_group_id = api::AssetGroup::Ticket;
  tickets.asset_num = 5;
  tickets.ex_asset_group_id = api::AssetGroup::Ruby;
  tickets.ex_asset_num = 10;
  tickets.title = "5 tickets";
  tickets.desc = "for 10 rubies";
  api::ExchangeOffer rubies;
  rubies.asset_id = 2;
  rubies.asset_group_id = api::AssetGroup::Ruby;
  rubies.asset_num = 10;
  rubies.ex_asset_group_id = api::AssetGroup::Point;
  rubies.ex_asset_num = 100;
  rubies.title = "10 rubies";
  rubies.desc = "for 100 points";
  c.offers = {tickets, rubies};

  // The values follow the order of StoryItem's fields: the coffee costs 30 rubies and no ticket,
  // the umbrella no rubies and 1 ticket, and both belong to episode 1, chapter 1.
  c.storyItems = {{1, "coffee", 30, 0, 1, 1}, {2, "umbrella", 0, 1, 1, 1}};
  return c;
}

// The pointer leads into `offers`, so it is valid only as long as that list is left unchanged. The
// same holds for the two lookups below and their lists.
const api::ExchangeOffer* DevCatalogue::FindOffer(int32_t assetId) const {
  for (const auto& o : offers) {
    if (o.asset_id == assetId) return &o;
  }
  return nullptr;
}

const DevCatalogue::StoryItem* DevCatalogue::FindItem(const std::string& key) const {
  for (const auto& i : storyItems) {
    if (i.key == key) return &i;
  }
  return nullptr;
}

const api::LanguageInfo* DevCatalogue::FindLanguage(int32_t id) const {
  for (const auto& l : languages) {
    if (l.id == id) return &l;
  }
  return nullptr;
}

// Any id but 2 gets the English table; the text request refuses unknown ids before it comes here.
// The {0} marks are sent as they are, for the receiver to fill in.
std::vector<std::pair<std::string, std::string>> DevCatalogue::Texts(int32_t languageId) const {
  if (languageId == 2) {
    return {{"DEFAULT_FEMALE_NAME", "Alex"}, {"DEFAULT_MALE_NAME", "Alex"}, {"OK", "OK"}, {"CANCEL", "Abbrechen"}};
  }
  return {{"DEFAULT_FEMALE_NAME", "Alex"},
          {"DEFAULT_MALE_NAME", "Alex"},
          {"OK", "OK"},
          {"CANCEL", "Cancel"},
          {"GET_ADBONUS_POINT", "Watch a video for {0} points?"},
          {"GET_ADBONUS_MULTIPLE_POINT", "Watch a video to win {0} times the points?"},
          {"NO_AD_ERROR", "No video is ready. Please try again later."},
          {"NO_AD_ERROR_2", "The video ended too soon."},
          {"POINT_GET_COMPLETE", "You got {0} points!"},
          {"JACKPOT_AVAILABLE", "Tap to spin!"},
          {"JACKPOT_UNAVAILABLE", "Come back tomorrow"},
          {"JACKPOT_LOSE", "So close!"},
          {"JACKPOT_SOUND_ON", "Sound"},
          {"JACKPOT_SOUND_OFF", "Muted"},
          {"SHOP_TITLE", "Shop"},
          {"SHOP_TAB_RUBIES", "Rubies"},
          {"SHOP_TAB_TICKETS", "Tickets"},
          {"SHOP_TAB_EXCHANGE", "Exchange"},
          {"SHOP_RUBY_AMOUNT", "{0} rubies"},
          {"SHOP_TICKET_AMOUNT", "{0} tickets"},
          {"BUTTON_EARN_POINTS", "Earn points"}};
}

}  // namespace kestrova::tools
