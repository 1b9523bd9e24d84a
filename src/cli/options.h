#pragma once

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

// Each command returns the process exit status.
int runDemo(const GlobalOptions& options, const Args& args);
int runIniciar(const GlobalOptions& options, const Args& args);
int runVerPacote(const GlobalOptions& options, const Args& args);
int runGerar(const GlobalOptions& options, const Args& args);
int runConfigurar(const GlobalOptions& options, const Args& args);
int runIncorporar(const GlobalOptions& options, const Args& args);
int runVerificar(const GlobalOptions& options, const Args& args);
int runDesincorporar(const GlobalOptions& options, const Args& args);

}  // namespace incorpora::cli
