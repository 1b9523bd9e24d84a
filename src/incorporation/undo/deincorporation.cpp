/*
 * Undoes one month of an entity's incorporation. Desincorporar builds an Undo and runs it: gates
 * asks for confirmation and checks the month, a file set the run would accept, the entity of the
 * file's unit, the entity claim and that no later month holds commitments. Then run turns the
 * trigger on, counts the month's paid orders, opens one transaction, releases the entity lock and
 * work resets orders, installments, liquidations, commitments, amendments, revenue, deposits and,
 * in January, carried-over rows. Most statement failures are counted, not fatal; finish restores
 * the lock, commits and clears or marks the month by that count, while a confirmed cancel rolls
 * everything back.
 */
#include "incorporation/undo/deincorporation.h"

#include <filesystem>
#include <optional>
#include <vector>

#include "app/tdm.h"
#include "common/entity_locks.h"
#include "common/frm_aguarde_vista.h"
#include "common/month_marks.h"
#include "incorporation/run/entity_claim.h"
#include "incorporation/undo/deincorporation_sql.h"
#include "incorporation/undo/viewliq_trigger.h"
#include "interchange/file_set.h"
#include "interchange/file_set_checks.h"
#include "interchange/file_set_entity.h"
#include "interchange/file_set_reader.h"
#include "platform/dataset/packet.h"
#include "platform/db/transaction.h"

namespace incorpora::incorporation {

namespace {

namespace sql = undo_sql;

// Thrown at a check where the person confirmed the cancel.
struct Cancelled {};

// The message has no owner set, and the default button is None unless one is passed.
ui::Message Box(std::string text, std::string caption, ui::Icon icon, ui::Buttons buttons,
                ui::Answer defaultButton = ui::Answer::None) {
  ui::Message message;
  message.text = std::move(text);
  message.caption = std::move(caption);
  message.icon = icon;
  message.buttons = buttons;
  message.defaultButton = defaultButton;
  return message;
}

// One undo's state; request_ is held by reference, so the request must outlive run, as it does in
// Desincorporar.
class Undo {
 public:
  Undo(app::TDM& dm, ui::Port& ui, const DeincorporationRequest& request)
      : dm_(dm), ui_(ui), request_(request), db_(dm.Conexao.db()), wait_(ui) {}

  DeincorporationResult run();

 private:
  bool gates();
  bool ask(const std::string& text, ui::Icon icon = ui::Icon::None);
  void warn(const std::string& text);
  std::optional<std::string> fileUnit();
  bool fileSetSound(const interchange::FileSet& files);
  void work();
  DeincorporationResult finish(bool cancelled);
  void failLeaving();

  // Cursor rows, read whole before the loop so that switching the trigger can drop statements.
  std::vector<db::Row> rows(const std::string& query);
  // Per row: events, the cancel check, the row's statements, the progress bar.
  template <class Each>
  void loop(const std::string& text, const std::vector<db::Row>& cursor, Each each,
            std::optional<int> maximum = std::nullopt);
  void progress(const std::string& text, int maximum);
  void checkCancel();
  bool confirmCancel();
  // A row statement that fails is shown and counted; false when it failed.
  bool tryShown(const std::string& statement, const db::Params& params);
  // One that fails is only counted.
  bool tryCounted(const std::string& statement, const db::Params& params);
  void installments(const std::string& text, const char* query);
  void liquidations(const std::string& text, const char* query);
  void commitments(const std::string& text, const char* query, const char* reset);

  db::Params monthAndEntity() const { return {request_.month, empresa_}; }
  // 1 means Cancel was pressed; confirmCancel sets it back to 0 when the person answers No.
  int& tag() { return *request_.BtnCancelarTag; }

  app::TDM& dm_;
  ui::Port& ui_;
  const DeincorporationRequest& request_;
  db::Connection& db_;
  TfrmAguardeVista wait_;
  // Emplaced only after gates pass, so a refused undo never touches the trigger.
  std::optional<ViewliqTrigger> trigger_;
  std::optional<db::Transaction> tx_;  // the whole undo: committed by finish, else rolled back
  std::int64_t empresa_ = 0;
  std::unique_ptr<RowClaim> claim_;  // held until the undo ends
  std::string nome_;
  // Filled by ReleaseEntityLock and handed back to RestoreEntityLock in finish.
  std::string savedLock_;
  // Set only after the release succeeded, so finish restores only a lock that was actually
  // released.
  bool lockReleased_ = false;
  bool refused_ = false;  // the file set's checks refused it, and said so
  // Failed statements plus what ORDENS_CREDITO reports; zero means Done, anything else Partial.
  int failures_ = 0;
  int paymentStepSize_ = 0;  // the payment step's progress maximum, from the month's paid orders
};

DeincorporationResult Undo::run() {
  if (!gates()) return DeincorporationResult::Refused;
  trigger_.emplace(db_, dm_.Conexao.LibraryName, dm_.Conexao.Params);
  // A crash may have left it off.
  if (!trigger_->active()) trigger_->setActive(true);
  // The count becomes the first loop's progress maximum in place of the size of its own cursor.
  for (db::ResultSet rs =
           db_.query(sql::kPaidOrdersOfTheMonth, {empresa_, empresa_, request_.month});
       rs.next();)
    ++paymentStepSize_;
  // Opened after the gates and the count, so everything work changes is inside it.
  tx_.emplace(db_);
  wait_.Tag = TfrmAguardeVista::kTagWithProgress;
  wait_.Show();
  try {
    ReleaseEntityLock(db_, std::to_string(empresa_), savedLock_);
    lockReleased_ = true;
    work();
  } catch (const Cancelled&) {
    return finish(true);
  } catch (...) {
    // Any other error hides the wait window, rolls back and passes on.
    failLeaving();
    throw;
  }
  // A cancel pressed after the last check is asked now.
  bool cancelled = tag() == 1 && confirmCancel();
  return finish(cancelled);
}

bool Undo::gates() {
  if (request_.chdiario) {
    warn(
        "A desincorporação não funciona apenas para alguns itens marcados! Sempre desincorpora "
        "todo conteúdo do mês!");
    return false;
  }
  if (!request_.present()) return false;
  if (!ask("Deseja realmente continuar com a desincorporação?", ui::Icon::Question)) return false;
  if (request_.month == 0) {
    warn("Informe o mês!");
    return false;
  }
  if (!ask("Deseja realmente desincorporar o mês de " + request_.monthName + "?")) return false;
  // fileUnit returns nothing both for a refused set, already shown, and for a blank unit; refused_
  // keeps the first case from also getting the not-found warning.
  std::optional<std::string> codlo = fileUnit();
  std::optional<db::Row> entity;
  if (codlo) entity = db_.queryOne(sql::kEntity, {*codlo});
  if (refused_) return false;
  if (!entity) {
    warn("Não foi localizado no arquivo, informações da entidade para desincorporação!");
    return false;
  }
  // The first column is taken as the entity number and the second as its name, which may be NULL.
  empresa_ = (*entity)[0].asInt();
  // Kept in a member, so the claim lasts until the Undo is destroyed.
  claim_ = ClaimEntity(dm_, empresa_);
  if (!claim_) {
    warn(kEntityBusy);
    return false;
  }
  nome_ = (*entity)[1].isNull() ? "" : (*entity)[1].asText();
  std::optional<db::Row> later =
      db_.queryOne(sql::kLaterMonth, {empresa_, request_.month, text::Date{request_.year, 1, 1}});
  // MAX gives NULL when no later month has commitments, which counts as 0.
  std::int64_t max = later && !(*later)[0].isNull() ? (*later)[0].asInt() : 0;
  if (max > 0) {
    std::string m = std::to_string(max);
    warn(
        "Primeiramente devem ser desincorporados os meses superiores a esse! Pois já existe "
        "incorporação até o mês " +
        m + ". Portanto é necessário primeiramente desincorporar o mês " + m + ".");
    return false;
  }
  return ask("Deseja realmente desincorporar o mês " + request_.monthName +
             " referente a entidade " + nome_ + "?");
}

// Reads the folder afresh on each call; the undo holds no earlier set.
std::optional<std::string> Undo::fileUnit() {
  auto files = interchange::FileSet::read(interchange::FileSetFolder(dm_.app(), request_.folder));
  if (!fileSetSound(*files)) return std::nullopt;
  std::string unit = files->unit();
  if (unit.empty()) return std::nullopt;
  return unit;
}

// The entity is taken from a set the run itself would accept, or from none.
bool Undo::fileSetSound(const interchange::FileSet& files) {
  // Unlike the run, no journal months are expected here.
  interchange::FileSetExpectation expected{.fiscalYear = request_.year, .month = request_.month};
  interchange::ExpectEntity(db_, files, expected);
  auto faults = interchange::CheckFileSet(files, expected);
  if (faults.empty()) return true;
  refused_ = true;
  ui_.showMessage(Box(interchange::RefusalText(request_.folder, faults),
                      "Desincorporação cancelada!", ui::Icon::Error, ui::Buttons::Ok));
  return false;
}

void Undo::work() {
  std::vector<db::Row> orders = rows(sql::kOrders);
  loop(
      "Estornando Pgtos", orders,
      [&](const db::Row& r) {
        // These two go straight to the database, so a failure here leaves work and rolls back the
        // whole undo.
        db_.execute(sql::kResetOrder, {r["ORDPG"]});
        db_.execute(sql::kResetOrderMovements, {r["ORDPG"]});
      },
      paymentStepSize_);
  installments("Zerando Parcelas [+]", sql::kPositiveInstallments);
  liquidations("Zerando Liquidações [+]", sql::kPositiveLiquidations);
  {
    TriggerOff off(*trigger_);
    // Only the positive commitments are reset with the trigger off.
    commitments("Zerando Empenhos [-]", sql::kPositiveCommitments, sql::kResetCommitment);
    off.release();
  }
  // Negative commitments are visited twice: here with the annulment reset, and after the
  // liquidations and installments with the commitment reset.
  commitments("Zerando Empenhos [-]", sql::kNegativeCommitments, sql::kResetAnnulment);
  tryShown(sql::kNumberCommitments, {empresa_});
  liquidations("Zerando Liquidações [-]", sql::kNegativeLiquidations);
  installments("Zerando Parcelas [-]", sql::kNegativeInstallments);
  commitments("Zerando Empenhos [+]", sql::kNegativeCommitments, sql::kResetCommitment);

  progress("Zerando Decretos..", 1);
  ui_.processEvents();
  checkCancel();
  // Positive amendments are tried only when the negative ones succeeded; a failure counts one and
  // skips them.
  if (tryCounted(sql::kNegativeAmendments, monthAndEntity()))
    tryCounted(sql::kPositiveAmendments, monthAndEntity());

  loop("Zerando Receitas", rows(sql::kRevenue),
       [&](const db::Row& r) { tryCounted(sql::kResetRevenue, {r["NLANC"]}); });

  progress("Estornando Depósitos", 1);
  // Optional; when set, its returned count joins the failures.
  if (request_.ORDENS_CREDITO)
    failures_ += request_.ORDENS_CREDITO(EntityCode{empresa_}, request_.month);

  // January only: the carried-over deletes run in order and stop at the first failure, leaving the
  // rest.
  if (request_.month == 1)
    for (const char* statement : sql::kCarriedOverDeletes)
      if (!tryShown(statement, {empresa_})) break;
}

void Undo::installments(const std::string& text, const char* query) {
  loop(text, rows(query), [&](const db::Row& r) {
    // Three statements per row, each failure shown and counted, so one row can add up to 3.
    db::Params key{r["PKEMP"], r["NUMSUB"]};
    tryShown(sql::kResetInstallment, key);
    tryShown(sql::kUnlinkInstallment, key);
    tryShown(sql::kDeleteInstallmentOrders, key);
  });
}

// The trigger would refuse a liquidation brought below what its annulments took; it is off
// once around the whole loop.
void Undo::liquidations(const std::string& text, const char* query) {
  std::vector<db::Row> cursor = rows(query);
  TriggerOff off(*trigger_);
  loop(text, cursor, [&](const db::Row& r) {
    tryShown(sql::kResetLiquidation, {r["PKEMP"], r["NUMSUB"]});
  });
  off.release();
}

void Undo::commitments(const std::string& text, const char* query, const char* reset) {
  loop(text, rows(query), [&](const db::Row& r) { tryShown(reset, {r["PKEMP"]}); });
}

std::vector<db::Row> Undo::rows(const std::string& query) {
  std::vector<db::Row> result;
  // Every cursor query takes the month and the entity, in that order.
  for (db::ResultSet rs = db_.query(query, monthAndEntity()); rs.next();)
    result.push_back(rs.row());
  return result;
}

template <class Each>
void Undo::loop(const std::string& text, const std::vector<db::Row>& cursor, Each each,
                std::optional<int> maximum) {
  // The bar's maximum is the given one when passed, else the number of rows read.
  progress(text, maximum.value_or(static_cast<int>(cursor.size())));
  int n = 0;
  for (const db::Row& row : cursor) {
    // The window handles input before the tag is read, so a Cancel pressed during the previous row
    // is seen here.
    ui_.processEvents();
    checkCancel();
    each(row);
    wait_.Progress.Position = ++n;
    wait_.Repaint();
  }
}

void Undo::progress(const std::string& text, int maximum) {
  wait_.Lmens1 = text;
  wait_.Progress.Visible = true;
  wait_.Progress.Max = maximum;
  wait_.Progress.Position = 0;
  wait_.Repaint();
}

void Undo::checkCancel() {
  if (tag() == 1 && confirmCancel()) throw Cancelled{};
}

bool Undo::confirmCancel() {
  if (ui_.showMessage(Box("Cancelar Desincorporação?", "Cancelar?", ui::Icon::None,
                          ui::Buttons::YesNo)) == ui::Answer::Yes) {
    ui_.showMessage(Box("Desincorporação cancelada pelo usuário!", "CANCELADA!!!", ui::Icon::None,
                        ui::Buttons::Ok));
    return true;
  }
  // Answering No clears the tag, so the question comes back only after Cancel is pressed again.
  tag() = 0;
  return false;
}

bool Undo::tryShown(const std::string& statement, const db::Params& params) {
  try {
    db_.execute(statement, params);
    return true;
  } catch (const db::Error& e) {
    ++failures_;
    ui_.showMessage(Box(std::string("O seguinte erro ocorreu:") + e.what(), ui::kApplicationTitle,
                        ui::Icon::Information, ui::Buttons::Ok));
    return false;
  }
}

bool Undo::tryCounted(const std::string& statement, const db::Params& params) {
  try {
    db_.execute(statement, params);
    return true;
  } catch (const db::Error&) {
    ++failures_;
    return false;
  }
}

DeincorporationResult Undo::finish(bool cancelled) {
  // The lock is restored first, whether the undo is cancelled, partial or done.
  if (lockReleased_) RestoreEntityLock(db_, std::to_string(empresa_), savedLock_);
  wait_.Hide();
  if (cancelled) {
    tx_.reset();
    return DeincorporationResult::Cancelled;
  }
  // With, say, 3 failures the mark is not cleared, the transaction commits, the month is then
  // marked Unfinished, the person reads "Ainda constam 3 registros" and Partial is returned.
  if (failures_ == 0) ClearMonthMark(db_, empresa_, request_.month);
  tx_->commit();
  // A partial undo leaves the month neither booked nor cleared: unfinished until run again.
  if (failures_ > 0)
    MarkMonth(db_, empresa_, request_.month, MonthState::Unfinished, request_.folder);
  if (failures_ > 0) {
    warn("Ainda constam " + std::to_string(failures_) +
         " registros com informações para desincorporar! Clique para desincorporar novamente!");
    return DeincorporationResult::Partial;
  }
  warn("Desincorporação efetuada com sucesso!");
  return DeincorporationResult::Done;
}

void Undo::failLeaving() {
  wait_.Hide();
  tx_.reset();
}

// No is the default button, so Enter never confirms.
bool Undo::ask(const std::string& text, ui::Icon icon) {
  return ui_.showMessage(Box(text, "Atenção", icon, ui::Buttons::YesNo, ui::Answer::No)) ==
         ui::Answer::Yes;
}

void Undo::warn(const std::string& text) {
  ui_.showMessage(Box(text, "Atenção", ui::Icon::Warning, ui::Buttons::Ok));
}

}  // namespace

DeincorporationResult Desincorporar(app::TDM& dm, ui::Port& ui,
                                    const DeincorporationRequest& request) {
  return Undo(dm, ui, request).run();
}

}  // namespace incorpora::incorporation
