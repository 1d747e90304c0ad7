/*
 * Runs HttpClient and HttpRequest against servers on the loopback address and checks results,
 * headers, time-outs, redirects and resends. A request is built, sent on a client and completed by
 * polling that client, never inside Send; PollUntil drives this until the request is done or a
 * limit passes. Most tests share a fixture whose server offers one path for each behaviour. The
 * resend test has a raw socket server of its own, because it must drop connections at an exact
 * point and record each body that arrived.
 */
#include "platform/net/http_client.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>

#include "platform/net/http_request.h"
#include "tests/platform/http_test_server.h"

namespace platform {
namespace {

using testing::PollUntil;
using testing::TestServer;

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& s = server.server();
    s.Get("/hello", [](const httplib::Request& req, httplib::Response& res) {
      res.set_header("X-Status", "3");
      res.set_header("x-amz-meta-customhash", "abc");
      std::string seen;
      for (const char* h : {"X-One", "X-Two"}) {
        seen += std::string(h) + "=" + (req.has_header(h) ? req.get_header_value(h) : "<none>") + ";";
      }
      res.set_content("hello " + seen, "text/plain");
    });
    s.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.body, req.get_header_value("Content-Type"));
    });
    s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("nope", "text/plain");
    });
    s.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
    });
    s.Get("/to-hello", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
    s.Get("/to-file", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/hostname"); });
    // One byte goes out first, so the connection and the answer have begun and only the silence
    // after them can end the transfer. The wait is cut into 100 ms steps so that a stopping server
    // is held up by one step at most.
    s.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink& sink) {
        sink.write("x", 1);
        // Then nothing for up to 5 s (less when the server stops).
        for (int i = 0; i < 50 && !server.stopping(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        sink.done();
        return true;
      });
    });
    server.Start();
  }

  // Sends on the fixture's client and polls until done. Running out of time is only an EXPECT
  // failure, so the request returned may then be unfinished.
  std::shared_ptr<HttpRequest> Run(std::shared_ptr<HttpRequest> r, double seconds = 5) {
    r->Send(client);
    EXPECT_TRUE(PollUntil(client, [&] { return r->isDone(); }, seconds)) << r->url();
    return r;
  }

  // Declared before the client, so it is destroyed after it and outlives the client's transfers.
  TestServer server;
  HttpClient client{HttpClient::Options{2, 1, 10, ""}};
};

TEST_F(HttpClientTest, GetBuffersTheAnswerWithReplyHeaders) {
  auto r = HttpRequest::Get(server.Url("/hello"));
  ASSERT_TRUE(r->SetRequestHeader("X-One", "1"));
  ASSERT_TRUE(r->SetRequestHeader("X-Two", "two words"));
  int callbacks = 0;
  // By the time the callback runs the request must already report itself done, so a callback may
  // read the result.
  r->SetOnDone([&](HttpRequest& done) {
    ++callbacks;
    EXPECT_TRUE(done.isDone());
  });
  r->Send(client);
  EXPECT_FALSE(r->isDone());  // never completes inside Send
  EXPECT_EQ(callbacks, 0);
  ASSERT_TRUE(PollUntil(client, [&] { return r->isDone(); }));
  EXPECT_EQ(callbacks, 1);
  EXPECT_TRUE(r->succeeded()) << r->error();
  EXPECT_EQ(r->responseCode(), 200);
  EXPECT_EQ(r->text(), "hello X-One=1;X-Two=two words;");
  EXPECT_EQ(r->responseHeaders().Get("X-Status"), "3");
  EXPECT_FALSE(r->responseHeaders().Get("x-status"));  // exact look-up keeps the spelling
  EXPECT_EQ(r->responseHeaders().GetIgnoreCase("x-status"), "3");
  EXPECT_EQ(r->responseHeaders().Get("x-amz-meta-customhash"), "abc");
  EXPECT_EQ(client.inFlight(), 0u);
}

TEST_F(HttpClientTest, HeadersThatCouldSmuggleLinesAreRefused) {
  auto r = HttpRequest::Get(server.Url("/hello"));
  // The value with a NUL is built with its length; without it the string would end at the NUL and
  // be the valid value "a".
  for (const std::string& value : {std::string("a\r\nX-Evil: 1"), std::string("a\nb"), std::string("a\rb"),
                                   std::string("a\0b", 3), std::string("bell\x07"), std::string("del\x7F")}) {
    EXPECT_FALSE(r->SetRequestHeader("X-One", value)) << value;
  }
  for (const char* name : {"", "X One", "X:One", "X\r\nOne", "X\tOne"}) {
    EXPECT_FALSE(r->SetRequestHeader(name, "v")) << name;
  }
  // Tab is the one control character tried here that a value may hold, though a name may not. The
  // single header left afterwards shows that the refused calls stored nothing.
  EXPECT_TRUE(r->SetRequestHeader("X-One", "tab\tis fine"));
  EXPECT_TRUE(r->requestHeaders().size() == 1);
}

TEST_F(HttpClientTest, PostsRawAndFormBodies) {
  // The length is given because the first byte is NUL: two control bytes, a space, six letters, a
  // space and \xFF make 11.
  const std::string raw("\x00\x01 binary \xFF", 11);
  auto r = Run(HttpRequest::Post(server.Url("/echo"), raw, "application/x-msgpack"));
  ASSERT_TRUE(r->succeeded()) << r->error();
  EXPECT_EQ(r->text(), raw);
  EXPECT_EQ(r->responseHeaders().GetIgnoreCase("content-type"), "application/x-msgpack");

  auto big = Run(HttpRequest::Post(server.Url("/echo"), std::string(200000, 'b'), "text/plain"));
  EXPECT_EQ(big->body().size(), 200000u);

  auto form = Run(HttpRequest::PostForm(server.Url("/echo"),
                                        {{"grant_type", "password"}, {"user name", "a&b=c"}, {"k", "\xE2\x98\x83"}}));
  // The "&" and "=" inside a value must be escaped, or "a&b=c" would read as two fields. A space
  // becomes %20, not "+", and each of the three UTF-8 bytes is escaped by itself.
  EXPECT_EQ(form->text(), "grant_type=password&user%20name=a%26b%3Dc&k=%E2%98%83");
}

TEST_F(HttpClientTest, ErrorStatusesAndRefusedConnectionsFail) {
  struct Case {
    std::string url;
    HttpResult result;
    long status;
  };
  // A port that was free a moment ago: nothing listens there.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays zero, so bind lets the system choose a free one and getsockname then reads
  // which it was.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  const std::string closed = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/";

  // An error status still counts as an answer: the request fails but keeps its code. Where no
  // answer came the code is 0.
  for (const Case& c : std::vector<Case>{{server.Url("/missing"), HttpResult::ProtocolError, 404},
                                         {server.Url("/broken"), HttpResult::ProtocolError, 500},
                                         {closed, HttpResult::ConnectionError, 0}}) {
    auto r = Run(HttpRequest::Get(c.url));
    EXPECT_FALSE(r->succeeded()) << c.url;
    EXPECT_EQ(r->result(), c.result) << c.url;
    EXPECT_EQ(r->responseCode(), c.status) << c.url;
    EXPECT_FALSE(r->error().empty());
  }
}

TEST_F(HttpClientTest, OnlyHttpAndHttpsAreFetchedAlsoOnRedirects) {
  auto ok = Run(HttpRequest::Get(server.Url("/to-hello")));
  EXPECT_TRUE(ok->succeeded()) << ok->error();
  // With position 0, rfind can match only at the start, so this is a prefix test.
  EXPECT_EQ(ok->text().rfind("hello", 0), 0u);
  EXPECT_EQ(ok->responseHeaders().Get("X-Status"), "3");  // headers of the final answer

  // The first request is plain HTTP, so the scheme has to be checked again on the redirect's
  // target; the empty body shows that no file content came through.
  auto redirected = Run(HttpRequest::Get(server.Url("/to-file")));
  EXPECT_FALSE(redirected->succeeded());
  EXPECT_TRUE(redirected->body().empty());

  for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "not a url"}) {
    auto r = HttpRequest::Get(url);
    r->Send(client);
    EXPECT_FALSE(r->isDone());  // refusals also complete on a poll
    client.Poll();
    EXPECT_TRUE(r->isDone()) << url;
    EXPECT_EQ(r->result(), HttpResult::ConnectionError) << url;
  }
}

TEST_F(HttpClientTest, StalledTransfersTimeOutOnce) {
  int callbacks = 0;
  auto r = HttpRequest::Get(server.Url("/stall"));
  r->SetOnDone([&](HttpRequest&) { ++callbacks; });
  const auto start = std::chrono::steady_clock::now();
  r->Send(client);
  ASSERT_TRUE(PollUntil(client, [&] { return r->isDone(); }, 4));
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(r->result(), HttpResult::ConnectionError);
  // The server may hold the transfer for up to 5 s, so ending before 3.5 s shows that the client's
  // own time-out ended it.
  EXPECT_LT(took, 3.5);
  // Further polls must not report the finished request again.
  for (int i = 0; i < 5; ++i) client.Poll();
  EXPECT_EQ(callbacks, 1);
}

TEST_F(HttpClientTest, ConnectsThatHangTimeOut) {
  // A listener that never accepts, with its queue filled: further handshakes
  // get no answer, so connecting hangs until the time-out.
  int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(listener, 0), 0);
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  std::vector<int> fillers;
  for (int i = 0; i < 4; ++i) {
    // Non-blocking, so that connect returns at once even when the queue is full and the handshake
    // gets no answer.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    fillers.push_back(fd);
  }
  auto r = HttpRequest::Get("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/");
  r->SetConnectTimeout(0.5);
  const auto start = std::chrono::steady_clock::now();
  r->Send(client);
  const bool done = PollUntil(client, [&] { return r->isDone(); }, 4);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Closed before the ASSERT below, which leaves the test on failure and would skip this.
  for (int fd : fillers) ::close(fd);
  ::close(listener);
  ASSERT_TRUE(done);
  EXPECT_EQ(r->result(), HttpResult::ConnectionError);
  // The lower bound tells a time-out of 0.5 s from a connection refused at once; the upper one
  // shows that the request's own limit was used.
  EXPECT_GE(took, 0.4);
  EXPECT_LT(took, 2.5);
}

TEST_F(HttpClientTest, AbortCompletesOnTheNextPoll) {
  auto r = HttpRequest::Get(server.Url("/stall"));
  int callbacks = 0;
  r->SetOnDone([&](HttpRequest&) { ++callbacks; });
  r->Send(client);
  // One poll gets the transfer going before it is aborted. Abort itself completes nothing: the
  // result and the single callback come with the poll after it.
  client.Poll();
  r->Abort();
  EXPECT_FALSE(r->isDone());
  client.Poll();
  EXPECT_TRUE(r->isDone());
  EXPECT_EQ(r->error(), "request aborted");
  EXPECT_EQ(callbacks, 1);
}

// A kept-alive server that reads each request and answers the first
// `answered` of each connection, then closes without sending a byte, as one
// that dropped an idle connection just as (or after) the request arrived.
class DropsReusedConnections {
 public:
  explicit DropsReusedConnections(int answered = 1) : answered_(answered) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listener_, 8);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] {
      while (true) {
        const int fd = ::accept(listener_, nullptr, nullptr);
        // The way out of the loop: the destructor shuts the listener down, which makes the waiting
        // accept fail.
        if (fd < 0) return;
        std::lock_guard<std::mutex> lock(mutex_);
        connections_.push_back(fd);
        threads_.emplace_back([this, fd] { Serve(fd); });
      }
    });
  }
  ~DropsReusedConnections() {
    ::shutdown(listener_, SHUT_RDWR);
    // Once the acceptor has ended, no connection or thread can be added to the lists walked below.
    acceptor_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    for (int fd : connections_) ::shutdown(fd, SHUT_RDWR);
    for (auto& t : threads_) t.join();
    // Closed only after the threads have ended, so a descriptor's number cannot be given to
    // something else while Serve still reads from it.
    for (int fd : connections_) ::close(fd);
    ::close(listener_);
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/spend"; }
  // Returns a copy taken under the lock, since the serving threads append while a test reads.
  std::vector<std::string> bodies() {
    std::lock_guard<std::mutex> lock(mutex_);
    return bodies_;
  }

 private:
  // Handles one connection on its own thread. Bytes are gathered in a buffer that outlives each
  // request, because a recv may bring part of a request or more than one; what follows a finished
  // request is kept for the next round.
  void Serve(int fd) {
    std::string in;
    for (int served = 0;; ++served) {
      size_t end;
      while ((end = in.find("\r\n\r\n")) == std::string::npos) {
        char buf[4096];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return;
        in.append(buf, static_cast<size_t>(n));
      }
      size_t length = 0;
      // 16 is the length of "Content-Length: ", and stoul stops at the line's end. A match at or
      // after the blank line belongs to the body and is ignored; without the header the length
      // stays 0.
      if (auto at = in.find("Content-Length: "); at != std::string::npos && at < end) length = std::stoul(in.substr(at + 16));
      // The 4 covers the blank line's "\r\n\r\n". For the body "second" this waits until end + 10
      // bytes are there.
      while (in.size() < end + 4 + length) {
        char buf[4096];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return;
        in.append(buf, static_cast<size_t>(n));
      }
      {
        // Recorded before the choice to answer or drop, so a request whose answer is lost still
        // counts as delivered.
        std::lock_guard<std::mutex> lock(mutex_);
        bodies_.push_back(in.substr(end + 4, length));
      }
      in.erase(0, end + 4 + length);
      // With answered_ at 1, the request with served 0 is answered and the next one dropped; with
      // 0 the very first is dropped. The descriptor is only shut down here, as the destructor
      // closes every one in connections_.
      if (served >= answered_) {
        ::shutdown(fd, SHUT_RDWR);
        return;
      }
      // The stated length of 2 matches "ok", so the client knows where the answer ends without a
      // close and can keep the connection for its next request.
      const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
      ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
    }
  }

  const int answered_;
  int listener_ = -1;
  int port_ = 0;
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<int> connections_;
  std::vector<std::thread> threads_;
  std::vector<std::string> bodies_;
};

TEST(HttpClientReuse, ARequestSentOnceIsNeverResentBelowTheCaller) {
  struct Case {
    const char* name;
    int answered;  // per connection
    bool sendOnce;
    std::vector<std::string> seen;  // by the server, in order
    bool succeeds;
  };
  const Case cases[] = {
      // Unmarked, the library resends on a fresh connection, which the server
      // answers: the second request took effect twice.
      {"repeatable", 1, false, {"first", "second", "second"}, true},
      // Marked: on a connection of its own, answered; nothing resent.
      {"send once", 1, true, {"first", "second"}, true},
      // Marked, its answer lost: one delivery, reported as failed, and not as
      // one that never left.
      {"send once, answer lost", 0, true, {"second"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new server and client for each case, so no kept connection or recorded body carries over.
    DropsReusedConnections server(c.answered);
    HttpClient client{HttpClient::Options{2, 2, 10, ""}};
    // This request exists to leave an open connection that the second could reuse. A server that
    // answers nothing would fail it, so that case goes without.
    if (c.answered > 0) {
      auto first = HttpRequest::Post(server.Url(), "first", "text/plain");
      first->Send(client);
      ASSERT_TRUE(PollUntil(client, [&] { return first->isDone(); }));
      ASSERT_TRUE(first->succeeded()) << first->error();
    }
    auto second = HttpRequest::Post(server.Url(), "second", "text/plain");
    second->SetSendOnce(c.sendOnce);
    second->Send(client);
    ASSERT_TRUE(PollUntil(client, [&] { return second->isDone(); }));
    EXPECT_EQ(second->succeeded(), c.succeeds) << second->error();
    if (!c.succeeds) {
      // The server did read the body, so claiming that nothing was sent would invite the caller to
      // repeat a request that may have taken effect.
      EXPECT_FALSE(second->nothingSent());
    }
    // Comparing the whole list in order catches a lost delivery as well as a repeated one.
    EXPECT_EQ(server.bodies(), c.seen);
  }
}

TEST(EscapeURL, EscapesAllButUnreserved) {
  // Letters, digits and "-._~" pass unchanged. "%" is itself escaped, to %25, and a byte below 16
  // keeps its leading zero: \x01 gives %01.
  EXPECT_EQ(EscapeURL("aZ09-._~ /?&=+%\x01"), "aZ09-._~%20%2F%3F%26%3D%2B%25%01");
}

}  // namespace
}  // namespace platform
