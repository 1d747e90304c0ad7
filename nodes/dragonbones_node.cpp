/*
 * Loads armature skeletons with their texture atlases and builds scene nodes from them. Prepare
 * requests a resource by its key parts; the load parses the skeleton, then joins atlas documents
 * and page textures into one record. Create fetches that record, registers it with the shared
 * factory under a temporary name, builds the display and removes the registrations again. Loading
 * runs through callbacks, so a record is handed over only when its last atlas has reported.
 */
#include "nodes/dragonbones_node.h"

#include "content/resource_provider.h"
#include "data/record_registry.h"
#include "content/texture_resource.h"
#include "engine/resource_cache.h"
#include "nodes/dragonbones_node_instance.h"
#include "platform/core/log.h"
#include "scene2d/scene2d.h"
#include "skeletal/json_budget.h"
#include "skeletal/skeleton_shader.h"

namespace kestrova::player {

using scene2dnodes::DragonbonesNode;
namespace db = kestrova::skeletal::dragonbones;

// Missing or empty text gives null without a log line; oversized, malformed or non-object text is
// logged first. The size is checked before parsing, so an oversized document costs no parse.
DragonbonesNode::Document ParseJsonDocument(const std::optional<std::string>& text, const std::string& name) {
  if (!text || text->empty()) return nullptr;
  const std::string file = name.empty() ? std::string() : name + ": ";
  if (text->size() > db::ReadLimits::kMaxDocumentBytes) {
    platform::Log::Error("JSON parse exception " + file + "the document is larger than " +
                         std::to_string(db::ReadLimits::kMaxDocumentBytes) + " bytes");
    return nullptr;
  }
  // Skeleton and atlas members; anything else at the top is skipped unread.
  skeletal::JsonBudget budget;
  budget.topLevel = {"version", "compatibleVersion", "name", "frameRate", "isGlobal", "armature",
                     "textureAtlas", "imagePath", "width", "height", "scale", "premultipliedAlpha", "pma", "SubTexture"};
  auto parsed = budget.Parse(*text);
  if (!parsed) {
    platform::Log::Error("JSON parse exception " + file + parsed.error());
    return nullptr;
  }
  if (!parsed->is_object()) {
    platform::Log::Error("JSON parse exception " + file + "the top-level value is not an object");
    return nullptr;
  }
  return std::make_shared<const nlohmann::json>(std::move(parsed).value());
}

namespace {

// A document that is null or names no page image has no texture to wait for, so it is neither
// cached as an atlas nor added to the record.
bool EndsLoad(const DragonbonesNode::Document& doc) { return !doc || !doc->contains("imagePath"); }

// Counts down the atlases of one load and hands the record over when the last one finishes: with
// three atlases the calls leave 2, 1 and 0. remaining must hold the full count before the first
// atlas starts, because an atlas without a page finishes inside the loop that starts it and would
// otherwise end the load early.
struct LoadJoin {
  DragonbonesNode::DataPtr record;
  size_t remaining = 0;
  DragonbonesDataResource::OnData onData;
  void Finish() {
    if (--remaining == 0 && onData) {
      // The callback is moved out and cleared before it runs, so the join no longer holds it and
      // cannot call it twice.
      auto done = std::move(onData);
      onData = nullptr;
      done(record);
    }
  }
};

// Loads the page image of one atlas document read from atlasPath (or carried by the skeleton
// there) and joins the two.
void LoadAtlasPage(const std::shared_ptr<LoadJoin>& join, const std::string& atlasPath, bool explicitPaths,
                   const DragonbonesNode::Document& doc) {
  if (EndsLoad(doc)) {
    join->Finish();
    return;
  }
  const auto& image = (*doc)["imagePath"];
  // An imagePath that is not a string counts as empty, since get would throw on it.
  std::string imagePath = image.is_string() ? image.get<std::string>() : std::string();
  // Derived paths have their extension replaced by ".png"; with explicit atlas paths the name is
  // used exactly as the document spells it.
  if (!explicitPaths) imagePath = DragonbonesDataResource::ImagePath(atlasPath, imagePath) + ".png";
  TextureResource::Load(
      imagePath,
      [join, doc, atlasPath, imagePath](TexturePtr texture) {
        if (!texture) {
          // The armature still builds, but draws nothing of this atlas: say where it looked.
          platform::Log::Warning("DragonBones atlas " + atlasPath + ": no page image at " + imagePath);
          texture = platform::Texture2D::Create(2, 2, platform::TextureFormat::RGBA32, false);
        }
        // Pairs are appended as their textures arrive, so their order need not match the order of
        // the paths.
        join->record->atlases.emplace_back(doc, std::move(texture));
        join->Finish();
      },
      ResourceProvider::provider);
}

void LoadAtlas(const std::shared_ptr<LoadJoin>& join, const std::string& atlasPath, bool explicitPaths) {
  auto withDocument = [join, atlasPath, explicitPaths](DragonbonesNode::Document doc) {
    LoadAtlasPage(join, atlasPath, explicitPaths, doc);
  };
  if (auto cached = DragonbonesNode::atlasDocuments().Get(atlasPath)) {
    withDocument(cached);
    return;
  }
  ResourceProvider::LoadText(atlasPath, [atlasPath, withDocument](std::optional<std::string> text) {
    auto doc = ParseJsonDocument(text, atlasPath);
    // Only a document that names a page is cached; one that failed is read again on the next load.
    if (!EndsLoad(doc) && ResourceCache::cachingEnabled) DragonbonesNode::atlasDocuments().Add(atlasPath, doc);
    withDocument(doc);
  });
}

}  // namespace

// Cuts everything up to and including the last "Resources/", swaps the file name for imageName and
// drops the extension. "Assets/Resources/hero/body_tex.json" with "body.png" becomes
// "hero/body_tex.json", then "hero/body.png", then "hero/body". A path that begins with
// "Resources" keeps that folder, because the cut needs something before it.
std::string DragonbonesDataResource::ImagePath(const std::string& atlasPath, const std::string& imageName) {
  std::string path = atlasPath;
  const size_t res = path.rfind("Resources");
  if (res != std::string::npos && res >= 1) path = path.substr(res + 10);
  const size_t slash = path.rfind('/');
  std::string result = (slash != std::string::npos && slash >= 1) ? path.substr(0, slash + 1) + imageName : imageName;
  const size_t dot = result.rfind('.');
  if (dot != std::string::npos && dot >= 1) result = result.substr(0, dot);
  return result;
}

// onData gets null when there is no skeleton path, when no atlas name can be derived, or when the
// skeleton does not parse. A failing atlas does not fail the load: the record simply lacks it.
void DragonbonesDataResource::LoadData(const std::vector<std::string>& paths, OnData onData) {
  if (paths.empty() || paths[0].empty()) {
    onData(nullptr);
    return;
  }
  const std::string skeletonPath = paths[0];
  std::vector<std::string> atlasPaths(paths.begin() + 1, paths.end());
  const bool explicitPaths = !atlasPaths.empty() && !atlasPaths[0].empty();
  if (!explicitPaths) {
    const size_t at = skeletonPath.rfind("_ske.json");
    if (at == std::string::npos) {
      onData(nullptr);
      return;
    }
    // "hero_ske.json" looks for its atlas in "hero_tex.json".
    atlasPaths = {skeletonPath.substr(0, at) + "_tex.json"};
  }
  // Documents of another provider may differ: start the caches afresh.
  auto current = ResourceProvider::provider;
  // The provider is remembered weakly, so the caches do not keep a replaced one alive; an expired
  // one counts as changed.
  auto seen = DragonbonesNode::cacheProvider().lock();
  if (!seen || seen != current) {
    DragonbonesNode::cacheProvider() = current;
    DragonbonesNode::skeletonDocuments().Clear();
    DragonbonesNode::atlasDocuments().Clear();
  }
  auto withSkeleton = [skeletonPath, atlasPaths, explicitPaths, onData](DragonbonesNode::Document doc) {
    if (!doc) {
      onData(nullptr);
      return;
    }
    auto join = std::make_shared<LoadJoin>();
    join->record = std::make_shared<DragonbonesNode::DragonBonesData>();
    join->record->armature = doc;
    // A skeleton that carries its atlases needs no atlas file: their pages lie beside it.
    const auto embedded = doc->find("textureAtlas");
    // Explicit atlas paths take precedence over atlases embedded in the skeleton.
    if (!explicitPaths && embedded != doc->end() && embedded->is_array() && !embedded->empty()) {
      join->remaining = embedded->size();
      join->onData = onData;
      for (const nlohmann::json& atlas : *embedded) {
        // The skeleton's path is passed as the atlas path, so page names resolve against its
        // folder. An entry that is not an object is passed as null, which still counts the join
        // down; skipping it would leave the load waiting for ever.
        LoadAtlasPage(join, skeletonPath, false,
                      atlas.is_object() ? std::make_shared<const nlohmann::json>(atlas) : nullptr);
      }
      return;
    }
    join->remaining = atlasPaths.size();
    join->onData = onData;
    if (atlasPaths.empty()) {
      onData(join->record);
      return;
    }
    for (const auto& path : atlasPaths) LoadAtlas(join, path, explicitPaths);
  };
  if (auto cached = DragonbonesNode::skeletonDocuments().Get(skeletonPath)) {
    withSkeleton(cached);
    return;
  }
  ResourceProvider::LoadText(skeletonPath, [skeletonPath, withSkeleton](std::optional<std::string> text) {
    auto doc = ParseJsonDocument(text, skeletonPath);
    if (doc && ResourceCache::cachingEnabled) DragonbonesNode::skeletonDocuments().Add(skeletonPath, doc);
    withSkeleton(doc);
  });
}

void DragonbonesDataResource::Load(const std::vector<std::string>& keyParts, std::function<void()> onDone) {
  // LoadData copies its callback into several closures. Sharing one holder among the copies lets
  // the first call empty it for all of them, so onDone runs at most once.
  auto done = std::make_shared<std::function<void()>>(std::move(onDone));
  LoadData(keyParts, [this, done](DragonbonesNode::DataPtr data) {
    // The value is stored before onDone runs and is null after a failed load: onDone tells that
    // loading ended, not that it succeeded.
    value = std::move(data);
    if (*done) {
      auto call = std::move(*done);
      *done = nullptr;
      call();
    }
  });
}

void DragonbonesDataResource::Unload() {
  if (!value) return;
  // Page textures go back through TextureResource before the record is dropped. A second call
  // stops at the null check above, so no texture is returned twice.
  for (auto& [doc, texture] : value->atlases) TextureResource::Unload(texture);
  value.reset();
}

namespace scene2dnodes {

namespace {
platform::Ref<platform::Camera>& HitCameraSlot() {
  static platform::Ref<platform::Camera> slot;
  return slot;
}
}  // namespace

// Prepare and Create both build their key here. If the two differed, Create would look up a
// resource that was not requested. A null path becomes an empty first part, which LoadData answers
// with null.
std::vector<std::string> DragonbonesNode::Description::KeyParts() const {
  std::vector<std::string> parts{path.value_or("")};
  if (atlasPaths) parts.insert(parts.end(), atlasPaths->begin(), atlasPaths->end());
  return parts;
}

platform::Camera* DragonbonesNode::hitTestCamera() { return HitCameraSlot().get(); }
void DragonbonesNode::SetHitTestCamera(platform::Camera* camera) { HitCameraSlot() = camera; }

data::RecentCache<DragonbonesNode::Document>& DragonbonesNode::skeletonDocuments() {
  static data::RecentCache<Document> cache(8);
  return cache;
}

data::RecentCache<DragonbonesNode::Document>& DragonbonesNode::atlasDocuments() {
  static data::RecentCache<Document> cache(32);
  return cache;
}

std::weak_ptr<ResourceProvider>& DragonbonesNode::cacheProvider() {
  static std::weak_ptr<ResourceProvider> provider;
  return provider;
}

void DragonbonesNode::ResetStatics() {
  skeletonDocuments().Clear();
  atlasDocuments().Clear();
  cacheProvider().reset();
  HitCameraSlot() = nullptr;
  db::DragonBonesFactory::shared().Clear();
}

void DragonbonesNode::Prepare(IResourceRequests& requests, const scene2d::NodeDescription& description) {
  const auto* d = Cast(description);
  if (!d) return;
  requests.SetCapacity<DragonbonesDataResource>(kKeepCount);
  requests.Add<DragonbonesDataResource>(d->KeyParts());
}

std::vector<std::shared_ptr<platform::Material>> DragonbonesNode::RegisterAtlases(
    const std::string& name, const std::shared_ptr<platform::Shader>& shader,
    const std::vector<std::pair<Document, std::shared_ptr<platform::Texture2D>>>& atlases) {
  std::vector<std::shared_ptr<platform::Material>> materials;
  auto& factory = db::DragonBonesFactory::shared();
  for (const auto& [doc, texture] : atlases) {
    // Entries without a document give no material, so the result can be shorter than the list.
    if (!doc) continue;
    auto atlas = factory.ParseTextureAtlasData(*doc, nullptr, name, 1.0f);
    auto material = platform::Material::Create(shader ? shader : kestrova::skeletal::SkeletalShader::Get());
    material->name = (texture ? texture->name : std::string()) + "_UI_Mat";
    material->SetMainTexture(texture);
    if (atlas) {
      // A size below 2 counts as unset and is taken from the texture: a width of 0 with a
      // 1024-pixel page becomes 1024, and without a texture it is 0.
      if (atlas->width < 2) atlas->width = texture ? static_cast<float>(texture->width()) : 0.0f;
      if (atlas->height < 2) atlas->height = texture ? static_cast<float>(texture->height()) : 0.0f;
      // The page belongs to the loaded record, which returns it in Unload, so the atlas must not
      // dispose of it.
      atlas->disposeTexture = false;
      atlas->textureObject = material;
      // The skeletal shader blends premultiplied pages as they are and straight ones by their alpha.
      material->SetFloat("_Premultiplied", atlas->premultiplied ? 1.0f : 0.0f);
    }
    materials.push_back(std::move(material));
  }
  return materials;
}

// Detaches the textures and drops this list's references; the textures themselves are not
// destroyed. A material also held elsewhere loses its texture there too.
void DragonbonesNode::DestroyMaterials(std::vector<std::shared_ptr<platform::Material>>* materials) {
  if (!materials) return;
  for (auto& m : *materials) {
    if (m) m->SetMainTexture(nullptr);
  }
  materials->clear();
}

scene2d::Node* DragonbonesNode::Create(IResourceLookup& lookup, const scene2d::NodeDescription& description,
                                       TransformNodeInstance* parent) {
  const auto* d = Cast(description);
  if (!d || !parent) return nullptr;
  platform::SceneObject* anchor = parent->GetOrAdd(d->layer.value_or(""));
  if (!anchor) return nullptr;
  auto data = lookup.Get<DataPtr>(d->KeyParts());
  if (!data || !data->armature) return nullptr;

  static const std::string kTmp = "_tmpID";
  auto& factory = db::DragonBonesFactory::shared();
  // The atlases are registered before the build, under the same name as the skeleton, so that the
  // build can find both.
  auto materials = RegisterAtlases(kTmp, _shader, data->atlases);
  db::ArmatureDisplay* display = nullptr;
  if (auto parsed = factory.ParseDragonBonesData(*data->armature, kTmp, 1.0f)) {
    std::string name;
    // An armature named by the description is used as it stands, without falling back to the first
    // one if the build finds no such name. An empty name skips the build, and the node is then not
    // created.
    if (d->armature) {
      name = *d->armature;
    } else if (!parsed->armatureNames.empty()) {
      name = parsed->armatureNames.front();
    }
    if (!name.empty()) display = factory.BuildArmatureDisplay(name, kTmp, "", "");
  }
  // No registration outlives the build: the armature keeps what it uses.
  factory.RemoveTextureAtlasData(kTmp, false);
  factory.RemoveDragonBonesData(kTmp, false);
  if (!display) {
    // The materials exist before the build can fail, so a failure must release them here; on
    // success the node takes them over.
    DestroyMaterials(&materials);
    return nullptr;
  }
  platform::SceneObject* object = display->sceneObject();
  object->name = d->id.value_or("");
  object->SetParent(anchor, false);
  auto* node = new DragonbonesNodeInstance(parent, display, std::move(materials), *d);
  // The anchor's render layer is applied to the display object and everything below it.
  node->SetLayer(anchor->layer());
  // A negative time starts free-running play, which Update then advances, instead of holding the
  // animation at a fraction of its length.
  if (d->animation && !d->animation->empty()) node->Animate(*d->animation, -1.0f);
  return node;
}

void DragonbonesNode::Awake() { SetHitTestCamera(_hitTestCamera.get()); }

}  // namespace scene2dnodes
}  // namespace kestrova::player
