// Books one allocation's January again and again with changing amounts (100k, 60k, 30k for
// k = 1..9) until it is killed; prints "ready" once the first booking is committed.
// Usage: booking_loop INSTALLATION_FOLDER FICHA
#include <cstdio>
#include <string>

#include "booking_session.h"
#include "incorporation/budget/commitment_booking.h"
#include "platform/ui/scripted_ui.h"

int main(int argc, char** argv) {
  using namespace incorpora;
  if (argc != 3) return 2;
  ui::ScriptedUi ui;
  ui.setStandingAnswer(ui::Answer::Yes);
  testing::BookingSession session(ui, argv[1]);
  for (long i = 0;; ++i) {
    long k = i % 9 + 1;
    incorporation::GERAEMPENHOBAIXA(
        session.context(), "OR", argv[2], "5001-7", text::Currency::fromInt(100 * k),
        text::Currency::fromInt(60 * k), text::Currency::fromInt(30 * k), "31/01/2018", 1, 1,
        "3.3.90.39.99");
    if (i == 0) {
      std::puts("ready");
      std::fflush(stdout);
    }
  }
}
