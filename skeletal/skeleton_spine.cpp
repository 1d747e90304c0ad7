/*
 * Reads atlas text and skeleton JSON into shared data, then poses and draws instances of it.
 * Atlas::Create builds pages, regions and a material per page and blend mode; ReadSkeletonJson
 * fills a SkeletonData section by section, since later sections refer by name to earlier ones. A
 * Skeleton keeps the changing pose beside that constant data, with matching indices and raw
 * pointers to its attachments. SkeletonAnimation joins the parts: Update advances and applies the
 * animation and recomputes world matrices, and LateUpdate writes the resulting geometry into the
 * batched draw list.
 */
#include "skeletal/skeleton_spine.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/gfx/shader.h"
#include "skeletal/json_budget.h"
#include "skeletal/json_fields.h"
#include "skeletal/spine_animation_json.h"
#include "skeletal/spine_attachment_json.h"

namespace kestrova::skeletal::spine {

using nlohmann::json;
using json_fields::HexColor;
using json_fields::Num;
using json_fields::Str;

namespace {

// Stripping "\r" lets files with Windows line ends read the same. Text made of blanks alone gives
// an empty string, which the atlas reader takes as a blank line.
std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  const size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// An unreadable part becomes NAN instead of being dropped, so the other values keep their
// positions: "4, x, 6" gives 4, NAN, 6. The atlas reader runs this on every field, text such as
// "true" included, so a bad part must not fail by itself.
std::vector<float> Numbers(const std::string& text) {
  std::vector<float> out;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, ',')) {
    try {
      out.push_back(std::stof(Trim(part)));
    } catch (...) {
      out.push_back(NAN);
    }
  }
  return out;
}

// Removes the folders and the last extension, so "pages/hero.v2.png" gives "hero.v2". Only "/"
// separates folders.
std::string StemOf(const std::string& file) {
  std::string name = file;
  const size_t slash = name.find_last_of('/');
  if (slash != std::string::npos) name = name.substr(slash + 1);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

enum class Filter { Nearest, Linear, MipMap };
std::optional<Filter> ReadFilter(const std::string& name) {
  if (name == "Nearest") return Filter::Nearest;
  if (name == "Linear") return Filter::Linear;
  // A prefix test, so that each of the mipmap filter names maps to the same value.
  if (name.rfind("MipMap", 0) == 0) return Filter::MipMap;
  return std::nullopt;
}

}  // namespace

// ---- atlas

Result<std::shared_ptr<Atlas>> Atlas::Create(const std::string& text, const std::vector<std::shared_ptr<Texture2D>>& textures,
                                             const std::shared_ptr<Material>& templateMaterial) {
  using R = Result<std::shared_ptr<Atlas>>;
  if (text.size() > ReadLimits::kMaxDocumentBytes) return R::Fail("atlas text is larger than the reader's limit");
  auto atlas = std::make_shared<Atlas>();
  std::stringstream in(text);
  std::string raw;
  // True at the start and after each blank line: the next line without a colon then names a page.
  // Further such lines name regions until another blank line comes.
  bool expectPage = true;
  // A region's fields follow on the lines after its name, so raw values are gathered here and
  // converted once the whole text is read. An origW or origH of -1 means that no original size was
  // given.
  struct Pending {
    std::string name;
    float x = 0, y = 0, w = 0, h = 0, origW = -1, origH = -1, offX = 0, offY = 0;
    int degrees = 0;
    int page = -1;
  };
  std::vector<Pending> pending;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    const std::string line = Trim(raw);
    if (line.empty()) {
      expectPage = true;
      continue;
    }
    const size_t colon = line.find(':');
    if (colon == std::string::npos) {
      if (expectPage) {
        Page page;
        page.name = line;
        const std::string stem = StemOf(line);
        for (const auto& t : textures) {
          // There is no early exit, so the last texture with a matching name wins.
          if (t && t->name == stem) page.texture = t;
        }
        if (!page.texture) return R::Fail(fmt::format("atlas page \"{}\" has no texture", line));
        // Each page gets its own copy because its texture and blend settings are written into it;
        // the template stays unchanged.
        page.material = templateMaterial ? templateMaterial->Clone() : Material::Create("Sprites/Default");
        page.material->name = stem;
        page.material->SetMainTexture(page.texture);
        // The texture's own size stands in until a "size" field replaces it.
        page.width = static_cast<float>(page.texture->width());
        page.height = static_cast<float>(page.texture->height());
        atlas->pages_.push_back(std::move(page));
        expectPage = false;
      } else {
        if (atlas->pages_.empty()) return R::Fail(fmt::format("atlas line {}: region before any page", lineNo));
        Pending p;
        p.name = line;
        p.page = static_cast<int>(atlas->pages_.size()) - 1;
        pending.push_back(p);
      }
      continue;
    }
    const std::string key = Trim(line.substr(0, colon));
    const std::string value = Trim(line.substr(colon + 1));
    const auto n = Numbers(value);
    auto bad = [&] { return R::Fail(fmt::format("atlas line {}: bad value for \"{}\"", lineNo, key)); };
    // Checks just the first `count` values: they must be present, finite and not negative. Surplus
    // values are ignored.
    auto finite = [&](size_t count) {
      if (n.size() < count) return false;
      for (size_t i = 0; i < count; ++i) {
        if (!std::isfinite(n[i]) || n[i] < 0) return false;
      }
      return true;
    };
    // Fields belong to the page until its first region is named, and to the latest region after
    // that. This is why "size" is handled twice, once for the page and once for a region.
    if (pending.empty() || pending.back().page != static_cast<int>(atlas->pages_.size()) - 1) {
      // A page field; "format" and "repeat" are left to the texture as loaded.
      if (atlas->pages_.empty()) continue;
      Page& page = atlas->pages_.back();
      if (key == "size") {
        if (!finite(2)) return bad();
        // Region coordinates are divided by this size, not by the texture's. A page listed as 1024
        // wide still maps x = 256 to 0.25 when its texture was loaded at 512.
        page.width = n[0];
        page.height = n[1];
      } else if (key == "pma") {
        page.premultiplied = value == "true";
      } else if (key == "filter") {
        const size_t comma = value.find(',');
        if (comma == std::string::npos) return bad();
        const auto min = ReadFilter(Trim(value.substr(0, comma)));
        const auto mag = ReadFilter(Trim(value.substr(comma + 1)));
        if (!min || !mag) return bad();
        // One filter per texture: nearest only when both ask for it, mipmaps when shrinking asks for them.
        const platform::FilterMode mode = *min == Filter::MipMap                                ? platform::FilterMode::Trilinear
                                          : *min == Filter::Nearest && *mag == Filter::Nearest ? platform::FilterMode::Point
                                                                                               : platform::FilterMode::Bilinear;
        // Changes the texture the caller passed in, so other users of that texture see the new
        // filter too.
        page.texture->SetFilterMode(mode);
      }
      continue;
    }
    Pending& r = pending.back();
    if (key == "xy") {
      if (!finite(2)) return bad();
      r.x = n[0];
      r.y = n[1];
    } else if (key == "size") {
      if (!finite(2)) return bad();
      r.w = n[0];
      r.h = n[1];
    } else if (key == "bounds") {
      if (!finite(4)) return bad();
      r.x = n[0];
      r.y = n[1];
      r.w = n[2];
      r.h = n[3];
    } else if (key == "orig") {
      if (!finite(2)) return bad();
      r.origW = n[0];
      r.origH = n[1];
    } else if (key == "offsets") {
      if (!finite(4)) return bad();
      r.offX = n[0];
      r.offY = n[1];
      r.origW = n[2];
      r.origH = n[3];
    } else if (key == "offset") {
      if (!finite(2)) return bad();
      r.offX = n[0];
      r.offY = n[1];
    } else if (key == "rotate") {
      if (value == "true") {
        r.degrees = 90;
      } else if (value == "false") {
        r.degrees = 0;
      } else {
        // Only quarter turns are accepted, and whole turns are taken off: 450 becomes 90, while 45
        // fails the read.
        if (!finite(1) || std::fmod(n[0], 90.0f) != 0.0f) return bad();
        r.degrees = static_cast<int>(std::fmod(n[0], 360.0f));
      }
    }
    // "index", "split" and "pad" (nine-patch data) are not used by skeletons.
  }
  // Runs after the whole text is read because "pma" must be known before materials are set up.
  for (Page& page : atlas->pages_) {
    // Blend factors for each slot blend mode over the colour the shader puts out: premultiplied
    // from our skeletal shader or from a premultiplied page, straight otherwise.
    using F = platform::BlendFactor;
    page.shaderPremultiplies = page.material->HasProperty("_Premultiplied");
    if (page.shaderPremultiplies && page.premultiplied) page.material->SetFloat("_Premultiplied", 1.0f);
    // Colour that already carries its alpha needs a source factor of One; SrcAlpha would multiply
    // the alpha in a second time.
    const bool premultipliedOut = page.shaderPremultiplies || page.premultiplied;
    // The row number becomes the index into page.blended, and materials() and CopyMaterials keep
    // that order.
    const F factors[kBlendModes][2] = {{premultipliedOut ? F::One : F::SrcAlpha, F::OneMinusSrcAlpha},
                                       {premultipliedOut ? F::One : F::SrcAlpha, F::One},
                                       {F::DstColor, F::OneMinusSrcAlpha},
                                       {F::One, F::OneMinusSrcColor}};
    for (int mode = 0; mode < kBlendModes; ++mode) {
      // Mode 0 is page.material itself, the one regions refer to. The other modes are cloned after
      // "_Premultiplied" was set, so that they start from that setting, and then get their own
      // factors.
      auto m = mode == 0 ? page.material : page.material->Clone();
      m->SetInt("_SrcBlend", static_cast<int>(factors[mode][0]));
      m->SetInt("_DstBlend", static_cast<int>(factors[mode][1]));
      page.blended[mode] = std::move(m);
    }
  }
  for (const Pending& p : pending) {
    const Page& page = atlas->pages_[static_cast<size_t>(p.page)];
    // A page size of zero counts as 1 to keep the divisions below finite.
    const float pw = page.width > 0 ? page.width : 1, ph = page.height > 0 ? page.height : 1;
    // Stored sizes are the picture's; a quarter-turned region takes h x w in the page.
    const bool quarter = p.degrees == 90 || p.degrees == 270;
    // A region of 20 x 50 turned by 90 degrees covers 50 x 20 in the page.
    const float sw = quarter ? p.h : p.w, sh = quarter ? p.w : p.h;
    Region region;
    region.name = p.name;
    region.material = page.material;
    region.degrees = p.degrees;
    region.premultiplied = page.premultiplied;
    region.page = p.page;
    // Atlas rows count from the top and uvs from the bottom. With y = 10, sh = 20 and a page
    // height of 100, v runs from 0.7 to 0.9.
    region.uvMin = {p.x / pw, 1.0f - (p.y + sh) / ph};
    region.uvMax = {(p.x + sw) / pw, 1.0f - p.y / ph};
    // Without an original size the region counts as untrimmed, and its packed size is used.
    region.width = p.origW >= 0 ? p.origW : p.w;
    region.height = p.origH >= 0 ? p.origH : p.h;
    region.offsetX = p.offX;
    region.offsetY = p.offY;
    region.keptWidth = p.w;
    region.keptHeight = p.h;
    atlas->regions_.push_back(std::move(region));
  }
  return atlas;
}

// With duplicate names the first region in file order is returned. The pointer leads into
// regions_, so it must not outlive the atlas.
const Region* Atlas::FindRegion(const std::string& name) const {
  for (const auto& r : regions_) {
    if (r.name == name) return &r;
  }
  return nullptr;
}

// These are the atlas's own materials, listed page by page with the blend modes in order. A change
// to one reaches everything that draws with it; CopyMaterials gives separate ones.
std::vector<std::shared_ptr<Material>> Atlas::materials() const {
  std::vector<std::shared_ptr<Material>> out;
  for (const auto& p : pages_) out.insert(out.end(), std::begin(p.blended), std::end(p.blended));
  return out;
}

// The result is indexed by page and then by blend mode, just like pages_ and `blended`.
std::vector<PageMaterials> Atlas::CopyMaterials() const {
  std::vector<PageMaterials> out(pages_.size());
  for (size_t p = 0; p < pages_.size(); ++p) {
    for (int mode = 0; mode < kBlendModes; ++mode) out[p][static_cast<size_t>(mode)] = pages_[p].blended[mode]->Clone();
  }
  return out;
}

// ---- skeleton data

const Skin* SkeletonData::defaultSkin() const {
  // The default skin is found by its name, not by its place in the list; null means the skeleton
  // has none.
  for (const auto& s : skins) {
    if (s->name == "default") return s.get();
  }
  return nullptr;
}

const Skin* SkeletonData::FindSkin(const std::string& name) const {
  for (const auto& s : skins) {
    if (s->name == name) return s.get();
  }
  return nullptr;
}

// The pointer leads into the animations vector, so it holds only as long as that vector is not
// changed.
const Animation* SkeletonData::FindAnimation(const std::string& name) const {
  for (const auto& a : animations) {
    if (a.name == name) return &a;
  }
  return nullptr;
}

// Returns -1 for an unknown name. While the JSON is being read it sees just the bones added so
// far, which the parent check relies on.
int SkeletonData::FindBone(const std::string& name) const {
  for (size_t i = 0; i < bones.size(); ++i) {
    if (bones[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

const EventData* SkeletonData::FindEvent(const std::string& name) const {
  for (const auto& e : events) {
    if (e->name == name) return e.get();
  }
  return nullptr;
}

int SkeletonData::FindSlot(const std::string& name) const {
  for (size_t i = 0; i < slots.size(); ++i) {
    if (slots[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// The key pairs slot index and name, so different slots can use the same attachment name.
const Attachment* Skin::GetAttachment(int slot, const std::string& name) const {
  auto it = attachments.find({slot, name});
  return it == attachments.end() ? nullptr : it->second.get();
}

namespace {

// What the file holds and this runtime leaves out is said once per item, so a character that
// draws incomplete or moves stiffly can be traced to its cause.
void Refuse(const std::string& skeleton, const std::string& what) {
  // Logs and returns, so reading goes on without the item.
  platform::Log::Warning("Skeleton \"" + skeleton + "\": " + what);
}

}  // namespace

// A failure in any section returns an error and drops the partly filled data. `scale` applies to
// positions and lengths, not to angles or scale factors: at 0.01 an x of 150 becomes 1.5 and a
// rotation of 90 stays 90.
Result<std::shared_ptr<SkeletonData>> ReadSkeletonJson(const std::string& text, const std::shared_ptr<Atlas>& atlas,
                                                       float scale, const std::string& name) {
  const std::string& skeletonName = name;
  using R = Result<std::shared_ptr<SkeletonData>>;
  if (text.size() > ReadLimits::kMaxDocumentBytes) return R::Fail("skeleton JSON is larger than the reader's limit");
  // The members this reader knows; anything else at the top is skipped unread.
  JsonBudget budget;
  budget.topLevel = {"skeleton", "bones", "slots", "ik", "transform", "path", "skins", "events", "animations"};
  auto parsed = budget.Parse(text);
  if (!parsed) return R::Fail("skeleton JSON: " + parsed.error());
  json root = std::move(parsed).value();
  if (!root.is_object()) return R::Fail("skeleton JSON is not an object");
  auto data = std::make_shared<SkeletonData>();
  data->atlas = atlas;
  auto bones = root.find("bones");
  if (bones == root.end() || !bones->is_array() || bones->empty()) return R::Fail("skeleton has no bones");
  if (bones->size() > ReadLimits::kMaxBones) return R::Fail("skeleton has more bones than the reader's limit");
  for (const json& b : *bones) {
    if (!b.is_object()) return R::Fail("a bone is not an object");
    BoneData bone;
    bone.name = Str(b, "name").value_or("");
    if (bone.name.empty()) return R::Fail("a bone has no name");
    if (data->FindBone(bone.name) >= 0) return R::Fail("bone \"" + bone.name + "\" is listed twice");
    if (auto parent = Str(b, "parent")) {
      // A parent has to be listed before its children. That keeps each parent index below the
      // child's and rules out cycles, a bone naming itself included.
      bone.parent = data->FindBone(*parent);
      if (bone.parent < 0) return R::Fail("parent bone not found: " + *parent);
    }
    bone.setup.x = Num(b, "x", 0) * scale;
    bone.setup.y = Num(b, "y", 0) * scale;
    bone.setup.rotation = Num(b, "rotation", 0);
    bone.setup.scaleX = Num(b, "scaleX", 1);
    bone.setup.scaleY = Num(b, "scaleY", 1);
    bone.setup.shearX = Num(b, "shearX", 0);
    bone.setup.shearY = Num(b, "shearY", 0);
    bone.length = Num(b, "length", 0) * scale;
    // Anything but a real JSON true, such as 1 or "true", leaves this false.
    bone.skinRequired = b.contains("skin") && b["skin"].is_boolean() && b["skin"].get<bool>();
    if (auto mode = Str(b, "transform")) {
      // An unknown transform mode fails the whole read, whereas an unknown slot blend mode below
      // is merely logged.
      const auto inherit = ReadInherit(*mode);
      if (!inherit) return R::Fail("bone \"" + bone.name + "\" has an unknown transform mode \"" + *mode + "\"");
      bone.inherit = *inherit;
    }
    data->bones.push_back(std::move(bone));
  }
  if (auto slots = root.find("slots"); slots != root.end()) {
    if (!slots->is_array()) return R::Fail("slots are not a list");
    if (slots->size() > ReadLimits::kMaxSlots) return R::Fail("skeleton has more slots than the reader's limit");
    for (const json& s : *slots) {
      if (!s.is_object()) return R::Fail("a slot is not an object");
      SlotData slot;
      slot.name = Str(s, "name").value_or("");
      if (slot.name.empty()) return R::Fail("a slot has no name");
      const std::string boneName = Str(s, "bone").value_or("");
      slot.bone = data->FindBone(boneName);
      if (slot.bone < 0) return R::Fail("slot bone not found: " + boneName);
      // A colour that can't be read falls back to white.
      if (auto c = Str(s, "color")) slot.color = HexColor(*c).value_or(Color::White());
      // Kept as a name because skins are read later, and which attachment it means depends on the
      // skin in use.
      slot.attachment = Str(s, "attachment");
      if (auto blend = Str(s, "blend"); blend && *blend != "normal") {
        if (*blend == "additive") slot.blend = BlendMode::Additive;
        else if (*blend == "multiply") slot.blend = BlendMode::Multiply;
        else if (*blend == "screen") slot.blend = BlendMode::Screen;
        else Refuse(skeletonName, "slot \"" + slot.name + "\" blend mode \"" + *blend + "\" is not known (drawn as normal)");
      }
      // An unreadable dark colour leaves slot.dark empty, and the setup pose then uses black,
      // which means no dark tint.
      if (auto dark = Str(s, "dark")) {
        // Dark colours are rgb; their alpha is unused.
        slot.dark = HexColor(*dark);
        if (slot.dark) slot.dark->a = 1;
      }
      data->slots.push_back(std::move(slot));
    }
  }
  if (Status s = ReadConstraints(root, *data, scale); !s.ok()) return R::Fail(s.error());
  if (auto skins = root.find("skins"); skins != root.end()) {
    // Gathered across all skins and resolved after the last one, so a linked mesh can refer to a
    // skin that comes later in the file.
    std::vector<LinkedMesh> links;
    // Skins come in two shapes: a list of objects with "name" and "attachments", or an object
    // whose keys are skin names. Only the list form has a skin object to hand on, so the other
    // passes null.
    if (skins->is_array()) {
      for (const json& k : *skins) {
        if (!k.is_object()) return R::Fail("a skin is not an object");
        auto attachments = k.find("attachments");
        // A skin without "attachments" is read as an empty one, not as an error.
        const json empty = json::object();
        Status s = ReadSkin(*data, Str(k, "name").value_or(""), attachments != k.end() ? *attachments : empty, &k,
                            atlas.get(), scale, skeletonName, links);
        if (!s.ok()) return R::Fail(s.error());
      }
    } else if (skins->is_object()) {
      for (const auto& [name, slots] : skins->items()) {
        Status s = ReadSkin(*data, name, slots, nullptr, atlas.get(), scale, skeletonName, links);
        if (!s.ok()) return R::Fail(s.error());
      }
    } else {
      return R::Fail("skins are neither a list nor an object");
    }
    if (Status s = LinkMeshes(*data, std::move(links)); !s.ok()) return R::Fail(s.error());
  }
  if (auto events = root.find("events"); events != root.end()) {
    if (Status s = ReadEvents(*events, *data); !s.ok()) return R::Fail(s.error());
  }
  // Read last, when bones, slots, constraints, skins and events are all in place for animations to
  // refer to.
  if (auto animations = root.find("animations"); animations != root.end()) {
    if (Status s = ReadAnimations(*animations, *data, scale, skeletonName); !s.ok()) return R::Fail(s.error());
  }
  return data;
}

// ---- skeleton

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
  // Every pose list has one entry per data entry at the same index; the code below indexes both
  // sides together without further checks.
  bones.resize(data_->bones.size());
  slots.resize(data_->slots.size());
  drawOrder.resize(slots.size());
  ik.resize(data_->ik.size());
  transform.resize(data_->transform.size());
  path.resize(data_->path.size());
  // The lists must have their sizes before this, and UpdateWorldTransform needs both the order
  // built here and the setup pose, so it comes last.
  BuildUpdateOrder(*this, updateOrder_);
  SetBonesToSetupPose();
  SetSlotsToSetupPose();
  UpdateWorldTransform();
}

// An unknown name leaves the skeleton as it was. When a skin is already set, only slots showing
// one of its attachments can change: a "hat" from the old skin is swapped if the new skin has a
// "hat" for that slot, and stays otherwise.
Status Skeleton::SetSkin(const std::string& name) {
  const Skin* next = data_->FindSkin(name);
  if (!next) return Status::Fail("Skin not found: " + name);
  if (skin_) {
    // Attached attachments of the old skin give way to the new skin's of the same name.
    for (size_t i = 0; i < slots.size(); ++i) {
      const Attachment* current = slots[i].attachment;
      if (!current) continue;
      // A slot stores just a pointer, so the old skin is searched for it to recover the name it
      // was filed under.
      for (const auto& [key, att] : skin_->attachments) {
        if (key.first == static_cast<int>(i) && att.get() == current) {
          if (const auto* replaced = next->GetAttachment(key.first, key.second)) slots[i].attachment = replaced;
          break;
        }
      }
    }
  } else {
    // With no earlier skin, slots take the new skin's version of their setup attachment, and keep
    // what they show if it has none.
    for (size_t i = 0; i < slots.size(); ++i) {
      const auto& setup = data_->slots[i].attachment;
      if (!setup) continue;
      if (const auto* att = next->GetAttachment(static_cast<int>(i), *setup)) slots[i].attachment = att;
    }
  }
  // Set before the rebuild, which receives the whole skeleton and has to find the new skin in it.
  skin_ = next;
  // The skin decides which of its bones and constraints act.
  BuildUpdateOrder(*this, updateOrder_);
  return Status::Ok();
}

// The current skin goes first and the default skin fills the gaps; null means neither has the
// attachment.
const Attachment* Skeleton::GetAttachment(int slot, const std::string& name) const {
  if (skin_) {
    if (const auto* att = skin_->GetAttachment(slot, name)) return att;
  }
  const Skin* fallback = data_->defaultSkin();
  return fallback ? fallback->GetAttachment(slot, name) : nullptr;
}

// Resets local values and constraint settings but not world matrices, so UpdateWorldTransform has
// to follow before anything is drawn.
void Skeleton::SetBonesToSetupPose() {
  for (size_t i = 0; i < bones.size(); ++i) bones[i].local = data_->bones[i].setup;
  for (size_t i = 0; i < ik.size(); ++i) {
    const IkConstraintData& d = data_->ik[i];
    ik[i].mix = d.mix;
    ik[i].softness = d.softness;
    ik[i].bendDirection = d.bendDirection;
    ik[i].compress = d.compress;
    ik[i].stretch = d.stretch;
  }
  for (size_t i = 0; i < transform.size(); ++i) {
    const TransformConstraintData& d = data_->transform[i];
    TransformConstraint& t = transform[i];
    t.mixRotate = d.mixRotate;
    t.mixX = d.mixX;
    t.mixY = d.mixY;
    t.mixScaleX = d.mixScaleX;
    t.mixScaleY = d.mixScaleY;
    t.mixShearY = d.mixShearY;
  }
  for (size_t i = 0; i < path.size(); ++i) {
    const PathConstraintData& d = data_->path[i];
    path[i].position = d.position;
    path[i].spacing = d.spacing;
    path[i].mixRotate = d.mixRotate;
    path[i].mixX = d.mixX;
    path[i].mixY = d.mixY;
  }
}

// Deform offsets belong to particular vertices. They survive a change only between vertex
// attachments that share a timelineAttachment, and are cleared otherwise. `slot` must be a valid
// index, as it isn't checked.
void Skeleton::SetAttachment(int slot, const Attachment* attachment) {
  Slot& s = slots[static_cast<size_t>(slot)];
  if (s.attachment == attachment) return;
  const auto* before = As<VertexAttachment>(s.attachment);
  const auto* after = As<VertexAttachment>(attachment);
  if (!before || !after || before->timelineAttachment != after->timelineAttachment) s.deform.clear();
  s.attachment = attachment;
}

void Skeleton::SetSlotsToSetupPose() {
  drawOrder.resize(slots.size());
  for (size_t i = 0; i < slots.size(); ++i) drawOrder[i] = static_cast<int>(i);
  for (size_t i = 0; i < slots.size(); ++i) {
    const SlotData& s = data_->slots[i];
    slots[i].color = s.color;
    slots[i].dark = s.dark.value_or(Color::Black());
    slots[i].deform.clear();
    // Looked up through the current skin, so calling this after SetSkin shows the new skin's setup
    // attachments.
    slots[i].attachment = s.attachment ? GetAttachment(static_cast<int>(i), *s.attachment) : nullptr;
  }
}

// Reads the parent's world matrix as it stands, so the parent must have been updated earlier in
// the same pass. A root bone passes null instead.
void Skeleton::UpdateBone(int bone) {
  const size_t i = static_cast<size_t>(bone);
  const BoneData& d = data_->bones[i];
  bones[i].world = BoneWorld(bones[i].applied, d.parent >= 0 ? &bones[static_cast<size_t>(d.parent)].world : nullptr,
                             d.inherit);
}

void Skeleton::UpdateWorldTransform() {
  // Starting again from `local` drops what the last pass left in `applied`, so constraint results
  // do not pile up from frame to frame.
  for (Bone& b : bones) b.applied = b.local;
  // Bones and constraints share one ordered list, so a bone can be worked out after a constraint
  // that affects its parent.
  for (const UpdateStep& step : updateOrder_) {
    switch (step.kind) {
      case UpdateStep::Kind::Bone: UpdateBone(step.index); break;
      case UpdateStep::Kind::Ik: ApplyIk(*this, step.index); break;
      case UpdateStep::Kind::Transform: ApplyTransform(*this, step.index); break;
      case UpdateStep::Kind::Path: ApplyPath(*this, step.index); break;
    }
  }
}

// ---- component

Result<SkeletonAnimation*> SkeletonAnimation::NewSkeletonAnimationObject(const std::shared_ptr<SkeletonData>& data) {
  if (!data) return Result<SkeletonAnimation*>::Fail("no skeleton data");
  SceneObject* object = SceneObject::Create("SkeletonAnimation");
  auto* component = object->AddComponent<SkeletonAnimation>();
  component->data_ = data;
  component->skeleton_ = std::make_unique<Skeleton>(data);
  component->state_ = std::make_unique<AnimationState>(data);
  // Must come before UpdateMesh: without a display object WriteBatched can't create children and
  // returns. The first UpdateMesh then shows the setup pose ahead of any Update.
  component->drawList_.BuildBatched(object);
  component->UpdateMesh();
  return component;
}

// Copies the atlas materials on the first call and returns the same copies later, so changes made
// to them last. They are listed page by page, with the blend modes in order. With no atlas and no
// materials set, the list is empty.
std::vector<std::shared_ptr<Material>> SkeletonAnimation::UseOwnMaterials() {
  if (drawer_.materials().empty() && data_->atlas) {
    drawer_.SetMaterials(data_->atlas->CopyMaterials());
    // Redraws at once so that the renderers switch to the copies without waiting for LateUpdate.
    UpdateMesh();
  }
  std::vector<std::shared_ptr<Material>> out;
  for (const PageMaterials& page : drawer_.materials()) out.insert(out.end(), page.begin(), page.end());
  return out;
}

// The order matters: the state moves on, its values are written into the pose, and the world
// matrices follow. Swapping the last two would draw each pose one frame late.
void SkeletonAnimation::AdvanceTime(float dt) {
  state_->Update(dt);
  state_->Apply(*skeleton_);
  skeleton_->UpdateWorldTransform();
}

// The buffers are cleared and refilled on each call, which keeps their memory for reuse. No flip
// is asked for, so positions go into the mesh with their y unchanged.
void SkeletonAnimation::UpdateMesh() {
  buffers_.Clear();
  drawer_.Draw(*skeleton_, buffers_);
  drawList_.WriteBatched(buffers_, false);
}

void SkeletonAnimation::Update() { AdvanceTime(platform::Time::deltaTime()); }

// Drawing waits until after Update, so pose changes made in between show in the same frame,
// provided UpdateWorldTransform is called after them.
void SkeletonAnimation::LateUpdate() { UpdateMesh(); }

}  // namespace kestrova::skeletal::spine
