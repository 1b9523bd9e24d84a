/*
 * Decides, for each of the four pairs, which right-hand row lines up with the left-hand current
 * row. FollowRow moves the right dataset's cursor by a locate on the pair's key fields. RowsMatch
 * then judges the two current rows. Both read text through FieldText, so a null and an empty
 * string compare equal, and both stop at once when either side is empty. The keys FollowRow
 * locates by are not the same tests RowsMatch applies, so a located row is not always marked.
 */
#include "verification/pair_rules.h"

namespace incorpora::verification {

namespace {

bool SameText(const dataset::Dataset& a, const dataset::Dataset& b, const std::string& field) {
  return FieldText(a, field) == FieldText(b, field);
}

// A null amount on either side reads as a default Currency before the comparison. The two field
// names may differ, as with the file's accumulated column against the city hall's monthly one.
bool SameMoney(const dataset::Dataset& a, const std::string& fieldA, const dataset::Dataset& b,
               const std::string& fieldB) {
  const db::Value& x = a.value(fieldA);
  const db::Value& y = b.value(fieldB);
  return (x.isNull() ? text::Currency() : x.asCurrency()) ==
         (y.isNull() ? text::Currency() : y.asCurrency());
}

std::vector<db::Value> Values(const dataset::Dataset& ds, const std::vector<std::string>& fields) {
  std::vector<db::Value> values;
  for (const std::string& field : fields) values.push_back(ds.value(field));
  return values;
}

// A left row with either class column filled is looked up by unit and classes; otherwise BALCO
// alone is the key.
bool ByAllocationClass(const dataset::Dataset& left) {
  return !FieldText(left, "CATEC").empty() || !FieldText(left, "CFPRO").empty();
}

}  // namespace

std::string FieldText(const dataset::Dataset& ds, const std::string& field) {
  const db::Value& value = ds.value(field);
  return value.isNull() ? std::string() : value.asText();
}

void FollowRow(Pair pair, const dataset::Dataset& left, dataset::Dataset& right) {
  if (left.isEmpty() || right.isEmpty()) return;
  switch (pair) {
    case Pair::Amendments:
      right.locate("MES;DECRETONUM;DECRETOTIPO;CATEC;CFPRO;VALOR",
                   Values(left, {"MES", "DECRETONUM", "DECRETOTIPO", "CATEC", "CFPRO", "VALOR"}));
      return;
    case Pair::Revenue:
      // A null BALCO on the left makes CODRE the key, located with partialKey set; otherwise BALCO
      // decides.
      if (left.value("BALCO").isNull())
        right.locate("CODRE", {left.value("CODRE")}, {.partialKey = true});
      else
        right.locate("BALCO", {left.value("BALCO")});
      return;
    case Pair::Budget:
    case Pair::Extra:
      if (ByAllocationClass(left))
        right.locate("CODLO;CATEC;CFPRO", Values(left, {"CODLO", "CATEC", "CFPRO"}));
      else
        right.locate("BALCO", {left.value("BALCO")});
      return;
  }
}

bool RowsMatch(Pair pair, const dataset::Dataset& left, const dataset::Dataset& right) {
  if (left.isEmpty() || right.isEmpty()) return false;
  switch (pair) {
    case Pair::Amendments:
      return SameText(left, right, "DECRETONUM") && SameText(left, right, "DECRETOTIPO") &&
             SameText(left, right, "CATEC") && SameText(left, right, "CFPRO") &&
             SameMoney(left, "VALOR", right, "VALOR");
    case Pair::Revenue: {
      // Both sides accumulated: the right side sums every month up to the chosen one.
      if (SameText(left, right, "BALCO") && SameMoney(left, "VAREC_ACUMULADO", right, "VAREC"))
        return true;
      // Fallback on the first seven characters of CODRE. For example, left 1112500099 and right
      // 11125000 both give 1112500 and match. A left code starting with 99 matches only through
      // BALCO and amount, and two empty codes match here.
      std::string code = FieldText(left, "CODRE");
      return !code.starts_with("99") && code.substr(0, 7) == FieldText(right, "CODRE").substr(0, 7);
    }
    case Pair::Budget:
    case Pair::Extra:
      // A filled, equal BALCO is enough on its own. An empty left BALCO never matches through this
      // test, because two nulls would read as equal.
      if (!FieldText(left, "BALCO").empty() && SameText(left, right, "BALCO")) return true;
      return SameText(left, right, "CODLO") && SameText(left, right, "CATEC") &&
             SameText(left, right, "CFPRO");
  }
  // Reached only for a value outside the enum.
  return false;
}

}  // namespace incorpora::verification
