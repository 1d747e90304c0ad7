/*
 * Runs GET requests as coroutines that wait for a free slot, send, poll once per frame and then
 * report the body or an error. The loader component holds the limit and the shared count of active
 * requests, while the World drives the routines, which check that the loader is alive before
 * touching it.
 */
#include "content/request_loader.h"

#include "platform/core/routine.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"

namespace kestrova::player {

platform::Ref<RequestLoader> RequestLoader::shared_;

RequestLoader* RequestLoader::Get(int maxConnections) {
  if (!shared_.alive()) shared_ = platform::SceneObject::Create("WebResProvider")->AddComponent<RequestLoader>();
  shared_->maxConnections = maxConnections;
  return shared_.get();
}

namespace {

platform::Routine RequestRoutine(platform::Ref<RequestLoader> loader, std::string url, RequestLoader::Headers headers,
                                 RequestLoader::OnLoaded onLoaded, RequestLoader::OnFail onFail,
                                 RequestLoader::Limits limits) {
  // Tested again on each frame, so a changed limit also affects requests already waiting. A loader
  // destroyed meanwhile ends the wait.
  while (loader.alive() && loader->maxConnections >= 1 && loader->activeRequests > loader->maxConnections) {
    co_await platform::NextFrame{};
  }
  // Remembers whether this request raised the count, so that the end lowers it only then.
  const bool counted = loader.alive();
  if (counted) ++loader->activeRequests;

  auto www = platform::HttpRequest::Get(url);
  www->SetTimeout(limits.timeoutSeconds);
  www->SetMaxBodySize(limits.maxBodyBytes);
  std::string refused;
  // A header without a value is set to an empty string; the first refusal ends the loop.
  for (auto& [name, value] : headers) {
    platform::Status set = www->SetRequestHeader(name, value.value_or(""));
    if (!set) {
      refused = set.error();
      break;
    }
  }
  if (refused.empty()) {
    www->Send();
    while (!www->isDone()) co_await platform::NextFrame{};
    if (www->succeeded()) {
      onLoaded(www->TakeBody(), www->responseHeaders());
    } else {
      onFail(www->error());
    }
  } else {
    co_await platform::NextFrame{};  // failures also come on a later frame
    onFail(refused);
  }
  // The slot is held through the callback, so a request started inside onLoaded still counts this
  // one as active.
  if (counted && loader.alive()) --loader->activeRequests;
}

}  // namespace

void RequestLoader::Request(std::string url, Headers headers, OnLoaded onLoaded, OnFail onFail, Limits limits) {
  // Hosted by the World rather than this component, so a destroyed loader
  // object cannot swallow a callback.
  sceneObject()->world().StartRoutine(RequestRoutine(platform::Ref<RequestLoader>(this), std::move(url),
                                                     std::move(headers), std::move(onLoaded), std::move(onFail),
                                                     limits));
}

}  // namespace kestrova::player
