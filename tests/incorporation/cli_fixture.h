#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "incorporation/incorporation_fixture.h"

namespace incorpora::testing {

struct CliResult {
  int status = 0;
  std::string out;
};

// The city hall's installation driven through incorpora-cli.
class IncorporationCliTest : public IncorporationTest {
 protected:
  // The city hall's installation is left to the command: embedded databases are opened by one
  // process at a time.
  void release() {
    form_.reset();
    dm_.reset();
    db_.reset();
  }
  CliResult cli(const std::string& arguments) {
    std::string command =
        std::string(INCORPORA_CLI) + " --home '" + folder.string() + "' " + arguments + " 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    CliResult r;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe.get())) r.out.append(buf, n);
    int raw = pclose(pipe.release());
    r.status = WEXITSTATUS(raw);
    return r;
  }
  // incorporar, answering Yes, for one month of the file set in files; reports in the folder.
  CliResult incorporate(const std::string& files, int month) {
    return cli("--sim incorporar --pasta '" + files + "' --mes " + std::to_string(month) +
               " --relatorios '" + (folder / "relatorios").string() + "'");
  }
  std::unique_ptr<db::Connection> openCityHall() {
    return std::make_unique<db::Connection>(clientLibrary(), embedded(yearlyDatabaseFile()));
  }
};

}  // namespace incorpora::testing
