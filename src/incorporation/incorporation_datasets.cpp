/*
 * Gives the incorporation form's datasets their providers on the TDM connection, and the SQL to
 * load them, through one Binding per dataset. The constructor binds every dataset first, then
 * installs update hooks, new-record defaults and error handlers, because hookProviders and
 * hookErrors look up bindings and bindingOf throws for a dataset that has none. open() builds each
 * command from the stored select, an optional WHERE clause and the stored ordering, then sets key
 * and required flags again. The Bindings own the providers. The destructor detaches every dataset
 * before the providers are freed.
 */
#include "incorporation/incorporation_datasets.h"

#include <functional>
#include <initializer_list>

#include "app/application.h"
#include "app/tdm.h"
#include "app/write_error.h"
#include "platform/dataset/errors.h"
#include "platform/ui/message.h"

namespace incorpora::incorporation {

using dataset::Dataset;
using dataset::ReconcileAction;
using dataset::Role;
using dataset::UpdateKind;
using dataset::UpdateMode;
using dataset::UpdateRecord;

// Ends in "WHERE DESPES.PKEMP=" so that a caller can append a key. commitmentColumns cuts this
// tail off for datasets that are filtered through open().
const char* const IncorporationDatasets::kCommitmentSelect =
    "SELECT  DESPES.INCORPORADO,DESPES.PKEMP,DESPES.NEMPG,DESPES.TPEM,DESPES.PKEMPA, "
    "DESPES.EVGRUPO,DESPES.EVCODIGO,CAST(DESPES.DATAE AS DATE)DATAE, DESPES.HISTO, DESPES.NEMPF, "
    "DESPES.DOCUM, CAST(DESPES.VENCI AS DATE) VENCI, DESPES.PRODU, CAST(DESPES.DTPAG AS DATE) "
    "DTPAG, DESPES.SUBEM, DESPES.IE, DESPES.TIPO, DESPES.FICHA, CAST(DESPES.DTLIQ AS DATE) DTLIQ, "
    "DESPES.FASE, CAST(DESPES.DTJUS AS DATE) DTJUS, DESPES.VADEM, DESPES.LICIT, DESPES.PROC, "
    "DESPES.CATEGORIA, DESPES.GRUPO, DESPES.MODALIDADE,DESPES.ELEMENTO,DESPES.DESDOBRO, "
    "DESPES.ORDCRE,DESPES.REQUI, DESPES.CODIF, DESPES.DOTAC, DESPES.VATON, DESPES.EMAED, "
    "DESPES.SATUA, DESPES.VAPAG, DESPES.ANULA, CAST(DESPES.DTANULA AS DATE) DTANULA, "
    "DESPES.NEMPV,DESPES.SUBEMPENHADO, DESPES.SALDOSUB, DESPES.INCORPA, DESPES.VALOR, "
    "DESPES.NUMLIC, DESPES.VINGRUPO, DESPES.VINCODIGO, DESPES.PKEMPR,DESPES.CONTRATO,DESPES.DESCO, "
    "DESPES.ANO_RESTO, DESDIS.CODLO,DESDIS.CFPRO,DESDIS.PROJATIV,DESDIS.ACAO,DESDIS.EXTRA, "
    "EMPORD.ORDPG, DESPES.CATEC FROM DESPES LEFT JOIN DESDIS ON DESDIS.FICHA=DESPES.FICHA LEFT "
    "JOIN DESFOR ON DESFOR.CODIF=DESPES.CODIF LEFT JOIN EMPORD ON DESPES.PKEMP=EMPORD.PKEMP WHERE "
    "DESPES.PKEMP=";

namespace {

// The commitment select without its trailing key test, for the datasets that add their own.
std::string commitmentColumns(const std::string& extra) {
  // Puts the extra columns just before the first " FROM DESPES", so with ", DESPES.FRG" the list
  // ends "...DESPES.CATEC, DESPES.FRG FROM DESPES".
  std::string select = IncorporationDatasets::kCommitmentSelect;
  select.insert(select.find(" FROM DESPES"), extra);
  // Cuts at the last " WHERE ", so the result ends with the EMPORD join condition and carries no
  // key test.
  return select.substr(0, select.rfind(" WHERE "));
}

void setRoles(UpdateRecord& rec, std::initializer_list<const char*> names, Role role) {
  for (const char* name : names) rec.setRole(name, role);
}

// A key the step set to 0, as setDefaults does, counts as empty just like a null one.
bool emptyKey(const db::Value& v) { return v.isNull() || v.asInt() == 0; }

void setDefaults(Dataset& cds, std::initializer_list<const char*> names) {
  for (const char* name : names) cds.setValue(name, 0);
}

// Uses \r as the line break, so the error sits between two blank lines above the cancellation
// notice.
ui::Message cancelledBox(const std::string& error) {
  return ui::plainMessage("Atenção: O seguinte erro ocorreu: \r\r" + error +
                          "\r\rOperação Cancelada !!!");
}

}  // namespace

// The dataset is only pointed to, while the provider is owned here. Bindings sit behind
// unique_ptr, so the references bindingOf returns stay valid as bindings_ grows.
struct IncorporationDatasets::Binding {
  Dataset* cds = nullptr;
  std::unique_ptr<dataset::Provider> provider;
  std::string select;
  std::string ordering;
  // Columns the form declares as required keys.
  std::vector<std::string> declaredKeys;
  // Columns marked required but not key, set again on every open().
  std::vector<std::string> declaredRequired;
};

IncorporationDatasets::IncorporationDatasets(app::TDM& dm) : dm_(dm) {
  db::Connection& conn = dm.Conexao.db();
  // With no table given, the provider's tableName is left empty.
  auto provider = [&conn](UpdateMode mode, std::string table = {}) {
    auto p = std::make_unique<dataset::Provider>(conn);
    p->updateMode = mode;
    p->tableName = std::move(table);
    return p;
  };
  const auto keyOnly = UpdateMode::KeyOnly;
  const auto all = UpdateMode::WhereAll;
  // No key test is stored here, so openDespes supplies its own parameterised WHERE.
  bind(cdsDespes, provider(keyOnly, "DESPES"), commitmentColumns(""));
  bind(CDSDESPES2, provider(keyOnly, "DESPES"),
       commitmentColumns(", DESPES.UG_AUDESP, DESPES.UO_AUDESP, DESPES.UE_AUDESP, "
                         "DESPES.CODLO_ANT, DESPES.CFPRO_ANT, DESPES.CATEC_ANT, DESPES.FRG"));
  // Updates from this dataset are sent against VIEWLIQ with WhereAll, unlike the key-only
  // commitment providers.
  bind(CdsLiq, provider(all, "VIEWLIQ"), "SELECT * FROM VIEWLIQ");
  bind(cdsDessub, provider(keyOnly), "SELECT * FROM DESSUB");
  bind(cdsDescon, provider(all), "SELECT * FROM DESCON");
  bind(cdsDesDis, provider(all), "SELECT * FROM DESDIS");
  bind(cdsReceit, provider(all),
       "SELECT CHEQUE,CONTA, CONTAD, CAST(DTLAN AS DATE) AS DTLAN,DTREC,FICHA,HISTO,INTERESSADO,"
       "NLANC,NUMSUB,ORDCRE,PKEMP,VAREC\r\nFROM RECEIT");
  bind(cdsOrdCre, provider(keyOnly),
       "select ORDCRE.*, DESCON.RECUR, DESCON.TIPO\r\n from ORDCRE \r\n left join DESCON on "
       "DESCON.CONTA=ORDCRE.CONTA");
  bind(cdsDesald, provider(keyOnly, "DESALD"),
       "SELECT\r\n  DESALD.DESALD_INCORPA,  DESALD.DECRETO, DESALD.DTLAN,EXTRACT(MONTH FROM "
       "DESALD.DTLAN) MES,DESALD.FICHA, DESALD.VALOR, DESALD.IE, DESALD.NLANC,\r\n    "
       "DESDIS.CATEC, DESDIS.DOTAC,  DESDIS.CFPRO, DESDIS.CODLO\r\n, DESDIS.EMPRESA FROM\r\n    "
       "DESALD  \r\nLEFT JOIN DESDIS ON DESDIS.FICHA=DESALD.FICHA",
       "\r\n ORDER BY\r\n DESALD.DECRETO,DESALD.NLANC");
  bind(cdsCadDecreto, provider(keyOnly), "SELECT * FROM CADDECRETO", " ORDER BY DECRETO");
  bind(CdsCondia_tce, provider(keyOnly), "SELECT * FROM CONDIA_TCE");
  // These flags take effect only when open() runs, not here.
  bindingOf(CdsLiq).declaredKeys = {"PKEMP", "NUMSUB"};
  bindingOf(cdsDessub).declaredKeys = {"PKEMP", "NUMSUB"};
  bindingOf(cdsDessub).declaredRequired = {"NUMLIQ", "PARCELA"};
  // Must follow every bind() above, because these hooks call bindingOf.
  hookProviders();
  hookDefaults();
  hookErrors();
}

// Clears each dataset's provider pointer before bindings_ destroys the providers it owns.
IncorporationDatasets::~IncorporationDatasets() {
  for (auto& b : bindings_) b->cds->setProvider(nullptr);
}

void IncorporationDatasets::bind(Dataset& cds, std::unique_ptr<dataset::Provider> provider,
                                 std::string select, std::string ordering) {
  auto b = std::make_unique<Binding>();
  b->cds = &cds;
  b->provider = std::move(provider);
  b->select = std::move(select);
  b->ordering = std::move(ordering);
  // The dataset receives a raw pointer, while ownership stays in the Binding.
  cds.setProvider(b->provider.get());
  bindings_.push_back(std::move(b));
}

// A linear search by address, so only the exact bound Dataset object matches.
IncorporationDatasets::Binding& IncorporationDatasets::bindingOf(const Dataset& cds) {
  for (auto& b : bindings_)
    if (b->cds == &cds) return *b;
  throw dataset::DatasetError("conjunto de dados sem provedor do formulário");
}

void IncorporationDatasets::open(Dataset& cds, const std::string& where, const db::Params& params) {
  Binding& b = bindingOf(cds);
  // For example, cdsDesald opened with "WHERE X" runs select + " WHERE X" + "\r\n ORDER BY ...".
  // An empty where leaves only select + ordering.
  b.provider->commandText = b.select + (where.empty() ? "" : " " + where) + b.ordering;
  // Each open replaces the previous parameters, so a call without params clears the old ones.
  b.provider->params = params;
  cds.open();
  // Flags are set after cds.open() on every call, not once at bind time.
  for (const std::string& name : b.declaredKeys) {
    cds.fieldDef(name).required = true;
    cds.fieldDef(name).flags.inKey = true;
  }
  for (const std::string& name : b.declaredRequired) cds.fieldDef(name).required = true;
}

void IncorporationDatasets::openDespes(std::int64_t pkemp) {
  open(cdsDespes, "WHERE DESPES.PKEMP=?", {pkemp});
}

void IncorporationDatasets::hookProviders() {
  db::Connection& conn = dm_.Conexao.db();
  // Runs the SQL through qrAtualiza and returns the first column of its one row.
  auto generated = [this](const char* sql) { return (*dm_.qrAtualiza.OpenOne(sql))[0]; };
  // The joined DESDIS and EMPORD columns (CODLO through ORDPG) are read along with the commitment
  // but marked NotWritten. An insert always takes its PKEMP from GEN_DESPES, replacing the 0
  // default.
  auto despes = [generated](UpdateRecord& rec) {
    rec.setRole("PKEMP", Role::Key);
    setRoles(rec, {"NEMPG", "TPEM", "FICHA", "CODIF"}, Role::Written);
    setRoles(rec, {"CODLO", "CFPRO", "CATEC", "PROJATIV", "ACAO", "EXTRA", "ORDPG"},
             Role::NotWritten);
    if (rec.kind() == UpdateKind::Insert)
      rec.setNewValue("PKEMP", generated("select CAST(gen_id(GEN_DESPES,1) AS INTEGER) AS "
                                         "CODIGO from RDB$DATABASE"));
  };
  // Both commitment datasets share one hook, so they number inserts from the same generator.
  bindingOf(cdsDespes).provider->beforeUpdateRecord = despes;
  bindingOf(CDSDESPES2).provider->beforeUpdateRecord = despes;

  // A liquidation's keys are drawn only when the step left them empty: annulments and
  // reversals number their rows themselves.
  bindingOf(CdsLiq).provider->beforeUpdateRecord = [this, &conn](UpdateRecord& rec) {
    setRoles(rec, {"PKEMP", "NUMSUB"}, Role::Key);
    if (rec.kind() != UpdateKind::Insert) return;
    // Falls back to cdsDespes's current row, so that dataset must be positioned on the commitment
    // before liquidations are applied.
    if (emptyKey(rec.newValue("PKEMP"))) rec.setNewValue("PKEMP", cdsDespes.value("PKEMP"));
    if (emptyKey(rec.newValue("NUMSUB"))) {
      auto row =
          conn.queryOne("select CAST(MAX(NUMSUB) AS INTEGER) as Codigo from VIEWLIQ WHERE PKEMP=?",
                        {rec.newValue("PKEMP")});
      // If the highest NUMSUB for that PKEMP is 3, the new row gets 4. With no row returned it
      // gets 1.
      rec.setNewValue("NUMSUB", (row ? (*row)[0].asInt() : 0) + 1);
    }
  };
  bindingOf(cdsReceit).provider->beforeUpdateRecord = [this](UpdateRecord& rec) {
    // Uses the current cdsOrdCre row, so that dataset must be open and positioned on the credit
    // order. When it has no fields the value is left alone.
    if (rec.kind() == UpdateKind::Insert && cdsOrdCre.fieldCount() > 0)
      rec.setNewValue("OrdCre", cdsOrdCre.value("ordcre"));
  };
  bindingOf(cdsOrdCre).provider->beforeUpdateRecord = [&conn](UpdateRecord& rec) {
    rec.setRole("ordcre", Role::Key);
    if (rec.kind() == UpdateKind::Insert) {
      auto row = conn.queryOne("select CAST(MAX(ORDCRE) AS INTEGER) as Codigo from ORDCRE");
      // The number comes from the whole ORDCRE table's maximum, read when the row is applied: a
      // maximum of 41 gives 42.
      rec.setNewValue("ordcre", (row ? (*row)[0].asInt() : 0) + 1);
    }
  };
  bindingOf(cdsDescon).provider->beforeUpdateRecord = [](UpdateRecord& rec) {
    // These columns are marked NotWritten, so they are never part of a DESCON update.
    setRoles(rec, {"Nome", "VinGrupoNome", "VinCodigoNome", "Titco"}, Role::NotWritten);
  };
  bindingOf(cdsDesDis).provider->beforeUpdateRecord = [](UpdateRecord& rec) {
    setRoles(rec, {"CFPRO", "CATEC", "CODLO", "SATUA"}, Role::NotWritten);
  };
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

// New rows start with zeroed keys and amounts. For commitments, the zero PKEMP is later replaced
// by the generator on insert.
void IncorporationDatasets::hookDefaults() {
  auto despes = [](Dataset& cds) { setDefaults(cds, {"nempg", "pkemp"}); };
  cdsDespes.onNewRecord = despes;
  CDSDESPES2.onNewRecord = despes;
  cdsReceit.onNewRecord = [](Dataset& cds) { setDefaults(cds, {"Nlanc", "VAREC"}); };
  cdsOrdCre.onNewRecord = [](Dataset& cds) { setDefaults(cds, {"OrdCre"}); };
  // Set in afterInsert rather than onNewRecord, unlike the other datasets here.
  cdsDesald.afterInsert = [](Dataset& cds) { setDefaults(cds, {"NLANC"}); };
}

void IncorporationDatasets::hookErrors() {
  app::Application& app = dm_.app();
  // Every handler that reports goes through ReportWriteError on the TDM's application.
  auto report = [&app](const std::exception& e) { app::ReportWriteError(app, e); };
  // The failed post is aborted after the report.
  auto postError = [report](Dataset&, const std::exception& e) {
    report(e);
    return dataset::PostErrorAction::Abort;
  };
  auto correct = [report](Dataset&, UpdateRecord&, const std::exception& e, ReconcileAction& a) {
    report(e);
    a = ReconcileAction::Correct;
  };
  // Refused deletes are cancelled and other refused changes corrected, both after the report.
  auto cancelDeletes = [report](Dataset&, UpdateRecord& rec, const std::exception& e,
                                ReconcileAction& a) {
    report(e);
    a = rec.kind() == UpdateKind::Delete ? ReconcileAction::Cancel : ReconcileAction::Correct;
  };
  // Shows the error in the cancellation box, with no report, and skips the row.
  auto skip = [&app](Dataset&, UpdateRecord&, const std::exception& e, ReconcileAction& a) {
    app.ui().showMessage(cancelledBox(e.what()));
    a = ReconcileAction::Skip;
  };
  // Only records the message in MERRO, leaving the action as the dataset passed it.
  auto keep = [this](Dataset&, UpdateRecord&, const std::exception& e, ReconcileAction&) {
    MERRO = e.what();
  };
  auto providerError = [report](const UpdateRecord&, const std::exception& e) { report(e); };

  // These three also report provider-side update errors through onUpdateError.
  for (Dataset* cds : {&cdsDespes, &CDSDESPES2, &cdsReceit}) {
    cds->onPostError = postError;
    cds->onReconcileError = correct;
    bindingOf(*cds).provider->onUpdateError = providerError;
  }
  cdsDescon.onReconcileError = cancelDeletes;
  CdsCondia_tce.onReconcileError = skip;
  for (Dataset* cds : {&cdsDesald, &cdsDessub}) cds->onReconcileError = keep;
  // Records the message in MERRO and also shows it, leaving the action unchanged.
  CdsLiq.onReconcileError = [this, &app](Dataset&, UpdateRecord&, const std::exception& e,
                                         ReconcileAction&) {
    MERRO = e.what();
    app.ui().showMessage(ui::plainMessage(e.what()));
  };
}

}  // namespace incorpora::incorporation
