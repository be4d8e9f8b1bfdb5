#pragma once
// The time of day as the program shows it. Tests put a fixed clock in place of the wall clock.
#include <QString>
#include <QTime>
#include <functional>

namespace qb {

// The wall clock's time of day, or the installed source's.
QTime CurrentTimeOfDay();
// Replaces the wall clock (tests); an empty function restores it.
void SetTimeOfDaySource(std::function<QTime()> source);
// "hh:mm:ss", 24-hour, two digits each.
QString ClockText(const QTime& time);

} // namespace qb
