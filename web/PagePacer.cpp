/*
 * Game time is real time plus a signed lead, which delay raises and each wait's measured length
 * lowers.
 */
#include "web/PagePacer.h"

namespace Vantor {

PagePacer::PagePacer(Host host) : host(host), lastYield(host.now()) {}

double PagePacer::ticks() {
    if (host.now() - lastYield > MAX_RUN_WITHOUT_YIELD_MS) {
        yieldFor(0.0);
    }
    return host.now() + ahead;
}

void PagePacer::delay(double milliseconds) {
    ahead += milliseconds;
    while (ahead > 0.0) {
        yieldFor(ahead);
    }
}

void PagePacer::yieldFor(double milliseconds) {
    const double before = host.now();
    host.wait(milliseconds);
    const double after = host.now();
    // A 4 ms lead after a 6 ms wait becomes -2, so the next 5 ms delay asks for 3.
    ahead -= after - before;
    if (ahead < -MAX_DEBT_MS) {
        ahead = -MAX_DEBT_MS;
    }
    lastYield = after;
}

} // namespace Vantor
