#include "api/stored_records.h"

namespace kestrova::api {

template std::optional<StoredStrings> ReadStored<StoredStrings>(const char*);
template void SaveStored<StoredStrings>(const char*, const StoredStrings&);
template std::optional<std::shared_ptr<data::DramaData>> ReadStored<std::shared_ptr<data::DramaData>>(const char*);
template void SaveStored<std::shared_ptr<data::DramaData>>(const char*, const std::shared_ptr<data::DramaData>&);
template std::optional<std::shared_ptr<data::I18NData>> ReadStored<std::shared_ptr<data::I18NData>>(const char*);
template void SaveStored<std::shared_ptr<data::I18NData>>(const char*, const std::shared_ptr<data::I18NData>&);

}  // namespace kestrova::api
