/*
 * Turns a manifest's XML text into nested structs and flattens those into one list of assets.
 * Parse first weighs the text by counting its tags, then lets pugixml build a tree and copies each
 * wanted attribute into strings the result owns, so nothing points into the tree once it is gone.
 * GetAssets needs no XML: it works on the structs alone, first collecting assets by path and then
 * taking out the files that chapters name as their own.
 */
#include "content/content_manifest.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "platform/core/log.h"

namespace kestrova::player {

namespace {

// A missing attribute and an empty one stay apart: path="" gives an empty string, no path gives
// nullopt. GetAssets skips both.
std::optional<std::string> Attr(const pugi::xml_node& node, const char* name) {
  pugi::xml_attribute a = node.attribute(name);
  if (!a) return std::nullopt;
  return std::string(a.value());
}

// Children `item` of every child `list` of `node`, in document order.
template <typename F>
void ForEachItem(const pugi::xml_node& node, const char* list, const char* item, F&& f) {
  for (pugi::xml_node l = node.child(list); l; l = l.next_sibling(list)) {
    for (pugi::xml_node i = l.child(item); i; i = i.next_sibling(item)) f(i);
  }
}

std::vector<ContentManifest::Asset> ReadAssets(const pugi::xml_node& node) {
  std::vector<ContentManifest::Asset> out;
  ForEachItem(node, "assets", "asset", [&](const pugi::xml_node& a) {
    out.push_back({Attr(a, "hash"), Attr(a, "path")});
  });
  return out;
}

}  // namespace

std::optional<ContentManifest> ContentManifest::Parse(std::string_view xml) {
  if (xml.empty()) return std::nullopt;
  // Each element costs a document node and perhaps a record of its own: about
  // 160 bytes. Elements past what 7 times the text plus 100 MB can hold are
  // refused before anything is built.
  const std::uint64_t elements = static_cast<std::uint64_t>(std::count(xml.begin(), xml.end(), '<'));
  // The count takes end tags and comments too, so it errs on the high side. A text of 1 MB may
  // hold 701,235 of them; one below 685,344 bytes passes even if it were nothing but '<'.
  const std::uint64_t limit = 7 * static_cast<std::uint64_t>(xml.size()) + (std::uint64_t{100} << 20);
  if (elements * 160 > limit) {
    platform::Log::Error("There is an error in the XML document: " + std::to_string(elements) +
                         " elements are more than a manifest of " + std::to_string(xml.size() >> 10) +
                         " KB may hold");
    return std::nullopt;
  }
  pugi::xml_document doc;
  // Naming UTF-8 keeps pugixml from guessing the encoding from the first bytes.
  pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!parsed) {
    platform::Log::Error(std::string("There is an error in the XML document at offset ") +
                         std::to_string(parsed.offset) + ": " + parsed.description());
    return std::nullopt;
  }
  pugi::xml_node root = doc.document_element();
  if (std::string_view(root.name()) != "manifest") {
    platform::Log::Error(std::string("There is an error in the XML document: <") + root.name() +
                         "> was not expected.");
    return std::nullopt;
  }
  ContentManifest m;
  m.data = Attr(root, "data");
  ForEachItem(root, "episodes", "episode", [&](const pugi::xml_node& e) {
    Episode episode;
    episode.assets = ReadAssets(e);
    ForEachItem(e, "chapters", "chapter", [&](const pugi::xml_node& c) {
      Chapter chapter;
      chapter.path = Attr(c, "path");
      chapter.canvas = Attr(c, "canvas");
      chapter.assets = ReadAssets(c);
      ForEachItem(c, "metrics", "m", [&](const pugi::xml_node& mm) {
        chapter.metrics.push_back({Attr(mm, "k"), Attr(mm, "v")});
      });
      episode.chapters.push_back(std::move(chapter));
    });
    m.episodes.push_back(std::move(episode));
  });
  return m;
}

// Removal waits until all assets are in, so a chapter file is dropped even when a later episode
// lists it as an asset. Paths are compared as exact text.
std::vector<ContentManifest::Asset> ContentManifest::GetAssets() const {
  // Insertion-ordered table: slots in first-insertion order, index by path;
  // removed slots are left empty.
  std::vector<std::optional<Asset>> slots;
  std::unordered_map<std::string, std::size_t> index;
  auto put = [&](const Asset& a) {
    if (!a.path || a.path->empty()) return;
    // The slot number is stored just for a new path. The list a(h1), b, a(h2) therefore comes out
    // as a(h2), b.
    auto [it, inserted] = index.try_emplace(*a.path, slots.size());
    if (inserted) {
      slots.emplace_back(a);
    } else if (slots[it->second]) {
      slots[it->second] = a;
    } else {
      // Re-added after removal goes to the end, as a fresh insertion would.
      it->second = slots.size();
      slots.emplace_back(a);
    }
  };
  for (const Episode& e : episodes) {
    for (const Asset& a : e.assets) put(a);
    for (const Chapter& c : e.chapters) {
      for (const Asset& a : c.assets) put(a);
    }
  }
  auto remove = [&](const std::optional<std::string>& path) {
    if (!path) return;
    auto it = index.find(*path);
    // The slot is emptied, not erased: erasing would shift the later slots and make the positions
    // held in index wrong.
    if (it != index.end()) slots[it->second].reset();
  };
  for (const Episode& e : episodes) {
    for (const Chapter& c : e.chapters) {
      remove(c.canvas);
      remove(c.path);
    }
  }
  std::vector<Asset> out;
  for (auto& s : slots) {
    if (s) out.push_back(*s);
  }
  return out;
}

}  // namespace kestrova::player
