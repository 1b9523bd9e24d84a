/*
 * Holds the SQL text used to undo an entity's month. Selects find the month's orders,
 * installments, liquidations, commitments, amendments and revenue of the entity's allocations, and
 * other statements act on each row found. Most statements keep the rows in place with their
 * amounts zeroed and their numbers unchanged; only the SUBORD link deletes and the January
 * carried-over statements remove rows. The caller binds parameters by position, and several
 * selects also restrict the year to CADCLI's MEXER.
 */
#pragma once

// The statements of a month's undo. Parameters: ? month, ? company, in the order they appear.
namespace incorpora::incorporation::undo_sql {

// Binds a CODLO rather than a month; FIRST 1 returns at most one row, from whichever matching
// allocation is read first.
inline constexpr const char* kEntity =
    "SELECT FIRST 1 DESDIS.EMPRESA,NOME FROM DESDIS INNER JOIN TABEMPRESA ON "
    "TABEMPRESA.EMPRESA=DESDIS.EMPRESA WHERE INCORPORADO='S' AND CODLO=?";

// ? company, ? month, ? first day of the year. "+0": from the entity's allocations to their
// commitments, not through every commitment of the city hall.
inline constexpr const char* kLaterMonth =
    "SELECT MAX (EXTRACT(MONTH FROM DESPES.DATAE)) AS MES FROM DESPES INNER JOIN DESDIS ON "
    "DESDIS.FICHA+0=DESPES.FICHA WHERE (DESDIS.BALCO IS NULL OR DESDIS.BALCO NOT LIKE '3211%' ) "
    "AND "
    "DESPES.VADEM<>0 AND DESDIS.EMPRESA= ? AND EXTRACT(MONTH FROM DESPES.DATAE)>? AND "
    "DESPES.DATAE+0 > ?";

// Sizes the progress of the payment step: the month's paid orders of the entity's commitments
// and installments, carried-over ones aside. ? month, ? company, ? company
inline constexpr const char* kPaidOrdersOfTheMonth =
    "select ORDPG,DTPAG,COMP FROM ORDPAG WHERE EXTRACT(MONTH FROM ORDPAG.DTPAG)=? AND  ((exists "
    "(SELECT 1 FROM EMPORD WHERE EMPORD.ORDPG=ORDPAG.ORDPG AND EXISTS ( SELECT 1 FROM DESPES "
    "INNER JOIN DESDIS ON DESDIS.FICHA=DESPES.FICHA WHERE (DESDIS.BALCO IS NULL OR DESDIS.BALCO "
    "NOT LIKE '3211%') AND DESPES.PKEMP=EMPORD.PKEMP AND DESDIS.EMPRESA=?))) or (exists (SELECT 1 "
    "FROM SUBORD WHERE SUBORD.ORDPG=ORDPAG.ORDPG AND EXISTS ( SELECT 1 FROM DESPES INNER JOIN "
    "DESDIS ON DESDIS.FICHA=DESPES.FICHA WHERE (DESDIS.BALCO IS NULL OR DESDIS.BALCO NOT LIKE "
    "'3211%') AND DESPES.PKEMP=SUBORD.PKEMP AND DESDIS.EMPRESA=?)))) ";

// Unlike kPaidOrdersOfTheMonth, this selects by the order's own EMPRESA and the month of its DATAE
// rather than through its links.
inline constexpr const char* kOrders =
    "select ORDPG,DTPAG,COMP FROM ORDPAG WHERE EXTRACT(MONTH FROM ORDPAG.DATAE)=? AND empresa=?";
// The order row and its ORDPG stay; COMP goes back to 'N' with a zero VALOR.
inline constexpr const char* kResetOrder = "UPDATE ORDPAG SET COMP='N',VALOR=0 WHERE ORDPG=?";
// The order's bank movements go with it: its links are deleted below and a re-run books new
// orders, so a movement left with its amount would stay in the bank's books for nothing.
inline constexpr const char* kResetOrderMovements = "UPDATE CHEQORD SET VALOR=0 WHERE ORDPG=?";

// VADEM >= 0 also returns rows already at zero. The (PKEMP, NUMSUB) pair it returns is what the
// installment statements below bind.
inline constexpr const char* kPositiveInstallments =
    "select DESSUB.PKEMP,DESSUB.NUMSUB FROM DESSUB INNER JOIN DESPES ON DESPES.PKEMP=DESSUB.PKEMP "
    "INNER JOIN DESDIS ON DESDIS.FICHA=DESPES.FICHA  WHERE (DESSUB.VADEM >= 0) AND EXTRACT(YEAR "
    "FROM DESSUB.DATAE)=(SELECT MEXER FROM CADCLI) AND EXTRACT(MONTH FROM DESSUB.DATAE)=? AND   "
    "DESDIS.EMPRESA=?";
// The VADEM < 0 side, reaching the entity through the same joins from the installment to the
// commitment's allocation.
inline constexpr const char* kNegativeInstallments =
    "select DESSUB.PKEMP,DESSUB.NUMSUB FROM DESSUB INNER JOIN DESPES ON DESPES.PKEMP=DESSUB.PKEMP "
    "INNER JOIN DESDIS ON DESDIS.FICHA=DESPES.FICHA  WHERE (DESSUB.VADEM < 0) AND EXTRACT(MONTH "
    "FROM DESSUB.DATAE)=? AND DESDIS.EMPRESA=?";
// Zeroes the amounts of one installment, keyed by the pair a select above returned.
inline constexpr const char* kResetInstallment =
    "UPDATE DESSUB SET VADEM=0, ANULA = 0, VAPAG=0,EMAED=0, SATUA=0 WHERE PKEMP=? AND NUMSUB=?";
// Clearing NUMSUBA keeps commitment_booking's reversal lookups, which match NUMSUBA = 1 on the
// day, from finding this row again.
inline constexpr const char* kUnlinkInstallment =
    "UPDATE DESSUB SET NUMSUBA=NULL WHERE PKEMP=? AND NUMSUB=?";
// Removes only the installment's order links; the orders themselves are reset by kResetOrder.
inline constexpr const char* kDeleteInstallmentOrders =
    "DELETE FROM SUBORD WHERE PKEMP=? AND NUMSUB=?";

// Strictly positive, so zero-valued liquidations are not returned, unlike kPositiveInstallments.
inline constexpr const char* kPositiveLiquidations =
    "select VIEWLIQ.PKEMP,VIEWLIQ.NUMSUB FROM VIEWLIQ INNER JOIN DESPES ON "
    "DESPES.PKEMP=VIEWLIQ.PKEMP INNER JOIN DESDIS ON DESDIS.FICHA=DESPES.FICHA  WHERE "
    "(VIEWLIQ.VADEM > 0)  AND EXTRACT(YEAR FROM VIEWLIQ.DATAE)=(SELECT MEXER FROM CADCLI) AND "
    "EXTRACT(MONTH FROM VIEWLIQ.DATAE)=? AND   DESDIS.EMPRESA=?";
// The negative side, with the same year condition.
inline constexpr const char* kNegativeLiquidations =
    "select VIEWLIQ.PKEMP,VIEWLIQ.NUMSUB FROM VIEWLIQ INNER JOIN DESPES ON "
    "DESPES.PKEMP=VIEWLIQ.PKEMP INNER JOIN DESDIS ON DESDIS.FICHA=DESPES.FICHA  WHERE "
    "(VIEWLIQ.VADEM < 0) AND EXTRACT(YEAR FROM VIEWLIQ.DATAE)=(SELECT MEXER FROM CADCLI) AND "
    "EXTRACT(MONTH FROM VIEWLIQ.DATAE)=? AND   DESDIS.EMPRESA=?";
// Besides the columns the installment reset clears, this also zeroes SUBEMPENHADO.
inline constexpr const char* kResetLiquidation =
    "UPDATE VIEWLIQ SET VADEM=0,ANULA=0, VAPAG=0,EMAED=0, SATUA=0,SUBEMPENHADO=0 WHERE PKEMP=? "
    "AND NUMSUB=?";

// Returns PKEMP with its VADEM, largest amount first.
inline constexpr const char* kPositiveCommitments =
    "select DESPES.PKEMP,DESPES.VADEM FROM DESPES INNER JOIN DESDIS ON DESDIS.FICHA=DESPES.FICHA  "
    "WHERE (DESPES.VADEM > 0)  AND EXTRACT(YEAR FROM DESPES.DATAE)=(SELECT MEXER FROM CADCLI) AND "
    "EXTRACT(MONTH FROM DESPES.DATAE)=? AND   DESDIS.EMPRESA=? ORDER BY VADEM DESC";
// DESC on negative amounts puts those closest to zero first, so -10.00 comes before -500.00.
inline constexpr const char* kNegativeCommitments =
    "select DESPES.PKEMP,DESPES.NEMPG,DESPES.VADEM FROM DESPES INNER JOIN DESDIS ON "
    "DESDIS.FICHA=DESPES.FICHA  WHERE (DESPES.VADEM < 0)  AND  EXTRACT(YEAR FROM "
    "DESPES.DATAE)=(SELECT MEXER FROM CADCLI) AND EXTRACT(MONTH FROM DESPES.DATAE)=? AND   "
    "DESDIS.EMPRESA=? ORDER BY VADEM DESC";
// The CASE turns a NEMPG of 0 into 1 and leaves every other number as it is.
inline constexpr const char* kResetCommitment =
    "UPDATE DESPES SET VADEM=0,DTLIQ=NULL,VAPAG=0,DTPAG=NULL,SUBEMPENHADO=0,ANULA=0,NEMPG= CASE "
    "WHEN NEMPG=0 THEN 1 ELSE NEMPG END  WHERE PKEMP=?";
// The same as kResetCommitment, plus EMAED and SATUA.
inline constexpr const char* kResetAnnulment =
    "UPDATE DESPES SET VADEM=0,EMAED=0, SATUA=0,DTLIQ=NULL,VAPAG=0,DTPAG=NULL,SUBEMPENHADO=0,"
    "ANULA=0,NEMPG= CASE WHEN NEMPG=0 THEN 1 ELSE NEMPG END  WHERE PKEMP=?";
// ? company
inline constexpr const char* kNumberCommitments =
    "UPDATE DESPES SET NEMPG= CASE WHEN NEMPG=0 THEN 1 ELSE NEMPG END  WHERE DESPES.FICHA IN "
    "(SELECT FICHA FROM DESDIS WHERE DESDIS.EMPRESA=? )";

// Touches only amendments whose DESALD_INCORPA is above 0, selected by the month of DTLAN and the
// entity's allocations, with no year condition.
inline constexpr const char* kNegativeAmendments =
    "UPDATE DESALD SET VALOR=0 WHERE DESALD_INCORPA>0 AND VALOR<0 AND EXTRACT(MONTH FROM DTLAN)=? "
    "AND FICHA IN (SELECT FICHA FROM DESDIS WHERE EMPRESA=?)";
// The positive counterpart, under the same conditions.
inline constexpr const char* kPositiveAmendments =
    "UPDATE DESALD SET VALOR=0 WHERE DESALD_INCORPA>0 AND VALOR>0 AND EXTRACT(MONTH FROM DTLAN)=? "
    "AND FICHA IN (SELECT FICHA FROM DESDIS WHERE EMPRESA=?)";

// BALCO IS NULL is tested separately because NOT LIKE on NULL is not true and would drop
// allocations that have no BALCO.
inline constexpr const char* kRevenue =
    "select RECEIT.NLANC FROM RECEIT INNER JOIN RECDIS ON RECDIS.FICHA=RECEIT.FICHA  WHERE "
    "(RECDIS.BALCO IS NULL OR RECDIS.BALCO NOT LIKE '3237%')  AND  EXTRACT(MONTH FROM "
    "RECEIT.DTLAN)=? AND  RECDIS.EMPRESA=?";
// Zeroes each revenue entry found by kRevenue's NLANC, leaving the entry itself in place.
inline constexpr const char* kResetRevenue = "UPDATE RECEIT SET VAREC=0 WHERE NLANC=?";

// January: the entity's carried-over commitments left at zero; ? company each.
inline constexpr const char* kCarriedOverDeletes[] = {
    "Delete from SUBORD where pkemp in (select pkemp from viewliq where vadem=0 and pkemp in "
    "(select pkemp from despes inner join desdis on desdis.ficha=despes.ficha where desdis.balco "
    "like '3211%' and empresa=?)) ",
    "Delete from dessub where vadem=0 and pkemp in (select pkemp from despes inner join desdis on "
    "desdis.ficha=despes.ficha where desdis.balco like '3211%' and empresa=?)",
    "Delete from VIEWLIQ where vadem=0 and pkemp in (select pkemp from despes inner join desdis "
    "on desdis.ficha=despes.ficha where desdis.balco like '3211%' and empresa=?)",
    "Delete from DESPES where vadem=0 and pkemp in (select pkemp from despes inner join desdis on "
    "desdis.ficha=despes.ficha where desdis.balco like '3211%' and empresa=?)"};

}  // namespace incorpora::incorporation::undo_sql
