#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/http/http_message.h"
#include "support/peers/certificate.h"
#include "support/peers/port.h"

struct ssl_ctx_st;

namespace support {

struct ByteRange {
  std::uint64_t first = 0;
  std::uint64_t last = 0;  ///< included

  bool operator==(const ByteRange&) const = default;
};

/// What a `ScriptedServer` was asked.
struct Request {
  /// What a "Range" field of the form "bytes=first-last" asks for.
  std::optional<ByteRange> range() const;

  std::string method;
  std::string target;  ///< as it was sent: "/a%20b?c"
  platform::HttpFields fields;
  int number = 0;      ///< counts the server's requests from 0
  int connection = 0;  ///< counts its connections from 0
};

/// What a `ScriptedServer` answers. The answer to HEAD goes without its body.
struct Reply {
  enum class Framing { ContentLength, Chunked, UntilClose };

  /// What a sound server answers: `bytes`, or with 206 the range that was asked for.
  static Reply file(const Request& request, std::string_view bytes, const std::string& etag = "");
  /// 206 with this range of `bytes`, whatever was asked for.
  static Reply part(ByteRange range, std::string_view bytes, const std::string& etag = "");
  static Reply redirect(const std::string& location);
  /// Closes the connection without a word.
  static Reply drop() { return {.raw = ""}; }
  /// Says nothing until `release`, and then closes the connection.
  static Reply stall() { return {.stallAt = 0, .raw = ""}; }

  int status = 200;
  /// A "Content-Length" among them replaces the true one.
  std::vector<platform::HttpFields::Field> fields;
  std::string body;
  Framing framing = Framing::ContentLength;
  /// After so many bytes of the body the connection is dropped, without TLS's closing message.
  std::optional<std::size_t> cutAt;
  /// After so many bytes of the body nothing is sent until `release`.
  std::optional<std::size_t> stallAt;
  /// Sent in place of head and body; then the connection is closed.
  std::optional<std::string> raw;
};

/// A small HTTP/1.1 server on loopback, for what real ones do not do on request. It runs on threads
/// of this process. Any thread may call it.
class ScriptedServer {
 public:
  /// Runs on the server's threads, for one request at a time.
  using Script = std::function<Reply(const Request&)>;

  explicit ScriptedServer(Script script);
  /// Speaks TLS.
  ScriptedServer(const Certificate& certificate, Script script);
  ~ScriptedServer();

  /// "http://127.0.0.1:4711", or the same with "https".
  std::string origin() const;
  std::string url(const std::string& name = "") const { return origin() + "/" + name; }

  /// A request is here before its answer begins.
  std::vector<Request> requests() const;

  /// Lets the stalled replies go on; later ones do not stall.
  void release() { released = true; }

 private:
  class Connection;

  ScriptedServer(std::shared_ptr<ssl_ctx_st> tls, Script script);

  void acceptConnections();
  void converse(Connection& connection, int connectionNumber);
  Reply replyTo(Request& request);
  bool send(Connection& connection, const Reply& reply, bool withBody) const;

  const std::shared_ptr<ssl_ctx_st> tls;  // null without TLS
  const Port port;
  std::mutex scriptLock;
  const Script script;  // runs under scriptLock
  mutable std::mutex requestsLock;
  std::vector<Request> received;  // guarded by requestsLock
  std::atomic<bool> released = false;
  std::thread acceptor;
};

/// The script that gives every request the same reply.
inline ScriptedServer::Script always(Reply reply) {
  return [reply = std::move(reply)](const Request&) { return reply; };
}

}  // namespace support
