/*
 * Adapts a content provider to the loader's data source interface, turning each shared buffer into
 * a raw pointer, a length and a dispose function.
 */
#include "content/provider_data_source.h"

namespace kestrova::player {

void ProviderDataSource::LoadData(const std::string& path, Done done) {
  const auto provider = provider_ ? provider_ : ResourceProvider::provider;
  ResourceProvider::LoadData(provider, path,
                             ResourceProvider::OnLoaded([done = std::move(done)](
                                 const BytesPtr& data, int size, const ResourceProvider::Dispose& dispose) {
                               // A failed load still passes dispose on, so the consumer can
                               // release whatever came with it.
                               if (!data || size < 0) {
                                 done(nullptr, 0, dispose);
                                 return;
                               }
                               // The bytes stay valid until dispose runs; hold the array until then too.
                               BytesPtr keep = data;
                               // This wrapper is set even when the provider gave no dispose.
                               done(data->data(), static_cast<size_t>(size), [keep, dispose] {
                                 if (dispose) dispose();
                               });
                             }));
}

}  // namespace kestrova::player
