#include <iostream>

#include "cli/options.h"
#include "cli/report_files.h"
#include "cli/session.h"
#include "generator/frm_gera_arquivo.h"

namespace incorpora::cli {
namespace {

struct GerarArgs {
  int month = 0;
  std::string entity;
  std::string target;
  std::string reports = ".";
};

GerarArgs parse(const Args& args) {
  GerarArgs g;
  for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
    if (args[i] == "--mes")
      g.month = std::stoi(args[i + 1]);
    else if (args[i] == "--entidade")
      g.entity = args[i + 1];
    else if (args[i] == "--destino")
      g.target = args[i + 1];
    else if (args[i] == "--relatorios")
      g.reports = args[i + 1];
    else
      throw std::invalid_argument("opção desconhecida: " + args[i]);
  }
  if (args.size() % 2 != 0) throw std::invalid_argument("falta o valor de " + args.back());
  if (g.month < 1 || g.month > 12) throw std::invalid_argument("informe --mes de 1 a 12");
  return g;
}

// The entity box's item of that code, or -1.
int entityItem(const generator::TFrmGeraArquivo& form, const std::string& code) {
  for (std::size_t i = 0; i < form.cmbentidade.Items.size(); ++i)
    if (form.cmbentidade.Items[i].rfind(code + "-", 0) == 0) return static_cast<int>(i);
  return -1;
}

}  // namespace

// gerar --mes M [--entidade CODE] --destino FOLDER [--relatorios FOLDER]: the generator's run at
// an entity's installation; the reports shown are written as PDF.
int runGerar(const GlobalOptions& options, const Args& args) {
  GerarArgs g;
  try {
    g = parse(args);
  } catch (const std::exception& e) {
    std::cerr << "erro: " << e.what() << "\n"
              << "uso: incorpora-cli gerar --mes M [--entidade CÓDIGO] --destino PASTA "
                 "[--relatorios PASTA]\n";
    return 2;
  }
  Session session(options);
  int status = session.Run([&] {
    if (!session.Start()) return 1;
    generator::TFrmGeraArquivo form(session.dm(), session.ui());
    form.FormShow();
    if (g.month <= static_cast<int>(form.combomes.Items.size())) form.combomes.Select(g.month - 1);
    if (!g.entity.empty()) {
      int item = entityItem(form, g.entity);
      if (item < 0) {
        std::cerr << "erro: a entidade " << g.entity << " não tem fichas nesta base\n";
        return 2;
      }
      form.cmbentidade.Select(item);
    }
    form.ComboBox1 = g.target;
    form.btngerarClick();
    if (form.Generated) std::cout << "arquivos gravados em: " << g.target << "\n";
    return form.Generated ? 0 : 1;
  });
  writeReports(session.ui().reports(), g.reports);
  return status;
}

}  // namespace incorpora::cli
