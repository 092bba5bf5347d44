#pragma once

#include <QString>
#include <QtGlobal>

// SOURCE_DATE_EPOCH, the reproducible-builds convention: a decimal count of seconds
// since 1970 that stands for "now" in what a build writes, so that two builds of the
// same inputs give the same bytes. Archives written while it is set carry it as their
// creation time, and no file time later than it.

// True when the variable is unset or valid; *pnSeconds is -1 when it is unset. A value
// that is not a plain decimal number gives false with the reason in *pqsError.
bool ReadSourceDateEpoch(qint64* pnSeconds, QString* pqsError = nullptr);

// The value for a writer: -1 when unset, or malformed (which is logged and ignored; the
// command line refuses it before any work).
qint64 SourceDateEpoch();

// nSeconds, or nEpoch when that is set (not -1) and earlier.
inline qint64 ClampToEpoch(qint64 nSeconds, qint64 nEpoch)
{
    return nEpoch < 0 ? nSeconds : qMin(nSeconds, nEpoch);
}
