/*
 * Turns JSON text into a tree in two passes over the same text: the first builds nothing and stops
 * as soon as the depth or the byte count passes its bound, the second makes the tree. TreeLimit
 * gives the byte bound, Estimate adds up costs from the parser's events, and ParseAs runs both
 * passes and turns a failure of either into a failed Result. Both passes apply the same top-level
 * list, so a member left out is neither charged nor kept.
 */
#include "platform/core/json_budget.h"

#include <algorithm>

#include <fmt/format.h>

namespace platform {
namespace {

using json = nlohmann::json;

// What the tree would take, estimated from the events of a pass that builds
// nothing: a value, the slot it lives in (a growing array's slots up to twice
// over, a map node with its key), and the heap of strings and containers.
class Estimate : public nlohmann::json_sax<json> {
 public:
  Estimate(const JsonBudget& budget, std::uint64_t limit) : budget_(budget), limit_(limit) {}

  bool null() override { return Value(0); }
  bool boolean(bool) override { return Value(0); }
  bool number_integer(number_integer_t) override { return Value(0); }
  bool number_unsigned(number_unsigned_t) override { return Value(0); }
  bool number_float(number_float_t, const string_t&) override { return Value(0); }
  bool string(string_t& s) override { return Value(kString + Heap(s.size())); }
  bool binary(binary_t& b) override { return Value(kString + Heap(b.size())); }
  bool start_object(std::size_t) override {
    if (!Value(kMap)) return false;
    return Open('o');
  }
  bool key(string_t& k) override {
    // One open container means this key belongs to the root object. Deeper keys leave the flag
    // alone and so share their top-level member's fate.
    if (stack_.size() == 1 && !budget_.topLevel.empty()) {
      skipping_ = std::find(budget_.topLevel.begin(), budget_.topLevel.end(), k) == budget_.topLevel.end();
    }
    keyBytes_ = Heap(k.size());
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override {
    if (!Value(kVector)) return false;
    return Open('a');
  }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    error = std::string("not valid JSON: ") + e.what();
    return false;
  }

  std::string error;

 private:
  static constexpr std::uint64_t kNode = 16;      // one value
  static constexpr std::uint64_t kMapNode = 96;   // tree node: links, key, value, allocation
  static constexpr std::uint64_t kString = 48;    // string object and its allocation
  static constexpr std::uint64_t kMap = 64;
  static constexpr std::uint64_t kVector = 40;
  // Up to 15 characters count as held inside the string object, at no extra cost; 20 characters
  // cost 37 bytes.
  static std::uint64_t Heap(std::size_t n) { return n > 15 ? n + 17 : 0; }

  bool Value(std::uint64_t heap) {
    // Skipped values cost no bytes, but Open and Close still track their containers, so the depth
    // bound holds inside them too.
    if (skipping_ && !stack_.empty()) return true;
    std::uint64_t slot = kNode;
    // The parent decides the slot, and in an object keyBytes_ is from the key just read. {"a":1}
    // costs 16 + 64 for the root and 96 for the member, 176 in all.
    if (!stack_.empty()) slot = stack_.back() == 'a' ? 2 * kNode : kMapNode + keyBytes_;
    bytes_ += slot + heap;
    if (bytes_ > limit_) {
      error = fmt::format("the tree would take more than {} MB (the limit for this file)", limit_ >> 20);
      return false;
    }
    return true;
  }
  bool Open(char kind) {
    stack_.push_back(kind);
    // With maxDepth 64, the 65th container open at once stops the parse.
    if (static_cast<int>(stack_.size()) > budget_.maxDepth) {
      error = fmt::format("nested deeper than {} levels", budget_.maxDepth);
      return false;
    }
    return true;
  }
  bool Close() {
    stack_.pop_back();
    if (stack_.size() <= 1) skipping_ = false;
    return true;
  }

  const JsonBudget& budget_;
  std::uint64_t limit_;
  std::uint64_t bytes_ = 0;
  std::uint64_t keyBytes_ = 0;
  // One letter per open container, outermost first: 'o' object, 'a' array.
  std::string stack_;
  bool skipping_ = false;  // inside a top-level member that is not kept
};

}  // namespace

std::uint64_t JsonBudget::TreeLimit(std::size_t textBytes) const {
  // An explicit limit wins; otherwise 10 MB of text allows 170 MB.
  if (maxTreeBytes > 0) return maxTreeBytes;
  return 7 * static_cast<std::uint64_t>(textBytes) + (std::uint64_t{100} << 20);
}

template <typename Json>
Result<Json> JsonBudget::ParseAs(std::string_view text) const {
  using R = Result<Json>;
  Estimate estimate(*this, TreeLimit(text.size()));
  if (!json::sax_parse(text, &estimate)) return R::Fail(estimate.error.empty() ? "not valid JSON" : estimate.error);
  typename Json::parser_callback_t keep = nullptr;
  if (!topLevel.empty()) {
    keep = [this](int depth, typename Json::parse_event_t event, Json& parsed) {
      // Depth 1 is the root object's keys; returning false there drops the key with its value.
      if (event != Json::parse_event_t::key || depth != 1) return true;
      const auto& name = parsed.template get_ref<const std::string&>();
      return std::find(topLevel.begin(), topLevel.end(), name) != topLevel.end();
    };
  }
  // The false turns exceptions off, so a failure arrives as a discarded value.
  Json tree = Json::parse(text, keep, false);
  if (tree.is_discarded()) return R::Fail("not valid JSON");
  return R(std::move(tree));
}

// The template's body is in this source file, so each tree type callers use must be instantiated
// here.
template Result<nlohmann::json> JsonBudget::ParseAs(std::string_view) const;
template Result<nlohmann::ordered_json> JsonBudget::ParseAs(std::string_view) const;

}  // namespace platform
