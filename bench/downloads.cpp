/*
 * Times the download of one random file from a local nginx, first by the project's own program and
 * then by curl and aria2c. Each measurement builds one Race, which writes the asset into the
 * server's folder, and passes its methods to compare as contenders. These methods build a command
 * line and leave the rest to fetch, which times it, checks the copy, deletes it and works out
 * speed and added memory. The programs share one path for their copy, so they must run one after
 * another.
 */
#include "bench/downloads.h"

#include <algorithm>
#include <filesystem>

#include "support/peers/certificate.h"
#include "support/peers/nginx.h"

namespace bench {
namespace {

// Must equal the last part of kPathOnServer: aria2c is given just a folder and names its copy
// after the URL.
constexpr const char* kFileName = "asset";
// Where the module looks for the asset "/asset".
constexpr const char* kPathOnServer = "temp/asset";

using Command = std::vector<std::string>;

/// The server with its file, and the programs that fetch it.
class Race {
 public:
  // The server takes the member certificate, which must therefore stay declared before it. 12
  // connections give 4 workers, a single one gives 1.
  Race(const Download& download, const std::string& folder)
      : download(download),
        folder(folder),
        certificate(folder + "/certificate"),
        server(folder + "/server", certificate,
               {.bytesPerSecond = download.bytesPerSecond,
                .gzip = download.gzip,
                .workers = std::min(download.connections, 4)}) {
    std::filesystem::create_directory(server.pathOf("temp"));
    writeRandomFile(server.pathOf(kPathOnServer), download.size);
  }

  Figures engine() const {
    Command command{"SSL_CERT_FILE=" + certificate.file,
                    ENGINE_PROGRAM,
                    url(),
                    folder,
                    kFileName,
                    connections()};
    // The size is the engine's optional last argument, so 0 leaves it out.
    if (download.segmentSize != 0) command.push_back(std::to_string(download.segmentSize));
    return fetch("engine", {ENGINE_PROGRAM}, command);
  }

  Figures road() const {
    return fetch(
        "module", {ROAD_PROGRAM},
        {"SSL_CERT_FILE=" + certificate.file, ROAD_PROGRAM, server.origin(), "/asset", copyPath()});
  }

  // --fail turns an HTTP error into a failing exit status, which makes runCommand throw.
  // --compressed also unpacks the reply, so that cmp sees the original bytes.
  Figures curl() const {
    return fetch("curl", {"curl", "--version"},
                 {"curl", "--silent", "--show-error", "--fail", "--http1.1", "--compressed",
                  "--cacert", certificate.file, "--output", copyPath(), url()});
  }

  // Both --split and --max-connection-per-server cap the connections, so they get the same number;
  // aria2c accepts at most 16 for the second.
  Figures aria2c() const {
    return fetch("aria2c", {"aria2c", "--version"},
                 {"aria2c", "--quiet", "--ca-certificate=" + certificate.file, "--http-accept-gzip",
                  "--file-allocation=none", "--min-split-size=1M", "--split=" + connections(),
                  "--max-connection-per-server=" + connections(), "--dir=" + folder, url()});
  }

 private:
  /// `idle` only loads the program.
  Figures fetch(const std::string& program, const Command& idle, const Command& command) const {
    Figures figures = runCommand(folder, command);
    // cmp fails when the copy differs or is missing, and runCommand then throws, so a wrong
    // download never yields figures.
    runCommand(folder, {"cmp", server.pathOf(kPathOnServer), copyPath()});
    // With a leftover copy aria2c would choose another name, such as asset.1, and cmp would check
    // the wrong file.
    std::filesystem::remove(copyPath());

    figures.program = program;
    // Counts the unpacked size, even with gzip: 256 MiB in 5.12 s give 50 MiB/s.
    figures.mibPerSecond = static_cast<double>(download.size) / kMiB / figures.seconds;
    figures.addedMib = figures.peakMib - runCommand(folder, idle).peakMib;
    return figures;
  }

  std::string url() const { return server.url(kPathOnServer); }
  std::string copyPath() const { return folder + "/" + kFileName; }
  std::string connections() const { return std::to_string(download.connections); }

  const Download download;
  const std::string folder;
  const support::Certificate certificate;
  const support::Nginx server;
};

}  // namespace

Results Download::operator()(const Setting& setting) const {
  const Race race(*this, setting.folder);
  // Our own program must come first, because the targets and the report read it from the front of
  // the results. The lambdas refer to race, which outlives the call of compare.
  std::vector<Contender> contenders{[&] { return wholeRoad ? race.road() : race.engine(); }};
  if (withCurl) contenders.emplace_back([&] { return race.curl(); });
  contenders.emplace_back([&] { return race.aria2c(); });
  return compare(contenders, setting.runs);
}

}  // namespace bench
