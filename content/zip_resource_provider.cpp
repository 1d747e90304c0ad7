/*
 * Serves the entries of one zip archive, opened from a path or from a caller's stream, through
 * libzip. Both constructors hand the opened archive to Open, which indexes its entries under
 * lower-cased names and sets archive_ last, so a null archive_ marks a provider that failed to
 * open. Loads and listings test that first and answer through their callback before returning.
 * StreamSource lets libzip read from a std::istream, whose pointer streamHolder_ keeps at a fixed
 * address for the archive's life.
 */
#include "content/zip_resource_provider.h"

#include <algorithm>
#include <zip.h>

#include <filesystem>

#include "content/text_util.h"
#include "platform/core/log.h"

namespace kestrova::player {

namespace {

// libzip source over a seekable std::istream.
zip_int64_t StreamSource(void* userdata, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
  std::istream& in = **static_cast<std::istream**>(userdata);
  switch (cmd) {
    case ZIP_SOURCE_OPEN:
      // A stream left in a failed state would ignore the seek, so its flags are cleared first.
      in.clear();
      in.seekg(0);
      return in ? 0 : -1;
    case ZIP_SOURCE_READ: {
      // A short read at the end sets the eof and fail flags, which is no error here; a bad stream
      // is. With 10 bytes left and len 4096 this returns 10, then 0 on the next call. The flags
      // are cleared so that a later tellg or seek works.
      in.read(static_cast<char*>(data), static_cast<std::streamsize>(len));
      if (in.bad()) return -1;
      const std::streamsize got = in.gcount();
      in.clear();
      return got;
    }
    // Nothing is closed, because the stream belongs to the caller.
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* st = static_cast<zip_stat_t*>(data);
      zip_stat_init(st);
      // The size is measured by seeking to the end, and the position is put back because libzip
      // goes on reading from where it was.
      const std::streampos here = in.tellg();
      in.seekg(0, std::ios::end);
      const std::streampos end = in.tellg();
      in.seekg(here);
      if (end < 0) return -1;
      st->size = static_cast<zip_uint64_t>(end);
      st->valid |= ZIP_STAT_SIZE;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR: {
      auto* e = static_cast<int*>(data);
      e[0] = ZIP_ER_READ;
      e[1] = 0;
      return 2 * sizeof(int);
    }
    case ZIP_SOURCE_SEEK: {
      // libzip passes the seek arguments in the data buffer; whence uses the C constants and is
      // mapped to the stream's directions.
      auto* args = static_cast<zip_source_args_seek_t*>(data);
      std::ios::seekdir dir = args->whence == SEEK_SET ? std::ios::beg
                              : args->whence == SEEK_CUR ? std::ios::cur
                                                         : std::ios::end;
      in.clear();
      in.seekg(args->offset, dir);
      return in ? 0 : -1;
    }
    case ZIP_SOURCE_TELL: {
      const std::streampos p = in.tellg();
      return p < 0 ? -1 : static_cast<zip_int64_t>(p);
    }
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                            ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_FREE, -1);
    default:
      return -1;
  }
}

std::string ErrorText(int code) {
  zip_error_t e;
  zip_error_init_with_code(&e, code);
  std::string text = zip_error_strerror(&e);
  zip_error_fini(&e);
  return text;
}

}  // namespace

ZipResourceProvider::ZipResourceProvider(const std::string& path) {
  std::error_code ec;
  // The size feeds SizeFitsArchive. When it cannot be read, 0 is passed on, and entries with a
  // nonzero compressed size are then refused on load.
  const std::uint64_t archiveSize = std::filesystem::file_size(path, ec);
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
  const std::string prefix = "Unable to read zip file " + path + " error: ";
  if (!archive) {
    platform::Log::Error(prefix + ErrorText(code));
    return;
  }
  Open(archive, ec ? 0 : archiveSize, prefix);
}

ZipResourceProvider::ZipResourceProvider(std::istream& stream)
    : streamHolder_(std::make_unique<std::istream*>(&stream)) {
  const std::string prefix = "Unable to read zip, error: ";
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* source = zip_source_function_create(StreamSource, streamHolder_.get(), &err);
  if (!source) {
    platform::Log::Error(prefix + zip_error_strerror(&err));
    zip_error_fini(&err);
    return;
  }
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &err);
  if (!archive) {
    platform::Log::Error(prefix + zip_error_strerror(&err));
    zip_error_fini(&err);
    // A successful open takes over the source; after a failed one it is still ours to free.
    zip_source_free(source);
    return;
  }
  zip_error_fini(&err);
  stream.clear();
  stream.seekg(0, std::ios::end);
  const std::streampos end = stream.tellg();
  stream.clear();
  Open(archive, end < 0 ? 0 : static_cast<std::uint64_t>(end), prefix);
}

ZipResourceProvider::~ZipResourceProvider() {
  // Runs before the members are destroyed, so streamHolder_ still exists when libzip closes its
  // source.
  if (archive_) zip_discard(archive_);
}

// Takes ownership of the archive: it is kept in archive_ on success and discarded on failure.
bool ZipResourceProvider::Open(zip_t* archive, std::uint64_t archiveSize, const std::string& failurePrefix) {
  archiveSize_ = archiveSize;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  std::string failure;
  if (count < 0) failure = "cannot count the entries";
  for (zip_int64_t i = 0; failure.empty() && i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &st) != 0 ||
        !(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE)) {
      failure = std::string("entry ") + std::to_string(i) + ": " + zip_strerror(archive);
      break;
    }
    std::string name = st.name;
    // Skipping does not renumber anything: the index stored for later entries is still the
    // archive's own.
    if (!name.empty() && name.back() == '/') continue;  // a directory
    std::string key = text::ToLower(name);
    const std::uint64_t compressed = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : archiveSize;
    const std::int32_t method = (st.valid & ZIP_STAT_COMP_METHOD) ? st.comp_method : -1;
    // With "A.png" followed by "a.png" the second insert does nothing, so the key is listed once
    // and leads to the first entry.
    if (entries_.try_emplace(key, Entry{static_cast<std::uint64_t>(i), st.size, compressed, method}).second) {
      keys_.push_back(std::move(key));
    }
  }
  if (!failure.empty()) {
    // A half-read index would serve a partial archive as if it were whole.
    platform::Log::Error(failurePrefix + failure);
    zip_discard(archive);
    keys_.clear();
    entries_.clear();
    return false;
  }
  archive_ = archive;
  return true;
}

void ZipResourceProvider::LoadDataImplementation(const std::string& name, OnBytes onLoaded) {
  if (name.empty() || !archive_) {
    onLoaded(nullptr);
    return;
  }
  auto it = entries_.find(text::ToLower(name));
  if (it == entries_.end() || it->second.size > kMaxEntryBytes) {
    onLoaded(nullptr);
    return;
  }
  if (!SizeFitsArchive(it->second)) {
    // A forged size would otherwise be allocated (and zero-filled) before the read fails.
    platform::Log::Error("Zip entry " + name + " declares " + std::to_string(it->second.size) +
                         " bytes, more than the archive can hold");
    onLoaded(nullptr);
    return;
  }
  const Entry& e = it->second;
  zip_file_t* file = zip_fopen_index(archive_, e.index, 0);
  if (!file) {
    onLoaded(nullptr);
    return;
  }
  // The recorded size is the archive's claim: the buffer grows with the data
  // that really comes, so a forged size costs nothing.
  auto data = std::make_shared<Bytes>();
  std::uint64_t done = 0;
  bool ok = true;
  while (done < e.size) {
    // The step doubles the buffer, starting at 64 KB. An entry of 200,000 bytes, read in full
    // steps, takes 65,536, 65,536 and then the remaining 68,928.
    const std::uint64_t step = std::min<std::uint64_t>(e.size - done, std::max<std::uint64_t>(done, 1u << 16));
    data->resize(static_cast<std::size_t>(done + step));
    const zip_int64_t n = zip_fread(file, data->data() + done, step);
    if (n <= 0) {
      ok = n == 0 && done == e.size;
      break;
    }
    done += static_cast<std::uint64_t>(n);
  }
  data->resize(static_cast<std::size_t>(done));
  if (ok) {
    // Data past the recorded size does not fit: the entry is damaged.
    std::uint8_t extra;
    ok = done == e.size && zip_fread(file, &extra, 1) == 0;
  }
  // Closed before the callback, so no entry is open while the receiver runs.
  zip_fclose(file);
  onLoaded(ok ? std::move(data) : nullptr);
}

bool ZipResourceProvider::SizeFitsArchive(const Entry& e) const {
  if (e.compressedSize > archiveSize_) return false;
  switch (e.method) {
    case ZIP_CM_STORE:
      return e.size <= e.compressedSize;
    // 100 compressed bytes may declare up to 100 * 1032 + 1024 = 104,224 bytes.
    case ZIP_CM_DEFLATE:
    case ZIP_CM_DEFLATE64:
      // Deflate expands at most about 1032 to 1.
      return e.size <= e.compressedSize * 1032 + 1024;
    default:
      return true;  // other methods: the overall cap only
  }
}

bool ZipResourceProvider::ListImplementation(const std::string& subPath, OnListed onReady) {
  if (!archive_) {
    onReady(std::nullopt);
    return false;
  }
  std::vector<std::string> out;
  const std::string prefix = text::ToLower(subPath);
  for (const std::string& key : keys_) {
    // "Img/" finds "img/a.png" and lists "a.png"; an empty subPath lists whole keys.
    if (key.compare(0, prefix.size(), prefix) == 0) out.push_back(key.substr(prefix.size()));
  }
  onReady(std::move(out));
  return true;
}

}  // namespace kestrova::player
