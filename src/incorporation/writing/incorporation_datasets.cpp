/*
 * Ties each form dataset to a key-only provider and keeps the dataset's base SELECT and ordering
 * in a Binding, so open can put a step's WHERE clause between them. The constructor binds the
 * three datasets, then installs the per-provider column roles, the new-amendment default and the
 * reconcile handlers. The destructor detaches every provider before the bindings that own them are
 * destroyed.
 */
#include "incorporation/writing/incorporation_datasets.h"

#include <initializer_list>

#include "app/application.h"
#include "app/tdm.h"
#include "platform/dataset/errors.h"
#include "platform/ui/message.h"

namespace incorpora::incorporation {

using dataset::Dataset;
using dataset::ReconcileAction;
using dataset::Role;
using dataset::UpdateMode;
using dataset::UpdateRecord;

namespace {

// Gives every listed column the same role in the record about to be written.
void setRoles(UpdateRecord& rec, std::initializer_list<const char*> names, Role role) {
  for (const char* name : names) rec.setRole(name, role);
}

ui::Message cancelledBox(const std::string& error) {
  return ui::plainMessage("Atenção: O seguinte erro ocorreu: \r\r" + error +
                          "\r\rOperação Cancelada !!!");
}

}  // namespace

struct IncorporationDatasets::Binding {
  Dataset* cds = nullptr;
  std::unique_ptr<dataset::Provider> provider;
  std::string select;
  std::string ordering;
};

IncorporationDatasets::IncorporationDatasets(app::TDM& dm) : dm_(dm) {
  db::Connection& conn = dm.Conexao.db();
  // Each dataset gets its own provider on the main connection; the table name is left empty for
  // CADDECRETO and CONDIA_TCE.
  auto provider = [&conn](std::string table = {}) {
    auto p = std::make_unique<dataset::Provider>(conn);
    p->updateMode = UpdateMode::KeyOnly;
    p->tableName = std::move(table);
    return p;
  };
  // Each amendment is joined to its allocation to read CATEC, DOTAC, CFPRO, CODLO and EMPRESA,
  // plus MES taken from DTLAN. The LEFT JOIN keeps amendments whose FICHA has no allocation.
  bind(cdsDesald, provider("DESALD"),
       "SELECT\r\n  DESALD.DESALD_INCORPA,  DESALD.DECRETO, DESALD.DTLAN,EXTRACT(MONTH FROM "
       "DESALD.DTLAN) MES,DESALD.FICHA, DESALD.VALOR, DESALD.IE, DESALD.NLANC,\r\n    "
       "DESDIS.CATEC, DESDIS.DOTAC,  DESDIS.CFPRO, DESDIS.CODLO\r\n, DESDIS.EMPRESA FROM\r\n    "
       "DESALD  \r\nLEFT JOIN DESDIS ON DESDIS.FICHA=DESALD.FICHA",
       "\r\n ORDER BY\r\n DESALD.DECRETO,DESALD.NLANC");
  bind(cdsCadDecreto, provider(), "SELECT * FROM CADDECRETO", " ORDER BY DECRETO");
  bind(CdsCondia_tce, provider(), "SELECT * FROM CONDIA_TCE");
  hookProviders();
  hookDefaults();
  hookErrors();
}

IncorporationDatasets::~IncorporationDatasets() {
  // bindings_ is declared after the datasets, so it is destroyed before them; each dataset's
  // provider pointer is cleared here so it never points at a destroyed provider.
  for (auto& b : bindings_) b->cds->setProvider(nullptr);
}

void IncorporationDatasets::bind(Dataset& cds, std::unique_ptr<dataset::Provider> provider,
                                 std::string select, std::string ordering) {
  auto b = std::make_unique<Binding>();
  b->cds = &cds;
  b->provider = std::move(provider);
  b->select = std::move(select);
  b->ordering = std::move(ordering);
  // The dataset only holds a raw pointer; ownership stays with the Binding in bindings_.
  cds.setProvider(b->provider.get());
  bindings_.push_back(std::move(b));
}

IncorporationDatasets::Binding& IncorporationDatasets::bindingOf(const Dataset& cds) {
  for (auto& b : bindings_)
    if (b->cds == &cds) return *b;
  // Only the three datasets bound in the constructor have a binding; any other dataset throws
  // here.
  throw dataset::DatasetError("conjunto de dados sem provedor do formulário");
}

void IncorporationDatasets::open(Dataset& cds, const std::string& where, const db::Params& params) {
  Binding& b = bindingOf(cds);
  // Example: open(cdsCadDecreto, "WHERE DECRETO = ?") gives "SELECT * FROM CADDECRETO WHERE
  // DECRETO = ? ORDER BY DECRETO". An empty where gives the select followed directly by the
  // ordering, which carries its own leading space.
  b.provider->commandText = b.select + (where.empty() ? "" : " " + where) + b.ordering;
  // The params replace whatever the previous open of this dataset used.
  b.provider->params = params;
  cds.open();
}

void IncorporationDatasets::hookProviders() {
  bindingOf(cdsCadDecreto).provider->beforeUpdateRecord = [](UpdateRecord& rec) {
    rec.setRole("DECRETO", Role::Key);
  };
  // MES and the allocation's EMPRESA are read with the amendment but are no DESALD columns.
  bindingOf(cdsDesald).provider->beforeUpdateRecord = [](UpdateRecord& rec) {
    rec.setRole("NLANC", Role::Key);
    setRoles(rec, {"CATEC", "CFPRO", "CODLO", "DOTAC", "MES", "EMPRESA"}, Role::NotWritten);
  };
  bindingOf(CdsCondia_tce).provider->beforeUpdateRecord = [](UpdateRecord& rec) {
    rec.setRole("SEQUENCIA", Role::Key);
  };
}

void IncorporationDatasets::hookDefaults() {
  // Each inserted amendment row starts with NLANC 0, the column its writes are keyed on.
  cdsDesald.afterInsert = [](Dataset& cds) { cds.setValue("NLANC", 0); };
}

void IncorporationDatasets::hookErrors() {
  app::Application& app = dm_.app();
  // CONDIA_TCE write errors are shown at once in the cancelled box, and the record is skipped.
  auto skip = [&app](Dataset&, UpdateRecord&, const std::exception& e, ReconcileAction& a) {
    app.ui().showMessage(cancelledBox(e.what()));
    a = ReconcileAction::Skip;
  };
  // DESALD write errors show nothing here. The message is kept in MERRO, replacing any earlier
  // one, and the reconcile action is left as the dataset set it.
  auto keep = [this](Dataset&, UpdateRecord&, const std::exception& e, ReconcileAction&) {
    MERRO = e.what();
  };
  CdsCondia_tce.onReconcileError = skip;
  cdsDesald.onReconcileError = keep;
}

}  // namespace incorpora::incorporation
