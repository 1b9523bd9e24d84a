#include <cstdint>
#include <iostream>

#include "app/tdm.h"
#include "cli/numeric_option.h"
#include "cli/options.h"
#include "cli/progress_line.h"
#include "cli/report_files.h"
#include "cli/session.h"
#include "generator/frm_gera_arquivo.h"
#include "platform/os/paths.h"

namespace incorpora::cli {
namespace {

struct GerarArgs {
  int month = 0;
  std::string entity;
  std::string target;
  std::string reports;  // empty: the installation's folder
};

// The target is a folder: the file names go inside it.
std::string asFolder(std::string folder) {
  if (!os::endsWithSeparator(folder)) folder += '/';
  return folder;
}

GerarArgs parse(const Args& args) {
  GerarArgs g;
  if (args.size() % 2 != 0) throw std::invalid_argument("falta o valor de " + args.back());
  for (std::size_t i = 0; i < args.size(); i += 2) {
    if (args[i] == "--mes")
      g.month = monthOption(args[i + 1]);
    else if (args[i] == "--entidade")
      g.entity = std::to_string(integerOption("--entidade", args[i + 1], 1, INT32_MAX));
    else if (args[i] == "--destino")
      g.target = args[i + 1];
    else if (args[i] == "--relatorios")
      g.reports = args[i + 1];
    else
      throw std::invalid_argument("opção desconhecida: " + args[i]);
  }
  if (g.month == 0) throw std::invalid_argument("informe --mes, de 1 a 12");
  if (g.target.empty()) throw std::invalid_argument("informe a pasta de destino (--destino)");
  g.target = asFolder(g.target);
  return g;
}

// Says which months the form offers when the one asked is not among them.
bool monthOffered(const generator::TFrmGeraArquivo& form, int month) {
  const auto& months = form.combomes.Items;
  if (month <= static_cast<int>(months.size())) return true;
  std::cerr << "erro: o mês " << month << " não pode ser escolhido: ";
  if (months.empty())
    std::cerr << "nenhum mês é oferecido, o livro caixa (ORDCAI) não tem lançamentos\n";
  else
    std::cerr << "os meses oferecidos vão até o último mês do livro caixa: " << months.front()
              << " a " << months.back() << "\n";
  return false;
}

// Chooses the entity of that code: an item of the entity box or, where the box is hidden
// because the database holds one entity, that entity itself.
bool chooseEntity(generator::TFrmGeraArquivo& form, app::TDM& dm, const std::string& code) {
  auto& box = form.cmbentidade;
  for (std::size_t i = 0; box.Visible && i < box.Items.size(); ++i)
    if (box.Items[i].rfind(code + "-", 0) == 0) {
      box.Select(static_cast<int>(i));
      return true;
    }
  if (!box.Visible) {
    dataset::Dataset& only = dm.OpenCDSAUX(
        "select distinct desdis.empresa from desdis inner join tabempresa on "
        "tabempresa.empresa=desdis.empresa");
    for (only.first(); !only.eof(); only.next())
      if (only.value("EMPRESA").asText() == code) return true;
  }
  std::cerr << "erro: a entidade " << code << " não tem fichas nesta base\n";
  return false;
}

}  // namespace

// gerar --mes M [--entidade CODE] --destino FOLDER [--relatorios FOLDER]: the generator's run at
// an entity's installation; the reports shown are written as PDF.
int runGerar(const GlobalOptions& options, const Args& args) {
  auto arguments =
      parseOrUsage([&] { return parse(args); },
                   "uso: incorpora-cli gerar --mes M [--entidade CÓDIGO] --destino PASTA "
                   "[--relatorios PASTA]\n");
  if (!arguments) return 2;
  GerarArgs& g = *arguments;
  Session session(options);
  int status = session.RunStarted([&] {
    generator::TFrmGeraArquivo form(session.dm(), session.ui());
    form.Bar1.OnRepaint = [&form, &session] {
      session.progress().show(ProgressText("Gerando o mês", form.Bar1.Position, form.Bar1.Max, ""));
    };
    form.FormShow();
    if (!monthOffered(form, g.month)) return 2;
    form.combomes.Select(g.month - 1);
    if (!g.entity.empty() && !chooseEntity(form, session.dm(), g.entity)) return 2;
    form.ComboBox1 = g.target;
    form.btngerarClick();
    if (form.Generated) std::cout << "arquivos gravados em: " << g.target << "\n";
    return form.Generated ? 0 : 1;
  });
  writeReports(session.ui().reports(), reportsFolder(options, g.reports));
  return status;
}

}  // namespace incorpora::cli
