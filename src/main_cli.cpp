/*
 * Command-line entry point: reads the global options, picks the command by name from a fixed table
 * and runs it with the remaining arguments. When no known command follows the options, the usage
 * goes to standard error with exit code 2. An exception from a command is printed after "erro:"
 * and gives exit code 1. Otherwise the command's own return value is the exit code.
 */
#include <exception>
#include <functional>
#include <iostream>
#include <map>
#include <string>

#include "cli/options.h"

namespace {

using incorpora::cli::Args;
using incorpora::cli::GlobalOptions;

const char* kUsage =
    "uso: incorpora-cli [--home PASTA] [--sim | --nao | --respostas ARQUIVO] COMANDO [OPÇÕES]\n"
    "  demo PASTA [--tamanho minimo|pequeno|grande] [--semente N] [--entidades N]\n"
    "                cria uma instalação de demonstração em PASTA\n"
    "  iniciar MODO  abre a instalação como o programa (MODO 1 gerador, 2 incorporação)\n"
    "  gerar --mes M [--entidade CÓDIGO] --destino PASTA [--relatorios PASTA]\n"
    "                gera os arquivos de incorporação do mês (modo gerador)\n"
    "  configurar --pasta PASTA [--conta C] [--fornecedor N]\n"
    "                configura a entidade dos arquivos para incorporação (na prefeitura)\n"
    "  incorporar --pasta PASTA [--mes M] [--apenas-diario] [--relatorios PASTA]\n"
    "                incorpora o acumulado da entidade até o mês (modo incorporação)\n"
    "  verificar --pasta PASTA --mes M\n"
    "                compara os arquivos do mês com a prefeitura (na prefeitura)\n"
    "  desincorporar --pasta PASTA --mes M\n"
    "                desfaz a incorporação do mês da entidade dos arquivos (na prefeitura)\n"
    "  situacao [--pasta EMPRESA=PASTA ...] [--relatorios PASTA]\n"
    "                onde cada entidade configurada está: último mês, se terminou, se confere\n"
    "  ver-pacote ARQUIVO [--filtro EXPRESSÃO] [--indice CAMPOS]\n"
    "                mostra um arquivo de pacote de dados como tabela\n";

// Built once on first use and shared by both the contains check and the at() call in main.
const std::map<std::string, std::function<int(const GlobalOptions&, const Args&)>>& commands() {
  static const std::map<std::string, std::function<int(const GlobalOptions&, const Args&)>> map = {
      {"demo", incorpora::cli::runDemo},
      {"iniciar", incorpora::cli::runIniciar},
      {"ver-pacote", incorpora::cli::runVerPacote},
      {"gerar", incorpora::cli::runGerar},
      {"configurar", incorpora::cli::runConfigurar},
      {"incorporar", incorpora::cli::runIncorporar},
      {"verificar", incorpora::cli::runVerificar},
      {"desincorporar", incorpora::cli::runDesincorporar},
      {"situacao", incorpora::cli::runSituacao},
  };
  return map;
}

}  // namespace

int main(int argc, char** argv) {
  GlobalOptions options;
  int i = 1;
  // Global options must come before the command; the first other argument ends the loop and is
  // taken as the command name.
  for (; i < argc; ++i) {
    std::string arg = argv[i];
    // "--home" with no value after it is not consumed, so it reaches the command lookup and the
    // usage is printed.
    if (arg == "--home" && i + 1 < argc) {
      options.home = argv[++i];
    } else if (arg == "--sim" || arg == "--nao") {
      // Keeps "sim" or "nao"; a later one of these replaces an earlier one.
      options.answers = arg.substr(2);
    } else if (arg == "--respostas" && i + 1 < argc) {
      options.answersFile = argv[++i];
    } else {
      break;
    }
  }
  if (i >= argc || !commands().contains(argv[i])) {
    std::cerr << kUsage;
    return 2;
  }
  std::string name = argv[i];
  // Args gets only the words after the command name.
  Args args(argv + i + 1, argv + argc);
  try {
    return commands().at(name)(options, args);
  } catch (const std::exception& e) {
    std::cerr << "erro: " << e.what() << "\n";
    return 1;
  }
}
