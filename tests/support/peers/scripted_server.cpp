/*
 * Answers HTTP requests inside the test's process with whatever a script returns, including broken
 * or stalled replies. One thread accepts connections and gives each a thread of its own, which
 * loops in `converse`: receive a request, ask the script, send the reply. The threads share the
 * list of received requests and the script, each behind its own lock, and the `released` flag that
 * stalled replies wait for. Destruction runs the other way: the listening socket is shut down, the
 * acceptor ends, and its connections are hung up and joined.
 */
#include "support/peers/scripted_server.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>

#include <array>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <list>

#include "platform/c_handle.h"
#include "platform/error_numbers.h"
#include "platform/http/ascii.h"
#include "utility/strings/string_utils.h"

namespace support {
namespace {

using platform::ascii::takeUntil;

std::shared_ptr<SSL_CTX> tlsContextWith(const Certificate& certificate) {
  std::shared_ptr<SSL_CTX> context(SSL_CTX_new(TLS_server_method()), &SSL_CTX_free);
  if (SSL_CTX_use_certificate_chain_file(context.get(), certificate.file.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(context.get(), certificate.keyFile.c_str(), SSL_FILETYPE_PEM) !=
          1) {
    throw std::runtime_error("cannot use " + certificate.file);
  }
  // Its threads share nothing that changes.
  SSL_CTX_set_session_cache_mode(context.get(), SSL_SESS_CACHE_OFF);
  return context;
}

// From "GET /a.bin HTTP/1.1" it takes the method and the target and leaves the version unread. The
// fields follow, one for each line, until a line is empty.
Request parseRequest(std::string_view head) {
  Request request;
  auto requestLine = takeUntil('\n', head);
  request.method = takeUntil(' ', requestLine);
  request.target = takeUntil(' ', requestLine);
  for (auto line = takeUntil('\n', head); !line.empty(); line = takeUntil('\n', head)) {
    const std::string name(takeUntil(':', line));
    request.fields.add(name, std::string(platform::ascii::trimmed(line)));
  }
  return request;
}

std::string headOf(const Reply& reply) {
  platform::HttpFields fields;
  for (const auto& [name, value] : reply.fields) fields.add(name, value);
  if (reply.framing == Reply::Framing::Chunked) {
    fields.add("Transfer-Encoding", "chunked");
  } else if (reply.framing == Reply::Framing::UntilClose) {
    fields.add("Connection", "close");
  } else if (!fields.find("Content-Length")) {
    fields.add("Content-Length", std::to_string(reply.body.size()));
  }

  std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " Scripted\r\n";
  for (const auto& [name, value] : fields) head += name + ": " + value + "\r\n";
  return head + "\r\n";
}

std::string framed(std::string_view bytes, const Reply& reply) {
  // An empty chunk would read "0" and end the body too soon, so nothing is sent for empty input. A
  // piece of 26 bytes is sent as "1a", a line break, the bytes and another line break.
  if (reply.raw || reply.framing != Reply::Framing::Chunked || bytes.empty()) {
    return std::string(bytes);
  }
  return StringUtils::StdStringFromStringWithFormat("%zx\r\n", bytes.size()).append(bytes) + "\r\n";
}

}  // namespace

std::optional<ByteRange> Request::range() const {
  ByteRange range;
  const int count = std::sscanf(fields.find("Range").value_or("").c_str(),
                                "bytes=%" SCNu64 "-%" SCNu64, &range.first, &range.last);
  // Both ends must be given. "bytes=100-" fills only one number and counts as no range, so
  // `Reply::file` answers with the whole file.
  return count == 2 ? std::optional(range) : std::nullopt;
}

Reply Reply::file(const Request& request, std::string_view bytes, const std::string& etag) {
  if (const auto range = request.range()) return part(*range, bytes, etag);
  Reply reply{.fields = {{"Accept-Ranges", "bytes"}}, .body = std::string(bytes)};
  if (!etag.empty()) reply.fields.push_back({"ETag", etag});
  return reply;
}

Reply Reply::part(ByteRange range, std::string_view bytes, const std::string& etag) {
  // This also keeps `substr` from throwing, and the last position below from going under zero for
  // an empty body.
  if (range.first >= bytes.size()) return {.status = 416};
  // The empty request has no Range field, so `file` does not call back into `part`. `substr` stops
  // at the end of the data: 8 to 20 of 10 bytes yields 2 bytes and "bytes 8-9/10".
  Reply reply = file({}, bytes.substr(range.first, range.last - range.first + 1), etag);
  reply.status = 206;
  reply.fields.push_back({"Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                               std::to_string(range.first + reply.body.size() - 1) +
                                               "/" + std::to_string(bytes.size())});
  return reply;
}

Reply Reply::redirect(const std::string& location) {
  return {.status = 302, .fields = {{"Location", location}}, .body = "It has moved."};
}

/// One client's connection. Its own thread uses it; any may hang up.
class ScriptedServer::Connection {
 public:
  Connection(platform::Descriptor accepted, SSL_CTX* context)
      : socket(std::move(accepted)), tls(context ? SSL_new(context) : nullptr) {
    // Small writes go out at once instead of being held back to be joined with later ones.
    const int yes = 1;
    ::setsockopt(socket.get(), IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    if (!tls) return;
    SSL_set_fd(tls.get(), socket.get());
    // The handshake is not done here but within the first SSL_read, on the connection's own
    // thread, so a slow client does not hold up the acceptor.
    SSL_set_accept_state(tls.get());
  }

  ~Connection() {
    // Hanging up comes first because it wakes a thread that is blocked on the socket; otherwise
    // the join could wait for as long as the client stays.
    hangUp();
    if (thread.joinable()) thread.join();
  }

  /// Nothing once the client has gone.
  std::optional<Request> receive() {
    std::string head;
    std::array<char, 4096> piece{};
    // The whole head is searched each time, so a blank line that is split between two reads is
    // found too. Reading ends there: a request body is not waited for.
    while (head.find("\r\n\r\n") == std::string::npos) {
      const auto count = tls ? SSL_read(tls.get(), piece.data(), piece.size())
                             : ::recv(socket.get(), piece.data(), piece.size(), 0);
      if (count <= 0) return std::nullopt;
      head.append(piece.data(), count);
    }
    return parseRequest(head);
  }

  bool send(std::string_view bytes) {
    while (!bytes.empty()) {
      const auto count = tls ? SSL_write(tls.get(), bytes.data(), static_cast<int>(bytes.size()))
                             : ::send(socket.get(), bytes.data(), bytes.size(), 0);
      if (count <= 0) return false;
      // A call may take only part of the bytes; the loop goes on with the rest.
      bytes.remove_prefix(count);
    }
    return true;
  }

  /// False when either side hangs up first.
  bool waitFor(const std::atomic<bool>& flag) const {
    // Only a hang-up is asked for, so data from the client does not end the wait. The flag is
    // looked at again every 5 ms.
    pollfd watch{.fd = socket.get(), .events = POLLRDHUP};
    while (!flag) {
      if (::poll(&watch, 1, /*timeout=*/5) > 0) return false;
    }
    return true;
  }

  void sayGoodbye() {
    // Tells the client that the data ends here on purpose. A reply with `cutAt` skips this, so
    // under TLS its end looks like a broken connection.
    if (tls) SSL_shutdown(tls.get());
  }

  // Shuts the socket down but does not close it, so the descriptor stays valid for a thread that
  // is still using it.
  void hangUp() const { ::shutdown(socket.get(), SHUT_RDWR); }

  std::thread thread;
  // Set by the connection's thread as its last step and read by the acceptor, which then removes
  // the connection.
  std::atomic<bool> isOver = false;

 private:
  // The order of these two matters: members are destroyed in reverse, so the TLS state goes before
  // its socket is closed.
  const platform::Descriptor socket;
  const platform::CHandle<SSL, &SSL_free> tls;  // null without TLS
};

ScriptedServer::ScriptedServer(Script script) : ScriptedServer(nullptr, std::move(script)) {}

ScriptedServer::ScriptedServer(const Certificate& certificate, Script script)
    : ScriptedServer(tlsContextWith(certificate), std::move(script)) {}

ScriptedServer::ScriptedServer(std::shared_ptr<ssl_ctx_st> tls, Script script)
    : tls(std::move(tls)), script(std::move(script)) {
  if (::listen(port.socket(), SOMAXCONN) != 0) throw std::system_error(platform::lastError());
  // Started last, because the thread uses the socket, the TLS context and the script right away.
  acceptor = std::thread(&ScriptedServer::acceptConnections, this);
}

ScriptedServer::~ScriptedServer() {
  ::shutdown(port.socket(), SHUT_RDWR);
  // The shutdown makes the blocked accept fail, which ends the thread's loop. The join also covers
  // the connections, since their list is local to that thread.
  acceptor.join();
}

std::string ScriptedServer::origin() const {
  return (tls ? "https://" : "http://") + port.address();
}

std::vector<Request> ScriptedServer::requests() const {
  const std::lock_guard guard(requestsLock);
  return received;
}

void ScriptedServer::acceptConnections() {
  // For the server's threads alone, so that a test still dies of the library's own SIGPIPE.
  sigset_t all;
  ::sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, nullptr);

  // A list keeps its elements in place when others come and go; the threads hold references to
  // them.
  std::list<Connection> connections;
  for (int number = 0;; ++number) {
    platform::Descriptor accepted(::accept4(port.socket(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!accepted) return;
    // Finished connections are cleared away when the next one arrives. Removal joins their
    // threads, which have nothing left to do by then.
    connections.remove_if([](const Connection& connection) { return connection.isOver.load(); });
    Connection& connection = connections.emplace_back(std::move(accepted), tls.get());
    // The number is copied because the loop counts on. The new thread inherits the blocked
    // signals.
    connection.thread = std::thread([this, &connection, number] { converse(connection, number); });
  }
}

void ScriptedServer::converse(Connection& connection, int connectionNumber) {
  while (auto request = connection.receive()) {
    request->connection = connectionNumber;
    if (!send(connection, replyTo(*request), /*withBody=*/request->method != "HEAD")) break;
  }
  // The socket is closed only when the connection is removed, which may be much later, so the
  // client is told of the end here.
  connection.hangUp();
  connection.isOver = true;
}

Reply ScriptedServer::replyTo(Request& request) {
  // Held while the script runs, so scripts run one at a time, in the order of the request numbers,
  // and need no lock for their own state.
  const std::lock_guard scriptGuard(scriptLock);
  {
    // Released before the script is called, so the script itself may call `requests` and finds the
    // current request in it. Numbers start at 0: the third request gets 2.
    const std::lock_guard guard(requestsLock);
    request.number = static_cast<int>(received.size());
    received.push_back(request);
  }
  return script(request);
}

/// Returns whether the connection stays open.
bool ScriptedServer::send(Connection& connection, const Reply& reply, bool withBody) const {
  if (!reply.raw) {
    if (!connection.send(headOf(reply))) return false;
    // The head still announces the body's length, as an answer to HEAD should.
    if (!withBody) return reply.framing != Reply::Framing::UntilClose;
  }

  std::string_view body = reply.raw ? *reply.raw : reply.body;
  // The cut comes before the stall. With 100 bytes, `cutAt` 60 and `stallAt` 30, the client gets
  // 30 bytes, then after the release 30 more, and then the connection ends.
  body = body.substr(0, reply.cutAt.value_or(body.size()));
  if (reply.stallAt) {
    const auto beginning = body.substr(0, *reply.stallAt);
    // With `stallAt` 0 no body bytes are sent before the wait, so the client has just the head.
    if (!connection.send(framed(beginning, reply)) || !connection.waitFor(released)) return false;
    body.remove_prefix(beginning.size());
  }
  // A cut body ends without a last chunk or a goodbye, so the client can tell that something is
  // missing.
  if (!connection.send(framed(body, reply)) || reply.cutAt) return false;

  if (reply.raw || reply.framing == Reply::Framing::UntilClose) {
    connection.sayGoodbye();
    return false;
  }
  // The chunk of size 0 ends a chunked body. After a body with a length nothing more is needed,
  // and the connection can take the next request.
  return reply.framing != Reply::Framing::Chunked || connection.send("0\r\n\r\n");
}

}  // namespace support
