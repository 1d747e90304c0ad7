/*
 * Serves three routes over HTTP: a login that hands out tokens, the "/api" requests that change
 * the account, and the content files. An API request is decoded, counted, matched against the
 * fault rules and checked for a known token, and then run by DevApiCall, whose answer is sent
 * back. One mutex guards the account, the tokens, the request counts and the fault rules. The
 * handlers hold it for short blocks and release it before they stall, drop a connection or send.
 * Persist, Fired and Dispatch expect their caller to hold it.
 */
#include "tools/dev_server/dev_server.h"

#include <algorithm>
#include <chrono>
#include <iostream>

#include "api/header_names.h"
#include "api/msgpack_json.h"
#include "platform/core/files.h"
#include "tools/dev_server/dev_api_call.h"

namespace kestrova::tools {

namespace {

using namespace kestrova::api;

// A view only: the body must outlive every use of the span.
std::span<const uint8_t> Bytes(const std::string& body) {
  return {reinterpret_cast<const uint8_t*>(body.data()), body.size()};
}

// Keeps the events of an attached upload the account has not seen yet.
// True when one was added.
bool KeepEvents(DevAccount& account, const nlohmann::json& commands) {
  const auto events = UploadedEvents(commands);
  if (!events) return false;
  bool added = false;
  for (const auto& e : *events) {
    // Events are told apart by id, so an upload sent again after a lost answer adds nothing. The
    // search includes events added earlier in this loop, so an id repeated within one upload is
    // also kept just once.
    const bool seen = std::any_of(account.analytics.begin(), account.analytics.end(),
                                  [&e](const nlohmann::json& kept) { return kept.value("id", "") == e["id"]; });
    if (seen) continue;
    account.analytics.push_back(e);
    added = true;
  }
  return added;
}

}  // namespace

// ---- construction ------------------------------------------------------------------

platform::Result<std::unique_ptr<DevServer>> DevServer::Create(DevServerOptions options) {
  using R = platform::Result<std::unique_ptr<DevServer>>;
  // A bad content folder or an unreadable state ends the creation with that error. Without a state
  // file the account starts from its defaults.
  auto catalogue = DevCatalogue::Scan(options.contentDir);
  if (!catalogue) return R::Fail(catalogue.error());
  DevAccount account;
  if (!options.stateFile.empty()) {
    auto loaded = DevAccount::Load(options.stateFile);
    if (!loaded) return R::Fail(loaded.error());
    account = std::move(*loaded);
  }
  return std::unique_ptr<DevServer>(new DevServer(std::move(options), std::move(*catalogue), std::move(account)));
}

// The routes are set up before Start can be called. They capture `this`, so the server object has
// to stay where it is while they can run.
DevServer::DevServer(DevServerOptions options, DevCatalogue catalogue, DevAccount account)
    : options_(std::move(options)), catalogue_(std::move(catalogue)), account_(std::move(account)) {
  http_.SetKeepAlive(100);
  httplib::Server& server = http_.server();
  server.Post("/oauth", [this](const httplib::Request& q, httplib::Response& r) { HandleOauth(q, r); });
  server.Post("/api", [this](const httplib::Request& q, httplib::Response& r) { HandleApi(q, r); });
  server.Get(R"(/content/(.+))", [this](const httplib::Request& q, httplib::Response& r) { HandleContent(q, r); });
}

// Stopping first matters, as a request still running would use members that are being destroyed.
DevServer::~DevServer() { Stop(); }

bool DevServer::Start(int port) { return http_.Start(port); }

void DevServer::Stop() { http_.Stop(); }

// Returns a copy made under the lock, so the caller can read it while requests go on changing the
// account.
DevAccount DevServer::Account() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return account_;
}

// Replaces the whole account and saves it under one lock, so no request sees or saves a state in
// between.
void DevServer::SetAccount(DevAccount account) {
  std::lock_guard<std::mutex> lock(mutex_);
  account_ = std::move(account);
  Persist();
}

// The request counts run on: a new rule is matched against the number of requests since the server
// was made, not since this call.
void DevServer::SetFaults(FaultRules faults) {
  std::lock_guard<std::mutex> lock(mutex_);
  options_.faults = std::move(faults);
}

// Uses find, so asking about an id that was never requested gives 0 and adds no entry.
int32_t DevServer::RequestCount(const std::string& api) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = requestCounts_.find(api);
  return it == requestCounts_.end() ? 0 : it->second;
}

// The caller must hold the mutex. Locking it again here would be wrong, as std::mutex is not
// recursive. A failed save is only reported: the request goes on with the account in memory.
void DevServer::Persist() {
  if (options_.stateFile.empty()) return;
  if (auto saved = account_.Save(options_.stateFile); !saved) std::cerr << "state not saved: " << saved.error() << "\n";
}

// Call with the mutex held. Each fault raises the total and the counter of its kind, such as
// "fault:stall", and both are saved at once, so they are on record even when the request then gets
// no answer.
void DevServer::Fired(const char* kind) {
  ++account_.counts["faults_fired"];
  ++account_.counts[std::string("fault:") + kind];
  Persist();
}

// Sleeps in steps of 20 ms so that stopping the server does not have to wait for a long stall to
// end. It must be called without the mutex, or all other requests would stall too.
void DevServer::Stall(double seconds) const {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!http_.stopping() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// Promises the full length and sends less, so the client sees the connection close in mid-body. A
// body of 100 bytes promises 100 and sends 50; one of a single byte promises 2 and sends 1; an
// empty one promises 2 and sends none. The text is held by a shared pointer because the provider
// runs after this method has returned.
void DevServer::SendBroken(httplib::Response& res, std::string body, bool halfBody) {
  auto shared = std::make_shared<std::string>(std::move(body));
  const size_t promised = std::max<size_t>(shared->size(), 2);
  res.set_content_provider(promised, "application/x-msgpack",
                           [shared, halfBody](size_t offset, size_t, httplib::DataSink& sink) {
                             if (offset == 0 && halfBody && !shared->empty()) {
                               sink.write(shared->data(), std::max<size_t>(shared->size() / 2, 1));
                             }
                             return false;  // close with the rest missing
                           });
}

// ---- OAuth ---------------------------------------------------------------------------

void DevServer::HandleOauth(const httplib::Request& req, httplib::Response& res) {
  // More than one request on the connection means that the client is reusing it.
  const bool reused = LoopbackServer::RequestsOnConnection(req) > 1;
  FaultRule fault;
  bool faulty = false;
  std::string token;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const int32_t count = ++requestCounts_["oauth"];
    if (const FaultRule* f = options_.faults.Find("oauth", count)) {
      // The rule is copied, as SetFaults may replace the rules once the lock is released.
      fault = *f;
      // A rule for reused connections does nothing on a fresh one, and the request is then handled
      // as usual. It has still been counted.
      faulty = !fault.dropReused || reused;
      if (faulty) Fired("oauth");
    }
  }
  if (faulty && fault.dropReused) {
    LoopbackServer::DropConnection(req);
    return;
  }
  // These faults come before a token is issued, so the account and the tokens stay as they were
  // apart from the fault counters.
  if (faulty && fault.stallSeconds > 0) Stall(fault.stallSeconds);
  if (faulty && fault.httpStatus != 0) {
    res.status = fault.httpStatus;
    return;
  }
  if (req.get_param_value("grant_type") != "password" || req.get_param_value("username").empty() ||
      req.get_param_value("password").empty()) {
    res.status = 400;
    res.set_content(R"({"error":"invalid_request"})", "application/json");
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The serial makes each token different. It is raised and stored under the lock, because API
    // requests look tokens up at the same time.
    token = "dev-token-" + std::to_string(++tokenSerial_);
    tokens_.insert(token);
    const std::string user = req.get_param_value("username");
    // Saves only when the name is a new one, so repeated logins of the same user do not rewrite
    // the state file.
    if (account_.userName != user) {
      account_.userName = user;
      Persist();
    }
  }
  // The token's prefix is 10 characters long, so substr(10) leaves the serial: "dev-token-3" is
  // paired with "dev-refresh-3".
  const nlohmann::json answer = {{"token_type", "Bearer"},
                                 {"expires_in", 3600},
                                 {"access_token", token},
                                 {"refresh_token", "dev-refresh-" + token.substr(10)}};
  // By now the token is valid on the server, though the client never learns it.
  if (faulty && fault.lostAfterApply) {
    LoopbackServer::DropConnection(req);
    return;
  }
  if (faulty && fault.closeMidBody) {
    SendBroken(res, answer.dump(), true);
    return;
  }
  res.set_content(answer.dump(), "application/json");
}

// ---- API -----------------------------------------------------------------------------

void DevServer::HandleApi(const httplib::Request& req, httplib::Response& res) {
  auto json = MsgPackToJson(Bytes(req.body));
  // With exceptions off, a failed parse gives a discarded value. That is no array, and neither is
  // the null used when the decoding fails, so the one check below covers both cases and
  // well-formed bodies of another type.
  nlohmann::json commands = json ? nlohmann::json::parse(*json, nullptr, false) : nlohmann::json();
  if (!commands.is_array()) {
    res.status = 400;
    return;
  }
  std::string api;
  // The first command names the request for the counts, the fault rules and the handlers. An empty
  // batch leaves the id empty, and it is counted under that.
  if (!commands.empty() && commands[0].is_object()) api = commands[0].value("id", "");

  const bool reused = LoopbackServer::RequestsOnConnection(req) > 1;
  FaultRule fault;
  bool faulty = false;
  bool tokenKnown = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Every request counts, also one that is later refused for its token, so the numbers in fault
    // rules refer to requests as they arrive.
    const int32_t count = ++requestCounts_[api];
    if (const FaultRule* f = options_.faults.Find(api, count)) {
      fault = *f;
      // A drop on a reused connection cannot happen on a fresh one.
      faulty = !fault.dropReused || reused;
      // A rule with several faults set is counted once, under the first that matches in this
      // order. A stall combined with an HTTP status is counted as "http_status", and "stall" is
      // left for rules with none of the others.
      if (faulty) Fired(fault.dropReused        ? "drop_reused"
                        : fault.lostAfterApply  ? "lost_after_apply"
                        : fault.closeMidBody    ? "close_mid_body"
                        : fault.nilBody         ? "nil_body"
                        : fault.garbageBody     ? "garbage_body"
                        : fault.withoutItems    ? "without_items"
                        : fault.maintenance     ? "maintenance"
                        : fault.xStatus         ? "x_status"
                        : fault.httpStatus != 0 ? "http_status"
                                                : "stall");
    }
    const std::string auth = req.get_header_value("Authorization");
    // rfind at position 0 is a prefix test, and 7 is the length of "Bearer " with its space. A
    // missing header gives an empty string, which fails the test.
    tokenKnown = auth.rfind("Bearer ", 0) == 0 && tokens_.count(auth.substr(7)) != 0;
  }
  if (options_.logRequests) std::cerr << "api " << (api.empty() ? "?" : api) << (faulty ? " (fault)" : "") << "\n";
  if (faulty && fault.dropReused) {
    LoopbackServer::DropConnection(req);
    return;
  }
  // The faults from here to the token check answer in place of the real request: they need no
  // token, and neither the uploaded events nor the commands are applied.
  if (faulty && fault.stallSeconds > 0) Stall(fault.stallSeconds);
  if (faulty && fault.httpStatus != 0) {
    res.status = fault.httpStatus;
    return;
  }
  if (faulty && fault.maintenance) {
    // Maintenance is told in headers on an otherwise normal HTTP answer. The body is an empty
    // MessagePack map, so it still decodes.
    res.set_header(std::string(HeaderNames::XStatus), "100");
    res.set_header(std::string(HeaderNames::XMaintenanceTill), std::to_string(fault.maintenanceTill));
    if (!fault.maintenanceFb.empty()) res.set_header(std::string(HeaderNames::XMaintenanceFb), fault.maintenanceFb);
    if (!fault.maintenanceVk.empty()) res.set_header(std::string(HeaderNames::XMaintenanceVk), fault.maintenanceVk);
    res.set_content(std::string("\x80", 1), "application/x-msgpack");
    return;
  }
  if (faulty && fault.xStatus) {
    res.set_header(std::string(HeaderNames::XStatus), *fault.xStatus);
    res.set_content(std::string("\x80", 1), "application/x-msgpack");
    return;
  }
  // Comes after the faults above, so a rule can act on a request with an unknown token as well.
  // The refusal is an X-Status with an empty map, not an HTTP error.
  if (!tokenKnown) {
    res.set_header(std::string(HeaderNames::XStatus), "4");
    res.set_content(std::string("\x80", 1), "application/x-msgpack");
    return;
  }
  Answer answer;
  {
    // One lock covers the events, the device fields and the request itself, so requests change the
    // account one after another.
    std::lock_guard<std::mutex> lock(mutex_);
    bool changed = KeepEvents(account_, commands);
    for (std::string_view name : {HeaderNames::XAppVersion, HeaderNames::XCountryCode, HeaderNames::XDeviceName,
                                  HeaderNames::XReferrer}) {
      const std::string key(name);
      // A header that is not sent keeps the value from an earlier request.
      if (!req.has_header(key)) continue;
      const std::string value = req.get_header_value(key);
      if (account_.device[key] == value) continue;
      account_.device[key] = value;
      changed = true;
    }
    // Saved here because many handlers only read the account and do not persist, and the new
    // events and device fields would then stay in memory alone.
    if (changed) Persist();
    answer = Dispatch(api, req.body, commands, faulty && fault.withoutItems);
  }
  // The account keeps the changes, so a client that repeats the request meets a server that has
  // already carried it out.
  if (faulty && fault.lostAfterApply) {
    // Applied, and not one byte of the answer leaves.
    LoopbackServer::DropConnection(req);
    return;
  }
  res.set_header(std::string(HeaderNames::XStatus), answer.xStatus);
  // The status header is set before this, so the client gets a complete header and only the body
  // is cut short.
  if (faulty && fault.closeMidBody) {
    SendBroken(res, std::move(answer.body), true);
    return;
  }
  // The byte is MessagePack's nil. Both this and the garbage below replace only the body, after
  // the request was applied. The garbage needs its explicit length, since it contains a zero byte
  // at which a plain C string would end.
  if (faulty && fault.nilBody) answer.body = std::string("\xc0", 1);
  // Bytes that decode as no answer record: a truncated map of a reserved type.
  if (faulty && fault.garbageBody) answer.body = std::string("\xc1\xde\x00\x09garbage", 12);
  res.set_content(std::move(answer.body), "application/x-msgpack");
}

DevServer::Answer DevServer::Dispatch(const std::string& api, const std::string& body,
                                      const nlohmann::json& commands, bool withoutItems) {
  // The call holds references and a view of the body, so it must not outlive this method. The
  // persist callback runs while HandleApi holds the mutex, which is why Persist does not lock.
  DevApiCall call{account_, catalogue_, Origin(), api, Bytes(body), commands, withoutItems, [this] { Persist(); }};
  DevAnswer answer = call.Answer();
  return {std::move(answer.xStatus), std::move(answer.body)};
}

// ---- content -------------------------------------------------------------------------

void DevServer::HandleContent(const httplib::Request& req, httplib::Response& res) {
  (void)LoopbackServer::RequestsOnConnection(req);  // counted for the API requests that may follow on it
  // The part of the URL after "/content/". No token is asked for here.
  const std::string path = req.matches[1];
  std::string body;
  // The manifest is answered from memory before the fault lookup, so no fault rule applies to it
  // and RequestCount does not include it.
  if (path == DevCatalogue::kManifestPath) {
    body = catalogue_.manifestXml;
    res.set_header("x-amz-meta-customhash", catalogue_.manifestMd5);
    res.set_content(body, "application/xml");
    return;
  }
  // Faults for a content file are named "content:" and its path.
  FaultRule fault;
  bool faulty = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string name = "content:" + path;
    // A request for images/room.png is counted under "content:images/room.png". Of a matching rule
    // only the stall and the HTTP status take effect here, and the account's fault counters do not
    // move.
    if (const FaultRule* f = options_.faults.Find(name, ++requestCounts_[name])) {
      fault = *f;
      faulty = true;
    }
  }
  if (faulty && fault.stallSeconds > 0) Stall(fault.stallSeconds);
  if (faulty && fault.httpStatus != 0) {
    res.status = fault.httpStatus;
    return;
  }
  // Only the files the scan listed: a request names no other path.
  auto it = catalogue_.files.find(path);
  if (it == catalogue_.files.end()) {
    res.status = 404;
    return;
  }
  // The bytes are read anew for each request, while the md5 sent with them dates from the scan.
  // The folder has to stay unchanged while the server runs for the two to agree.
  auto bytes = platform::Files::ReadAllBytes(catalogue_.root + "/" + path);
  // A file that was there at the scan but can no longer be read is answered like an unknown one.
  if (!bytes) {
    res.status = 404;
    return;
  }
  res.set_header("x-amz-meta-customhash", it->second.md5);
  res.set_content(std::string(bytes->begin(), bytes->end()), "application/octet-stream");
}

}  // namespace kestrova::tools
