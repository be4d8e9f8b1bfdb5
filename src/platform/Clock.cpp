/*
 * Returns the time of day from an installed function when one is set, else from the wall clock,
 * and formats it as text.
 */
#include "platform/Clock.h"

namespace qb {

namespace {
// A function-local static is built on first use, so a source can be set before other statics are
// initialized.
std::function<QTime()>& Source() {
    static std::function<QTime()> source;
    return source;
}
} // namespace

QTime CurrentTimeOfDay() {
    return Source() ? Source()() : QTime::currentTime();
}

void SetTimeOfDaySource(std::function<QTime()> source) {
    Source() = std::move(source);
}

QString ClockText(const QTime& time) {
    return time.toString(QStringLiteral("HH:mm:ss"));
}

} // namespace qb
