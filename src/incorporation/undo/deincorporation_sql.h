#pragma once

// The statements of a month's undo. Parameters: ? month, ? company, in the order they appear.
namespace incorpora::incorporation::undo_sql {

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
// and installments, carried-over ones aside. ? company, ? company, ? month. The orders are reached
// from the entity's allocations ("+0"): from the orders it would walk every order of the city hall.
inline constexpr const char* kPaidOrdersOfTheMonth =
    "SELECT O.ORDPG, O.DTPAG, O.COMP FROM (SELECT E.ORDPG FROM DESDIS F JOIN DESPES D ON "
    "D.FICHA = F.FICHA + 0 JOIN EMPORD E ON E.PKEMP = D.PKEMP + 0 WHERE (F.BALCO IS NULL OR "
    "F.BALCO NOT LIKE '3211%') AND F.EMPRESA = ? UNION SELECT S.ORDPG FROM DESDIS F JOIN DESPES D "
    "ON D.FICHA = F.FICHA + 0 JOIN SUBORD S ON S.PKEMP = D.PKEMP + 0 WHERE (F.BALCO IS NULL OR "
    "F.BALCO NOT LIKE '3211%') AND F.EMPRESA = ?) K JOIN ORDPAG O ON O.ORDPG = K.ORDPG + 0 WHERE "
    "EXTRACT(MONTH FROM O.DTPAG) = ?";

inline constexpr const char* kOrders =
    "select ORDPG,DTPAG,COMP FROM ORDPAG WHERE EXTRACT(MONTH FROM ORDPAG.DATAE)=? AND empresa=?";
inline constexpr const char* kResetOrder = "UPDATE ORDPAG SET COMP='N',VALOR=0 WHERE ORDPG=?";
// The order's bank movements go with it: its links are deleted below and a re-run books new
// orders, so a movement left with its amount would stay in the bank's books for nothing.
inline constexpr const char* kResetOrderMovements = "UPDATE CHEQORD SET VALOR=0 WHERE ORDPG=?";

// The month's rows are reached from the entity's allocations ("+0"), not through every row of the
// city hall.
inline constexpr const char* kPositiveInstallments =
    "select DESSUB.PKEMP,DESSUB.NUMSUB FROM DESDIS INNER JOIN DESPES ON "
    "DESPES.FICHA=DESDIS.FICHA+0 "
    "INNER JOIN DESSUB ON DESSUB.PKEMP=DESPES.PKEMP+0 WHERE (DESSUB.VADEM >= 0) AND EXTRACT(YEAR "
    "FROM DESSUB.DATAE)=(SELECT MEXER FROM CADCLI) AND EXTRACT(MONTH FROM DESSUB.DATAE)=? AND   "
    "DESDIS.EMPRESA=?";
inline constexpr const char* kNegativeInstallments =
    "select DESSUB.PKEMP,DESSUB.NUMSUB FROM DESDIS INNER JOIN DESPES ON "
    "DESPES.FICHA=DESDIS.FICHA+0 "
    "INNER JOIN DESSUB ON DESSUB.PKEMP=DESPES.PKEMP+0 WHERE (DESSUB.VADEM < 0) AND EXTRACT(MONTH "
    "FROM DESSUB.DATAE)=? AND DESDIS.EMPRESA=?";
inline constexpr const char* kResetInstallment =
    "UPDATE DESSUB SET VADEM=0, ANULA = 0, VAPAG=0,EMAED=0, SATUA=0 WHERE PKEMP=? AND NUMSUB=?";
inline constexpr const char* kUnlinkInstallment =
    "UPDATE DESSUB SET NUMSUBA=NULL WHERE PKEMP=? AND NUMSUB=?";
inline constexpr const char* kDeleteInstallmentOrders =
    "DELETE FROM SUBORD WHERE PKEMP=? AND NUMSUB=?";

inline constexpr const char* kPositiveLiquidations =
    "select VIEWLIQ.PKEMP,VIEWLIQ.NUMSUB FROM DESDIS INNER JOIN DESPES ON "
    "DESPES.FICHA=DESDIS.FICHA+0 INNER JOIN VIEWLIQ ON VIEWLIQ.PKEMP=DESPES.PKEMP+0 WHERE "
    "(VIEWLIQ.VADEM > 0)  AND EXTRACT(YEAR FROM VIEWLIQ.DATAE)=(SELECT MEXER FROM CADCLI) AND "
    "EXTRACT(MONTH FROM VIEWLIQ.DATAE)=? AND   DESDIS.EMPRESA=?";
inline constexpr const char* kNegativeLiquidations =
    "select VIEWLIQ.PKEMP,VIEWLIQ.NUMSUB FROM DESDIS INNER JOIN DESPES ON "
    "DESPES.FICHA=DESDIS.FICHA+0 INNER JOIN VIEWLIQ ON VIEWLIQ.PKEMP=DESPES.PKEMP+0 WHERE "
    "(VIEWLIQ.VADEM < 0) AND EXTRACT(YEAR FROM VIEWLIQ.DATAE)=(SELECT MEXER FROM CADCLI) AND "
    "EXTRACT(MONTH FROM VIEWLIQ.DATAE)=? AND   DESDIS.EMPRESA=?";
inline constexpr const char* kResetLiquidation =
    "UPDATE VIEWLIQ SET VADEM=0,ANULA=0, VAPAG=0,EMAED=0, SATUA=0,SUBEMPENHADO=0 WHERE PKEMP=? "
    "AND NUMSUB=?";

inline constexpr const char* kPositiveCommitments =
    "select DESPES.PKEMP,DESPES.VADEM FROM DESDIS INNER JOIN DESPES ON DESPES.FICHA=DESDIS.FICHA+0 "
    "WHERE (DESPES.VADEM > 0)  AND EXTRACT(YEAR FROM DESPES.DATAE)=(SELECT MEXER FROM CADCLI) AND "
    "EXTRACT(MONTH FROM DESPES.DATAE)=? AND   DESDIS.EMPRESA=? ORDER BY VADEM DESC";
inline constexpr const char* kNegativeCommitments =
    "select DESPES.PKEMP,DESPES.NEMPG,DESPES.VADEM FROM DESDIS INNER JOIN DESPES ON "
    "DESPES.FICHA=DESDIS.FICHA+0 WHERE (DESPES.VADEM < 0)  AND  EXTRACT(YEAR FROM "
    "DESPES.DATAE)=(SELECT MEXER FROM CADCLI) AND EXTRACT(MONTH FROM DESPES.DATAE)=? AND   "
    "DESDIS.EMPRESA=? ORDER BY VADEM DESC";
inline constexpr const char* kResetCommitment =
    "UPDATE DESPES SET VADEM=0,DTLIQ=NULL,VAPAG=0,DTPAG=NULL,SUBEMPENHADO=0,ANULA=0,NEMPG= CASE "
    "WHEN NEMPG=0 THEN 1 ELSE NEMPG END  WHERE PKEMP=?";
inline constexpr const char* kResetAnnulment =
    "UPDATE DESPES SET VADEM=0,EMAED=0, SATUA=0,DTLIQ=NULL,VAPAG=0,DTPAG=NULL,SUBEMPENHADO=0,"
    "ANULA=0,NEMPG= CASE WHEN NEMPG=0 THEN 1 ELSE NEMPG END  WHERE PKEMP=?";
// ? company. Every commitment of the entity's allocations, each reached from its allocation: a
// plain UPDATE … WHERE FICHA IN (…) would walk every commitment of the city hall.
inline constexpr const char* kNumberCommitments =
    "EXECUTE BLOCK (EMPRESA INTEGER = ?) AS DECLARE VARIABLE PKEMP INTEGER; BEGIN FOR SELECT "
    "D.PKEMP FROM DESDIS F JOIN DESPES D ON D.FICHA = F.FICHA + 0 WHERE F.EMPRESA = :EMPRESA INTO "
    ":PKEMP DO UPDATE DESPES SET NEMPG= CASE WHEN NEMPG=0 THEN 1 ELSE NEMPG END WHERE PKEMP = "
    ":PKEMP; END";

inline constexpr const char* kNegativeAmendments =
    "UPDATE DESALD SET VALOR=0 WHERE DESALD_INCORPA>0 AND VALOR<0 AND EXTRACT(MONTH FROM DTLAN)=? "
    "AND FICHA IN (SELECT FICHA FROM DESDIS WHERE EMPRESA=?)";
inline constexpr const char* kPositiveAmendments =
    "UPDATE DESALD SET VALOR=0 WHERE DESALD_INCORPA>0 AND VALOR>0 AND EXTRACT(MONTH FROM DTLAN)=? "
    "AND FICHA IN (SELECT FICHA FROM DESDIS WHERE EMPRESA=?)";

inline constexpr const char* kRevenue =
    "select RECEIT.NLANC FROM RECDIS INNER JOIN RECEIT ON RECEIT.FICHA=RECDIS.FICHA+0 WHERE "
    "(RECDIS.BALCO IS NULL OR RECDIS.BALCO NOT LIKE '3237%')  AND  EXTRACT(MONTH FROM "
    "RECEIT.DTLAN)=? AND  RECDIS.EMPRESA=?";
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
