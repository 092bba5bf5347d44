#pragma once

#include <QByteArray>
#include <QString>

// Literal in-place edits of an install script. The script is rewritten through
// a temporary file beside it, keeping its permissions, so a failure leaves it
// as it was.
enum class ReplaceScope
{
    EveryOccurrence, // every match on every line
    FirstOnEachLine, // the first match of each line only
};

// True when the script was rewritten; a script without a match is rewritten unchanged.
bool ReplaceInScript(const QString& qsScriptPath, const QByteArray& baFrom, const QByteArray& baTo, ReplaceScope scope);
