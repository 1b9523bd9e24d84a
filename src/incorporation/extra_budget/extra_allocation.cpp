/*
 * Creates what an extra-budget item's allocations need, all inside the transaction that
 * CRIA_FICHA_EXTRA opens: the chart group and entity account, an extra-budget register, the
 * power-99 organ and unit, the expenditure allocation and, outside 3211, a revenue code and
 * allocation. Creation::run first writes the chart entries and then looks up the existing
 * allocations. Only the missing sides are created, and both sides share one register number that
 * registerNumber finds or makes. Link and source groups are looked up on first use and reused. Any
 * exception leaves the transaction uncommitted and ends up as a message and a false result.
 */
#include "incorporation/extra_budget/extra_allocation.h"

#include <exception>
#include <optional>

#include "app/tdm.h"
#include "common/revenue_codes.h"
#include "common/shared_rows.h"
#include "incorporation/extra_budget/allocation_defaults.h"
#include "incorporation/extra_budget/extra_numbering.h"
#include "incorporation/writing/booking_context.h"
#include "platform/db/transaction.h"

namespace incorpora::incorporation {

namespace {

// Empty text is written as NULL rather than as an empty string.
db::Value orNull(const std::string& text) { return text.empty() ? db::Value() : db::Value(text); }

std::optional<std::int64_t> firstNumber(db::Connection& conn, const std::string& sql,
                                        const db::Params& params) {
  auto row = conn.queryOne(sql, params);
  // Gives nullopt both when there is no row and when the first column is NULL, as MAX returns over
  // no rows.
  if (!row || (*row)[0].isNull()) return std::nullopt;
  return (*row)[0].asInt();
}

class Creation {
 public:
  Creation(app::TDM& dm, const ExtraItem& item)
      : dm_(dm), conn_(dm.Conexao.db()), item_(item), range_(extraNumberRange(item.BALCO)) {}

  void run() {
    chartGroup();
    chartAccount();
    const auto allocation = existingAllocation();
    // For a carried-over 3211 account, the revenue side is never looked up or created.
    const auto revenue = carriedOver() ? std::nullopt : existingRevenueAllocation();
    // There is nothing to do when the expenditure allocation exists and the revenue side either
    // exists or is not needed.
    if (allocation && (carriedOver() || revenue)) return;
    // The register comes from the expenditure allocation when one exists, else from the revenue
    // one. For example, an existing revenue allocation with FICHA_EXTRA 9005 makes the new
    // expenditure allocation use 9005 too.
    const std::int64_t extra = registerNumber(allocation ? allocation : revenue);
    if (!allocation) createAllocation(extra);
    if (!carriedOver() && !revenue) createRevenueAllocation(extra);
  }

 private:
  bool carriedOver() const { return item_.BALCO.starts_with("3211"); }

  void chartGroup() {
    // The group key is the first four characters plus "00", so BALCO 32150101 gives 321500.
    const std::string group = item_.BALCO.substr(0, 4) + "00";
    if (conn_.queryOne("SELECT 1 FROM CONPLA WHERE BALCO = ?", {group})) return;
    conn_.execute(
        "INSERT INTO CONPLA (BALCO, TIP, D_C, TITCO) VALUES (?, '3', 'D', 'GRUPO CRIADO POR "
        "INCORPORAÇÃO')",
        {group});
  }

  void chartAccount() {
    // UPDATE OR INSERT keyed on (BALCO, EMPRESA) rewrites the entity's title with the item's name
    // on every call.
    conn_.execute(
        "UPDATE OR INSERT INTO CONPLA_VELU (BALCO, EMPRESA, TIP, D_C, TITCO) VALUES (?, ?, '3', "
        "'D', ?) MATCHING (BALCO, EMPRESA)",
        {item_.BALCO, empresa(), item_.NOME});
  }

  std::int64_t empresa() const { return item_.EMPRESA.number(); }

  // (FICHA, FICHA_EXTRA) of the item's expenditure allocation, of its kind for 3211.
  std::optional<db::Row> existingAllocation() {
    std::string sql =
        "SELECT FIRST 1 FICHA, FICHA_EXTRA FROM DESDIS WHERE EMPRESA = ? AND BALCO = ?";
    // For 3211 the allocation must match the carried-over kind, and 'N' also accepts NULL. With an
    // empty RPROC, no kind filter is added.
    if (carriedOver() && item_.RPROC == "S") sql += " AND RPROC = 'S'";
    if (carriedOver() && item_.RPROC == "N") sql += " AND (RPROC = 'N' OR RPROC IS NULL)";
    // When several allocations match, the one with the lowest FICHA is taken.
    return conn_.queryOne(sql + " ORDER BY FICHA", {empresa(), item_.BALCO});
  }

  std::optional<db::Row> existingRevenueAllocation() {
    return conn_.queryOne(
        "SELECT FIRST 1 FICHA, FICHA_EXTRA FROM RECDIS WHERE EMPRESA = ? AND BALCO = ? ORDER BY "
        "FICHA",
        {empresa(), item_.BALCO});
  }

  // The register of the side that exists, else one of the item that nothing uses, else a new
  // one.
  std::int64_t registerNumber(const std::optional<db::Row>& side) {
    // Column 1 is FICHA_EXTRA. An existing side whose register is NULL falls through to the search
    // below.
    if (side && !(*side)[1].isNull()) return (*side)[1].asInt();
    // Reuses the lowest register of the same entity and account that no DESDIS or RECDIS row
    // references.
    auto unused = firstNumber(
        conn_,
        "SELECT FIRST 1 E.EXTRA FROM EXTRA E WHERE E.EMPRESA = ? AND E.BALCO = ? AND NOT EXISTS "
        "(SELECT 1 FROM DESDIS D WHERE D.FICHA_EXTRA = E.EXTRA) AND NOT EXISTS (SELECT 1 FROM "
        "RECDIS R WHERE R.FICHA_EXTRA = E.EXTRA) ORDER BY E.EXTRA",
        {empresa(), item_.BALCO});
    return unused ? *unused : createRegister();
  }

  // The first number of a range is from + 1, and later ones step over one value.
  std::int64_t createRegister() {
    auto highest = firstNumber(conn_, "SELECT MAX(EXTRA) FROM EXTRA WHERE EXTRA >= ? AND EXTRA < ?",
                               {range_.from, range_.to});
    // A highest value of zero or less counts as none. With range 9000-11000 and highest 9004, this
    // gives 9006; with no register in the range, it gives 9001.
    const std::int64_t extra = (highest && *highest > 0 ? *highest + 1 : range_.from) + 1;
    // A new register starts with zero credit, debit and opening balance.
    conn_.execute(
        "INSERT INTO EXTRA (EXTRA, EMPRESA, BALCO, BALCO_TCE, VINGRUPO, VINCODIGO, CREDIT, DEBIT, "
        "SALDO_INICIAL, DESCRICAO) VALUES (?, ?, ?, ?, ?, ?, 0, 0, 0, ?)",
        {extra, empresa(), item_.BALCO, orNull(item_.BALCO_TCE), orNull(links().VINGRUPO),
         orNull(links().VINCODIGO), item_.NOME});
    return extra;
  }

  // Expenditure and revenue allocations share the range, so their numbers never collide.
  std::int64_t nextFicha(const char* table) {
    // An empty BALCO skips the range: the result is MAX(FICHA) below 7000 in the given table plus
    // one, or 1 when there is none.
    if (item_.BALCO.empty())
      return firstNumber(conn_,
                         std::string("SELECT MAX(FICHA) FROM ") + table + " WHERE FICHA < 7000", {})
                 .value_or(0) +
             1;
    const db::Params range{range_.from, range_.to};
    const std::int64_t expenditure =
        firstNumber(conn_, "SELECT MAX(FICHA) FROM DESDIS WHERE FICHA >= ? AND FICHA < ?", range)
            .value_or(range_.from);
    const std::int64_t revenue =
        firstNumber(conn_, "SELECT MAX(FICHA) FROM RECDIS WHERE FICHA >= ? AND FICHA < ?", range)
            .value_or(range_.from);
    // For example, with DESDIS at 9010 and RECDIS at 9003 the next is 9011; when both are empty in
    // the range 9000-11000, it is 9001.
    return std::max(expenditure, revenue) + 1;
  }

  std::string createUnit() {
    // Power '99' is inserted once and reused afterwards.
    if (!conn_.queryOne("SELECT 1 FROM TABPODER WHERE PODER = '99'"))
      conn_.execute("INSERT INTO TABPODER (PODER, NOME) VALUES ('99', 'EXTRA-ORÇAMENTÁRIA')");
    auto highest =
        conn_.queryOne("SELECT MAX(CODLO) FROM TABUNIDADE WHERE PODER = '99' AND ORGAO <> '99'");
    // Units under organ '99' are left out of the maximum.
    const std::string unit =
        nextExtraUnit(highest && !(*highest)[0].isNull() ? (*highest)[0].asText() : "");
    // The organ is characters 2-3 of the six-character unit code and the unit is characters 4-5,
    // so 990000 gives organ '00' and unit '00'.
    const std::string organ = unit.substr(2, 2);
    if (!conn_.queryOne("SELECT 1 FROM TABORGAO WHERE PODER = '99' AND ORGAO = ?", {organ}))
      conn_.execute(
          "INSERT INTO TABORGAO (PODER, ORGAO, NOME) VALUES ('99', ?, 'EXTRA ORÇAMENTÁRIA')",
          {organ});
    if (!conn_.queryOne("SELECT 1 FROM TABUNIDADE WHERE CODLO = ?", {unit}))
      conn_.execute(
          "INSERT INTO TABUNIDADE (CODLO, PODER, ORGAO, UNIDADE, NOME) VALUES (?, '99', ?, ?, ?)",
          {unit, organ, unit.substr(4, 2), item_.NOME});
    return unit;
  }

  void createAllocation(std::int64_t extra) {
    // The unit is created first, so the allocation's CODLO refers to a row that exists.
    const std::string unit = createUnit();
    // EXTRA 'S' and PODER '99' are fixed. RESTOS is 'S' only for 3211, and RPROC is written only
    // there, as NULL when empty.
    conn_.execute(
        "INSERT INTO DESDIS (FICHA, BALCO, BALCO_TCE, FICHA_EXTRA, VINGRUPO, VINCODIGO, "
        "FONGRUPO, EMPRESA, EXTRA, PODER, ORGAO, UNIDADE, CODLO, RESTOS, RPROC) VALUES (?, ?, ?, "
        "?, ?, ?, ?, ?, 'S', '99', ?, ?, ?, ?, ?)",
        {nextFicha("DESDIS"), item_.BALCO, orNull(item_.BALCO_TCE), extra, orNull(links().VINGRUPO),
         orNull(links().VINCODIGO), orNull(sourceGroup()), empresa(), unit.substr(2, 2),
         unit.substr(4, 2), unit, carriedOver() ? "S" : "N",
         carriedOver() ? orNull(item_.RPROC) : db::Value()});
  }

  void createRevenueAllocation(std::int64_t extra) {
    // Prefixing "0" makes an empty NIVEL_RECEITA parse as 0, which selects the default mask.
    const std::string mask =
        revenueCodeMask(static_cast<int>(std::stoll("0" + dm_.ClientText("NIVEL_RECEITA"))),
                        UsesNewRevenueCodes(dm_.PCASP_OBJ.get()));
    auto highest = conn_.queryOne(
        "SELECT MAX(CODRE) FROM RECTAB WHERE CODRE LIKE '9999%' AND CODRE <> "
        "'999999999999999999' AND CODRE NOT LIKE ?",
        {mask});
    const std::string code = nextRevenueCode(
        highest && !(*highest)[0].isNull() ? std::optional((*highest)[0].asText()) : std::nullopt,
        mask);
    // NIVEL is fixed at 7, and UPDATE OR INSERT keeps one RECTAB row per code, renaming it to the
    // item.
    conn_.execute(
        "UPDATE OR INSERT INTO RECTAB (CODRE, NOMRE, NIVEL) VALUES (?, ?, 7) MATCHING (CODRE)",
        {code, item_.NOME});
    conn_.execute(
        "INSERT INTO RECDIS (FICHA, BALCO, BALCO_TCE, FICHA_EXTRA, CODRE, VINGRUPO, VINCODIGO, "
        "FONGRUPO, EMPRESA, EXTRA) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'S')",
        {nextFicha("RECDIS"), item_.BALCO, orNull(item_.BALCO_TCE), extra, code,
         orNull(links().VINGRUPO), orNull(links().VINCODIGO), orNull(sourceGroup()), empresa()});
  }

  // The lookups below run on first use and are cached for this Creation, so the register and both
  // allocations get the same groups.
  const LinkGroup& links() {
    if (!links_) links_ = defaultLinkGroup(conn_, dm_.ClientText("EST"));
    return *links_;
  }
  const std::string& sourceGroup() {
    if (!sourceGroup_) sourceGroup_ = defaultSourceGroup(conn_);
    return *sourceGroup_;
  }

  app::TDM& dm_;
  db::Connection& conn_;
  const ExtraItem& item_;
  // Fixed at construction from BALCO; both the register and the FICHA numbering draw on it.
  const NumberRange range_;
  std::optional<LinkGroup> links_;
  std::optional<std::string> sourceGroup_;
};

}  // namespace

bool CRIA_FICHA_EXTRA(BookingContext& ctx, const ExtraItem& item) {
  try {
    db::Transaction scope(ctx.dm.Conexao.db());
    // Shared registers are locked inside the transaction before Creation reads any MAX to number
    // new rows.
    LockSharedRegisters(ctx.dm.Conexao.db());
    Creation(ctx.dm, item).run();
    // The commit is reached only after run() returns without throwing.
    scope.commit();
    return true;
  } catch (const std::exception& e) {
    ui::Message failed = ui::plainMessage(std::string("O seguinte erro ocorreu:") + e.what());
    failed.icon = ui::Icon::Information;
    ctx.ui.showMessage(failed);
    return false;
  }
}

}  // namespace incorpora::incorporation
