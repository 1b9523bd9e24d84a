#pragma once

namespace incorpora::db {
class Connection;
}

namespace incorpora::scenario {

// What an entity changes in a January it already delivered, all dated in January: a paid
// commitment raised by 10.00 and paid 10.00 less, a new commitment of 50.00 liquidated and
// paid, and a commitment never liquidated annulled in full.
void correctJanuary(db::Connection& entityBooks, int year);

}  // namespace incorpora::scenario
