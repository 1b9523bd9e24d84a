#pragma once

#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace incorpora::cli {

// What precedes the command on incorpora-cli's command line.
struct GlobalOptions {
  std::string home;         // --home: the installation folder
  std::string answers;      // "sim", "nao", or empty
  std::string answersFile;  // --respostas
};

// A command's own arguments, after its name.
using Args = std::vector<std::string>;

// A command's arguments as parse() reads them; on a fault, nothing after printing it with the
// command's usage (the command then exits with 2).
template <typename Parse>
auto parseOrUsage(Parse parse, const char* usage) -> std::optional<decltype(parse())> {
  try {
    return parse();
  } catch (const std::exception& e) {
    std::cerr << "erro: " << e.what() << "\n" << usage;
    return std::nullopt;
  }
}

// Each command returns the process exit status.
int runDemo(const GlobalOptions& options, const Args& args);
int runIniciar(const GlobalOptions& options, const Args& args);
int runVerPacote(const GlobalOptions& options, const Args& args);
int runGerar(const GlobalOptions& options, const Args& args);
int runConfigurar(const GlobalOptions& options, const Args& args);
int runIncorporar(const GlobalOptions& options, const Args& args);
int runVerificar(const GlobalOptions& options, const Args& args);
int runDesincorporar(const GlobalOptions& options, const Args& args);
int runSituacao(const GlobalOptions& options, const Args& args);

}  // namespace incorpora::cli
