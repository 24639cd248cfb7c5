/*
 * Runs nginx on a configuration that is filled in from a template. The constructor writes the
 * configuration and starts the server. After that `serve` puts files below `files`, where the
 * running server finds them without a reload, and `requests` reads back the access log. The ports
 * belong to the object and not to the process, so URLs stay the same across `stop` and `start`.
 */
#include "support/peers/nginx.h"

#include "platform/user.h"

namespace support {
namespace {

// Relative paths start at the server's folder.
constexpr const char* kConfiguration = R"(
daemon off;
{user}
worker_processes {workers};
pid nginx.pid;
events {}
http {
  client_body_temp_path temp;
  fastcgi_temp_path temp;
  proxy_temp_path temp;
  scgi_temp_path temp;
  uwsgi_temp_path temp;
  log_format requests escape=none
    '$request_method\t$request_uri\t$status\t$http_range\t$http_authorization\t'
    '$body_bytes_sent\t$connection';
  access_log requests.log requests;
  default_type application/octet-stream;
  keepalive_requests 1000000;
  server {
    listen {tls} ssl reuseport;
    listen {plain} reuseport;
    ssl_certificate "{certificate}";
    ssl_certificate_key "{key}";
    ssl_protocols TLSv1.2 TLSv1.3;
    root files;
    limit_rate {rate};
    gzip {gzip};
    gzip_types *;
    gzip_min_length 0;
    gzip_proxied any;
    {directives}
  }
}
)";

}  // namespace

Nginx::Nginx(const std::string& folder, const Certificate& certificate, const NginxOptions& options)
    : folder(std::filesystem::absolute(folder)) {
  // Makes `folder` as well as `files` inside it. In this body `folder` is the parameter; the
  // member holds the absolute path.
  std::filesystem::create_directories(pathOf(""));
  // Root's workers would become a user who cannot read the files.
  const bool isRoot = platform::effectiveUserId() == 0;
  // A placeholder added to kConfiguration needs its value in this list.
  writePeerFile(folder + "/nginx.conf",
                filledIn(kConfiguration, {{"user", isRoot ? "user root;" : ""},
                                          {"workers", std::to_string(options.workers)},
                                          {"tls", tlsPort.address()},
                                          {"plain", plainPort.address()},
                                          {"certificate", certificate.file},
                                          {"key", certificate.keyFile},
                                          {"rate", std::to_string(options.bytesPerSecond)},
                                          {"gzip", options.gzip ? "on" : "off"},
                                          {"directives", options.directives}}));
  start();
}

void Nginx::start() {
  // An earlier process is destroyed before the new one is made, so the two do not compete for the
  // ports.
  process.emplace(
      std::vector<std::string>{"nginx", "-p", folder, "-c", "nginx.conf", "-e", "stderr"},
      folder + "/output.log");
  process->awaitListening(tlsPort);
  process->awaitListening(plainPort);
}

std::string Nginx::serve(const std::string& name, std::string_view bytes) {
  // The ETag is made of the size and the second of the last change.
  const std::string draft = writePeerFile(folder + "/draft", bytes);
  // Each call moves the time on by one second. Two versions of equal size therefore get different
  // ETags even when they are served within the same second.
  std::filesystem::last_write_time(draft, lastChange += std::chrono::seconds(1));
  std::filesystem::create_directories(std::filesystem::path(pathOf(name)).parent_path());
  // The rename puts the finished file in place in one step, so a request meets the old content or
  // the new, not half of it. The time has to be set before, or the new content could go out under
  // a wrong ETag.
  std::filesystem::rename(draft, pathOf(name));
  return url(name);
}

std::string Nginx::pathOf(const std::string& name) const {
  return folder + "/files/" + name;
}

std::string Nginx::url(const std::string& name) const {
  return origin() + "/" + name;
}

std::string Nginx::plainUrl(const std::string& name) const {
  return "http://" + plainPort.address() + "/" + name;
}

std::vector<Nginx::Request> Nginx::requests() const {
  std::vector<Request> requests;
  for (const auto& cells : readLog(folder + "/requests.log", "\t")) {
    // The cells follow the order of log_format, so a change there needs one here. The third,
    // "206", becomes the status. A line with fewer than seven cells makes `at` throw.
    requests.push_back({cells.at(0), cells.at(1), std::stoi(cells.at(2)), cells.at(3), cells.at(4),
                        std::stoull(cells.at(5)), std::stoi(cells.at(6))});
  }
  return requests;
}

}  // namespace support
