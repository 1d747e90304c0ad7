#pragma once
// JsonBudget: reads an outside JSON document into a tree within bounds, so a
// file's cost stays a small multiple of its size: a nesting depth, and the
// bytes the tree may take, counted before any of it is built. Top-level
// members the reader does not know can be skipped without being kept.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/result.h"

namespace platform {

struct JsonBudget {
  int maxDepth = 64;
  // Bytes the tree may take; 0: 7 times the text plus 100 MB (with the text
  // itself, at most 8 times the file plus 100 MB).
  std::uint64_t maxTreeBytes = 0;
  // The top-level members kept; empty: all.
  std::vector<std::string_view> topLevel;

  std::uint64_t TreeLimit(std::size_t textBytes) const;
  // For a reader that copies the whole tree into records of about its size
  // while the tree is held: the tree gets half the limit.
  static JsonBudget ForCopiedTree(std::size_t textBytes) {
    JsonBudget budget;
    budget.maxTreeBytes = budget.TreeLimit(textBytes) / 2;
    return budget;
  }
  // The tree, or why not: not JSON, nested too deep, or a tree past the limit.
  Result<nlohmann::json> Parse(std::string_view text) const { return ParseAs<nlohmann::json>(text); }
  // The same into nlohmann::json or nlohmann::ordered_json.
  template <typename Json>
  Result<Json> ParseAs(std::string_view text) const;
};

}  // namespace platform
