#include "support/peers/squid.h"

#include <filesystem>

#include "platform/uuid.h"

namespace fs = std::filesystem;

namespace support {
namespace {

constexpr const char* kConfiguration = R"(
http_port {address}
visible_hostname proxy.test
pid_filename none
coredump_dir none
cache deny all
cache_mem 0
cache_log /dev/null
netdb_filename none
pinger_enable off
dns_nameservers 127.0.0.1
logformat requests %rm|%ru|%>Hs|%'un
access_log stdio:{folder}/requests.log logformat=requests
)";

constexpr const char* kOpenToAll = "http_access allow all\n";

constexpr const char* kOpenToTheAccount = R"(
auth_param {scheme} program /usr/lib/squid/{helper}
auth_param {scheme} children 4 startup=1
acl account proxy_auth_regex -i ^{account}
http_access deny !account
http_access allow all
)";

/// `kPassword`, as "openssl passwd -apr1 -salt salt" writes it.
constexpr const char* kPasswordHash = "$apr1$salt$WMEjb03yLK3vDi6I.h340/";

std::string accessRules(Squid::Authentication authentication, const std::string& folder) {
  const std::string user = Squid::kUser;
  const auto rules = [](const char* scheme, const std::string& helper, const std::string& account) {
    return filledIn(kOpenToTheAccount,
                    {{"scheme", scheme}, {"helper", helper}, {"account", account}});
  };
  const auto accountFile = [&](const std::string& secret) {
    const std::string path = writePeerFile(folder + "/accounts", user + ":" + secret + "\n");
    fs::permissions(path, fs::perms::others_read, fs::perm_options::add);
    return path;
  };
  switch (authentication) {
    case Squid::Authentication::Basic:
      return rules("basic", "basic_ncsa_auth " + accountFile(kPasswordHash), user);
    case Squid::Authentication::Digest:
      return "auth_param digest realm proxy\n" +
             rules("digest", "digest_file_auth " + accountFile(Squid::kPassword), user);
    case Squid::Authentication::Ntlm:
      // The helper reads one character past the end of the domain and of the user.
      return rules("ntlm", "ntlm_fake_auth", Squid::kDomain + (R"(.?[\])" + user));
    case Squid::Authentication::None:
      break;
  }
  return kOpenToAll;
}

}  // namespace

Squid::Squid(const std::string& folder, Authentication authentication)
    : folder(fs::absolute(folder)) {
  const std::string configuration = writePeerFile(
      this->folder + "/squid.conf",
      filledIn(kConfiguration, {{"address", port.address()}, {"folder", this->folder}}) +
          accessRules(authentication, this->folder));
  fs::permissions(folder, fs::perms::all);

  // The service name keeps the shared memory of two proxies apart.
  std::string service = "test" + platform::newUuid().substr(0, 18);
  std::erase(service, '-');
  std::vector<std::string> sharedMemory;
  for (const char* segment : {"metadata", "queues", "readers"}) {
    sharedMemory.push_back("/dev/shm/" + service + "-cf__" + segment + ".shm");
  }
  process.emplace(
      std::vector<std::string>{"squid", "-N", "-d1", "-n", service, "-f", configuration},
      this->folder + "/output.log", sharedMemory);
  process->awaitListening(port);
}

std::vector<Squid::Request> Squid::requests() const {
  std::vector<Request> requests;
  for (const auto& cells : readLog(folder + "/requests.log", "|")) {
    // A connection without a request is logged too, with no method.
    if (cells.at(0) == "-") continue;
    requests.push_back({cells.at(0), cells.at(1), std::stoi(cells.at(2)), cells.at(3)});
  }
  return requests;
}

}  // namespace support
